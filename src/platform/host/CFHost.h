// Host objects: a host name resolved to its addresses. Scheduled on run loops, a resolution runs
// on a resolver thread of its own and its answer comes back as a client callback on a loop that
// holds the host; unscheduled, CFHostStartInfoResolution waits for the answer itself.
//
// Every wait is bounded (SystemResolveTimeout, two seconds unless a test set another): when the
// resolver has not answered in time the client is told so with a timeout error, and whatever the
// resolver says later is dropped, even when the host is long gone.
#pragma once

#include "core/CFArray.h"
#include "core/CFBase.h"
#include "core/CFString.h"
#include "runloop/CFRunLoop.h"

struct CFHostObject;
using CFHostRef = CFHostObject*;

enum CFHostInfoType : std::int32_t {
  kCFHostAddresses = 0,
  kCFHostNames = 1,
  kCFHostReachability = 2,
};

enum : CFIndex {
  kCFStreamErrorDomainPOSIX = 1,   // errno values; ETIMEDOUT when the resolver did not answer in time
  kCFStreamErrorDomainNetDB = 12,  // getaddrinfo's EAI_... values
};

struct CFStreamError {
  CFIndex domain;
  std::int32_t error;  // 0: no error
};

struct CFHostClientContext {
  CFIndex version;  // 0
  void* info;
  const void* (*retain)(const void* info);
  void (*release)(const void* info);
  CFStringRef (*copyDescription)(const void* info);
};

using CFHostClientCallBack = void (*)(CFHostRef host, CFHostInfoType typeInfo, const CFStreamError* error, void* info);

CFTypeID CFHostGetTypeID();
CFHostRef CFHostCreateWithName(CFAllocatorRef allocator, CFStringRef hostname);

// Sets or (with a null callback) removes the client; the context's info is retained with the
// context's retain and released when the client changes or the host goes.
bool CFHostSetClient(CFHostRef host, CFHostClientCallBack callback, const CFHostClientContext* context);
void CFHostScheduleWithRunLoop(CFHostRef host, CFRunLoopRef loop, CFStringRef mode);
void CFHostUnscheduleFromRunLoop(CFHostRef host, CFRunLoopRef loop, CFStringRef mode);

// Only kCFHostAddresses is known. False, with the reason in error, when the resolution cannot start
// (or, for an unscheduled host, did not succeed); a host resolves one thing at a time.
bool CFHostStartInfoResolution(CFHostRef host, CFHostInfoType info, CFStreamError* error);
// The last resolution's addresses: data objects holding sockaddr_in or sockaddr_in6 bytes, in the
// resolver's order; null before any success. The caller does not own the array.
CFArrayRef CFHostGetAddressing(CFHostRef host, bool* hasBeenResolved);
// Drops a running resolution without telling the client.
void CFHostCancelInfoResolution(CFHostRef host, CFHostInfoType info);
