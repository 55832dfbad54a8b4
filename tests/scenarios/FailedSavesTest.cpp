// A store on a disk that is full or mounted read-only: the job prints all the same, and the result
// and standard error say that the values were not remembered, and why.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "PdehostRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A small tmpfs of the test's own, gone with the holder.
class SmallDisk {
 public:
  // A refused mount is no error here: mounted_ stays false, the directory remains an ordinary one,
  // and the caller has to ask mounted() before filling it.
  explicit SmallDisk(const std::string& at) : at_(at) {
    fs::create_directories(at_);
    mounted_ = mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=256k,mode=0755") == 0;
  }
  // MNT_DETACH takes the mount out of the tree even while something still uses it. The holder is
  // declared after the ScratchDirectory, so it goes first and leaves a plain directory to remove.
  ~SmallDisk() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  // A copy would unmount the same place a second time.
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  // Writes 4096-byte blocks until one fails, at most 64 of them in 256k. The flush after each
  // block matters, as a buffered write alone would not report the full disk.
  void Fill() const {
    std::ofstream filler(at_ + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
    }
  }
  bool MakeReadOnly() const {
    return mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=256k,mode=0755") == 0;
  }

 private:
  std::string at_;
  bool mounted_ = false;
};

constexpr const char* kSecurePrint =
    R"([{"show": "printtype"}, {"pick": "ssls/202", "item": 2}, {"type": "spui/204", "text": "alice"},
        {"type": "sppi/206", "text": "1234"}, {"print": true}])";

TEST(FailedSaves, TheJobPrintsAndTheResultSaysWhyNothingWasRemembered) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs the superuser";
  ScratchDirectory work;
  const struct {
    const char* name;
    const char* reason;
    bool readOnly;
  } cases[] = {{"full", "No space left on device", false}, {"read-only", "Read-only file system", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string disk = work.path() + "/" + c.name;
    SmallDisk small(disk);
    if (!small.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string store = disk + "/store";
    // Has to come before the disk is filled or made read-only, since afterwards no directory could
    // be created.
    fs::create_directories(store);
    if (c.readOnly) {
      ASSERT_TRUE(small.MakeReadOnly());
    } else {
      small.Fill();
    }
    const PdehostRun run =
        RunPdehost({"--store", store, "--script", "-"}, kSecurePrint, {}, {{"VQPDE_CREDENTIAL_BACKEND", "vault"}});
    ASSERT_EQ(run.exitStatus, 0) << run.err << run.failure;
    // Parsing without exceptions, so that bad output fails the next check and is shown.
    const json result = json::parse(run.out, nullptr, false);
    ASSERT_FALSE(result.is_discarded()) << run.out;
    EXPECT_TRUE(result.value("printed", false));
    EXPECT_FALSE(result["ticket"].empty());
    // The default is the opposite of what is expected, so an absent member fails too.
    EXPECT_EQ(result.value("remembered", true), false);
    const std::string why = result.value("notRemembered", "");
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    // Ties both reports together: standard error must give the same reason as the result, on one
    // line and nothing else.
    EXPECT_EQ(run.err, "pdehost: not remembered: " + why + "\n");
  }
}

// The same print on a store that can be written says nothing of the kind.
TEST(FailedSaves, ASaveThatWorksAddsNothingToTheResult) {
  ScratchDirectory work;
  const PdehostRun run = RunPdehost({"--store", work.path() + "/store", "--script", "-"}, kSecurePrint, {},
                                    {{"VQPDE_CREDENTIAL_BACKEND", "vault"}});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const json result = json::parse(run.out, nullptr, false);
  EXPECT_FALSE(result.contains("remembered")) << run.out;
  EXPECT_EQ(run.err, "");
}

}  // namespace
