// The vqpde CUPS backend: holds a job that carries none of the panes' entries its queue's PPD
// asks for, so that its owner can give them (pdehost --job); hands every other job to the backend
// of the real device URI.
#include <cups/backend.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ExitError.h"
#include "HandOff.h"
#include "Jobs.h"
#include "PaneEntries.h"

namespace {

std::string Env(const char* name, const char* otherwise = "") {
  const char* value = std::getenv(name);
  return value ? value : otherwise;
}

// CUPS shows the message as the queue's reason and stops the queue.
[[noreturn]] void Fail(const std::string& why) { throw ExitError(CUPS_BACKEND_FAILED, why); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Becomes the real backend, with the same arguments and environment but the real URI.
[[noreturn]] void HandOff(const std::string& inner, char** argv) {
  const std::string program = Env("CUPS_SERVERBIN", "/usr/lib/cups") + "/backend/" + vqbackend::SchemeOf(inner);
  struct stat status {};
  if (stat(program.c_str(), &status) != 0) Fail("no backend for " + vqbackend::SchemeOf(inner) + " URIs");
  // What CUPS itself refuses to run.
  if (status.st_uid != 0 || (status.st_mode & (S_IWGRP | S_IWOTH)) || !S_ISREG(status.st_mode))
    Fail(program + " has insecure permissions");
  if (geteuid() == 0 && !vqbackend::RunsAsRoot(status.st_mode)) {
    const vqbackend::RunAccount account =
        vqbackend::RunAccountOf(ReadAll(Env("CUPS_SERVERROOT", "/etc/cups") + "/cups-files.conf"));
    const passwd* user = getpwnam(account.user.c_str());
    const group* grp = getgrnam(account.group.c_str());
    if (!user || !grp) Fail("no account " + account.user + ":" + account.group + " to run the backend as");
    const gid_t gid = grp->gr_gid;
    if (setgroups(1, &gid) != 0 || setgid(gid) != 0 || setuid(user->pw_uid) != 0)
      Fail(std::string("cannot become ") + account.user + " (" + std::strerror(errno) + ")");
  }
  // argv[0] is the URI as CUPS shows it (without a password), DEVICE_URI the whole one.
  const std::string shown = vqbackend::InnerURI(argv[0]).value_or(inner);
  std::vector<char*> args;
  args.push_back(const_cast<char*>(shown.c_str()));
  for (int i = 1; argv[i]; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  setenv("DEVICE_URI", inner.c_str(), 1);
  execv(program.c_str(), args.data());
  Fail("cannot run " + program + " (" + std::strerror(errno) + ")");
}

int Run(int argc, char** argv) {
  // Device discovery: there is no device of ours to find; a queue is made ours by vqpde-queue.
  if (argc == 1) return CUPS_BACKEND_OK;
  if (argc < 6 || argc > 7) {
    std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argv[0]);
    return CUPS_BACKEND_FAILED;
  }
  const std::optional<std::string> inner = vqbackend::InnerURI(Env("DEVICE_URI"));
  if (!inner) Fail("the device URI is not vqpde: followed by the printer's own URI");

  const std::vector<vqcups::Pane> panes = vqcups::PanesOfPPD(Env("PPD"));
  if (!panes.empty() && !vqcups::CarriesPaneEntries(argv[5], panes)) {
    // A WARNING stays as the job's state message while it is held; an INFO would be cleared.
    std::fprintf(stderr, "WARNING: %s\n", vqcups::WaitingMessage(std::atoi(argv[1])).c_str());
    return CUPS_BACKEND_HOLD;
  }
  HandOff(*inner, argv);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const ExitError& e) {
    std::fprintf(stderr, "ERROR: vqpde: %s\n", e.what());
    return e.status();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ERROR: vqpde: %s\n", e.what());
    return CUPS_BACKEND_FAILED;
  }
}
