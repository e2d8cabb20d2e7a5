/*
 * Converts between the microsecond counts of Time, TimeDelta and TimeTicks and the C library's
 * forms: time_t, timeval, timespec, struct tm and date text. Every Time value is a Unix count
 * shifted by kTimeTToMicrosecondsOffset, so each conversion adds or subtracts that offset. Splits
 * into seconds go through FloorDiv, so times before 1970 keep a non-negative fraction. Calendar
 * work goes through FromExploded and Explode, which pass a struct tm to mktime/timegm or
 * localtime_r/gmtime_r; the string formatters and LocalMidnight are built on them. Wall time comes
 * from gettimeofday and ticks from CLOCK_MONOTONIC.
 */
#include "base/time.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>

#include <cmath>

// NSPR's legacy int32/int64 typedefs would clash with ours.
#define NO_NSPR_10_SUPPORT
#include <prtime.h>

#include "base/logging.h"
#include "base/string_util.h"

namespace base {

namespace {

// The same offset in seconds and in milliseconds. Both are whole units, so ToTimeVal and Explode
// can floor first and subtract afterwards without losing the fraction.
const int64 kWindowsEpochDeltaSeconds = INT64_C(11644473600);
const int64 kWindowsEpochDeltaMilliseconds = INT64_C(11644473600000);

// The least value whose distance from 1970 still fits in 64 bits; Time values
// are kept at or above it so that every conversion can subtract the offset.
const int64 kMinTimeValue = kint64min + Time::kTimeTToMicrosecondsOffset;

// a / b rounded towards minus infinity; b > 0.
int64 FloorDiv(int64 a, int64 b) {
  // C++ division truncates toward zero, and a negative remainder means the true quotient is one
  // lower. For example, -7 / 2 gives -3 with remainder -1, which becomes -4.
  int64 q = a / b;
  return (a % b < 0) ? q - 1 : q;
}

// milliseconds * 1000 + offset, clamped to the range of Time values.
int64 MillisecondsToTimeValue(int64 milliseconds) {
  int64 us;
  // On overflow, the sign of the input picks the end to clamp to. Without overflow no lower check
  // is needed: us is at least kint64min, so adding the positive offset lands at or above
  // kMinTimeValue.
  if (__builtin_mul_overflow(milliseconds, Time::kMicrosecondsPerMillisecond, &us)) {
    return milliseconds < 0 ? kMinTimeValue : kint64max;
  }
  if (us > kint64max - Time::kTimeTToMicrosecondsOffset) return kint64max;
  return us + Time::kTimeTToMicrosecondsOffset;
}

}  // namespace

struct timespec TimeDelta::ToTimeSpec() const {
  // Flooring instead of truncating keeps delta_ - seconds * 1000000 between 0 and 999999, which
  // tv_nsec needs after scaling.
  int64 seconds = FloorDiv(delta_, Time::kMicrosecondsPerSecond);
  struct timespec result;
  result.tv_sec = static_cast<time_t>(seconds);
  result.tv_nsec = static_cast<long>((delta_ - seconds * Time::kMicrosecondsPerSecond) *
                                     Time::kNanosecondsPerMicrosecond);
  return result;
}

int TimeDelta::InDays() const { return static_cast<int>(delta_ / Time::kMicrosecondsPerDay); }

int TimeDelta::InHours() const { return static_cast<int>(delta_ / Time::kMicrosecondsPerHour); }

int TimeDelta::InMinutes() const {
  return static_cast<int>(delta_ / Time::kMicrosecondsPerMinute);
}

int64 TimeDelta::InSeconds() const { return delta_ / Time::kMicrosecondsPerSecond; }

double TimeDelta::InSecondsF() const {
  return static_cast<double>(delta_) / Time::kMicrosecondsPerSecond;
}

int64 TimeDelta::InMilliseconds() const { return delta_ / Time::kMicrosecondsPerMillisecond; }

double TimeDelta::InMillisecondsF() const {
  return static_cast<double>(delta_) / Time::kMicrosecondsPerMillisecond;
}

int64 TimeDelta::InMillisecondsRoundedUp() const {
  // Truncation already rounds a negative span up; a positive one with a
  // remainder goes one further.
  int64 ms = delta_ / Time::kMicrosecondsPerMillisecond;
  // For 1500 microseconds, ms is 1 and the remainder 500 makes it 2. For -1500 the remainder is
  // -500, so -1 stands.
  return delta_ % Time::kMicrosecondsPerMillisecond > 0 ? ms + 1 : ms;
}

int64 TimeDelta::InMicroseconds() const { return delta_; }

Time Time::Now() {
  struct timeval tv;
  if (gettimeofday(&tv, NULL) != 0) {
    CHECK(0) << "Could not determine time of day";
    return Time();
  }
  // Unix seconds and microseconds are joined, then shifted by the offset onto the 1601-based
  // scale.
  return Time(static_cast<int64>(tv.tv_sec) * kMicrosecondsPerSecond + tv.tv_usec +
              kTimeTToMicrosecondsOffset);
}

Time Time::NowFromSystemTime() { return Now(); }

Time Time::FromTimeT(time_t tt) {
  // A time_t of 0 maps to the null time, not to the 1970 instant, mirroring ToTimeT.
  if (tt == 0) return Time();
  return Time(static_cast<int64>(tt) * kMicrosecondsPerSecond + kTimeTToMicrosecondsOffset);
}

time_t Time::ToTimeT() const {
  if (us_ == 0) return 0;
  return static_cast<time_t>((us_ - kTimeTToMicrosecondsOffset) / kMicrosecondsPerSecond);
}

Time Time::FromDoubleT(double dt) {
  double us = dt * static_cast<double>(kMicrosecondsPerSecond) +
              static_cast<double>(kTimeTToMicrosecondsOffset);
  // The checks run while the value is still a double, because converting an out-of-range double to
  // int64 is undefined. As an example, dt = 1.5 becomes 1500000 plus the offset.
  if (std::isnan(us)) return Time();
  // 2^63, the first double above every int64.
  if (us >= 9223372036854775808.0) return Time(kint64max);
  if (us <= static_cast<double>(kMinTimeValue)) return Time(kMinTimeValue);
  return Time(static_cast<int64>(us));
}

double Time::ToDoubleT() const {
  if (us_ == 0) return 0.0;
  return static_cast<double>(us_ - kTimeTToMicrosecondsOffset) /
         static_cast<double>(kMicrosecondsPerSecond);
}

struct timeval Time::ToTimeVal() const {
  int64 seconds = FloorDiv(us_, kMicrosecondsPerSecond);
  struct timeval result;
  // us_ is floored to whole seconds on the 1601 scale before the epoch seconds are subtracted;
  // this is exact because the offset is a whole number of seconds. One microsecond before 1970
  // gives tv_sec -1 and tv_usec 999999.
  result.tv_sec = static_cast<time_t>(seconds - kWindowsEpochDeltaSeconds);
  result.tv_usec = static_cast<suseconds_t>(us_ - seconds * kMicrosecondsPerSecond);
  return result;
}

int64 Time::ToTimeStamp() const { return static_cast<int64>(ToTimeVal().tv_sec); }

Time Time::LocalMidnight() const {
  Exploded exploded;
  LocalExplode(&exploded);
  // The date is kept. Because FromExploded sets tm_isdst to -1, mktime picks the zone's offset for
  // midnight itself.
  exploded.hour = 0;
  exploded.minute = 0;
  exploded.second = 0;
  exploded.millisecond = 0;
  return FromLocalExploded(exploded);
}

void Time::ToUTCString(std::string* time_str, std::string join_mark) const {
  Exploded e;
  UTCExplode(&e);
  SStringPrintf(time_str, "%04d%s%02d%s%02d %02d:%02d:%02d", e.year, join_mark.c_str(), e.month,
                join_mark.c_str(), e.day_of_month, e.hour, e.minute, e.second);
}

void Time::ToLocalString(std::string* time_str, std::string join_mark,
                         bool with_millisecond) const {
  Exploded e;
  LocalExplode(&e);
  if (with_millisecond) {
    SStringPrintf(time_str, "%04d%s%02d%s%02d %02d:%02d:%02d.%03d", e.year, join_mark.c_str(),
                  e.month, join_mark.c_str(), e.day_of_month, e.hour, e.minute, e.second,
                  e.millisecond);
  } else {
    SStringPrintf(time_str, "%04d%s%02d%s%02d %02d:%02d:%02d", e.year, join_mark.c_str(), e.month,
                  join_mark.c_str(), e.day_of_month, e.hour, e.minute, e.second);
  }
}

void Time::ToLocalDateString(std::string* time_str, std::string join_mark) const {
  Exploded e;
  LocalExplode(&e);
  if (join_mark.empty()) {
    SStringPrintf(time_str, "%d年%d月%d日", e.year, e.month, e.day_of_month);
  } else {
    SStringPrintf(time_str, "%04d%s%02d%s%02d", e.year, join_mark.c_str(), e.month,
                  join_mark.c_str(), e.day_of_month);
  }
}

bool Time::FromString(const char* time_string, Time* parsed_time) {
  // Spelled with the compiler's null so that the record reads as it always has.
  CHECK((time_string != __null) && (parsed_time != __null));
  if (time_string == NULL || parsed_time == NULL) return false;
  if (time_string[0] == '\0') return false;
  PRTime result_time = 0;
  if (PR_ParseTimeString(time_string, PR_FALSE, &result_time) != PR_SUCCESS) return false;
  *parsed_time = Time(result_time + kTimeTToMicrosecondsOffset);
  return true;
}

Time Time::FromExploded(bool is_local, const Exploded& exploded) {
  struct tm timestruct = {};
  timestruct.tm_sec = exploded.second;
  timestruct.tm_min = exploded.minute;
  timestruct.tm_hour = exploded.hour;
  timestruct.tm_mday = exploded.day_of_month;
  timestruct.tm_wday = exploded.day_of_week;
  timestruct.tm_yday = 0;
  // A value of -1 lets mktime decide whether daylight saving applies. mktime and timegm ignore
  // tm_wday and tm_yday, so the given weekday has no effect.
  timestruct.tm_isdst = -1;

  time_t seconds = -1;
  // A year or month whose tm form does not fit an int cannot be converted.
  if (exploded.year >= INT_MIN + 1900 && exploded.month > INT_MIN) {
    timestruct.tm_mon = exploded.month - 1;
    timestruct.tm_year = exploded.year - 1900;
    seconds = is_local ? mktime(&timestruct) : timegm(&timestruct);
  }

  int64 milliseconds;
  // -1 is a real time only at the end of 1969 (and, in local time, around the
  // start of 1970).
  if (seconds == -1 && exploded.year != 1969 && exploded.year != 1970) {
    if (exploded.year <= 1968) {
      milliseconds = static_cast<int64>(kint32min) * kMillisecondsPerSecond;
    } else {
      milliseconds = static_cast<int64>(kint32max) * kMillisecondsPerSecond + 999;
    }
  } else if (__builtin_mul_overflow(static_cast<int64>(seconds), kMillisecondsPerSecond,
                                    &milliseconds) ||
             __builtin_add_overflow(milliseconds, static_cast<int64>(exploded.millisecond),
                                    &milliseconds)) {
    // When seconds * 1000 + millisecond leaves int64, the sign of seconds picks the end.
    // MillisecondsToTimeValue then narrows the result to the range of Time.
    milliseconds = seconds < 0 ? kint64min : kint64max;
  }
  return Time(MillisecondsToTimeValue(milliseconds));
}

void Time::Explode(bool is_local, Exploded* exploded) const {
  const int64 milliseconds = FloorDiv(us_, kMicrosecondsPerMillisecond) -
                             kWindowsEpochDeltaMilliseconds;
  const int64 seconds = FloorDiv(milliseconds, kMillisecondsPerSecond);
  const time_t t = static_cast<time_t>(seconds);
  struct tm timestruct = {};
  if (is_local) {
    localtime_r(&t, &timestruct);
  } else {
    gmtime_r(&t, &timestruct);
  }
  exploded->year = timestruct.tm_year + 1900;
  exploded->month = timestruct.tm_mon + 1;
  exploded->day_of_week = timestruct.tm_wday;
  exploded->day_of_month = timestruct.tm_mday;
  exploded->hour = timestruct.tm_hour;
  exploded->minute = timestruct.tm_min;
  exploded->second = timestruct.tm_sec;
  // Flooring at both steps keeps this remainder within 0 to 999. For us_ = offset - 1000,
  // milliseconds is -1 and seconds is -1, so the field is -1 - (-1000) = 999.
  exploded->millisecond = static_cast<int>(milliseconds - seconds * kMillisecondsPerSecond);
}

TimeTicks TimeTicks::Now() {
  struct timespec ts;
  if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) {
    CHECK(false) << "clock_gettime(CLOCK_MONOTONIC) failed.";
    return TimeTicks();
  }
  // Nanoseconds are truncated to whole microseconds. No offset is added, so ticks compare only
  // with other ticks.
  return TimeTicks(static_cast<int64>(ts.tv_sec) * Time::kMicrosecondsPerSecond +
                   ts.tv_nsec / Time::kNanosecondsPerMicrosecond);
}

TimeTicks TimeTicks::HighResNow() { return Now(); }

void MilliSleep(int duration_ms) {
  struct timespec sleep_time, remaining;
  sleep_time.tv_sec = duration_ms / 1000;
  // This split keeps tv_nsec under one second, as nanosleep requires. A negative duration gives
  // negative fields, which nanosleep rejects with EINVAL rather than EINTR, so the loop ends. An
  // interrupted sleep resumes with only the time that remained.
  sleep_time.tv_nsec = (duration_ms % 1000) * 1000000;
  while (nanosleep(&sleep_time, &remaining) == -1 && errno == EINTR) sleep_time = remaining;
}

int FromTimeStringToTimeStamp(const std::string& time_str, int64& timestamp, const char& mark1,
                              const char& mark2, const char& mark3, const char& mark4) {
  // Each %% survives StringPrintf as %. With mark1 ' ', mark2 '-', mark3 '.' and mark4 ':', the
  // format becomes "%d-%d-%d %d:%d:%d.%d".
  const std::string format = StringPrintf("%%d%c%%d%c%%d%c%%d%c%%d%c%%d%c%%d", mark2, mark2,
                                          mark1, mark4, mark4, mark3);
  Time::Exploded exploded;
  int fields = sscanf(time_str.c_str(), format.c_str(), &exploded.year, &exploded.month,
                      &exploded.day_of_month, &exploded.hour, &exploded.minute, &exploded.second,
                      &exploded.millisecond);
  exploded.day_of_week = 0;
  // FromLocalExploded goes through mktime, and tv_sec holds floored seconds since 1970, so the
  // fraction carrying the millisecond is dropped here.
  timestamp = Time::FromLocalExploded(exploded).ToTimeVal().tv_sec;
  return fields;
}

}  // namespace base
