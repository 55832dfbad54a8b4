/*
 * Runs each thread's loop by alternating passes over ready work with a sleep until the next timer
 * or deadline. A pass fires due timers and then performs signalled sources, both from snapshots,
 * because callbacks may change the loop's lists or run the loop again. Other threads reach a
 * sleeping loop through its Waker: signalling a source sets its flag and then wakes the loops it
 * was added to, and a stop request travels the same way. The lists of sources and timers have no
 * lock, so adding, removing and running belong on the loop's own thread.
 */
#include "runloop/CFRunLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/CFObject.h"

using SteadyClock = std::chrono::steady_clock;

const CFStringRef kCFRunLoopDefaultMode = CFSTR("kCFRunLoopDefaultMode");
const CFStringRef kCFRunLoopCommonModes = CFSTR("kCFRunLoopCommonModes");

namespace {

// What another thread needs to end a loop's wait; shared so that a source signalled from a
// thread that outlives the loop finds it gone instead of freed.
struct Waker {
  std::mutex lock;
  std::condition_variable changed;
  // Remembers a wake that comes before the wait, so a signal sent between the last pass and the
  // sleep ends that sleep at once; several wakes in a row collapse into one.
  bool woken = false;

  void Wake() {
    {
      std::lock_guard<std::mutex> guard(lock);
      woken = true;
    }
    changed.notify_all();
  }
  void Wait(std::optional<SteadyClock::time_point> until) {
    std::unique_lock<std::mutex> guard(lock);
    if (until)
      changed.wait_until(guard, *until, [this] { return woken; });
    else
      changed.wait(guard, [this] { return woken; });
    woken = false;
  }
};

SteadyClock::time_point SteadyAfter(CFTimeInterval delay) {
  // Far-off dates wait "forever" without overflowing the clock's arithmetic.
  const double capped = std::clamp(delay, -1e9, 1e9);
  // At nanosecond ticks the cap of 1e9 seconds is 1e18, which still fits a signed 64-bit count
  // (about 9.2e18).
  return SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(capped));
}

SteadyClock::time_point SteadyFromAbsolute(CFAbsoluteTime fireDate) {
  return SteadyAfter(fireDate - CFAbsoluteTimeGetCurrent());
}

bool ModeMatches(CFStringRef entryMode, CFStringRef runMode) {
  return CFEqual(entryMode, kCFRunLoopCommonModes) || CFEqual(entryMode, runMode);
}

}  // namespace

struct CFRunLoopSourceObject : CFObject {
  CFRunLoopSourceObject(CFIndex order, const CFRunLoopSourceContext& context)
      : CFObject(kCFTypeIDRunLoopSource), order(order), context(context) {
    if (context.retain && context.info) context.retain(context.info);
  }
  ~CFRunLoopSourceObject() override {
    if (context.release && context.info) context.release(context.info);
  }

  // Reads and clears the flag in one step, so one signal leads to one perform even when two loops
  // or two mode entries hold the source, and a signal that arrives during perform is kept for a
  // later turn.
  bool TakeSignal() {
    std::lock_guard<std::mutex> guard(lock);
    return std::exchange(signalled, false);
  }

  const CFIndex order;
  const CFRunLoopSourceContext context;
  std::atomic<bool> valid{true};
  std::mutex lock;
  bool signalled = false;
  // One entry per loop and mode the source was added in.
  std::vector<std::weak_ptr<Waker>> loops;
};

struct CFRunLoopTimerObject : CFObject {
  CFRunLoopTimerObject(CFTimeInterval interval, CFIndex order, CFRunLoopTimerCallBack callout,
                       const CFRunLoopTimerContext& context)
      : CFObject(kCFTypeIDRunLoopTimer), interval(interval), order(order), callout(callout), context(context) {
    if (context.retain && context.info) context.retain(context.info);
  }
  ~CFRunLoopTimerObject() override {
    if (context.release && context.info) context.release(context.info);
  }

  const CFTimeInterval interval;
  const CFIndex order;
  const CFRunLoopTimerCallBack callout;
  const CFRunLoopTimerContext context;
  // Plain, unlike a source's atomic flag: timers have no locking and belong on the loop's thread.
  bool valid = true;
  SteadyClock::time_point next;
};

struct CFRunLoopObject : CFObject {
  CFRunLoopObject() : CFObject(kCFTypeIDRunLoop) {}

  template <class T>
  struct Entry {
    CFRef<T> item;
    CFRef<CFStringRef> mode;
  };

  // Asks at the time of the call whether the item is still in the loop, since ServeReady walks a
  // snapshot and an earlier callback may have removed it.
  template <class T>
  bool Holds(const std::vector<Entry<T>>& entries, T item, CFStringRef runMode) const {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const Entry<T>& e) { return e.item.get() == item && ModeMatches(e.mode.get(), runMode); });
  }

  std::shared_ptr<Waker> waker = std::make_shared<Waker>();
  std::atomic<bool> stopRequested{false};
  std::vector<Entry<CFRunLoopSourceRef>> sources;
  std::vector<Entry<CFRunLoopTimerRef>> timers;
};

namespace {

CFRunLoopObject* AsLoop(CFRunLoopRef loop) { return loop && loop->typeID == kCFTypeIDRunLoop ? loop : nullptr; }
CFRunLoopSourceObject* AsSource(CFRunLoopSourceRef source) {
  return source && source->typeID == kCFTypeIDRunLoopSource ? source : nullptr;
}
CFRunLoopTimerObject* AsTimer(CFRunLoopTimerRef timer) {
  return timer && timer->typeID == kCFTypeIDRunLoopTimer ? timer : nullptr;
}

// Drops the entries of invalidated items, because HasWork counts entries without asking whether
// they are valid and would keep a run waiting for nothing.
void Prune(CFRunLoopObject& loop) {
  std::erase_if(loop.sources, [](const auto& e) { return !e.item.get()->valid.load(); });
  std::erase_if(loop.timers, [](const auto& e) { return !e.item.get()->valid; });
}

// One pass: due timers, then signalled sources, in their order. Says whether anything ran.
bool ServeReady(CFRunLoopObject& loop, CFStringRef mode, bool returnAfterSourceHandled, bool& sourceHandled) {
  bool ran = false;
  // These references keep each timer alive through the pass even if a callback removes and
  // releases it.
  std::vector<CFRef<CFRunLoopTimerRef>> timers;
  for (const auto& e : loop.timers)
    if (ModeMatches(e.mode.get(), mode)) timers.push_back(e.item);
  std::stable_sort(timers.begin(), timers.end(),
                   [](const auto& a, const auto& b) { return a.get()->order < b.get()->order; });
  for (const auto& ref : timers) {
    CFRunLoopTimerObject* timer = ref.get();
    // Read afresh for each timer, as earlier callouts take time and may make a later one due.
    const auto now = SteadyClock::now();
    if (!timer->valid || timer->next > now || !loop.Holds(loop.timers, timer, mode)) continue;
    if (timer->interval > 0) {
      // The date moves before the callout, so a nested run does not fire for the same date again.
      // With a 1 s step, a timer due at 10.0 and reached at 12.3 is 2 whole steps late and moves 3
      // steps, to 13.0. The minimum of one tick keeps a tiny interval, truncated to zero, from
      // causing a division by zero.
      const auto step =
          std::max(std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(timer->interval)),
                   SteadyClock::duration(1));
      // A late repeating timer fires once for all it missed and then keeps its rhythm.
      timer->next += step * ((now - timer->next) / step + 1);
    } else {
      // Invalidated before the callout for the same reason; a new fire date set within the callout
      // does not bring it back.
      timer->valid = false;
    }
    ran = true;
    if (timer->callout) timer->callout(timer, timer->context.info);
    // The flag is left set for CFRunLoopRunInMode to consume; timers and sources not reached stay
    // ready for the next run.
    if (loop.stopRequested) return ran;
  }

  std::vector<CFRef<CFRunLoopSourceRef>> sources;
  for (const auto& e : loop.sources)
    if (ModeMatches(e.mode.get(), mode)) sources.push_back(e.item);
  std::stable_sort(sources.begin(), sources.end(),
                   [](const auto& a, const auto& b) { return a.get()->order < b.get()->order; });
  for (const auto& ref : sources) {
    CFRunLoopSourceObject* source = ref.get();
    // TakeSignal comes last because it uses up the signal: a source that was removed meanwhile
    // keeps it for the next time it is added.
    if (!source->valid || !loop.Holds(loop.sources, source, mode) || !source->TakeSignal()) continue;
    ran = true;
    sourceHandled = true;
    if (source->context.perform) source->context.perform(source->context.info);
    if (loop.stopRequested || returnAfterSourceHandled) return ran;
  }
  return ran;
}

std::optional<SteadyClock::time_point> NextTimer(const CFRunLoopObject& loop, CFStringRef mode) {
  std::optional<SteadyClock::time_point> next;
  for (const auto& e : loop.timers)
    if (e.item.get()->valid && ModeMatches(e.mode.get(), mode) && (!next || e.item.get()->next < *next))
      next = e.item.get()->next;
  return next;
}

// A source counts even when it is not signalled, since another thread may signal it later.
bool HasWork(const CFRunLoopObject& loop, CFStringRef mode) {
  auto inMode = [mode](const auto& e) { return ModeMatches(e.mode.get(), mode); };
  return std::any_of(loop.sources.begin(), loop.sources.end(), inMode) ||
         std::any_of(loop.timers.begin(), loop.timers.end(), inMode);
}

}  // namespace

CFTypeID CFRunLoopGetTypeID() { return kCFTypeIDRunLoop; }

CFRunLoopRef CFRunLoopGetCurrent() {
  thread_local CFRef<CFRunLoopRef> current;
  if (!current) current.reset(new CFRunLoopObject);
  return current.get();
}

CFRunLoopRunResult CFRunLoopRunInMode(CFStringRef mode, CFTimeInterval seconds, bool returnAfterSourceHandled) {
  CFRunLoopObject& loop = *CFRunLoopGetCurrent();
  // Keeps the loop's state alive while callbacks run, whatever they release.
  CFRef<CFRunLoopRef> hold = CFRef<CFRunLoopRef>::Retain(&loop);
  if (!mode) mode = kCFRunLoopDefaultMode;
  std::optional<SteadyClock::time_point> deadline;
  // From 1e9 seconds up there is no deadline at all; negative times count as 0, which still allows
  // one pass.
  if (seconds < 1e9) deadline = SteadyAfter(std::max(seconds, 0.0));

  for (;;) {
    // The exchange consumes the request, so one stop ends one run: with nested runs the innermost
    // takes it and the outer ones go on.
    if (loop.stopRequested.exchange(false)) return kCFRunLoopRunStopped;
    Prune(loop);
    if (!HasWork(loop, mode)) return kCFRunLoopRunFinished;
    bool sourceHandled = false;
    const bool ran = ServeReady(loop, mode, returnAfterSourceHandled, sourceHandled);
    // The order of these checks decides the result when several hold: a stop wins over a handled
    // source, and that over an expired deadline.
    if (loop.stopRequested.exchange(false)) return kCFRunLoopRunStopped;
    if (sourceHandled && returnAfterSourceHandled) return kCFRunLoopRunHandledSource;
    if (deadline && SteadyClock::now() >= *deadline) return kCFRunLoopRunTimedOut;
    // Whatever ran may have made more work ready; look again before sleeping.
    if (ran) continue;
    // Sleeps until the sooner of timer and deadline: with a timer 5 s away and a deadline in 2 s
    // it wakes after 2 s and, with nothing to serve, returns kCFRunLoopRunTimedOut. With neither,
    // only a wake ends the sleep.
    std::optional<SteadyClock::time_point> until = NextTimer(loop, mode);
    if (deadline && (!until || *deadline < *until)) until = deadline;
    loop.waker->Wait(until);
  }
}

void CFRunLoopRun() {
  for (;;) {
    // 1e10 lies above the limit for a deadline, so this run cannot time out.
    const CFRunLoopRunResult result = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1e10, false);
    if (result == kCFRunLoopRunStopped || result == kCFRunLoopRunFinished) return;
  }
}

void CFRunLoopStop(CFRunLoopRef loop) {
  CFRunLoopObject* l = AsLoop(loop);
  if (!l) return;
  // Set before the wake: a loop woken first could find no request and go back to sleep.
  l->stopRequested = true;
  l->waker->Wake();
}

void CFRunLoopWakeUp(CFRunLoopRef loop) {
  if (CFRunLoopObject* l = AsLoop(loop)) l->waker->Wake();
}

CFTypeID CFRunLoopSourceGetTypeID() { return kCFTypeIDRunLoopSource; }

CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef, CFIndex order, const CFRunLoopSourceContext* context) {
  if (!context) return nullptr;
  return new CFRunLoopSourceObject(order, *context);
}

void CFRunLoopAddSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFStringRef mode) {
  CFRunLoopObject* l = AsLoop(loop);
  CFRunLoopSourceObject* s = AsSource(source);
  if (!l || !s || !mode || !s->valid) return;
  for (const auto& e : l->sources)
    if (e.item.get() == s && CFEqual(e.mode.get(), mode)) return;
  l->sources.push_back({CFRef<CFRunLoopSourceRef>::Retain(s), CFRef<CFStringRef>(CFStringCreateCopy(mode))});
  bool ready;
  {
    // Registering the waker and reading the flag under one lock leaves no gap: a signal from
    // another thread either finds this loop in the list or is seen here as ready.
    std::lock_guard<std::mutex> guard(s->lock);
    s->loops.push_back(l->waker);
    ready = s->signalled;
  }
  if (ready) l->waker->Wake();
}

void CFRunLoopRemoveSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFStringRef mode) {
  CFRunLoopObject* l = AsLoop(loop);
  CFRunLoopSourceObject* s = AsSource(source);
  if (!l || !s || !mode) return;
  auto found = std::find_if(l->sources.begin(), l->sources.end(),
                            [&](const auto& e) { return e.item.get() == s && CFEqual(e.mode.get(), mode); });
  if (found == l->sources.end()) return;
  {
    std::lock_guard<std::mutex> guard(s->lock);
    // Takes out one waker only, as the source's entries for other modes have their own.
    auto waker = std::find_if(s->loops.begin(), s->loops.end(), [&](const auto& w) { return w.lock() == l->waker; });
    if (waker != s->loops.end()) s->loops.erase(waker);
  }
  // The entry may hold the last reference; let it go after the loop's list is consistent.
  auto entry = std::move(*found);
  l->sources.erase(found);
}

void CFRunLoopSourceSignal(CFRunLoopSourceRef source) {
  CFRunLoopSourceObject* s = AsSource(source);
  if (!s) return;
  std::vector<std::shared_ptr<Waker>> wake;
  {
    std::lock_guard<std::mutex> guard(s->lock);
    s->signalled = true;
    for (const auto& w : s->loops)
      if (auto waker = w.lock()) wake.push_back(std::move(waker));
  }
  // Woken after the source's lock is released, so a loop that wakes at once can take the signal
  // without waiting for this thread.
  for (const auto& waker : wake) waker->Wake();
}

void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source) {
  CFRunLoopSourceObject* s = AsSource(source);
  if (!s) return;
  // A loop's list keeps the entry until its next Prune; the flag alone already stops it from being
  // performed.
  s->valid = false;
  std::lock_guard<std::mutex> guard(s->lock);
  s->loops.clear();
}

bool CFRunLoopSourceIsValid(CFRunLoopSourceRef source) {
  CFRunLoopSourceObject* s = AsSource(source);
  return s && s->valid;
}

CFTypeID CFRunLoopTimerGetTypeID() { return kCFTypeIDRunLoopTimer; }

CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef, CFAbsoluteTime fireDate, CFTimeInterval interval, CFOptionFlags,
                                       CFIndex order, CFRunLoopTimerCallBack callout,
                                       const CFRunLoopTimerContext* context) {
  const CFRunLoopTimerContext none{0, nullptr, nullptr, nullptr};
  // A negative interval becomes 0, a timer that fires once.
  auto* timer = new CFRunLoopTimerObject(interval > 0 ? interval : 0, order, callout, context ? *context : none);
  timer->next = SteadyFromAbsolute(fireDate);
  return timer;
}

void CFRunLoopAddTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFStringRef mode) {
  CFRunLoopObject* l = AsLoop(loop);
  CFRunLoopTimerObject* t = AsTimer(timer);
  if (!l || !t || !mode || !t->valid) return;
  for (const auto& e : l->timers)
    if (e.item.get() == t && CFEqual(e.mode.get(), mode)) return;
  l->timers.push_back({CFRef<CFRunLoopTimerRef>::Retain(t), CFRef<CFStringRef>(CFStringCreateCopy(mode))});
}

void CFRunLoopRemoveTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFStringRef mode) {
  CFRunLoopObject* l = AsLoop(loop);
  if (!l || !mode) return;
  auto found = std::find_if(l->timers.begin(), l->timers.end(),
                            [&](const auto& e) { return e.item.get() == timer && CFEqual(e.mode.get(), mode); });
  if (found == l->timers.end()) return;
  // Moved out first, as in CFRunLoopRemoveSource, so that a release callback run by the last
  // reference sees the list without this entry.
  auto entry = std::move(*found);
  l->timers.erase(found);
}

void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate) {
  if (CFRunLoopTimerObject* t = AsTimer(timer)) t->next = SteadyFromAbsolute(fireDate);
}

void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer) {
  if (CFRunLoopTimerObject* t = AsTimer(timer)) t->valid = false;
}

bool CFRunLoopTimerIsValid(CFRunLoopTimerRef timer) {
  CFRunLoopTimerObject* t = AsTimer(timer);
  return t && t->valid;
}
