// The Debian package as a user meets it: built from this source with cpack, checked by lintian,
// installed with apt-get, its manual page and version, printing the sample through a CUPS queue
// with the installed /usr/bin/pdehost as an ordinary account, removed (keeping the store shared by
// all users) and purged without a trace.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/LocalAccount.h"
#include "support/PrivateCupsd.h"
#include "support/Programs.h"
#include "support/TempDir.h"

namespace {

using vqtest::ProgramRun;
using vqtest::RunProgram;

const std::string kPackageBuild = VQPDE_BINARY_DIR "/package";
const std::vector<std::string> kApt = {"/usr/bin/apt-get", "-o", "DPkg::Lock::Timeout=600", "-y", "-qq"};
// What the package must install.
const std::vector<std::string> kInstalled = {"/usr/bin/pdehost",
                                             "/usr/sbin/vqpde-queue",
                                             "/usr/lib/cups/backend/vqpde",
                                             "/usr/lib/vqpde/libvqplatform.so.1",
                                             "/usr/lib/vqpde/VQPDE.plugin/Contents/MacOS/VQPDE",
                                             "/usr/lib/vqpde/pdehost-gui.so",
                                             "/usr/lib/vqpde/secret-service.so",
                                             "/usr/lib/vqpde/VQPDE.plugin/Contents/Info.plist",
                                             "/usr/share/vqpde/VQZOffice.ppd",
                                             "/usr/share/vqpde/secure-print.script.json",
                                             "/usr/libexec/vqpde/install-shared-store.sh",
                                             "/usr/bin/vqpde-agent",
                                             "/usr/lib/systemd/user/vqpde-agent.service",
                                             "/usr/lib/systemd/user/graphical-session.target.wants/vqpde-agent.service",
                                             "/etc/xdg/autostart/vqpde-agent.desktop",
                                             "/usr/share/man/man1/pdehost.1.gz",
                                             "/usr/share/man/man1/vqpde-agent.1.gz",
                                             "/usr/share/doc/vqpde/copyright",
                                             "/usr/share/doc/vqpde/changelog.gz"};

std::string Describe(const ProgramRun& run) { return run.failure + run.out + run.err; }

// A package that dpkg does not know gives a nonzero exit status. One it remembers without having
// it can read "unknown ok not-installed", which also contains "installed", hence the second search
// that rules it out.
bool PackageInstalled() {
  const ProgramRun query = RunProgram({"/usr/bin/dpkg-query", "-W", "-f=${Status}", "vqpde"});
  return query.exitStatus == 0 && query.out.find("installed") != std::string::npos &&
         query.out.find("not-installed") == std::string::npos;
}

// Every path the installed package owns, as dpkg lists it.
std::vector<std::string> PackageFiles() {
  std::vector<std::string> files;
  std::istringstream listed(RunProgram({"/usr/bin/dpkg-query", "-L", "vqpde"}).out);
  for (std::string line; std::getline(listed, line);)
    if (!line.empty() && line != "/.") files.push_back(line);
  return files;
}

// Gives "" when apt-get exits with 0 and otherwise the collected text of the run, so a caller that
// compares the result with "" gets the reason printed in the test report.
std::string Apt(std::vector<std::string> args) {
  std::vector<std::string> argv = kApt;
  argv.insert(argv.end(), args.begin(), args.end());
  // The noninteractive frontend keeps debconf from asking questions while the package is
  // configured.
  const ProgramRun run = RunProgram(argv, "", {{"DEBIAN_FRONTEND", "noninteractive"}});
  return run.exitStatus == 0 ? "" : Describe(run);
}

// Builds the package in a release tree of its own; the path of the .deb, or "" with the reason.
std::string BuildPackage(std::string& why) {
  const std::vector<std::vector<std::string>> steps = {
      {"/usr/bin/cmake", "-S", VQPDE_SOURCE_DIR, "-B", kPackageBuild, "-G", "Ninja",
       "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DVQPDE_TESTS=OFF", "-DVQPDE_BENCH=OFF",
       // The build's default group, whatever an older tree cached.
       "-UVQPDE_ADMIN_GROUP"},
      {"/usr/bin/cmake", "--build", kPackageBuild, "-j4"},
      {"/usr/bin/cpack", "-G", "DEB", "-B", kPackageBuild, "--config", kPackageBuild + "/CPackConfig.cmake"},
  };
  for (const auto& step : steps) {
    const ProgramRun run = RunProgram(step);
    if (run.exitStatus != 0) {
      why = step[0] + " " + step[1] + ": " + Describe(run);
      return "";
    }
  }
  for (const auto& entry : std::filesystem::directory_iterator(kPackageBuild))
    if (entry.path().extension() == ".deb" && entry.path().filename().string().starts_with("vqpde_"))
      return entry.path().string();
  why = "cpack made no vqpde_*.deb in " + kPackageBuild;
  return "";
}

// Several checkouts on one machine run this test; one at a time installs the package.
class MachineLock {
 public:
  // Close-on-exec matters here: a flock belongs to the open file, so a child program that
  // inherited the descriptor could keep the lock after this object has closed its own copy.
  MachineLock() : fd_(open("/run/lock/vqpde-package-test.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    // Blocks until the run that holds the lock lets go of it.
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~MachineLock() {
    // Closing the descriptor releases the lock. The file itself stays, so that waiting and later
    // runs all lock the same one.
    if (fd_ >= 0) close(fd_);
  }

 private:
  int fd_;
};

TEST(DebianPackage, InstallsPrintsThroughCupsFromUsrBinAndRemovesCleanly) {
  if (geteuid() != 0) GTEST_SKIP() << "installing a package needs root";
  if (access("/usr/bin/apt-get", X_OK) != 0 || access("/usr/bin/cpack", X_OK) != 0)
    GTEST_SKIP() << "needs apt-get and cpack (a Debian machine)";
  if (const std::string why = vqtest::PrivateCupsd::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(access("/usr/bin/lintian", X_OK), 0) << "lintian is missing: scripts/setup.sh installs it";
  ASSERT_EQ(access("/usr/bin/man", X_OK), 0) << "man is missing (Debian package man-db)";

  std::string why;
  const std::string package = BuildPackage(why);
  ASSERT_NE(package, "") << why;
  const ProgramRun fields = RunProgram({"/usr/bin/dpkg-deb", "-f", package, "Depends", "Recommends", "Maintainer"});
  EXPECT_NE(fields.out.find("libcups2"), std::string::npos) << "dependencies from shlibdeps: " << fields.out;
  EXPECT_NE(fields.out.find("Recommends: cups, cups-filters, fonts-noto-cjk"), std::string::npos) << fields.out;
  EXPECT_EQ(fields.out.find("@localhost"), std::string::npos) << fields.out;
  // lintian's own exit status says whether it found an error; warnings are shown, not failed on.
  const ProgramRun lintian = RunProgram({"/usr/bin/lintian", "--fail-on", "error", "--no-tag-display-limit", package});
  EXPECT_EQ(lintian.exitStatus, 0) << lintian.out << lintian.err;

  MachineLock lock;
  if (PackageInstalled()) GTEST_SKIP() << "a vqpde package is installed on this machine; the test leaves it alone";
  // The machine's own store shared by all users (setup.sh makes one) waits aside, so that what
  // the package makes and purge takes away is the package's alone; it comes back afterwards.
  struct MachineStore {
    const std::string aside = "/var/lib/vqpde.before-package-test-" + std::to_string(getpid());
    const bool kept = std::filesystem::exists("/var/lib/vqpde");
    MachineStore() {
      if (kept) std::filesystem::rename("/var/lib/vqpde", aside);
    }
    ~MachineStore() {
      if (!kept) return;
      std::error_code ignored;
      std::filesystem::remove_all("/var/lib/vqpde", ignored);
      std::filesystem::rename(aside, "/var/lib/vqpde", ignored);
    }
  } machineStore;
  ASSERT_EQ(Apt({"install", package}), "");
  struct Removal {
    ~Removal() { Apt({"purge", "vqpde"}); }
  } removal;
  EXPECT_TRUE(PackageInstalled());
  for (const std::string& path : kInstalled) EXPECT_TRUE(std::filesystem::exists(path)) << path;
  EXPECT_TRUE(std::filesystem::is_directory("/var/lib/vqpde")) << "the package makes the store shared by all users";
  // CUPS runs a backend that only root may read and run as root.
  struct stat backend {};
  ASSERT_EQ(stat("/usr/lib/cups/backend/vqpde", &backend), 0);
  EXPECT_EQ(backend.st_mode & 07777, 0700u);
  EXPECT_EQ(backend.st_uid, 0u);
  const std::vector<std::string> files = PackageFiles();
  for (const std::string& path : files) {
    if (std::filesystem::is_directory(path)) continue;
    EXPECT_NE(std::filesystem::path(path).parent_path(), "/usr/lib") << path << ": in the system's library directory";
  }
  EXPECT_TRUE(vqtest::Slurp("/usr/share/doc/vqpde/copyright")
                  .starts_with("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"));

  const ProgramRun manual = RunProgram({"/usr/bin/man", "pdehost"}, "", {{"MANPAGER", "cat"}, {"MANWIDTH", "100"}});
  EXPECT_EQ(manual.exitStatus, 0) << Describe(manual);
  EXPECT_NE(manual.out.find("pdehost - play the print dialog"), std::string::npos) << manual.out;
  EXPECT_NE(manual.out.find("--document-format"), std::string::npos) << manual.out;
  const ProgramRun version = RunProgram({"/usr/bin/pdehost", "--version"});
  const ProgramRun packaged = RunProgram({"/usr/bin/dpkg-query", "-W", "-f=${Version}", "vqpde"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.out, "pdehost (vqpde) " + packaged.out + "\n");
  // For the group CUPS trusts with printers, which the cups packages make; never a group of its own.
  struct stat shared {};
  const group* lpadmin = getgrnam("lpadmin");
  ASSERT_NE(lpadmin, nullptr);
  ASSERT_EQ(lstat("/var/lib/vqpde", &shared), 0);
  EXPECT_EQ(shared.st_uid, 0u);
  EXPECT_EQ(shared.st_gid, lpadmin->gr_gid);
  EXPECT_EQ(shared.st_mode & 07777, 02775u);

  vqtest::PrivateCupsd server;
  ASSERT_TRUE(server.running()) << server.failure();
  ASSERT_EQ(server.AddQueue("VQZ_Office", "/usr/share/vqpde/VQZOffice.ppd"), "");
  // An ordinary account prints, with a store of its own and a document it can read.
  vqtest::LocalAccount user("vqpde-pkg-" + std::to_string(getpid()), "");
  ASSERT_TRUE(user.made()) << "useradd failed";
  vqtest::TempDir work("package");
  namespace fs = std::filesystem;
  fs::permissions(work.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  const std::string document = (work.path() / "memo.txt").string();
  vqtest::Spit(document, "printed by the installed pdehost\n");
  fs::permissions(document, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  const fs::path store = work.path() / "store";
  fs::create_directory(store);
  ASSERT_EQ(chown(store.c_str(), user.uid(), user.gid()), 0);
  // No --bundle and no build tree: the installed pdehost finds what it was installed with.
  const ProgramRun printed =
      RunProgram({"/usr/bin/pdehost", "--store", store.string(), "--script",
                  "/usr/share/vqpde/secure-print.script.json", "--queue", "VQZ_Office", document},
                 "", server.ClientEnvironment(), [&user] { return user.Become("/usr/bin/pdehost"); });
  ASSERT_EQ(printed.exitStatus, 0) << Describe(printed);
  const nlohmann::json result = nlohmann::json::parse(printed.out);
  const int id = result["job"]["id"].get<int>();
  vqtest::IppMessage job = server.WaitForJob(id);
  ASSERT_TRUE(job);
  EXPECT_EQ(ippGetInteger(ippFindAttribute(job.get(), "job-state", IPP_TAG_ENUM), 0), IPP_JSTATE_COMPLETED);
  EXPECT_STREQ(ippGetString(ippFindAttribute(job.get(), "job-originating-user-name", IPP_TAG_NAME), 0, nullptr),
               user.name().c_str());
  const std::string options = server.Recorded(id, "options");
  for (const auto& entry : result["ticket"]) {
    const std::string key = entry["key"], value = entry["value"];
    EXPECT_NE((" " + options + " ").find(" " + key + "="), std::string::npos) << key << " in " << options;
  }
  EXPECT_EQ(server.Recorded(id, "data"), vqtest::Slurp(document));
  // The installed desktop window loads: without a display it gets as far as asking for one.
  const ProgramRun gui = RunProgram({"/usr/bin/pdehost", "--gui"}, "", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
  EXPECT_EQ(gui.exitStatus, 2) << Describe(gui);
  EXPECT_NE(gui.err.find("display"), std::string::npos) << Describe(gui);

  // Remove keeps what is stored for all users, for a reinstall; purge takes it too.
  ASSERT_EQ(Apt({"remove", "vqpde"}), "");
  EXPECT_TRUE(fs::is_directory("/var/lib/vqpde")) << "remove keeps the store shared by all users";
  ASSERT_EQ(Apt({"purge", "vqpde"}), "");
  EXPECT_FALSE(PackageInstalled());
  for (const std::string& path : files) EXPECT_FALSE(fs::exists(path) && !fs::is_directory(path)) << path;
  for (const char* dir :
       {"/usr/lib/vqpde", "/usr/share/vqpde", "/usr/share/doc/vqpde", "/usr/libexec/vqpde", "/var/lib/vqpde"})
    EXPECT_FALSE(fs::exists(dir)) << dir;
}

}  // namespace
