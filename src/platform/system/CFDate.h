// Absolute time, time zones and Gregorian dates: the clock and local time of the client.
#pragma once

#include "core/CFBase.h"

// Seconds since 1 January 2001 00:00:00 UTC.
using CFAbsoluteTime = double;
using CFTimeInterval = double;
inline constexpr CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;

// The current time from the system clock (or the clock a test put in its place).
CFAbsoluteTime CFAbsoluteTimeGetCurrent();

struct CFTimeZoneObject;
using CFTimeZoneRef = const CFTimeZoneObject*;

CFTypeID CFTimeZoneGetTypeID();
// The zone the system's local time uses (TZ, else /etc/localtime), with its daylight-saving rules.
CFTimeZoneRef CFTimeZoneCopySystem();
// A zone at a fixed distance from UTC, without daylight saving.
CFTimeZoneRef CFTimeZoneCreateWithTimeIntervalFromGMT(CFTimeInterval secondsFromGMT);
// The zone's distance from UTC at that moment; 0 for a null zone.
CFTimeInterval CFTimeZoneGetSecondsFromGMT(CFTimeZoneRef zone, CFAbsoluteTime at);

struct CFGregorianDate {
  std::int32_t year;
  std::int8_t month;   // 1 to 12
  std::int8_t day;     // 1 to 31
  std::int8_t hour;    // 0 to 23
  std::int8_t minute;  // 0 to 59
  double second;       // 0 up to (not including) 60, with the fraction of the moment
};

// The moment as a date and time of day in the zone; a null zone means UTC.
CFGregorianDate CFAbsoluteTimeGetGregorianDate(CFAbsoluteTime at, CFTimeZoneRef zone);
// The moment a date and time of day in the zone stand for; the inverse of the above.
CFAbsoluteTime CFGregorianDateGetAbsoluteTime(CFGregorianDate date, CFTimeZoneRef zone);
