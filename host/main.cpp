// pdehost: plays the print dialog for one printer with the bundle's panes, lets the scripted user
// act on them, and writes what came of it.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "Dialog.h"
#include "HostError.h"
#include "Options.h"
#include "Result.h"
#include "Script.h"
#include "bundle/CFBundle.h"
#include "printing/PrintingHost.h"
#include "stores/StoreRoot.h"

namespace {

// Owns the session for the length of the run.
struct SessionHolder {
  PMPrintSession session;
  ~SessionHolder() { PMHostReleaseSession(session); }
};

int Run(int argc, char** argv) {
  HostOptions options;
  std::string help;
  if (!ParseHostOptions(argc, argv, options, help)) {
    std::cout << help;
    return kExitPrinted;
  }
  if (!CFBundleSetPreferredLanguage(options.language.c_str()))
    throw HostError("--lang: \"" + options.language + "\" is not a language code (such as en, fr or pt_BR)");
  StoresSetRootDirectory(options.storeRoot);
  const std::vector<ScriptStep> steps = LoadScript(options.scriptPath, options.panes);

  // Opened before the dialog runs, so that a result that cannot be written changes nothing.
  std::ofstream outFile;
  if (!options.outPath.empty()) {
    outFile.open(options.outPath, std::ios::binary | std::ios::trunc);
    if (!outFile) throw HostError("--out: cannot write " + options.outPath);
  }

  SessionHolder holder{PMHostCreateSession(options.printerID.c_str())};
  std::string error;
  if (!PMHostSessionOpenPPD(holder.session, options.ppdPath, &error)) throw HostError("--ppd: " + error);

  const HostResult result = RunPrintDialog(options, holder.session, steps);

  std::ostream& out = options.outPath.empty() ? std::cout : outFile;
  if (options.format == ResultFormat::CUPS)
    WriteResultCups(result, out);
  else
    WriteResultJSON(result, out);
  out.flush();
  if (!out) throw HostError("cannot write the result" + (options.outPath.empty() ? "" : " to " + options.outPath));
  return result.printed ? kExitPrinted : kExitNotPrinted;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const HostError& e) {
    std::cerr << "pdehost: " << e.what() << '\n';
    return kExitError;
  } catch (const std::exception& e) {
    std::cerr << "pdehost: " << e.what() << '\n';
    return kExitError;
  }
}
