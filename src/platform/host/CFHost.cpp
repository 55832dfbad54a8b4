/*
 * Resolves a host name on a detached thread and hands the addresses back either to a blocked
 * caller or through a run loop. Starting without a schedule waits for the answer; with one it
 * returns at once, and the thread later signals the host's source, whose handler stores the result
 * and calls the client. Thread and host share only a reference-counted record, so either may
 * finish first. A timer on the same schedules ends a resolution that takes too long.
 */
#include "host/CFHost.h"

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/CFData.h"
#include "core/CFObject.h"
#include "system/Resolver.h"

namespace {

// Shared by a host and its resolver thread. The thread touches nothing else, so an answer that
// comes after the host gave up (or went) only lands here.
struct Resolution {
  // Guards the flags, the error and the addresses. The source is set before the thread starts and
  // not changed afterwards, so it is read without the lock.
  std::mutex lock;
  std::condition_variable answer;
  bool answered = false;
  bool abandoned = false;
  int error = 0;
  SystemAddressList addresses;
  // Retained here so the thread can still signal it after the host is gone.
  CFRef<CFRunLoopSourceRef> source;
};

}  // namespace

// The host's own state, which the resolver thread does not touch. The source and timer hold a
// plain pointer back to it, so both must be invalidated before it goes.
struct CFHostObject : CFObject {
  CFHostObject() : CFObject(kCFTypeIDHost) {}
  ~CFHostObject() override;

  struct Schedule {
    CFRef<CFRunLoopRef> loop;
    CFRef<CFStringRef> mode;
  };

  std::string name;
  CFHostClientCallBack callback = nullptr;
  CFHostClientContext client{};
  CFRef<CFRunLoopSourceRef> source;
  std::vector<Schedule> schedules;
  // Set only while a scheduled resolution runs; a blocking one keeps its record on the caller's
  // side.
  std::shared_ptr<Resolution> pending;
  CFRef<CFRunLoopTimerRef> bound;
  CFRef<CFArrayRef> addresses;
  bool resolved = false;
};

namespace {

CFHostObject* AsHost(CFHostRef host) { return host && host->typeID == kCFTypeIDHost ? host : nullptr; }

void ReleaseClientInfo(CFHostObject& host) {
  if (host.client.release && host.client.info) host.client.release(host.client.info);
  host.client = {};
  host.callback = nullptr;
}

// Needs the schedules still in place, as they tell which loops and modes hold the timer.
void DropBound(CFHostObject& host) {
  if (!host.bound) return;
  CFRunLoopTimerInvalidate(host.bound.get());
  for (const auto& s : host.schedules) CFRunLoopRemoveTimer(s.loop.get(), host.bound.get(), s.mode.get());
  host.bound.reset();
}

// Ends a running resolution without telling the client. The record is let go only after the
// guard's block, because the mutex being unlocked lives inside it.
void Abandon(CFHostObject& host) {
  if (host.pending) {
    std::lock_guard<std::mutex> guard(host.pending->lock);
    host.pending->abandoned = true;
  }
  host.pending.reset();
  DropBound(host);
}

// An error leaves the addresses and the resolved flag of an earlier success as they were.
CFStreamError Apply(CFHostObject& host, int error, SystemAddressList addresses) {
  if (error != 0) return {kCFStreamErrorDomainNetDB, error};
  CFMutableArrayRef list = CFArrayCreateMutable(0, &kCFTypeArrayCallBacks);
  for (const auto& address : addresses) {
    CFRef<CFDataRef> data(CFDataCreate(address.data(), CFIndex(address.size())));
    CFArrayAppendValue(list, data.get());
  }
  host.addresses.reset(list);
  host.resolved = true;
  return {0, 0};
}

// Ends the running resolution with the resolver's answer, or with a timeout when there is none
// yet, and tells the client.
void Finish(CFHostObject& host) {
  // Taking the record out first makes a second call return at once, and leaves the client free to
  // start a new resolution from its callback.
  std::shared_ptr<Resolution> resolution = std::move(host.pending);
  if (!resolution) return;
  DropBound(host);
  bool answered;
  int status = 0;
  SystemAddressList addresses;
  {
    std::lock_guard<std::mutex> guard(resolution->lock);
    resolution->abandoned = true;
    // The timer may fire when the answer is in but not yet delivered; the answer then wins over
    // the timeout.
    answered = resolution->answered;
    if (answered) {
      status = resolution->error;
      addresses = std::move(resolution->addresses);
    }
  }
  const CFStreamError error =
      answered ? Apply(host, status, std::move(addresses)) : CFStreamError{kCFStreamErrorDomainPOSIX, ETIMEDOUT};
  if (!host.callback) return;
  // The client may release the host from its callback.
  CFRef<CFHostRef> hold = CFRef<CFHostRef>::Retain(&host);
  host.callback(&host, kCFHostAddresses, &error, host.client.info);
}

// A signal may be left over from a cancelled resolution, so nothing pending, or a newer one still
// unanswered, is ignored. The lock is released before finishing, which takes the same mutex again.
void Deliver(void* info) {
  auto* host = static_cast<CFHostObject*>(info);
  if (!host->pending) return;
  {
    std::lock_guard<std::mutex> guard(host->pending->lock);
    if (!host->pending->answered) return;
  }
  Finish(*host);
}

void BoundPassed(CFRunLoopTimerRef, void* info) { Finish(*static_cast<CFHostObject*>(info)); }

void Resolve(std::shared_ptr<Resolution> resolution, SystemResolveFunction resolver, std::string name) {
  SystemAddressList addresses;
  // Runs without the lock, so a slow lookup does not hold up a cancel or a timeout.
  const int error = resolver(name, addresses);
  {
    std::lock_guard<std::mutex> guard(resolution->lock);
    if (resolution->abandoned) return;
    resolution->answered = true;
    resolution->error = error;
    resolution->addresses = std::move(addresses);
  }
  // Wakes a blocked starter; the signal after it serves a scheduled host.
  resolution->answer.notify_all();
  CFRunLoopSourceSignal(resolution->source.get());
}

}  // namespace

CFHostObject::~CFHostObject() {
  // Comes first, while the schedules are still there for removing the timer.
  Abandon(*this);
  for (const auto& s : schedules) CFRunLoopRemoveSource(s.loop.get(), source.get(), s.mode.get());
  CFRunLoopSourceInvalidate(source.get());
  ReleaseClientInfo(*this);
}

CFTypeID CFHostGetTypeID() { return kCFTypeIDHost; }

CFHostRef CFHostCreateWithName(CFAllocatorRef, CFStringRef hostname) {
  if (!hostname || CFGetTypeID(hostname) != CFStringGetTypeID()) return nullptr;
  auto* host = new CFHostObject;
  host->name = CFStringGetUTF8(hostname);
  // No retain or release callbacks: the host owns the source, and a reference back would keep both
  // alive forever.
  const CFRunLoopSourceContext context{0, host, nullptr, nullptr, Deliver};
  host->source.reset(CFRunLoopSourceCreate(kCFAllocatorDefault, 0, &context));
  return host;
}

// The previous client's info is released first; a null callback just removes the client.
bool CFHostSetClient(CFHostRef host, CFHostClientCallBack callback, const CFHostClientContext* context) {
  CFHostObject* h = AsHost(host);
  if (!h) return false;
  ReleaseClientInfo(*h);
  if (!callback) return true;
  h->callback = callback;
  if (context) {
    h->client = *context;
    if (h->client.retain && h->client.info) h->client.retain(h->client.info);
  }
  return true;
}

void CFHostScheduleWithRunLoop(CFHostRef host, CFRunLoopRef loop, CFStringRef mode) {
  CFHostObject* h = AsHost(host);
  if (!h || !loop || !mode) return;
  for (const auto& s : h->schedules)
    if (s.loop.get() == loop && CFEqual(s.mode.get(), mode)) return;
  h->schedules.push_back({CFRef<CFRunLoopRef>::Retain(loop), CFRef<CFStringRef>(CFStringCreateCopy(mode))});
  CFRunLoopAddSource(loop, h->source.get(), mode);
  // A resolution already running gets its time limit on the new loop and mode too.
  if (h->bound) CFRunLoopAddTimer(loop, h->bound.get(), mode);
}

void CFHostUnscheduleFromRunLoop(CFHostRef host, CFRunLoopRef loop, CFStringRef mode) {
  CFHostObject* h = AsHost(host);
  if (!h || !loop || !mode) return;
  for (auto s = h->schedules.begin(); s != h->schedules.end(); ++s) {
    if (s->loop.get() != loop || !CFEqual(s->mode.get(), mode)) continue;
    CFRunLoopRemoveSource(loop, h->source.get(), mode);
    if (h->bound) CFRunLoopRemoveTimer(loop, h->bound.get(), mode);
    h->schedules.erase(s);
    return;
  }
}

// Returns true when a scheduled resolution has started or a blocking one has succeeded. A second
// start while one is pending gives EBUSY.
bool CFHostStartInfoResolution(CFHostRef host, CFHostInfoType info, CFStreamError* error) {
  CFStreamError status{0, 0};
  auto report = [&](CFStreamError e) {
    if (error) *error = e;
    return e.error == 0;
  };
  CFHostObject* h = AsHost(host);
  if (!h || info != kCFHostAddresses) return report({kCFStreamErrorDomainPOSIX, EINVAL});
  if (h->pending) return report({kCFStreamErrorDomainPOSIX, EBUSY});

  auto resolution = std::make_shared<Resolution>();
  // Must precede the thread, which may signal the source straight away.
  resolution->source = h->source;
  const double bound = SystemResolveTimeout();
  try {
    std::thread(Resolve, resolution, SystemResolver(), h->name).detach();
  } catch (const std::system_error& e) {
    // A code of 0 would count as success in the report, so EAGAIN stands in for it.
    return report({kCFStreamErrorDomainPOSIX, e.code().value() ? e.code().value() : EAGAIN});
  }

  // No run loop could deliver the answer, so wait here. A bound of 0 or less waits without limit.
  if (h->schedules.empty()) {
    std::unique_lock<std::mutex> guard(resolution->lock);
    auto answered = [&] { return resolution->answered; };
    if (bound > 0)
      resolution->answer.wait_for(guard, std::chrono::duration<double>(bound), answered);
    else
      resolution->answer.wait(guard, answered);
    // Set with the lock held again after the wait, so an answer arriving later is dropped by the
    // thread.
    resolution->abandoned = true;
    if (!resolution->answered) return report({kCFStreamErrorDomainPOSIX, ETIMEDOUT});
    const int result = resolution->error;
    SystemAddressList addresses = std::move(resolution->addresses);
    guard.unlock();
    status = Apply(*h, result, std::move(addresses));
    return report(status);
  }

  h->pending = std::move(resolution);
  if (bound > 0) {
    const CFRunLoopTimerContext context{0, h, nullptr, nullptr};
    // The interval of 0 makes the timer fire once, at now plus the bound.
    h->bound.reset(
        CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + bound, 0, 0, 0, BoundPassed, &context));
    for (const auto& s : h->schedules) CFRunLoopAddTimer(s.loop.get(), h->bound.get(), s.mode.get());
  }
  return report(status);
}

// The array stays the host's own, and a later successful resolution replaces it, so a caller
// keeping it must retain it.
CFArrayRef CFHostGetAddressing(CFHostRef host, bool* hasBeenResolved) {
  CFHostObject* h = AsHost(host);
  if (hasBeenResolved) *hasBeenResolved = h && h->resolved;
  return h ? h->addresses.get() : nullptr;
}

// The client is not called. The lookup thread runs on, but its answer is discarded.
void CFHostCancelInfoResolution(CFHostRef host, CFHostInfoType info) {
  CFHostObject* h = AsHost(host);
  if (h && info == kCFHostAddresses) Abandon(*h);
}
