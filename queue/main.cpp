// vqpde-queue [--timeout SECONDS] setup|undo|status [QUEUE]
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>

#include "QueueTool.h"
#include "vqpde/Version.h"

int main(int argc, char** argv) {
  CLI::App app("Makes CUPS queues ask for the VQPDE panes' details of jobs printed from any application.",
               "vqpde-queue");
  app.set_version_flag("--version", VersionLine("vqpde-queue"), "Print vqpde-queue's version and exit");
  app.require_subcommand(1);
  std::string queue;
  double timeout = CupsConnection::kDefaultTimeout;
  app.add_option("--timeout", timeout,
                 "Seconds the server may take to answer a step, or go without answering, before vqpde-queue gives up")
      ->capture_default_str()
      ->check(CLI::Range(0.001, 86400.0));
  CLI::App* setup = app.add_subcommand("setup", "Make QUEUE a vqpde queue (as root)");
  setup->add_option("QUEUE", queue, "The queue")->required();
  CLI::App* undo = app.add_subcommand("undo", "Give QUEUE back the device URI and policy it had (as root)");
  undo->add_option("QUEUE", queue, "The queue")->required();
  CLI::App* status = app.add_subcommand("status", "Say for each queue (or QUEUE) whether it asks and is protected");
  status->add_option("QUEUE", queue, "The queue");
  try {
    try {
      app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
      std::cout << app.help();
      return vqqueue::kExitDone;
    } catch (const CLI::CallForVersion&) {
      std::cout << app.version() << '\n';
      return vqqueue::kExitDone;
    } catch (const CLI::ParseError& e) {
      throw ExitError(vqqueue::kExitBadUse, e.what());
    }
    if (status->parsed()) {
      vqqueue::ShowStatus(queue, std::cout, timeout);
      return vqqueue::kExitDone;
    }
    if (geteuid() != 0) throw ExitError(vqqueue::kExitBadUse, "changing a queue needs root");
    if (setup->parsed())
      vqqueue::SetUpQueue(queue, std::cout, timeout);
    else
      vqqueue::UndoQueue(queue, std::cout, timeout);
  } catch (const ExitError& e) {
    std::cerr << "vqpde-queue: " << e.what() << '\n';
    return e.status();
  } catch (const std::exception& e) {
    std::cerr << "vqpde-queue: " << e.what() << '\n';
    return vqqueue::kExitServer;
  }
  return vqqueue::kExitDone;
}
