// What a run maps: a scripted print loads nothing of the desktop's toolkit and, with its passwords
// in the vault, nothing of GLib; the desktop window and the Secret Service come in only for a run
// that needs them. Read from the dynamic loader's own account of every object it loads, at start
// and by dlopen alike.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "PdehostRun.h"

namespace {

std::set<std::string> LoadedObjects(const std::vector<std::string>& args,
                                    std::vector<std::pair<std::string, std::string>> env, PdehostRun* run) {
  env.emplace_back("LD_DEBUG", "files");
  *run = RunPdehost(args, "", {}, env);
  std::set<std::string> objects;
  const std::regex loaded(R"(file=(\S+) \[\d+\];\s+(needed|dynamically loaded) by)");
  std::istringstream lines(run->err);
  std::smatch found;
  for (std::string line; std::getline(lines, line);)
    if (std::regex_search(line, found, loaded)) objects.insert(found[1].str());
  return objects;
}

std::string Matching(const std::set<std::string>& objects, const std::string& pattern) {
  const std::regex wanted(pattern);
  std::string named;
  for (const std::string& object : objects)
    if (std::regex_search(object, wanted)) named += object + " ";
  return named;
}

const char kToolkit[] = "lib(gtk|gdk|pango|cairo|atk)";
const char kGLib[] = "lib(secret|glib|gio|gobject)";

TEST(LoadedLibraries, AScriptedPrintMapsNoToolkitAndNoGLib) {
  ScratchDirectory work;
  PdehostRun run;
  const auto objects =
      LoadedObjects({"--store", work.path(), "--script", VQPDE_SOURCE_DIR "/samples/secure-print.script.json"},
                    {{"VQPDE_CREDENTIAL_BACKEND", "vault"}, {"DBUS_SESSION_BUS_ADDRESS", ""}}, &run);
  ASSERT_EQ(run.exitStatus, 0) << run.failure << run.err.substr(run.err.size() > 2000 ? run.err.size() - 2000 : 0);
  EXPECT_NE(Matching(objects, "VQPDE$"), "") << "the bundle is loaded";
  EXPECT_EQ(Matching(objects, kToolkit), "");
  EXPECT_EQ(Matching(objects, kGLib), "");
}

TEST(LoadedLibraries, TheDesktopWindowBringsItsToolkitWithIt) {
  PdehostRun run;
  const auto objects = LoadedObjects({"--gui"}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, &run);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(Matching(objects, "pdehost-gui\\.so$"), "");
  EXPECT_NE(Matching(objects, "libgtk-3"), "");
}

}  // namespace
