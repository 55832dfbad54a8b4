// The Debian package as a user meets it: built from this source with cpack, installed with
// apt-get, printing the sample through a CUPS queue with the installed /usr/bin/pdehost, and
// removed again without a trace.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/PrivateCupsd.h"
#include "support/Programs.h"
#include "support/TempDir.h"

namespace {

using vqtest::ProgramRun;
using vqtest::RunProgram;

const std::string kPackageBuild = VQPDE_BINARY_DIR "/package";
const std::vector<std::string> kApt = {"/usr/bin/apt-get", "-o", "DPkg::Lock::Timeout=600", "-y", "-qq"};
// What the package installs, and all of it is gone after removal.
const std::vector<std::string> kInstalled = {"/usr/bin/pdehost",
                                             "/usr/sbin/vqpde-queue",
                                             "/usr/lib/cups/backend/vqpde",
                                             "/usr/lib/libvqplatform.so",
                                             "/usr/lib/vqpde/VQPDE.plugin/Contents/MacOS/VQPDE",
                                             "/usr/lib/vqpde/VQPDE.plugin/Contents/Info.plist",
                                             "/usr/share/vqpde/VQZOffice.ppd",
                                             "/usr/share/vqpde/secure-print.script.json",
                                             "/usr/libexec/vqpde/install-shared-store.sh",
                                             "/usr/bin/vqpde-agent",
                                             "/usr/lib/systemd/user/vqpde-agent.service",
                                             "/usr/lib/systemd/user/graphical-session.target.wants/vqpde-agent.service",
                                             "/etc/xdg/autostart/vqpde-agent.desktop"};

std::string Describe(const ProgramRun& run) { return run.failure + run.out + run.err; }

bool PackageInstalled() {
  const ProgramRun query = RunProgram({"/usr/bin/dpkg-query", "-W", "-f=${Status}", "vqpde"});
  return query.exitStatus == 0 && query.out.find("installed") != std::string::npos &&
         query.out.find("not-installed") == std::string::npos;
}

std::string Apt(std::vector<std::string> args) {
  std::vector<std::string> argv = kApt;
  argv.insert(argv.end(), args.begin(), args.end());
  const ProgramRun run = RunProgram(argv, "", {{"DEBIAN_FRONTEND", "noninteractive"}});
  return run.exitStatus == 0 ? "" : Describe(run);
}

// Builds the package in a release tree of its own; the path of the .deb, or "" with the reason.
std::string BuildPackage(std::string& why) {
  const std::vector<std::vector<std::string>> steps = {
      {"/usr/bin/cmake", "-S", VQPDE_SOURCE_DIR, "-B", kPackageBuild, "-G", "Ninja",
       "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DVQPDE_TESTS=OFF", "-DVQPDE_BENCH=OFF"},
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
  MachineLock() : fd_(open("/run/lock/vqpde-package-test.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~MachineLock() {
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

  std::string why;
  const std::string package = BuildPackage(why);
  ASSERT_NE(package, "") << why;
  const ProgramRun fields = RunProgram({"/usr/bin/dpkg-deb", "-f", package, "Depends"});
  EXPECT_NE(fields.out.find("libcups2"), std::string::npos) << "dependencies from shlibdeps: " << fields.out;

  MachineLock lock;
  if (PackageInstalled()) GTEST_SKIP() << "a vqpde package is installed on this machine; the test leaves it alone";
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

  vqtest::PrivateCupsd server;
  ASSERT_TRUE(server.running()) << server.failure();
  ASSERT_EQ(server.AddQueue("VQZ_Office", "/usr/share/vqpde/VQZOffice.ppd"), "");
  vqtest::TempDir work("package");
  const std::string document = (work.path() / "memo.txt").string();
  vqtest::Spit(document, "printed by the installed pdehost\n");
  // No --bundle and no build tree: the installed pdehost finds what it was installed with.
  const ProgramRun printed =
      RunProgram({"/usr/bin/pdehost", "--store", (work.path() / "store").string(), "--script",
                  "/usr/share/vqpde/secure-print.script.json", "--queue", "VQZ_Office", document},
                 "", server.ClientEnvironment());
  ASSERT_EQ(printed.exitStatus, 0) << Describe(printed);
  const nlohmann::json result = nlohmann::json::parse(printed.out);
  const int id = result["job"]["id"].get<int>();
  vqtest::IppMessage job = server.WaitForJob(id);
  ASSERT_TRUE(job);
  EXPECT_EQ(ippGetInteger(ippFindAttribute(job.get(), "job-state", IPP_TAG_ENUM), 0), IPP_JSTATE_COMPLETED);
  const std::string options = server.Recorded(id, "options");
  for (const auto& entry : result["ticket"]) {
    const std::string key = entry["key"], value = entry["value"];
    EXPECT_NE((" " + options + " ").find(" " + key + "="), std::string::npos) << key << " in " << options;
  }
  EXPECT_EQ(server.Recorded(id, "data"), vqtest::Slurp(document));

  ASSERT_EQ(Apt({"purge", "vqpde"}), "");
  EXPECT_FALSE(PackageInstalled());
  for (const std::string& path : kInstalled) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  EXPECT_FALSE(std::filesystem::exists("/usr/lib/vqpde"));
  EXPECT_FALSE(std::filesystem::exists("/usr/share/vqpde"));
}

}  // namespace
