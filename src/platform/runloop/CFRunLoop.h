// Run loops: one per thread, serving sources (signalled from any thread) and timers until it is
// stopped. A nested run serves the same loop, so a callback of one run may run the loop again.
//
// Modes: a source or timer added in kCFRunLoopCommonModes is served in every mode; one added in a
// named mode only while the loop runs in that mode.
#pragma once

#include "core/CFBase.h"
#include "core/CFString.h"
#include "system/CFDate.h"

struct CFRunLoopObject;
using CFRunLoopRef = CFRunLoopObject*;
struct CFRunLoopSourceObject;
using CFRunLoopSourceRef = CFRunLoopSourceObject*;
struct CFRunLoopTimerObject;
using CFRunLoopTimerRef = CFRunLoopTimerObject*;

using CFOptionFlags = unsigned long;

extern const CFStringRef kCFRunLoopDefaultMode;
extern const CFStringRef kCFRunLoopCommonModes;

enum CFRunLoopRunResult : std::int32_t {
  kCFRunLoopRunFinished = 1,  // nothing left to serve in the mode
  kCFRunLoopRunStopped = 2,
  kCFRunLoopRunTimedOut = 3,
  kCFRunLoopRunHandledSource = 4,
};

CFTypeID CFRunLoopGetTypeID();
// The calling thread's loop, made on first use; the caller does not own it.
CFRunLoopRef CFRunLoopGetCurrent();

// Runs the current thread's loop in the default mode until CFRunLoopStop, or until nothing is left
// in the mode that could ever end the wait.
void CFRunLoopRun();
// Runs in the mode for at most seconds (0: one pass over what is ready), or until stopped, or,
// with returnAfterSourceHandled, until one source was served.
CFRunLoopRunResult CFRunLoopRunInMode(CFStringRef mode, CFTimeInterval seconds, bool returnAfterSourceHandled);
// Ends the innermost run of the loop; when the loop is not running, the next run ends at once.
// Safe from any thread.
void CFRunLoopStop(CFRunLoopRef loop);
// Ends the loop's current wait so that it looks at its sources again. Safe from any thread.
void CFRunLoopWakeUp(CFRunLoopRef loop);

// Sources. perform runs on the loop's thread after the source was signalled.
struct CFRunLoopSourceContext {
  CFIndex version;  // 0
  void* info;
  const void* (*retain)(const void* info);
  void (*release)(const void* info);
  void (*perform)(void* info);
};

CFTypeID CFRunLoopSourceGetTypeID();
CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef allocator, CFIndex order,
                                         const CFRunLoopSourceContext* context);
void CFRunLoopAddSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFStringRef mode);
void CFRunLoopRemoveSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFStringRef mode);
// Marks the source ready and wakes every loop that holds it. Safe from any thread that holds a
// reference to the source.
void CFRunLoopSourceSignal(CFRunLoopSourceRef source);
// The source is never performed again and leaves every loop.
void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source);
bool CFRunLoopSourceIsValid(CFRunLoopSourceRef source);

// Timers. The fire date is read against CFAbsoluteTimeGetCurrent when the timer is made or moved;
// from then on the timer waits on a monotonic clock, so changes of the wall clock do not move it.
struct CFRunLoopTimerContext {
  CFIndex version;  // 0
  void* info;
  const void* (*retain)(const void* info);
  void (*release)(const void* info);
};
using CFRunLoopTimerCallBack = void (*)(CFRunLoopTimerRef timer, void* info);

CFTypeID CFRunLoopTimerGetTypeID();
// interval 0: fires once and is then invalidated; otherwise repeats every interval seconds.
CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef allocator, CFAbsoluteTime fireDate, CFTimeInterval interval,
                                       CFOptionFlags flags, CFIndex order, CFRunLoopTimerCallBack callout,
                                       const CFRunLoopTimerContext* context);
void CFRunLoopAddTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFStringRef mode);
void CFRunLoopRemoveTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFStringRef mode);
void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate);
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);
bool CFRunLoopTimerIsValid(CFRunLoopTimerRef timer);
