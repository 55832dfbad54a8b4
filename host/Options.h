// pdehost's command line.
#pragma once

#include <string>
#include <vector>

enum class PaneName { PrintType, JBA };

// "printtype" or "jba", as the command line and the result spell them.
const char* PaneNameText(PaneName pane);

enum class ResultFormat { JSON, CUPS };

struct HostOptions {
  std::string ppdPath;
  std::string printerID;
  std::vector<PaneName> panes;  // load order
  std::string scriptPath;       // empty: no script; "-": standard input
  std::string storeRoot;        // empty: the stores' standard locations
  std::string language;         // empty: from the environment
  ResultFormat format = ResultFormat::JSON;
  std::string outPath;  // empty: standard output
  std::string bundlePath;
  bool gui = false;  // a desktop window instead of the scripted user
  // Printing through a CUPS queue: the queue also names the printer and gives the PPD.
  std::string queue;           // empty: no queue, the result is all there is
  std::string documentPath;    // the file to print; only with a queue
  std::string documentFormat;  // empty: what the server takes for the file
  std::string title;           // empty: the file's name
  double timeout = 30;         // seconds without progress in the conversation with the server
  // Answering a job held on the server for the panes' details: the job names the queue, and so
  // the printer and the PPD; its name is the document's.
  int jobID = 0;  // 0: no held job
};

// The queue name pdehost plays when --printer is not given.
extern const char* const kDefaultPrinterID;

// Where pdehost finds what it ships with (bundle, samples, desktop module): relative is taken
// from the installation's root, found from pdehost's own place.
std::string ShippedPath(const std::string& relative);

// Throws HostError, its message starting with option, when id cannot name a queue.
void CheckPrinterID(const std::string& id, const std::string& option);

// Parses argv. Returns false when the caller should write helpText and exit at once with status 0
// (--help, --version). Throws HostError for anything it cannot accept.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& helpText);
