/*
 * Checks the time library against fixed values. It covers conversions between internal
 * microseconds, Unix seconds, doubles, exploded calendar fields and text; how values before 1970
 * round; how absurd input clamps; string parsing; TimeDelta arithmetic; and the live clocks and
 * sleep. Expected internal values are written as Unix milliseconds or microseconds plus kOffset,
 * the internal value of the Unix epoch. Tests that depend on local time use the TimeTest fixture:
 * its SetUp pins TZ before each test body and its TearDown restores the caller's TZ afterwards.
 */
#include "base/time.h"

#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>

#include <cmath>
#include <string>

#include "base/basictypes.h"
#include "base/logging.h"
#include "base/logging_test_util.h"
#include "gtest/gtest.h"

namespace base {
namespace {

// Internal value of 1970-01-01 00:00 UTC. NullTimeConversions shows that FromDoubleT(0.0) lands on
// it, while the null Time has internal value 0.
const int64 kOffset = Time::kTimeTToMicrosecondsOffset;

// Sets only the date, time and millisecond fields. day_of_week stays unset and is checked only on
// what UTCExplode returns.
Time::Exploded MakeExploded(int year, int month, int day, int hour, int minute, int second,
                            int millisecond) {
  Time::Exploded e;
  e.year = year;
  e.month = month;
  e.day_of_month = day;
  e.hour = hour;
  e.minute = minute;
  e.second = second;
  e.millisecond = millisecond;
  return e;
}

// Example: -1000 gives internal value kOffset - 1000, one millisecond before 1970 UTC.
Time FromUnixMicroseconds(int64 us) { return Time::FromInternalValue(us + kOffset); }

// Runs each test in a fixed zone without daylight saving, eight hours east of
// UTC, so that local results are the same on every machine.
class TimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The string getenv returns may not survive the next setenv, so it is copied into saved_tz_
    // before TZ is overwritten.
    const char* tz = getenv("TZ");
    had_tz_ = tz != NULL;
    if (had_tz_) saved_tz_ = tz;
    // tzset makes the C library reread TZ; without it, local conversions could keep the previous
    // zone.
    setenv("TZ", "CST-8", 1);
    tzset();
  }
  void TearDown() override {
    // A TZ that was unset is removed again rather than set to an empty string, which the C library
    // treats differently from an unset TZ.
    if (had_tz_) {
      setenv("TZ", saved_tz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  bool had_tz_;
  std::string saved_tz_;
};

TEST_F(TimeTest, NullTimeConversions) {
  EXPECT_TRUE(Time::FromTimeT(0).is_null());
  EXPECT_EQ(0, Time().ToTimeT());
  EXPECT_EQ(kOffset, Time::FromDoubleT(0.0).ToInternalValue());
  EXPECT_EQ(0.0, Time().ToDoubleT());
  EXPECT_EQ(1234567890, Time::FromTimeT(1234567890).ToTimeT());
  EXPECT_EQ(1234567890.5, Time::FromDoubleT(1234567890.5).ToDoubleT());
  EXPECT_EQ(INT64_C(11644473600000000), Time::kWindowsEpochDeltaMicroseconds);
  EXPECT_EQ(INT64_C(604800000000), Time::kMicrosecondsPerWeek);
}

TEST_F(TimeTest, ExplodeAndImplodeRoundTrip) {
  // Each case pairs fields with the weekday UTCExplode must report, counting Sunday as 0
  // (1970-01-01 was a Thursday, 4), and with the instant in Unix milliseconds.
  struct Case {
    Time::Exploded exploded;
    int day_of_week;
    int64 unix_ms;  // milliseconds since 1970-01-01 UTC
  } cases[] = {
      {MakeExploded(1970, 1, 1, 0, 0, 0, 0), 4, 0},
      {MakeExploded(1969, 12, 31, 23, 59, 59, 999), 3, -1},
      {MakeExploded(1969, 12, 31, 23, 59, 59, 0), 3, -1000},
      {MakeExploded(1970, 1, 1, 0, 0, 0, 1), 4, 1},
      {MakeExploded(2000, 2, 29, 12, 34, 56, 789), 2, INT64_C(951827696789)},
      {MakeExploded(1900, 2, 28, 23, 59, 59, 500), 3, INT64_C(-2203891200500)},
      {MakeExploded(1900, 3, 1, 0, 0, 0, 0), 4, INT64_C(-2203891200000)},
      {MakeExploded(1601, 1, 1, 0, 0, 0, 0), 1, -INT64_C(11644473600000)},
      {MakeExploded(1500, 6, 15, 6, 30, 0, 250), 5, INT64_C(-14817490200000) + 250},
      {MakeExploded(2038, 1, 19, 3, 14, 8, 0), 2, INT64_C(2147483648000)},
      {MakeExploded(2100, 2, 28, 0, 0, 0, 0), 0, INT64_C(4107456000000)},
  };
  // The cases cover the milliseconds around the epoch, a leap day in 2000, and 1900, which is not
  // a leap year, so February 28 is followed by March 1. They also cover the years 1601 and 1500,
  // and 2038-01-19 03:14:08, 2^31 seconds after the epoch.
  for (size_t i = 0; i < arraysize(cases); ++i) {
    const Time::Exploded& want = cases[i].exploded;
    Time t = Time::FromUTCExploded(want);
    // Example: the second case, -1 ms, expects internal value -1000 + kOffset.
    EXPECT_EQ(cases[i].unix_ms * 1000 + kOffset, t.ToInternalValue()) << "case " << i;
    Time::Exploded got;
    t.UTCExplode(&got);
    EXPECT_EQ(want.year, got.year) << "case " << i;
    EXPECT_EQ(want.month, got.month) << "case " << i;
    EXPECT_EQ(want.day_of_month, got.day_of_month) << "case " << i;
    EXPECT_EQ(cases[i].day_of_week, got.day_of_week) << "case " << i;
    EXPECT_EQ(want.hour, got.hour) << "case " << i;
    EXPECT_EQ(want.minute, got.minute) << "case " << i;
    EXPECT_EQ(want.second, got.second) << "case " << i;
    EXPECT_EQ(want.millisecond, got.millisecond) << "case " << i;

    // The same instant in local time is eight hours later on the clock.
    Time::Exploded local;
    // LocalExplode followed by FromLocalExploded must give back the exact instant, milliseconds
    // included.
    t.LocalExplode(&local);
    EXPECT_EQ(t, Time::FromLocalExploded(local)) << "case " << i;
    // Example: 23:59 UTC gives (23 + 8) % 24 = 7 locally. The date may roll forward, so only the
    // hour is compared.
    EXPECT_EQ((want.hour + 8) % 24, local.hour) << "case " << i;
  }
}

// UTC fields floor toward the earlier time, so 1 ms before the epoch is 23:59:59.999 of the
// previous day rather than a negative millisecond.
TEST_F(TimeTest, TimesBeforeTheEpochRoundDown) {
  Time t = FromUnixMicroseconds(-1000);  // 1 ms before 1970 UTC
  Time::Exploded e;
  t.UTCExplode(&e);
  EXPECT_EQ(1969, e.year);
  EXPECT_EQ(12, e.month);
  EXPECT_EQ(31, e.day_of_month);
  EXPECT_EQ(23, e.hour);
  EXPECT_EQ(59, e.minute);
  EXPECT_EQ(59, e.second);
  EXPECT_EQ(999, e.millisecond);

  std::string text;
  // ToUTCString prints no milliseconds and puts the separator between date parts. The local form
  // with true appends milliseconds after a dot, eight hours later: 07:59:59.999 on 1970-01-01.
  t.ToUTCString(&text, "-");
  EXPECT_EQ("1969-12-31 23:59:59", text);
  t.ToLocalString(&text, "/", true);
  EXPECT_EQ("1970/01/01 07:59:59.999", text);

  // A part of a millisecond before the epoch is still the millisecond before.
  FromUnixMicroseconds(-1).UTCExplode(&e);
  EXPECT_EQ(1969, e.year);
  EXPECT_EQ(999, e.millisecond);

  // ToTimeVal must floor the seconds and keep microseconds in 0..999999; for example, -1500000 us
  // is -2 s plus 500000 us. ToTimeStamp must equal the same floored seconds.
  struct {
    int64 unix_us;
    time_t sec;
    suseconds_t usec;
  } values[] = {
      {-1, -1, 999999}, {-1000000, -1, 0}, {-1500000, -2, 500000}, {0, 0, 0}, {1500001, 1, 500001},
  };
  for (size_t i = 0; i < arraysize(values); ++i) {
    struct timeval tv = FromUnixMicroseconds(values[i].unix_us).ToTimeVal();
    EXPECT_EQ(values[i].sec, tv.tv_sec) << "value " << i;
    EXPECT_EQ(values[i].usec, tv.tv_usec) << "value " << i;
    EXPECT_EQ(static_cast<int64>(values[i].sec),
              FromUnixMicroseconds(values[i].unix_us).ToTimeStamp());
  }
  // time_t and double seconds truncate toward zero.
  EXPECT_EQ(-1, FromUnixMicroseconds(-1500000).ToTimeT());
  EXPECT_EQ(-1.5, FromUnixMicroseconds(-1500000).ToDoubleT());
}

TEST_F(TimeTest, UnconvertibleAndAbsurdDatesClamp) {
  // The C library cannot take these years: the result is the 32-bit end on
  // the side of the year.
  EXPECT_EQ(INT64_C(-2147483648000) * 1000 + kOffset,
            Time::FromUTCExploded(MakeExploded(INT_MIN, 1, 1, 0, 0, 0, 0)).ToInternalValue());
  // Normalising month INT_MIN moves the date far below the range, so it clamps to the same low end
  // even though 1968 alone is valid.
  EXPECT_EQ(INT64_C(-2147483648000) * 1000 + kOffset,
            Time::FromUTCExploded(MakeExploded(1968, INT_MIN, 1, 0, 0, 0, 0)).ToInternalValue());

  // Beyond what 64 bits of microseconds hold: the ends of the range.
  Time late = Time::FromUTCExploded(MakeExploded(300000, 1, 1, 0, 0, 0, 0));
  // Year 300000 exceeds the roughly 292000 years that int64 microseconds span, so the internal
  // value is kint64max itself, with no kOffset added at this end.
  EXPECT_EQ(kint64max, late.ToInternalValue());
  EXPECT_EQ(kint64max,
            Time::FromUTCExploded(MakeExploded(INT_MAX, 1, 1, 0, 0, 0, INT_MAX)).ToInternalValue());
  Time early = Time::FromUTCExploded(MakeExploded(-300000, 1, 1, 0, 0, 0, 0));
  // The low end is kint64min Unix microseconds, so the internal value is kint64min + kOffset.
  EXPECT_EQ(kint64min + kOffset, early.ToInternalValue());
  // Exploding the clamped value still works: the year comes out below -290000 and the millisecond
  // is never negative.
  Time::Exploded e;
  early.UTCExplode(&e);
  EXPECT_LT(e.year, -290000);
  EXPECT_GE(e.millisecond, 0);

  // FromDoubleT clamps to the same two ends, and a NaN yields the null time.
  EXPECT_EQ(kint64max, Time::FromDoubleT(1e300).ToInternalValue());
  EXPECT_EQ(kint64min + kOffset, Time::FromDoubleT(-1e300).ToInternalValue());
  EXPECT_TRUE(Time::FromDoubleT(std::nan("")).is_null());

  // Out-of-range fields are normalised, not rejected.
  EXPECT_EQ(Time::FromUTCExploded(MakeExploded(2001, 1, 1, 0, 0, 0, 0)),
            Time::FromUTCExploded(MakeExploded(2000, 13, 1, 0, 0, 0, 0)));
  // Day 0 of March is the last day of February, which in 2000 is the 29th.
  EXPECT_EQ(Time::FromUTCExploded(MakeExploded(2000, 2, 29, 0, 0, 0, 0)),
            Time::FromUTCExploded(MakeExploded(2000, 3, 0, 0, 0, 0, 0)));
}

TEST_F(TimeTest, TextForms) {
  Time t = Time::FromUTCExploded(MakeExploded(2017, 6, 3, 2, 5, 9, 7));
  // The string starts as "old" to show that each call replaces its content rather than appending
  // to it.
  std::string text = "old";
  t.ToUTCString(&text, "-");
  EXPECT_EQ("2017-06-03 02:05:09", text);
  // An empty separator joins year, month and day with nothing between them.
  t.ToUTCString(&text, "");
  EXPECT_EQ("20170603 02:05:09", text);
  // Local forms are eight hours ahead, so 02:05 UTC prints as 10:05; true appends three
  // millisecond digits.
  t.ToLocalString(&text, "/", false);
  EXPECT_EQ("2017/06/03 10:05:09", text);
  t.ToLocalString(&text, "-", true);
  EXPECT_EQ("2017-06-03 10:05:09.007", text);
  t.ToLocalDateString(&text, "-");
  EXPECT_EQ("2017-06-03", text);
  // With an empty separator the local date form changes: fixed multibyte sequences follow the
  // year, month and day, and month and day lose their leading zeros.
  t.ToLocalDateString(&text, "");
  EXPECT_EQ("2017\xE5\xB9\xB4" "6\xE6\x9C\x88" "3\xE6\x97\xA5", text);
}

TEST_F(TimeTest, LocalMidnight) {
  // LocalMidnight keeps the local date and zeroes every time field, milliseconds included.
  Time t = Time::FromLocalExploded(MakeExploded(2017, 6, 13, 10, 15, 2, 123));
  EXPECT_EQ(Time::FromLocalExploded(MakeExploded(2017, 6, 13, 0, 0, 0, 0)), t.LocalMidnight());
}

TEST_F(TimeTest, FromStringAcceptsWhatNsprAccepts) {
  // Each case names 08:12:31 UTC on 1994-11-15 in a different form: with or without a weekday,
  // with a two-digit year, in asctime order, or with a +0100 offset (09:12 there). Text with no
  // zone is read as local time, 16:12 in the fixed zone, and a bare date is local midnight.
  const Time utc = Time::FromUTCExploded(MakeExploded(1994, 11, 15, 8, 12, 31, 0));
  struct {
    const char* text;
    Time want;
  } cases[] = {
      {"Tue, 15 Nov 1994 08:12:31 GMT", utc},
      {"15 Nov 1994 08:12:31 GMT", utc},
      {"Tuesday, 15-Nov-94 08:12:31 GMT", utc},
      {"Tue Nov 15 08:12:31 1994 GMT", utc},
      {"Tue, 15 Nov 1994 09:12:31 +0100", utc},
      {"15 Nov 1994 16:12:31", utc},  // no zone: local time, eight hours east
      {"11/15/1994 16:12:31", utc},
      {"15 Nov 1994", Time::FromLocalExploded(MakeExploded(1994, 11, 15, 0, 0, 0, 0))},
  };
  for (size_t i = 0; i < arraysize(cases); ++i) {
    Time parsed;
    EXPECT_TRUE(Time::FromString(cases[i].text, &parsed)) << cases[i].text;
    EXPECT_EQ(cases[i].want, parsed) << cases[i].text;
  }
}

TEST_F(TimeTest, FromStringRefusesWhatNsprRefuses) {
  const char* texts[] = {"", "garbage", "Tue", "12:30", "Nov"};
  for (size_t i = 0; i < arraysize(texts); ++i) {
    // parsed starts at a sentinel so the test can see that a refused string leaves the output
    // unchanged.
    Time parsed = Time::FromTimeT(42);
    EXPECT_FALSE(Time::FromString(texts[i], &parsed)) << texts[i];
    EXPECT_EQ(Time::FromTimeT(42), parsed) << texts[i];
  }
}

TEST_F(TimeTest, FromStringWithNullArgumentsFailsItsCheck) {
  // LogCapture collects the log text. The test needs the failed check to log a FATAL line and then
  // return false rather than end the process.
  logging::test::LogCapture capture;
  Time parsed;
  bool result = Time::FromString(NULL, &parsed);
  bool result2 = Time::FromString("15 Nov 1994", NULL);
  const std::string record = capture.text();
  EXPECT_FALSE(result);
  EXPECT_FALSE(result2);
  EXPECT_NE(std::string::npos, record.find("FATAL:"));
  // The expected message is the stringified condition after the preprocessor expanded NULL, which
  // GCC and Clang spell __null.
  EXPECT_NE(std::string::npos,
            record.find("Check failed: (time_string != __null) && (parsed_time != __null). "));
}

TEST_F(TimeTest, FromTimeStringToTimeStamp) {
  int64 timestamp = 0;
  // Returns the number of fields read, seven here counting milliseconds. The marks are, in order:
  // between date and time, between date parts, before milliseconds, and between time parts. The
  // stored timestamp is whole seconds of local time, so 10:15:02 in the fixed zone is 02:15:02 UTC
  // and the .123 is dropped.
  EXPECT_EQ(7, FromTimeStringToTimeStamp("2017-06-13 10:15:02.123", timestamp, ' ', '-', '.', ':'));
  EXPECT_EQ(Time::FromUTCExploded(MakeExploded(2017, 6, 13, 2, 15, 2, 0)).ToTimeT(), timestamp);

  // Only the year is read; the missing fields default to January 1 at local midnight.
  EXPECT_EQ(1, FromTimeStringToTimeStamp("2017", timestamp, ' ', '-', '.', ':'));
  EXPECT_EQ(Time::FromLocalExploded(MakeExploded(2017, 1, 1, 0, 0, 0, 0)).ToTimeT(), timestamp);

  // A blank mark matches any run of white space, none included.
  EXPECT_EQ(7, FromTimeStringToTimeStamp("2017/06/13T10-15-02,5", timestamp, 'T', '/', ',', '-'));
  EXPECT_EQ(6, FromTimeStringToTimeStamp("2017-06-13   10:15:02", timestamp, ' ', '-', '.', ':'));
  EXPECT_EQ(Time::FromUTCExploded(MakeExploded(2017, 6, 13, 2, 15, 2, 0)).ToTimeT(), timestamp);

  // Empty input returns -1 yet still stores the local time of a default Exploded; text with no
  // number returns 0.
  EXPECT_EQ(-1, FromTimeStringToTimeStamp("", timestamp, ' ', '-', '.', ':'));
  EXPECT_EQ(Time::FromLocalExploded(Time::Exploded()).ToTimeT(), timestamp);
  EXPECT_EQ(0, FromTimeStringToTimeStamp("x", timestamp, ' ', '-', '.', ':'));
}

TEST(TimeDeltaTest, Conversions) {
  // InMillisecondsRoundedUp rounds toward positive infinity: 1001 us gives 2, -1001 us gives -1
  // and -1 us gives 0. ToTimeSpec floors the seconds and keeps nanoseconds non-negative, so -1 us
  // is -1 s plus 999999000 ns. The kint64max case checks that rounding up does not overflow.
  struct {
    int64 us;
    int64 rounded_up_ms;
    time_t spec_sec;
    long spec_nsec;
  } cases[] = {
      {0, 0, 0, 0},
      {1, 1, 0, 1000},
      {1000, 1, 0, 1000000},
      {1001, 2, 0, 1001000},
      {999999, 1000, 0, 999999000},
      {1500000, 1500, 1, 500000000},
      {-1, 0, -1, 999999000},
      {-1000, -1, -1, 999000000},
      {-1001, -1, -1, 998999000},
      {-1500000, -1500, -2, 500000000},
      {kint64max, kint64max / 1000 + 1, kint64max / 1000000, (kint64max % 1000000) * 1000},
  };
  for (size_t i = 0; i < arraysize(cases); ++i) {
    TimeDelta d = TimeDelta::FromMicroseconds(cases[i].us);
    EXPECT_EQ(cases[i].rounded_up_ms, d.InMillisecondsRoundedUp()) << "case " << i;
    struct timespec ts = d.ToTimeSpec();
    EXPECT_EQ(cases[i].spec_sec, ts.tv_sec) << "case " << i;
    EXPECT_EQ(cases[i].spec_nsec, ts.tv_nsec) << "case " << i;
  }

  // Minus one day and 1.5 ms. The integer In* methods truncate toward zero, so InMilliseconds
  // gives -86400001 rather than -86400002, while the F forms keep the fraction.
  TimeDelta d = TimeDelta::FromMicroseconds(-(Time::kMicrosecondsPerDay + 1500));
  EXPECT_EQ(-1, d.InDays());
  EXPECT_EQ(-24, d.InHours());
  EXPECT_EQ(-1440, d.InMinutes());
  EXPECT_EQ(-86400, d.InSeconds());
  EXPECT_EQ(-86400001, d.InMilliseconds());
  EXPECT_DOUBLE_EQ(-86400.0015, d.InSecondsF());
  EXPECT_DOUBLE_EQ(-86400001.5, d.InMillisecondsF());
  EXPECT_EQ(-86400001500, d.InMicroseconds());
}

TEST(TimeDeltaTest, Arithmetic) {
  EXPECT_EQ(TimeDelta::FromHours(48), TimeDelta::FromDays(2));
  EXPECT_EQ(TimeDelta::FromMinutes(90), TimeDelta::FromHours(1) + TimeDelta::FromMinutes(30));
  EXPECT_EQ(TimeDelta::FromSeconds(-1), TimeDelta::FromMilliseconds(500) * -2);
  EXPECT_EQ(TimeDelta::FromMilliseconds(250), TimeDelta::FromSeconds(1) / 4);
  EXPECT_EQ(3, TimeDelta::FromSeconds(3) / TimeDelta::FromSeconds(1));
  EXPECT_EQ(TimeDelta::FromSeconds(6), 2 * TimeDelta::FromSeconds(3));
  EXPECT_TRUE(-TimeDelta::FromSeconds(1) < TimeDelta());

  // Time plus or minus a TimeDelta is checked in both operand orders and through compound
  // assignment: 1000 + 5 - 2 seconds is 1003.
  Time t = Time::FromTimeT(1000);
  EXPECT_EQ(TimeDelta::FromSeconds(60), (t + TimeDelta::FromMinutes(1)) - t);
  EXPECT_EQ(Time::FromTimeT(999), t - TimeDelta::FromSeconds(1));
  EXPECT_EQ(Time::FromTimeT(1001), TimeDelta::FromSeconds(1) + t);
  t += TimeDelta::FromSeconds(5);
  t -= TimeDelta::FromSeconds(2);
  EXPECT_EQ(Time::FromTimeT(1003), t);
}

TEST(TimeTicksTest, MonotonicAndNotNull) {
  // Only ordering is checked: HighResNow, read after Now, must not be earlier, so the two must
  // share a comparable base.
  TimeTicks first = TimeTicks::Now();
  TimeTicks second = TimeTicks::HighResNow();
  EXPECT_FALSE(first.is_null());
  EXPECT_LE(first, second);
  EXPECT_GE(second - first, TimeDelta());
  EXPECT_EQ(first + (second - first), second);
}

TEST(TimeClockTest, WallClocksAgree) {
  // The two wall clocks are read separately, so 60 seconds is a loose bound. NowFromSystemTime,
  // read later, must not be earlier than Now.
  Time now = Time::Now();
  int64 ms = GetTimeInMs();
  EXPECT_FALSE(now.is_null());
  EXPECT_LT(std::fabs(now.ToDoubleT() - ms / 1000.0), 60.0);
  EXPECT_LE(now, Time::NowFromSystemTime());
}

// The handler does nothing, so SIGALRM interrupts the sleep without ending the process.
void IgnoreSignal(int) {}

TEST(MilliSleepTest, ResumesAfterSignalsAndIgnoresNegativeDurations) {
  // Negative and zero durations must return rather than block.
  MilliSleep(-5);
  MilliSleep(0);

  struct sigaction action, old_action;
  // sa_flags stays zero, so SA_RESTART is not set and a sleep interrupted by the signal returns
  // early. MilliSleep must notice this and sleep for the rest of the time.
  memset(&action, 0, sizeof(action));
  action.sa_handler = &IgnoreSignal;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(0, sigaction(SIGALRM, &action, &old_action));
  struct itimerval timer, old_timer;
  timer.it_interval.tv_sec = 0;
  timer.it_interval.tv_usec = 5000;
  // The timer fires every 5 ms, so about a dozen signals arrive during the 60 ms sleep.
  timer.it_value = timer.it_interval;
  ASSERT_EQ(0, setitimer(ITIMER_REAL, &timer, &old_timer));

  TimeTicks start = TimeTicks::Now();
  MilliSleep(60);
  TimeDelta slept = TimeTicks::Now() - start;

  // The old timer and handler are restored so later tests receive no SIGALRM.
  setitimer(ITIMER_REAL, &old_timer, NULL);
  sigaction(SIGALRM, &old_action, NULL);
  // Only a lower bound: interruptions never shorten the sleep.
  EXPECT_GE(slept.InMilliseconds(), 60);
}

}  // namespace
}  // namespace base
