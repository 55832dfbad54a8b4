/*
 * Converts between moments, counted in seconds from 2001, and calendar dates in a zone. Both
 * directions shift to the 1970 epoch, apply the zone's offset and go through a day number computed
 * with integer arithmetic. The current time and the system zone come from the hooks in
 * CurrentSystemSeams when those are set, otherwise from the C library.
 */
#include "system/CFDate.h"

#include <ctime>

#include <cmath>

#include "core/CFObject.h"
#include "system/SystemSeams.h"

struct CFTimeZoneObject : CFObject {
  CFTimeZoneObject() : CFObject(kCFTypeIDTimeZone) {}
  // The system zone asks the C library at every moment, so daylight saving is followed.
  bool system = false;
  CFTimeInterval fixedOffset = 0;
};

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last, so month lengths follow one
  // formula.
  y -= m <= 2;
  // Rounds down for negative years too: year -1 belongs to era -1, not 0.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  // For 1970-01-01, y is 1969, era 4, yoe 369 and doe 135080, so 584388 + 135080 - 719468 gives 0.
  return era * 146097 + (long long)doe - 719468;
}

void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  // Takes the leap days out before dividing by 365. The last term matters on an era's final day:
  // 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  // mp 0 is March; 10 and 11 are January and February, which belong to the next calendar year.
  m = mp < 10 ? mp + 3 : mp - 9;
  y = (long long)yoe + era * 400 + (m <= 2);
}

CFTimeInterval SystemOffsetAt(CFAbsoluteTime at) {
  // floor, because a plain cast rounds toward zero and would move half a second before 1970 to
  // second 0 instead of -1.
  const std::time_t t = std::time_t(std::floor(at + kCFAbsoluteTimeIntervalSince1970));
  std::tm local{};
  if (!localtime_r(&t, &local)) return 0;
  return CFTimeInterval(local.tm_gmtoff);
}

}  // namespace

CFAbsoluteTime CFAbsoluteTimeGetCurrent() {
  if (const auto& clock = CurrentSystemSeams().clock) return clock();
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // The epoch is shifted on whole seconds first, so the fraction joins a smaller number and loses
  // less to rounding.
  return double(now.tv_sec) - kCFAbsoluteTimeIntervalSince1970 + double(now.tv_nsec) / 1e9;
}

CFTypeID CFTimeZoneGetTypeID() { return kCFTypeIDTimeZone; }

CFTimeZoneRef CFTimeZoneCopySystem() {
  if (const auto& zone = CurrentSystemSeams().systemTimeZone) return zone();
  auto* z = new CFTimeZoneObject;
  z->system = true;
  return z;
}

CFTimeZoneRef CFTimeZoneCreateWithTimeIntervalFromGMT(CFTimeInterval secondsFromGMT) {
  auto* z = new CFTimeZoneObject;
  z->fixedOffset = secondsFromGMT;
  return z;
}

CFTimeInterval CFTimeZoneGetSecondsFromGMT(CFTimeZoneRef zone, CFAbsoluteTime at) {
  const auto* z = CFCast<CFTimeZoneObject>(zone, kCFTypeIDTimeZone);
  if (!z) return 0;
  return z->system ? SystemOffsetAt(at) : z->fixedOffset;
}

CFGregorianDate CFAbsoluteTimeGetGregorianDate(CFAbsoluteTime at, CFTimeZoneRef zone) {
  const double local = at + CFTimeZoneGetSecondsFromGMT(zone, at) + kCFAbsoluteTimeIntervalSince1970;
  // floor keeps the time of day positive before 1970: -1 is day -1 with 86399 seconds, thus
  // 23:59:59.
  const double days = std::floor(local / kSecondsPerDay);
  double secondOfDay = local - days * kSecondsPerDay;
  // Rounding in the subtraction can land exactly on the next day.
  if (secondOfDay >= kSecondsPerDay) secondOfDay = std::nextafter(kSecondsPerDay, 0.0);
  long long year;
  unsigned month, day;
  CivilFromDays((long long)days, year, month, day);
  const int wholeSeconds = int(secondOfDay);
  CFGregorianDate date{};
  date.year = std::int32_t(year);
  date.month = std::int8_t(month);
  date.day = std::int8_t(day);
  date.hour = std::int8_t(wholeSeconds / 3600);
  date.minute = std::int8_t(wholeSeconds / 60 % 60);
  // 3725.5 seconds give hour 1 and minute 2, and taking off 62 whole minutes leaves 5.5.
  date.second = secondOfDay - double(wholeSeconds / 60 * 60);
  return date;
}

CFAbsoluteTime CFGregorianDateGetAbsoluteTime(CFGregorianDate date, CFTimeZoneRef zone) {
  const double local = double(DaysFromCivil(date.year, unsigned(date.month), unsigned(date.day))) * kSecondsPerDay +
                       date.hour * 3600.0 + date.minute * 60.0 + date.second - kCFAbsoluteTimeIntervalSince1970;
  // The offset depends on the moment being looked for; two rounds settle it except inside a
  // daylight-saving gap, where the later reading wins.
  CFAbsoluteTime at = local - CFTimeZoneGetSecondsFromGMT(zone, local);
  // If a zone goes from -5 to -4 hours at 07:00 UTC, local 04:00 is first read with -5 as 09:00
  // UTC; the offset there is -4, which gives the right 08:00.
  at = local - CFTimeZoneGetSecondsFromGMT(zone, at);
  return at;
}
