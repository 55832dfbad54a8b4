#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "core/CFData.h"
#include "host/CFHost.h"
#include "runloop/CFRunLoop.h"
#include "support/SocketAddresses.h"
#include "system/Resolver.h"
#include "system/SystemSeams.h"

namespace {

using vqtest::IPv4;
using vqtest::IPv6;

// 64 bytes hold the longest plain IPv6 text, 45 characters and a terminator. A nonzero result
// becomes "<error>", so failures compare like any other string.
std::string Numeric(const std::vector<std::uint8_t>& address) {
  char text[64];
  return SystemGetNumericAddress(address.data(), address.size(), text, sizeof text) == 0 ? text : "<error>";
}

void StopCurrent(CFRunLoopTimerRef, void*) { CFRunLoopStop(CFRunLoopGetCurrent()); }

void CountFire(CFRunLoopTimerRef, void* info) { ++*static_cast<int*>(info); }

// The delay counts from now, and an interval of 0 makes a one-shot timer. The context has no
// retain or release callback, so info is only borrowed and must outlive the timer's time on the
// loop.
CFRef<CFRunLoopTimerRef> Timer(double delay, double interval, CFRunLoopTimerCallBack callout, void* info) {
  const CFRunLoopTimerContext context{0, info, nullptr, nullptr};
  return CFRef<CFRunLoopTimerRef>(
      CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + delay, interval, 0, 0, callout, &context));
}

TEST(RunLoopTest, RunWithNothingScheduledReturns) {
  CFRunLoopRun();
  // With nothing to wait for, the run must return at once; had it waited out its 10 seconds, the
  // result would be a timeout.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, false), kCFRunLoopRunFinished);
}

TEST(RunLoopTest, TimersFireInTheirModesUntilStopped) {
  CFRunLoopRef loop = CFRunLoopGetCurrent();
  int repeats = 0;
  // Firing every millisecond against a stop after 50 leaves room for dozens of repeats; asking for
  // only two keeps the test steady on a slow machine.
  auto repeating = Timer(0, 0.001, CountFire, &repeats);
  auto stop = Timer(0.05, 0, StopCurrent, nullptr);
  CFRunLoopAddTimer(loop, repeating.get(), kCFRunLoopCommonModes);
  CFRunLoopAddTimer(loop, stop.get(), kCFRunLoopDefaultMode);
  CFRunLoopRun();
  EXPECT_GE(repeats, 2);
  EXPECT_FALSE(CFRunLoopTimerIsValid(stop.get())) << "a one-shot timer is spent";
  EXPECT_TRUE(CFRunLoopTimerIsValid(repeating.get()));

  // In another mode only the common-modes timer is served, and the run times out.
  const int before = repeats;
  // The stop timer was added to the default mode alone, so nothing can end this run before its 20
  // milliseconds are up.
  EXPECT_EQ(CFRunLoopRunInMode(CFSTR("other"), 0.02, false), kCFRunLoopRunTimedOut);
  EXPECT_GT(repeats, before);
  CFRunLoopTimerInvalidate(repeating.get());
  // The one-shot timer is spent and the repeating one was just invalidated, so the mode is empty
  // and the run doesn't use its second.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1, false), kCFRunLoopRunFinished);
}

TEST(RunLoopTest, StopBeforeRunEndsTheNextRun) {
  int fired = 0;
  auto later = Timer(60, 0, CountFire, &fired);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), later.get(), kCFRunLoopDefaultMode);
  // No run is active yet, so the loop has to remember the stop. The 60-second timer keeps the mode
  // occupied, which rules out a run that ends merely because it had nothing to do.
  CFRunLoopStop(CFRunLoopGetCurrent());
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 60, false), kCFRunLoopRunStopped);
  EXPECT_EQ(fired, 0);
  // The timer is still valid and points at the local counter, so it must leave the loop before
  // that counter goes out of scope.
  CFRunLoopRemoveTimer(CFRunLoopGetCurrent(), later.get(), kCFRunLoopDefaultMode);
}

// A default thread ID belongs to no running thread, so a callback that never ran cannot pass the
// thread comparison.
struct Performed {
  std::thread::id thread;
  int count = 0;
};

void RecordPerform(void* info) {
  auto* p = static_cast<Performed*>(info);
  p->thread = std::this_thread::get_id();
  ++p->count;
}

TEST(RunLoopTest, SourceSignalledFromAnotherThreadRunsOnTheLoopsThread) {
  Performed performed;
  const CFRunLoopSourceContext context{0, &performed, nullptr, nullptr, RecordPerform};
  CFRef<CFRunLoopSourceRef> source(CFRunLoopSourceCreate(kCFAllocatorDefault, 0, &context));
  CFRunLoopAddSource(CFRunLoopGetCurrent(), source.get(), kCFRunLoopDefaultMode);
  // No separate wake-up call follows the signal: signalling alone must end the loop's wait, or the
  // run would last its full 30 seconds. The short sleep makes it likely that the loop is already
  // waiting.
  std::thread signaller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    CFRunLoopSourceSignal(source.get());
  });
  // Passing true makes the run return after one source has been handled, so no stop call is
  // needed.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 30, true), kCFRunLoopRunHandledSource);
  signaller.join();
  EXPECT_EQ(performed.count, 1);
  EXPECT_EQ(performed.thread, std::this_thread::get_id());

  // Invalidating takes the source off the loop, so the signal after it finds nothing to perform
  // and the count stays at 1.
  CFRunLoopSourceInvalidate(source.get());
  CFRunLoopSourceSignal(source.get());
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false), kCFRunLoopRunFinished);
  EXPECT_EQ(performed.count, 1);
}

TEST(NumericAddressTest, GivesTheNumericForms) {
  EXPECT_EQ(Numeric(IPv4("192.168.1.10")), "192.168.1.10");
  EXPECT_EQ(Numeric(IPv6("2001:db8::1")), "2001:db8::1");
  // Sixteen bytes are enough for an IPv4 socket address, but 0xFF in every byte gives an address
  // family that doesn't exist, so the family must be checked and not just the length.
  std::vector<std::uint8_t> bogus(16, 0xFF);
  EXPECT_EQ(Numeric(bogus), "<error>");
  EXPECT_EQ(Numeric({}), "<error>");
}

// A resolver that answers only when the test lets it, and says when it has returned.
struct Gate {
  std::mutex lock;
  std::condition_variable changed;
  bool open = false;
  // A promise can be fulfilled only once, so one gate serves a single resolver call.
  std::promise<void> returned;

  // The flag stays set, so a resolver that reaches its wait after the gate was opened passes
  // straight through.
  void Open() {
    {
      std::lock_guard<std::mutex> guard(lock);
      open = true;
    }
    changed.notify_all();
  }
};

// Counting the calls shows both a client that was never told and one told twice.
struct Outcome {
  int calls = 0;
  CFStreamError error{};
  std::vector<std::string> addresses;
};

// Runs as the host's client callback. The address list still belongs to the host, so each entry is
// copied out as text; a null list leaves the addresses empty. Stopping the loop last is what lets
// Resolve return.
void HostAnswered(CFHostRef host, CFHostInfoType, const CFStreamError* error, void* info) {
  auto* outcome = static_cast<Outcome*>(info);
  ++outcome->calls;
  outcome->error = *error;
  if (CFArrayRef list = CFHostGetAddressing(host, nullptr))
    for (CFIndex i = 0; i < CFArrayGetCount(list); ++i) {
      auto data = static_cast<CFDataRef>(CFArrayGetValueAtIndex(list, i));
      const std::uint8_t* bytes = CFDataGetBytePtr(data);
      outcome->addresses.push_back(Numeric({bytes, bytes + CFDataGetLength(data)}));
    }
  CFRunLoopStop(CFRunLoopGetCurrent());
}

class HostTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetSystemSeams(); }

  void UseResolver(std::function<int(const std::string&, SystemAddressList&)> resolve, double timeout) {
    SystemSeams seams;
    seams.resolve = std::move(resolve);
    seams.resolveTimeout = timeout;
    SetSystemSeams(std::move(seams));
  }

  // Resolves on the run loop and returns what the client was told.
  Outcome Resolve(const char* name) {
    Outcome outcome;
    CFRef<CFStringRef> hostName(CFStringCreateWithUTF8(name));
    CFRef<CFHostRef> host(CFHostCreateWithName(kCFAllocatorDefault, hostName.get()));
    const CFHostClientContext context{0, &outcome, nullptr, nullptr, nullptr};
    EXPECT_TRUE(CFHostSetClient(host.get(), HostAnswered, &context));
    // Scheduling must come before the start: an unscheduled host resolves inside the start call,
    // and the run below relies on the callback to stop it.
    CFHostScheduleWithRunLoop(host.get(), CFRunLoopGetCurrent(), kCFRunLoopCommonModes);
    CFStreamError error{};
    EXPECT_TRUE(CFHostStartInfoResolution(host.get(), kCFHostAddresses, &error));
    CFRunLoopRun();
    CFHostUnscheduleFromRunLoop(host.get(), CFRunLoopGetCurrent(), kCFRunLoopCommonModes);
    return outcome;
  }
};

TEST_F(HostTest, AnswerComesBackOnTheRunLoopInTheResolversOrder) {
  std::thread::id resolverThread;
  UseResolver(
      [&](const std::string& name, SystemAddressList& out) {
        resolverThread = std::this_thread::get_id();
        if (name != "printer.example") return EAI_NONAME;
        // IPv6 stands first, so code that moved IPv4 addresses to the front would fail the order
        // check.
        out = {IPv6("2001:db8::7"), IPv4("10.0.0.1")};
        return 0;
      },
      5);
  const Outcome found = Resolve("printer.example");
  EXPECT_EQ(found.calls, 1);
  EXPECT_EQ(found.error.error, 0);
  EXPECT_EQ(found.addresses, (std::vector<std::string>{"2001:db8::7", "10.0.0.1"}));
  EXPECT_NE(resolverThread, std::this_thread::get_id()) << "the resolver runs off the loop's thread";

  const Outcome missing = Resolve("nowhere.example");
  EXPECT_EQ(missing.calls, 1);
  EXPECT_EQ(missing.error.domain, kCFStreamErrorDomainNetDB);
  EXPECT_EQ(missing.error.error, EAI_NONAME);
  EXPECT_TRUE(missing.addresses.empty());
}

TEST_F(HostTest, ResolverThatNeverAnswersIsGivenUpAndItsLateAnswerDropped) {
  // The resolver holds its own reference to the gate, since it is still waiting on it after
  // Resolve has given up and returned.
  auto gate = std::make_shared<Gate>();
  UseResolver(
      [gate](const std::string&, SystemAddressList& out) {
        std::unique_lock<std::mutex> guard(gate->lock);
        gate->changed.wait(guard, [&] { return gate->open; });
        out = {IPv4("10.9.9.9")};
        gate->returned.set_value();
        return 0;
      },
      0.05);
  const Outcome outcome = Resolve("slow.example");
  EXPECT_EQ(outcome.calls, 1);
  // The timeout is the host's own verdict and comes in the POSIX domain, while a resolver's error
  // code comes in the NetDB domain.
  EXPECT_EQ(outcome.error.domain, kCFStreamErrorDomainPOSIX);
  EXPECT_EQ(outcome.error.error, ETIMEDOUT);
  EXPECT_TRUE(outcome.addresses.empty());

  // The host is gone; the answer arrives now and must land nowhere.
  auto returned = gate->returned.get_future();
  gate->Open();
  returned.wait();
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false), kCFRunLoopRunFinished);
}

TEST_F(HostTest, CancelledResolutionTellsNobody) {
  auto gate = std::make_shared<Gate>();
  UseResolver(
      [gate](const std::string&, SystemAddressList& out) {
        std::unique_lock<std::mutex> guard(gate->lock);
        gate->changed.wait(guard, [&] { return gate->open; });
        out = {IPv4("10.1.1.1")};
        gate->returned.set_value();
        return 0;
      },
      5);
  Outcome outcome;
  CFRef<CFHostRef> host(CFHostCreateWithName(kCFAllocatorDefault, CFSTR("cancel.example")));
  const CFHostClientContext context{0, &outcome, nullptr, nullptr, nullptr};
  CFHostSetClient(host.get(), HostAnswered, &context);
  CFHostScheduleWithRunLoop(host.get(), CFRunLoopGetCurrent(), kCFRunLoopDefaultMode);
  ASSERT_TRUE(CFHostStartInfoResolution(host.get(), kCFHostAddresses, nullptr));
  // The gate is still shut, so the first resolution is surely pending and the second start must be
  // refused with EBUSY.
  CFStreamError busy{};
  EXPECT_FALSE(CFHostStartInfoResolution(host.get(), kCFHostAddresses, &busy)) << "one resolution at a time";
  EXPECT_EQ(busy.error, EBUSY);
  // Cancelling before the gate opens guarantees that the answer comes too late.
  CFHostCancelInfoResolution(host.get(), kCFHostAddresses);
  auto returned = gate->returned.get_future();
  gate->Open();
  returned.wait();
  // The host is still scheduled and keeps the mode occupied, so this run times out; in the test
  // before, the host was gone and the run finished.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false), kCFRunLoopRunTimedOut);
  EXPECT_EQ(outcome.calls, 0);
  // Starts as true so that the check below proves the call wrote false.
  bool resolved = true;
  EXPECT_EQ(CFHostGetAddressing(host.get(), &resolved), nullptr);
  EXPECT_FALSE(resolved);
  CFHostUnscheduleFromRunLoop(host.get(), CFRunLoopGetCurrent(), kCFRunLoopDefaultMode);
}

TEST_F(HostTest, UnscheduledHostResolvesWhileStarting) {
  UseResolver(
      [](const std::string&, SystemAddressList& out) {
        out = {IPv4("192.0.2.5")};
        return 0;
      },
      5);
  CFRef<CFHostRef> host(CFHostCreateWithName(kCFAllocatorDefault, CFSTR("sync.example")));
  CFStreamError error{};
  // Nothing is scheduled and no client is set, so the start call itself must wait for the answer,
  // and the addresses can be read right after it.
  ASSERT_TRUE(CFHostStartInfoResolution(host.get(), kCFHostAddresses, &error));
  bool resolved = false;
  CFArrayRef list = CFHostGetAddressing(host.get(), &resolved);
  EXPECT_TRUE(resolved);
  ASSERT_EQ(CFArrayGetCount(list), 1);
  EXPECT_FALSE(CFHostStartInfoResolution(host.get(), kCFHostNames, &error)) << "only addresses are resolved";
}

TEST_F(HostTest, RealResolverFindsTheLoopbackName) {
  ResetSystemSeams();
  const Outcome outcome = Resolve("localhost");
  ASSERT_EQ(outcome.calls, 1);
  EXPECT_EQ(outcome.error.error, 0);
  ASSERT_FALSE(outcome.addresses.empty());
  // Systems differ in whether they list one or both loopback addresses, so either form is
  // accepted.
  for (const auto& a : outcome.addresses) EXPECT_TRUE(a == "127.0.0.1" || a == "::1") << a;
}

}  // namespace
