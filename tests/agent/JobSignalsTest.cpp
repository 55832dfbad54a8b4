// The job signals cupsd sends on its system bus reach the agent as hints, and a bus that goes away
// and comes back is listened to again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "JobSignals.h"
#include "support/HoldingServer.h"
#include "support/PrivateBus.h"

namespace {

// Runs the thread's main loop until the condition holds or the time is up.
bool Spin(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(15)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class JobSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = vqtest::PrivateCupsd::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(server_.failure(), "");
    // The address the private cupsd sends its signals to.
    bus_ = std::make_unique<vqtest::PrivateBus>(server_.cupsd().dir() / "no-system-bus");
    ASSERT_TRUE(bus_->running());
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus_->address().c_str(), 1);
  }
  void TearDown() override { unsetenv("DBUS_SYSTEM_BUS_ADDRESS"); }

  vqtest::HoldingServer server_;
  std::unique_ptr<vqtest::PrivateBus> bus_;
};

TEST_F(JobSignalsTest, ASubmittedJobSignalsTheAgent) {
  int signals = 0;
  JobSignals listener([&] { ++signals; });
  ASSERT_TRUE(Spin([&] { return listener.connected(); }));
  ASSERT_GT(server_.Print("Office"), 0);
  EXPECT_TRUE(Spin([&] { return signals > 0; }));
}

TEST_F(JobSignalsTest, ABusThatComesBackIsListenedToAgain) {
  int signals = 0;
  JobSignals listener([&] { ++signals; });
  ASSERT_TRUE(Spin([&] { return listener.connected(); }));
  bus_->Stop();
  ASSERT_TRUE(Spin([&] { return !listener.connected(); }));
  ASSERT_TRUE(bus_->Start());
  ASSERT_TRUE(Spin([&] { return listener.connected(); }));
  ASSERT_GT(server_.Print("Office"), 0);
  EXPECT_TRUE(Spin([&] { return signals > 0; }));
}

}  // namespace
