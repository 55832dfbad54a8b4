/*
 * Turns the command line into a checked HostOptions. ParseHostOptions sets the defaults, lets
 * CLI11 fill the fields, then converts the texts for format and panes and runs the checks that
 * span several options. Those checks ask app.count whether an option was given, since a default
 * and a typed value look the same in the field. A refusal is thrown as HostError with the option's
 * name in front, while help and version come back as text.
 */
#include "Options.h"

#include <CLI/CLI.hpp>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "CupsQueue.h"
#include "HostError.h"
#include "core/CFString.h"
#include "vqpde/Version.h"

// A const at namespace scope is local to its file unless declared extern first; the header's
// declaration makes this one visible to other files.
const char* const kDefaultPrinterID = "VQZ_Office";

const char* PaneNameText(PaneName pane) { return pane == PaneName::PrintType ? "printtype" : "jba"; }

namespace {

// Keeps the order given, which is the load order. For "printtype,jba" the first comma is at 9, so
// the name is the first 9 characters and the search goes on from 10; no further comma ends the
// loop after "jba". An empty item, as in "jba," or an empty list, is refused as an unknown pane.
std::vector<PaneName> ParsePaneList(const std::string& list) {
  std::vector<PaneName> panes;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    const std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    PaneName pane;
    if (name == "printtype")
      pane = PaneName::PrintType;
    else if (name == "jba")
      pane = PaneName::JBA;
    else
      throw HostError("--panes: unknown pane \"" + name + "\" (expected printtype, jba or both, comma-separated)");
    for (PaneName loaded : panes)
      if (loaded == pane) throw HostError(std::string("--panes: pane ") + PaneNameText(pane) + " is listed twice");
    panes.push_back(pane);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return panes;
}

// The ID as a message may show it on one line: control characters and bytes that are not UTF-8
// become \xNN.
std::string Printable(const std::string& id) {
  std::string shown;
  std::u16string units;
  // Only the verdict is used. In valid UTF-8 the bytes from 0x80 up are parts of characters and go
  // out unchanged; otherwise each of them is escaped.
  const bool utf8 = UTF8ToUTF16(id, units);
  for (unsigned char c : id) {
    if (c < 0x20 || c == 0x7F || (!utf8 && c >= 0x80)) {
      static const char hex[] = "0123456789ABCDEF";
      shown += "\\x";
      // The high four bits come first: byte 0x1B becomes \x1B.
      shown += hex[c >> 4];
      shown += hex[c & 15];
    } else {
      shown += char(c);
    }
  }
  return shown;
}

}  // namespace

// The ID names a print queue, so it follows the queue-name rules of CUPS: it must be usable as
// the queue's name wherever the printing system puts it. It also starts every remembered value's
// key, a text of the stores, so it must be UTF-8.
void CheckPrinterID(const std::string& id, const std::string& option) {
  if (id.empty()) throw HostError(option + ": the printer ID is empty");
  // Counts bytes, not characters: 64 two-byte letters make 128 bytes and are refused.
  if (id.size() > 127) throw HostError(option + ": the printer ID is longer than 127 bytes");
  std::u16string units;
  if (!UTF8ToUTF16(id, units)) throw HostError(option + ": \"" + Printable(id) + "\" is not valid UTF-8");
  // The byte must be unsigned: as a signed char, those of a non-ASCII letter would be negative,
  // count as below the blank and be refused.
  for (unsigned char c : id)
    if (c <= ' ' || c == 0x7F || c == '/' || c == '\\' || c == '?' || c == '\'' || c == '"' || c == '#')
      throw HostError(option + ": \"" + Printable(id) +
                      "\" is not a valid queue name (no blanks, control characters, / \\ ? ' \" #)");
}

namespace {

// type/subtype, each a token as RFC 2045 has it.
bool IsMimeType(const std::string& text) {
  const std::size_t slash = text.find('/');
  // Both sides of the slash need at least one character, so "/pdf" and "application/" fail.
  if (slash == 0 || slash == std::string::npos || slash + 1 == text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = text[i];
    if (i == slash) continue;
    // The list contains the slash, so a second one is refused, as are parameters:
    // "text/plain;charset=utf-8" fails at the semicolon. The test against the blank must come
    // first, because strchr finds the terminator when asked for a zero byte.
    if (c <= ' ' || c >= 0x7F || std::strchr("()<>@,;:\\\"/[]?=", c)) return false;
  }
  return true;
}

// Tests whether --job was given, not whether its value differs from the default 0, so an explicit
// "--job 0" is refused instead of being taken for no job.
void CheckJobOptions(const CLI::App& app, const HostOptions& options) {
  if (!app.count("--job")) return;
  if (options.jobID <= 0) throw HostError("--job: a job ID is a positive number");
  for (const char* other : {"--queue", "--ppd", "--printer", "--document-format", "--title", "FILE"})
    if (app.count(other))
      throw HostError(std::string("--job: not with ") + (std::string(other) == "FILE" ? "a file" : other) +
                      ": the held job has its queue and its document");
}

// Settles the printer for a run with a queue by copying the queue name into printerID, which is
// why options is not const here. Without a queue it refuses what makes sense only with one and
// leaves printerID alone. A held job takes that path too, as CheckJobOptions has already refused
// --queue beside it.
void CheckQueueOptions(const CLI::App& app, HostOptions& options) {
  if (options.queue.empty() && !app.count("--queue")) {
    if (!options.documentPath.empty()) throw HostError(options.documentPath + ": a file to print needs --queue");
    if (app.count("--document-format")) throw HostError("--document-format: only with --queue");
    if (app.count("--title")) throw HostError("--title: only with --queue");
    return;
  }
  // Counted rather than compared with empty, since both fields already hold defaults by now.
  if (app.count("--ppd")) throw HostError("--ppd: not with --queue, which gives the queue's own PPD");
  if (app.count("--printer")) throw HostError("--printer: not with --queue, whose name is the printer ID");
  // An empty queue name in the desktop window (the desktop entry's form): the server's default
  // queue, found once the server is asked.
  if (!(options.gui && options.queue.empty())) CheckPrinterID(options.queue, "--queue");
  options.printerID = options.queue;
  if (options.documentPath.empty()) throw HostError("--queue: no file to print (pdehost --queue NAME FILE)");
  if (app.count("--document-format") && !IsMimeType(options.documentFormat))
    throw HostError("--document-format: \"" + options.documentFormat +
                    "\" is not a MIME type (such as application/pdf)");
  // An empty title is the field's mark for using the file's name, so one typed as empty is
  // refused.
  if (app.count("--title") && (options.title.empty() || !IsIppNameText(options.title)))
    throw HostError("--title: a job name is 1 to 255 bytes of UTF-8");
}

}  // namespace

// An installation and the build tree have the same layout, bin/ beside lib/vqpde/ and
// share/vqpde/.
std::string ShippedPath(const std::string& relative) {
  std::error_code error;
  // The error_code overload reports failure in error instead of throwing, which lets the fallback
  // run.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without /proc, the configured installation: a relative path would be taken from the working
  // directory, which may be anyone's, and the desktop module found there would run as this user.
  if (error) return (std::filesystem::path(VQPDE_INSTALL_PREFIX) / relative).lexically_normal().string();
  // The first parent_path drops the program's name, the second its bin directory:
  // /opt/demo/bin/pdehost with share/vqpde/x gives /opt/demo/share/vqpde/x.
  return (self.parent_path().parent_path() / relative).lexically_normal().string();
}

bool ParseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& helpText) {
  CLI::App app("Plays the print dialog for one printer with the VQPDE panes and prints.", "pdehost");
  // As with most tools, an option given again replaces what it said before.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  std::string panes = "printtype,jba";
  std::string format = "json";
  // The defaults must be in place before the options are added, because capture_default_str reads
  // the variable's value at that moment for the help text.
  options.ppdPath = ShippedPath(VQPDE_SAMPLES_RELATIVE_DIR "/VQZOffice.ppd");
  options.printerID = kDefaultPrinterID;
  options.bundlePath = ShippedPath(VQPDE_BUNDLE_RELATIVE_DIR);

  app.add_option("--ppd", options.ppdPath, "The printer's PPD file, plain or gzip-compressed")->capture_default_str();
  app.add_option("--printer", options.printerID, "The printer's ID (its queue name)")->capture_default_str();
  app.add_option("--panes", panes, "printtype, jba or both, comma-separated, in load order")->capture_default_str();
  app.add_option("--script", options.scriptPath, "The scripted user: a JSON array of steps, or - for standard input");
  app.add_option("--store", options.storeRoot, "Root directory of the preference and credential stores");
  app.add_option("--lang", options.language, "Language of the bundle's texts (default: from the environment)");
  app.add_option("--format", format, "json: the whole result; cups: the printed ticket as CUPS options")
      ->capture_default_str();
  app.add_option("--out", options.outPath, "Where the result goes (default: standard output)");
  app.add_option("--bundle", options.bundlePath, "The bundle to load")->capture_default_str();
  app.add_flag("--gui", options.gui, "Show the dialog on the desktop (GTK 3) for a person to use");
  app.add_option("--queue", options.queue, "Print FILE through this CUPS queue, with its PPD");
  app.add_option("--document-format", options.documentFormat, "The MIME type FILE is sent as (default: its own)");
  app.add_option("--title", options.title, "The job's name (default: FILE's name)");
  app.add_option("--timeout", options.timeout,
                 "With --queue: seconds the server may go without answering before pdehost gives up")
      ->capture_default_str()
      ->check(CLI::Range(0.001, 86400.0));
  // A name without dashes makes this positional; app.count finds it under the same name.
  app.add_option("FILE", options.documentPath, "With --queue: the file to print");
  app.set_version_flag("--version", VersionLine("pdehost"), "Print pdehost's version and exit");
  app.add_option("--job", options.jobID, "Give the details of this held job of yours, on its queue");

  // The order of the handlers matters: CallForHelp and CallForVersion derive from ParseError, so
  // the general handler placed first would turn --help and --version into errors.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    helpText = app.help();
    return false;
  } catch (const CLI::CallForVersion& e) {
    helpText = std::string(e.what()) + "\n";
    return false;
  } catch (const CLI::ParseError& e) {
    throw HostError(e.what());
  }

  if (format == "json")
    options.format = ResultFormat::JSON;
  else if (format == "cups")
    options.format = ResultFormat::CUPS;
  else
    throw HostError("--format: \"" + format + "\" is neither json nor cups");
  options.panes = ParsePaneList(panes);
  // Runs before the queue name replaces printerID, so a message about --printer concerns what was
  // given there or the default.
  CheckPrinterID(options.printerID, "--printer");
  // Goes before the queue checks, so --job beside --queue is reported as that conflict and not as
  // a missing file.
  CheckJobOptions(app, options);
  CheckQueueOptions(app, options);
  if (options.ppdPath.empty()) throw HostError("--ppd: no file given");
  if (options.bundlePath.empty()) throw HostError("--bundle: no directory given");
  if (options.gui && !options.scriptPath.empty())
    throw HostError("--gui: a person uses the window; it takes no --script");
  return true;
}
