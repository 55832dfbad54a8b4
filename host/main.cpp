// pdehost: plays the print dialog for one printer with the bundle's panes, lets the scripted user
// act on them, and writes what came of it.
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>

#include "CupsQueue.h"
#include "Dialog.h"
#include "FrontEnd.h"
#include "HeldJob.h"
#include "HostError.h"
#include "HostStrings.h"
#include "Options.h"
#include "Owned.h"
#include "Result.h"
#include "ResultFile.h"
#include "Script.h"
#include "bundle/CFBundle.h"
#include "credentials/CredentialStore.h"
#include "printing/PrintingHost.h"
#include "stores/StoreRoot.h"

namespace {

// The store itself would refuse every password under a misspelt backend, and the panes would go on
// as if nothing had been remembered; the user is told at once instead.
void CheckCredentialBackendSetting() {
  const char* name = std::getenv("VQPDE_CREDENTIAL_BACKEND");
  CredentialBackend backend;
  // Empty means automatic, as for the store itself.
  if (name && *name && !CredentialBackendFromName(name, &backend))
    throw HostError(std::string("VQPDE_CREDENTIAL_BACKEND: \"") + name +
                    "\" is not a credential store (automatic, secret-service or vault)");
}

// The stores create what they need under the root as they save, and a save that fails only loses
// what would have been remembered; a root that can never hold them is a mistake to report now.
void PrepareStoreRoot(const std::string& path) {
  if (path.empty()) return;
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return;
  if (std::filesystem::exists(path, error)) throw HostError("--store: " + path + " is not a directory");
  std::filesystem::create_directories(path, error);
  if (error) throw HostError("--store: cannot create " + path + " (" + error.message() + ")");
}

// The desktop window's module once --gui has opened the display, so that what ends pdehost is said
// there too, for a person who started it from the desktop.
const DesktopModule* gDesktop = nullptr;

void SayOnDesktop(const std::string& text) {
  if (gDesktop) gDesktop->say(text);
}

// The job's name: --title, else the file's own name.
std::string JobNameOf(const PrintDocument& document, const HostOptions& options) {
  return options.title.empty() ? document.JobName() : options.title;
}

int Run(int argc, char** argv) {
  HostOptions options;
  std::string help;
  if (!ParseHostOptions(argc, argv, options, help)) {
    std::cout << help;
    return kExitPrinted;
  }
  if (!CFBundleSetPreferredLanguage(options.language.c_str()))
    throw HostError("--lang: \"" + options.language + "\" is not a language code (such as en, fr or pt_BR)");
  UseHostStrings(options.bundlePath);
  StoresSetRootDirectory(options.storeRoot);
  CheckCredentialBackendSetting();
  const std::vector<ScriptStep> steps = LoadScript(options.scriptPath, options.panes);

  std::optional<PrintDocument> document;
  // A file with an empty queue name (the desktop entry's form): the queue whose PPD has the panes,
  // chosen in a window when there are several, else the server's default queue.
  std::string noDesktop;
  const DesktopModule* desktop = options.gui ? &LoadDesktopModule() : nullptr;
  if (desktop) desktop->useHostStrings(options.bundlePath);
  if (desktop && !desktop->openDesktop(&noDesktop)) throw HostError("--gui: " + noDesktop);
  gDesktop = desktop;
  if (!options.documentPath.empty() && options.queue.empty()) {
    document.emplace(options.documentPath);
    std::string preferred;
    const std::vector<std::string> queues = QueuesWithPanes(&preferred, options.timeout);
    if (queues.size() > 1) {
      options.queue = desktop->chooseQueue(queues, preferred, JobNameOf(*document, options));
      if (options.queue.empty()) return kExitNotPrinted;
    } else {
      options.queue = queues.empty() ? DefaultQueueName(options.timeout) : queues.front();
    }
    options.printerID = options.queue;
  }
  if (!options.queue.empty() && !document) document.emplace(options.documentPath);
  std::optional<HeldJob> heldJob;
  if (options.jobID > 0) {
    heldJob.emplace(options.jobID, options.timeout);
    // Values are remembered as in any dialog for the queue, and the window names the document.
    options.queue = heldJob->queue();
    options.printerID = options.queue;
    options.title = heldJob->documentName();
  }

  if (!options.outPath.empty()) CheckResultWritable(options.outPath);

  const Owned<PMPrintSessionObject, PMHostReleaseSession> session(PMHostCreateSession(options.printerID.c_str()));
  std::optional<CupsQueue> queue;
  std::string documentFormat;
  if (document || heldJob) {
    queue.emplace(options.queue, options.timeout);
    queue->IdentifyClient();
    queue->OpenPPD(session.get());
    if (document) documentFormat = queue->DocumentFormat(*document, options.documentFormat);
  } else {
    std::string error;
    if (!PMHostSessionOpenPPD(session.get(), options.ppdPath, &error)) throw HostError("--ppd: " + error);
  }
  PrepareStoreRoot(options.storeRoot);

  const std::string jobName = document ? JobNameOf(*document, options) : "";
  // At the desktop a job the server refuses is said in the window, which stays open; an interrupt
  // still ends pdehost as it does without a window.
  JobSubmitter submitInWindow;
  if (desktop && queue && document)
    submitInWindow = [&](const std::vector<TicketEntry>& ticket, HostResult& printed) -> std::string {
      try {
        printed.job = queue->Submit(ticket, *document, jobName, documentFormat);
        return "";
      } catch (const ExitError& e) {
        if (e.status() != kExitNotSubmitted) throw;
        std::cerr << "pdehost: " << e.what() << '\n';
        return HostText("The job was not printed: %1", {e.what()});
      }
    };
  HostResult result = desktop ? RunPrintDialog(
                                    options, session.get(),
                                    [&](DialogActions& dialog, std::vector<RecordedEvent>& events) {
                                      return desktop->makeUser(dialog, events, options.bundlePath);
                                    },
                                    submitInWindow)
                              : RunPrintDialog(options, session.get(), steps);
  if (heldJob && result.printed)
    result.job = heldJob->Answer(result.ticket);
  else if (heldJob && result.cancelled)
    heldJob->Cancel();
  else if (queue && result.printed && !submitInWindow)
    result.job = queue->Submit(result.ticket, *document, jobName, documentFormat);
  if (queue && result.printed && !queue->PrivacyWarning().empty())
    std::cerr << "pdehost: warning: " << queue->PrivacyWarning() << '\n';
  WriteWarnings(result, std::cerr);
  // Said once the job is on its way, so that printing never waits on it.
  if (!result.notRemembered.empty()) {
    std::cerr << "pdehost: not remembered: " << result.notRemembered << '\n';
    if (desktop) desktop->showNotice(HostText("Your settings were not remembered"), result.notRemembered);
  }

  std::ostringstream outText;
  std::ostream& out = options.outPath.empty() ? std::cout : outText;
  if (options.format == ResultFormat::CUPS)
    WriteResultCups(result, out);
  else
    WriteResultJSON(result, out);
  out.flush();
  if (!out) throw HostError("cannot write the result");
  if (!options.outPath.empty()) WriteResultFile(options.outPath, outText.str());
  return result.printed ? kExitPrinted : kExitNotPrinted;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const ExitError& e) {
    std::cerr << "pdehost: " << e.what() << '\n';
    // An interrupt was the person's own doing: nothing to tell them.
    if (e.status() == kExitError)
      SayOnDesktop(e.what());
    else if (e.status() == kExitNotSubmitted)
      SayOnDesktop(HostText("The job was not printed: %1", {e.what()}));
    return e.status();
  } catch (const std::bad_alloc&) {
    std::cerr << "pdehost: out of memory\n";
    return kExitError;
  } catch (const std::exception& e) {
    std::cerr << "pdehost: " << e.what() << '\n';
    return kExitError;
  }
}
