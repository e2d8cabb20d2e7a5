// Absolute time, durations and the monotonic clock, each a 64-bit count of
// microseconds.
//
// Time counts microseconds since 1601-01-01 00:00:00 UTC; 0 is the null time.
// TimeDelta is a signed span of microseconds. TimeTicks counts microseconds of
// the monotonic clock, which never goes back; 0 is the null tick count.
//
// Calendar fields, text forms and time values split into seconds always round
// towards minus infinity: one millisecond before 1970-01-01 00:00:00 UTC is
// 1969-12-31 23:59:59.999.
//
// All functions are reentrant. The local-time functions follow the process's
// time zone setting.
#ifndef BASE_TIME_H_
#define BASE_TIME_H_

#include <sys/time.h>
#include <time.h>

#include <string>

#include "base/basictypes.h"

namespace base {

class Time;
class TimeTicks;

class TimeDelta {
 public:
  TimeDelta() : delta_(0) {}

  static TimeDelta FromDays(int64 days);
  static TimeDelta FromHours(int64 hours);
  static TimeDelta FromMinutes(int64 minutes);
  static TimeDelta FromSeconds(int64 secs);
  static TimeDelta FromMilliseconds(int64 ms);
  static TimeDelta FromMicroseconds(int64 us) { return TimeDelta(us); }

  int64 ToInternalValue() const { return delta_; }

  // A normalised timespec: nanoseconds 0 to 999999999, seconds rounded down
  // (so -1 microsecond is -1 second and 999999000 nanoseconds).
  struct timespec ToTimeSpec() const;

  // These truncate toward zero.
  int InDays() const;
  int InHours() const;
  int InMinutes() const;
  int64 InSeconds() const;
  double InSecondsF() const;
  int64 InMilliseconds() const;
  double InMillisecondsF() const;
  // Rounds up, towards plus infinity: 1 microsecond is 1, -1 microsecond is 0.
  int64 InMillisecondsRoundedUp() const;
  int64 InMicroseconds() const;

  TimeDelta operator+(TimeDelta other) const { return TimeDelta(delta_ + other.delta_); }
  TimeDelta operator-(TimeDelta other) const { return TimeDelta(delta_ - other.delta_); }
  TimeDelta& operator+=(TimeDelta other) {
    delta_ += other.delta_;
    return *this;
  }
  TimeDelta& operator-=(TimeDelta other) {
    delta_ -= other.delta_;
    return *this;
  }
  TimeDelta operator-() const { return TimeDelta(-delta_); }

  TimeDelta operator*(int64 a) const { return TimeDelta(delta_ * a); }
  TimeDelta operator/(int64 a) const { return TimeDelta(delta_ / a); }
  TimeDelta& operator*=(int64 a) {
    delta_ *= a;
    return *this;
  }
  TimeDelta& operator/=(int64 a) {
    delta_ /= a;
    return *this;
  }
  int64 operator/(TimeDelta a) const { return delta_ / a.delta_; }

  Time operator+(Time t) const;
  TimeTicks operator+(TimeTicks t) const;

  bool operator==(TimeDelta other) const { return delta_ == other.delta_; }
  bool operator!=(TimeDelta other) const { return delta_ != other.delta_; }
  bool operator<(TimeDelta other) const { return delta_ < other.delta_; }
  bool operator<=(TimeDelta other) const { return delta_ <= other.delta_; }
  bool operator>(TimeDelta other) const { return delta_ > other.delta_; }
  bool operator>=(TimeDelta other) const { return delta_ >= other.delta_; }

 private:
  friend class Time;
  friend class TimeTicks;
  friend TimeDelta operator*(int64 a, TimeDelta td);

  explicit TimeDelta(int64 delta_us) : delta_(delta_us) {}

  int64 delta_;
};

inline TimeDelta operator*(int64 a, TimeDelta td) { return TimeDelta(a * td.delta_); }

class Time {
 public:
  static constexpr int64 kMillisecondsPerSecond = 1000;
  static constexpr int64 kMicrosecondsPerMillisecond = 1000;
  static constexpr int64 kMicrosecondsPerSecond = kMicrosecondsPerMillisecond * kMillisecondsPerSecond;
  static constexpr int64 kMicrosecondsPerMinute = kMicrosecondsPerSecond * 60;
  static constexpr int64 kMicrosecondsPerHour = kMicrosecondsPerMinute * 60;
  static constexpr int64 kMicrosecondsPerDay = kMicrosecondsPerHour * 24;
  static constexpr int64 kMicrosecondsPerWeek = kMicrosecondsPerDay * 7;
  static constexpr int64 kNanosecondsPerMicrosecond = 1000;
  static constexpr int64 kNanosecondsPerSecond = kNanosecondsPerMicrosecond * kMicrosecondsPerSecond;
  static constexpr int64 kSecondsPerDay = 86400;
  // Microseconds from 1601-01-01 to 1970-01-01, both UTC.
  static constexpr int64 kWindowsEpochDeltaMicroseconds = INT64_C(11644473600000000);
  static constexpr int64 kTimeTToMicrosecondsOffset = kWindowsEpochDeltaMicroseconds;

  // Calendar fields. The default is 1970-01-01 00:00:00.000, a Thursday
  // recorded as day_of_week 0.
  struct Exploded {
    Exploded()
        : year(1970),
          month(1),
          day_of_week(0),
          day_of_month(1),
          hour(0),
          minute(0),
          second(0),
          millisecond(0) {}

    int year;          // four digits
    int month;         // 1 to 12
    int day_of_week;   // 0 to 6, 0 is Sunday
    int day_of_month;  // 1 to 31
    int hour;          // 0 to 23
    int minute;        // 0 to 59
    int second;        // 0 to 59
    int millisecond;   // 0 to 999
  };

  // The null time.
  Time() : us_(0) {}

  bool is_null() const { return us_ == 0; }

  // The wall clock. A clock that cannot be read is a failed check; the result
  // is then the null time.
  static Time Now();
  static Time NowFromSystemTime();

  // 0 converts to and from the null time.
  static Time FromTimeT(time_t tt);
  // Seconds since 1970, truncated toward zero; 0 for the null time.
  time_t ToTimeT() const;

  // 0.0 is 1970-01-01, not the null time. Values beyond the representable
  // range clamp to its ends; NaN gives the null time.
  static Time FromDoubleT(double dt);
  // 0.0 for the null time.
  double ToDoubleT() const;

  // Seconds since 1970 rounded down, and the microseconds 0 to 999999 above them.
  struct timeval ToTimeVal() const;
  // The seconds of ToTimeVal().
  int64 ToTimeStamp() const;

  // Out-of-range fields (month 13, day 0) are normalised by the C library.
  // A date the C library cannot convert gives the least 32-bit second for a
  // year up to 1968 and the greatest one, plus 999 milliseconds, for a later
  // year; a result beyond this type's range clamps to its ends.
  static Time FromUTCExploded(const Exploded& exploded) { return FromExploded(false, exploded); }
  static Time FromLocalExploded(const Exploded& exploded) { return FromExploded(true, exploded); }

  static Time FromInternalValue(int64 us) { return Time(us); }
  int64 ToInternalValue() const { return us_; }

  void UTCExplode(Exploded* exploded) const { Explode(false, exploded); }
  void LocalExplode(Exploded* exploded) const { Explode(true, exploded); }

  // The start of this time's day in local time.
  Time LocalMidnight() const;

  // Replace *time_str. join_mark goes between the date fields.
  // "YYYY<mark>MM<mark>DD hh:mm:ss" in UTC.
  void ToUTCString(std::string* time_str, std::string join_mark) const;
  // The same in local time, with ".mmm" after the seconds when asked.
  void ToLocalString(std::string* time_str, std::string join_mark, bool with_millisecond) const;
  // "YYYY<mark>MM<mark>DD" in local time; with an empty mark the unpadded
  // year, month and day, each followed by its CJK unit character.
  void ToLocalDateString(std::string* time_str, std::string join_mark) const;

  // Parses a date text in any form NSPR's date parser accepts; a text without
  // a zone is read as local time. Returns false, leaving *parsed_time
  // unchanged, for an empty or unparsable text. Both pointers must be non-null
  // (a failed check, then false).
  static bool FromString(const char* time_string, Time* parsed_time);

  TimeDelta operator-(Time other) const { return TimeDelta(us_ - other.us_); }
  Time& operator+=(TimeDelta delta) {
    us_ += delta.delta_;
    return *this;
  }
  Time& operator-=(TimeDelta delta) {
    us_ -= delta.delta_;
    return *this;
  }
  Time operator+(TimeDelta delta) const { return Time(us_ + delta.delta_); }
  Time operator-(TimeDelta delta) const { return Time(us_ - delta.delta_); }

  bool operator==(Time other) const { return us_ == other.us_; }
  bool operator!=(Time other) const { return us_ != other.us_; }
  bool operator<(Time other) const { return us_ < other.us_; }
  bool operator<=(Time other) const { return us_ <= other.us_; }
  bool operator>(Time other) const { return us_ > other.us_; }
  bool operator>=(Time other) const { return us_ >= other.us_; }

 private:
  friend class TimeDelta;

  explicit Time(int64 us) : us_(us) {}

  static Time FromExploded(bool is_local, const Exploded& exploded);
  void Explode(bool is_local, Exploded* exploded) const;

  int64 us_;
};

inline Time TimeDelta::operator+(Time t) const { return Time(t.us_ + delta_); }

inline TimeDelta TimeDelta::FromDays(int64 days) {
  return TimeDelta(days * Time::kMicrosecondsPerDay);
}
inline TimeDelta TimeDelta::FromHours(int64 hours) {
  return TimeDelta(hours * Time::kMicrosecondsPerHour);
}
inline TimeDelta TimeDelta::FromMinutes(int64 minutes) {
  return TimeDelta(minutes * Time::kMicrosecondsPerMinute);
}
inline TimeDelta TimeDelta::FromSeconds(int64 secs) {
  return TimeDelta(secs * Time::kMicrosecondsPerSecond);
}
inline TimeDelta TimeDelta::FromMilliseconds(int64 ms) {
  return TimeDelta(ms * Time::kMicrosecondsPerMillisecond);
}

class TimeTicks {
 public:
  TimeTicks() : ticks_(0) {}

  // The monotonic clock. A clock that cannot be read is a failed check; the
  // result is then the null tick count.
  static TimeTicks Now();
  static TimeTicks HighResNow();

  bool is_null() const { return ticks_ == 0; }
  int64 ToInternalValue() const { return ticks_; }

  TimeDelta operator-(TimeTicks other) const { return TimeDelta(ticks_ - other.ticks_); }
  TimeTicks& operator+=(TimeDelta delta) {
    ticks_ += delta.delta_;
    return *this;
  }
  TimeTicks& operator-=(TimeDelta delta) {
    ticks_ -= delta.delta_;
    return *this;
  }
  TimeTicks operator+(TimeDelta delta) const { return TimeTicks(ticks_ + delta.delta_); }
  TimeTicks operator-(TimeDelta delta) const { return TimeTicks(ticks_ - delta.delta_); }

  bool operator==(TimeTicks other) const { return ticks_ == other.ticks_; }
  bool operator!=(TimeTicks other) const { return ticks_ != other.ticks_; }
  bool operator<(TimeTicks other) const { return ticks_ < other.ticks_; }
  bool operator<=(TimeTicks other) const { return ticks_ <= other.ticks_; }
  bool operator>(TimeTicks other) const { return ticks_ > other.ticks_; }
  bool operator>=(TimeTicks other) const { return ticks_ >= other.ticks_; }

 protected:
  friend class TimeDelta;

  explicit TimeTicks(int64 ticks) : ticks_(ticks) {}

  int64 ticks_;
};

inline TimeTicks TimeDelta::operator+(TimeTicks t) const { return TimeTicks(t.ticks_ + delta_); }

// Milliseconds of the wall clock since 1970-01-01 UTC.
inline int64 GetTimeInMs() {
  struct timeval tv;
  gettimeofday(&tv, NULL);
  return static_cast<int64>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

// Sleeps `duration_ms` milliseconds, resuming after signals. A negative
// duration returns at once.
void MilliSleep(int duration_ms);

// Reads "<year><mark2><month><mark2><day><mark1><hour><mark4><minute><mark4>
// <second><mark3><millisecond>" with sscanf (a blank mark matches any run of
// white space, none included). Fields not read keep 1970-01-01 00:00:00.000.
// Stores the local-time seconds since 1970 of what was read (the millisecond
// does not reach it) into `timestamp` in every case and returns the number of
// fields read (0 to 7), or -1 when the text ends before the first one.
int FromTimeStringToTimeStamp(const std::string& time_str, int64& timestamp, const char& mark1,
                              const char& mark2, const char& mark3, const char& mark4);

}  // namespace base

#endif  // BASE_TIME_H_
