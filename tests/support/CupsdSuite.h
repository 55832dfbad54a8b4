// A test suite that shares one private cupsd: started once for the suite, with the queues and
// backends the suite's Prepare makes, and stopped after its last test. A machine that cannot run
// one skips every test; a server that did not come up, or a Prepare that failed, fails each test
// with the reason.
//
//   class MyTest : public vqtest::CupsdSuite<MyTest> {
//    public:
//     static std::string Prepare(vqtest::PrivateCupsd& server);  // what failed, or ""
//   };
//
// A suite may also name its request-size limit: static constexpr int kRequestLimit = 0.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/PrivateCupsd.h"

namespace vqtest {

template <typename Suite>
class CupsdSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!PrivateCupsd::Unavailable().empty()) return;
    server_ = new PrivateCupsd(RequestLimit());
    if (server_->running()) setupFailure_ = Suite::Prepare(*server_);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  // Suites that prepare more per test call this first and stop when it skipped or failed.
  void SetUp() override {
    if (const std::string why = PrivateCupsd::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(server_->running()) << server_->failure();
    ASSERT_EQ(setupFailure_, "");
  }
  bool Ready() const { return !IsSkipped() && !HasFailure(); }

  static inline PrivateCupsd* server_ = nullptr;
  static inline std::string setupFailure_;

 private:
  static constexpr int RequestLimit() {
    if constexpr (requires { Suite::kRequestLimit; })
      return Suite::kRequestLimit;
    else
      return PrivateCupsd::kLimitRequestBody;
  }
};

}  // namespace vqtest
