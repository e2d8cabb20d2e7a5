#include "base/string_util.h"

#include <errno.h>
#include <stdarg.h>

#include <string>
#include <vector>

#include "base/logging.h"
#include "gtest/gtest.h"

namespace {

// ---------------------------------------------------------------------------
// Printf-style formatting.
// ---------------------------------------------------------------------------

// Collects the records written while it lives.
class PrintfLogCapture {
 public:
  PrintfLogCapture() {
    captured_ = &text_;
    logging::SetLogMessageHandler(&Capture);
  }
  ~PrintfLogCapture() {
    logging::SetLogMessageHandler(NULL);
    captured_ = NULL;
  }
  const std::string& text() const { return text_; }

 private:
  static bool Capture(int, const std::string& str) {
    captured_->append(str);
    return true;
  }
  static std::string* captured_;
  std::string text_;
};
std::string* PrintfLogCapture::captured_ = NULL;

TEST(StringPrintfTest, LengthsAroundTheStackBuffer) {
  // 1023 characters fit the stack buffer; 1024 and more need the heap.
  const size_t kLengths[] = {0, 1, 1023, 1024, 1025, 5000, 100000};
  for (size_t len : kLengths) {
    const std::string expected(len, 'x');
    EXPECT_EQ(expected, StringPrintf("%s", expected.c_str())) << len;
    EXPECT_EQ(std::wstring(len, L'x'), StringPrintf(L"%ls", std::wstring(len, L'x').c_str()))
        << len;
    std::string narrow = "ab";
    StringAppendF(&narrow, "%s", expected.c_str());
    EXPECT_EQ("ab" + expected, narrow) << len;
    std::wstring wide = L"ab";
    StringAppendF(&wide, L"%0*d", static_cast<int>(len), 7);
    EXPECT_EQ(len == 0 ? L"ab7" : L"ab" + std::wstring(len - 1, L'0') + L"7", wide) << len;
  }
}

TEST(StringPrintfTest, Conversions) {
  EXPECT_EQ("42 -7 ff 2.50 c str %", StringPrintf("%d %ld %x %.2f %c %s %%", 42, -7L, 255, 2.5,
                                                  'c', "str"));
  EXPECT_EQ(L"42 2.50 c str %", StringPrintf(L"%d %.2f %lc %ls %%", 42, 2.5, L'c', L"str"));
}

std::string ViaPrintV(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string ViaPrintV(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string first = StringPrintV(format, ap);
  // The list is not consumed: a second pass over it sees the same arguments.
  std::string second;
  StringAppendV(&second, format, ap);
  va_end(ap);
  return first + "|" + second;
}

TEST(StringPrintfTest, ArgumentListIsNotConsumed) {
  const std::string big(3000, 'y');
  EXPECT_EQ("1 a|1 a", ViaPrintV("%d %s", 1, "a"));
  EXPECT_EQ(big + "|" + big, ViaPrintV("%s", big.c_str()));
}

TEST(StringPrintfTest, SStringPrintfReplacesTheTarget) {
  std::string s = "old";
  const std::string& r = SStringPrintf(&s, "%d", 5);
  EXPECT_EQ(&s, &r);
  EXPECT_EQ("5", s);
  std::wstring w = L"old";
  EXPECT_EQ(L"x", SStringPrintf(&w, L"%ls", L"x"));
}

TEST(StringPrintfTest, EmptyFormatAppendsNothingAndLogsNothing) {
  PrintfLogCapture capture;
  const char* empty = "";
  std::string s = "keep";
  StringAppendF(&s, empty, 0);
  EXPECT_EQ("keep", s);
  EXPECT_EQ("", capture.text());
}

TEST(StringPrintfTest, TooLongResultLogsAndAppendsNothing) {
  PrintfLogCapture capture;
  std::string s = "keep";
  StringAppendF(&s, "%40000000d", 1);
  EXPECT_EQ("keep", s);
  EXPECT_NE(std::string::npos,
            capture.text().find("] Unable to printf the requested string due to size.\n"));

  // The longest text that can be produced is one below the limit.
  EXPECT_EQ(33554431u, StringPrintf("%33554431d", 1).size());
}

TEST(StringPrintfTest, FormatterErrorLeavesTargetEmpty) {
  PrintfLogCapture capture;
  // A wide character with no multibyte form in the "C" locale fails %ls.
  const wchar_t unencodable[] = {0x4e2d, 0};
  std::string s = "old";
  SStringPrintf(&s, "%ls", unencodable);
  EXPECT_EQ("", s);
  EXPECT_EQ(EILSEQ, errno);
  EXPECT_NE(std::string::npos,
            capture.text().find("] Unable to printf the requested string due to error.\n"));
}

TEST(StringPrintfTest, ErrnoIsClearedBeforeFormatting) {
  errno = ERANGE;
  EXPECT_EQ("1", StringPrintf("%d", 1));
  EXPECT_EQ(0, errno);
  errno = ERANGE;
  EXPECT_EQ(std::string(2000, ' ') + "1", StringPrintf("%2001d", 1));
  EXPECT_EQ(0, errno);
}

TEST(StringPrintfTest, WprintfFormatPortability) {
  const struct {
    const wchar_t* format;
    bool portable;
  } kCases[] = {
      {L"plain", true}, {L"%5.2f", true}, {L"%%", true},  {L"%ls", true},
      {L"%lc", true},   {L"abc%", true},  {L"%d%%%ls", true}, {L"%-*.*ls", true},
      {L"%s", false},   {L"%c", false},   {L"%S", false}, {L"%C", false},
      {L"%F", false},   {L"%D", false},   {L"%O", false}, {L"%U", false},
      {L"%d %s", false}, {L"%ld%c", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.portable, base::IsWprintfFormatPortable(c.format)) << c.format;
  }
}

TEST(StringPrintfTest, SwprintfFormatsIntoTheBuffer) {
  wchar_t buf[8];
  EXPECT_EQ(3, base::swprintf(buf, arraysize(buf), L"%d", 123));
  EXPECT_EQ(std::wstring(L"123"), buf);
  EXPECT_LT(base::swprintf(buf, arraysize(buf), L"%ls", L"too long for it"), 0);
}

TEST(StringPrintfDeathTest, NonPortableWideFormatIsFatal) {
  EXPECT_DEATH(StringPrintf(L"%s", "x"), "Check failed: IsWprintfFormatPortable\\(format\\)\\. ");
}

TEST(StringPrintfTest, NonPortableWideFormatReturnsWhenTheCheckReturns) {
  // A message handler that consumes the fatal record lets the check return.
  PrintfLogCapture capture;
  std::wstring w = L"old";
  SStringPrintf(&w, L"%s", "x");
  EXPECT_EQ(L"", w);
  EXPECT_NE(std::string::npos,
            capture.text().find("Check failed: IsWprintfFormatPortable(format). "));
  EXPECT_EQ(EINVAL, errno);
}


// ---------------------------------------------------------------------------
// Whitespace, case and comparison.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// Split, tokenize, join and replace.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// Pattern matching, eliding and other helpers.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// String to number.
// ---------------------------------------------------------------------------

// One text, the value the conversion stores and its verdict.
template <typename T>
struct NumberCase {
  std::string input;
  T stored;
  bool valid;
};

// Runs the two-argument and one-argument form over each case.
template <typename T>
void ExpectConversions(bool (*convert)(const std::string&, T*),
                       T (*convert_value)(const std::string&),
                       const std::vector<NumberCase<T> >& cases) {
  for (const NumberCase<T>& c : cases) {
    SCOPED_TRACE("input \"" + c.input + "\"");
    T output = 0;
    EXPECT_EQ(c.valid, convert(c.input, &output));
    EXPECT_EQ(c.stored, output);
    EXPECT_EQ(c.stored, convert_value(c.input));
  }
}

const std::string kNul12And3("12\0" "3", 4);

TEST(StringToNumberTest, Int) {
  ExpectConversions<int>(&StringToInt, &StringToInt, {
      {"42", 42, true}, {"+42", 42, true}, {"-0", 0, true}, {"007", 7, true},
      {"2147483647", 2147483647, true}, {"-2147483648", kint32min, true},
      {"2147483648", 2147483647, false}, {"-2147483649", kint32min, false},
      {"99999999999999999999", 2147483647, false},
      {" 42", 42, false}, {"\t42", 42, false}, {"42 ", 42, false},
      {"4 2", 4, false}, {"", 0, false}, {"-", 0, false}, {"0x10", 0, false},
      {"12abc", 12, false}, {kNul12And3, 12, false}, {"\xC2\xB2", 0, false},
  });
}

TEST(StringToNumberTest, Uint) {
  ExpectConversions<uint32>(&StringToUint, &StringToUint, {
      {"0", 0, true}, {"4294967295", 4294967295u, true},
      {"-1", 4294967295u, true}, {"-2147483648", 2147483648u, true},
      {"-0", 0, true}, {"+7", 7, true},
      {"4294967296", 4294967295u, false}, {"-2147483649", 4294967295u, false},
      {"-4294967295", 4294967295u, false},
      // The 64-bit texts whose bits are a sign-extended 32-bit value count
      // only when written as the negative number.
      {"18446744073709551615", 4294967295u, false},
      {"18446744071562067968", 4294967295u, false},
      {"-18446744073709551615", 4294967295u, false},
      {" 1", 1, false}, {"1 ", 1, false}, {"", 0, false},
      {kNul12And3, 12, false},
  });
}

TEST(StringToNumberTest, Int64) {
  ExpectConversions<int64>(&StringToInt64, &StringToInt64, {
      {"9223372036854775807", kint64max, true},
      {"-9223372036854775808", kint64min, true}, {"-5", -5, true},
      {"9223372036854775808", kint64max, false},
      {"-9223372036854775809", kint64min, false},
      {" 1", 1, false}, {"1\n", 1, false}, {"", 0, false},
      {kNul12And3, 12, false},
  });
}

TEST(StringToNumberTest, Uint64) {
  ExpectConversions<uint64>(&StringToUint64, &StringToUint64, {
      {"18446744073709551615", kuint64max, true}, {"0", 0, true},
      {"-1", kuint64max, true},
      {"18446744073709551616", kuint64max, false},
      {"abc", 0, false}, {"123abc", 123, false}, {" 1", 1, false},
      {"", 0, false}, {kNul12And3, 12, false},
  });
}

TEST(StringToNumberTest, HexInt) {
  ExpectConversions<int>(&HexStringToInt, &HexStringToInt, {
      {"0x1A", 26, true}, {"0X1a", 26, true}, {"1a", 26, true},
      {"-1", -1, true}, {"ffffffff", -1, true}, {"7fffffff", kint32max, true},
      {"80000000", kint32min, true}, {"-80000000", kint32min, true},
      {"-0x10", -16, true},
      {"100000000", -1, false}, {"-80000001", -1, false},
      {"ffffffffffffffff", -1, false}, {"ffffffff80000000", -1, false},
      {"g", 0, false}, {"0x", 0, false}, {" 1", 1, false}, {"1 ", 1, false},
      {"", 0, false},
  });
}

TEST(StringToNumberTest, HexInt64) {
  ExpectConversions<int64>(&HexStringToInt64, &HexStringToInt64, {
      {"ffffffffffffffff", -1, true}, {"0x7fffffffffffffff", kint64max, true},
      {"8000000000000000", kint64min, true}, {"-1", -1, true},
      {"10000000000000000", -1, false}, {"x", 0, false}, {" 1", 1, false},
      {"", 0, false},
  });
}

TEST(StringToNumberTest, ErrnoTellsOverflow) {
  int value;
  EXPECT_FALSE(StringToInt("2147483648", &value));
  EXPECT_EQ(ERANGE, errno);
  EXPECT_TRUE(StringToInt("1", &value));
  EXPECT_EQ(0, errno);
}

TEST(StringToBoolTest, Spellings) {
  const char* const kTrue[] = {"1", "t", "true", "y", "yes", "TRUE", "Yes", "T"};
  const char* const kFalse[] = {"0", "f", "false", "n", "no", "No", "F", "FALSE"};
  for (const char* text : kTrue) {
    bool value = false;
    EXPECT_TRUE(StringToBool(text, &value)) << text;
    EXPECT_TRUE(value) << text;
  }
  for (const char* text : kFalse) {
    bool value = true;
    EXPECT_TRUE(StringToBool(text, &value)) << text;
    EXPECT_FALSE(value) << text;
  }
  const std::string kRefused[] = {"2", "", "on", "yes ", " yes", "ye", "truee"};
  for (const std::string& text : kRefused) {
    bool value = true;
    EXPECT_FALSE(StringToBool(text, &value)) << text;
    EXPECT_TRUE(value) << text;
  }
  bool value = false;
  EXPECT_TRUE(StringToBool(std::string("yes\0no", 6), &value));
  EXPECT_TRUE(value);
}

TEST(HexStringToBytesTest, Pairs) {
  std::vector<uint8> bytes;
  EXPECT_TRUE(HexStringToBytes("00ff10", &bytes));
  EXPECT_EQ(std::vector<uint8>({0x00, 0xFF, 0x10}), bytes);
  bytes.clear();
  EXPECT_TRUE(HexStringToBytes("0aFf", &bytes));
  EXPECT_EQ(std::vector<uint8>({0x0A, 0xFF}), bytes);
  const std::string kRefused[] = {"", "abc", "0x", "+1", "1 ", "\xAA\xAA"};
  for (const std::string& text : kRefused) {
    bytes.clear();
    EXPECT_FALSE(HexStringToBytes(text, &bytes)) << text;
    EXPECT_TRUE(bytes.empty()) << text;
  }
  bytes.clear();
  EXPECT_FALSE(HexStringToBytes("01zz", &bytes));
  EXPECT_EQ(std::vector<uint8>({0x01}), bytes);
}

TEST(HexStringToBytesDeathTest, OutputMustBeEmpty) {
  std::vector<uint8> bytes(1, 0);
  EXPECT_DEATH(HexStringToBytes("00", &bytes),
               "Check failed: output->size\\(\\) == 0 \\(1 vs. 0\\)");
}

TEST(SizeStringToUint64Test, Suffixes) {
  const struct {
    const char* input;
    uint64 size;
  } kValid[] = {
      {"4K", 4096}, {"4k", 4096}, {"2m", 2097152}, {"2M", 2097152},
      {"1G", 1073741824}, {"1g", 1073741824}, {"100", 100}, {"0K", 0},
      {"17179869183G", 18446744072635809792ull},
      {"18446744073709551615", kuint64max},
  };
  for (const auto& c : kValid) {
    uint64 size = 7;
    EXPECT_TRUE(SizeStringToUint64(c.input, &size)) << c.input;
    EXPECT_EQ(c.size, size) << c.input;
  }
  // Not a count, negative, or too large for 64 bits.
  const char* const kRefused[] = {"K", "", "1KB", "1.5G", " 1G", "1G ",
                                  "1 K", "-1K", "-1", "17179869184G",
                                  "18014398509481984K", "18446744073709551616"};
  for (const char* text : kRefused) {
    uint64 size = 7;
    EXPECT_FALSE(SizeStringToUint64(text, &size)) << text;
    EXPECT_EQ(7u, size) << text;
  }
}


// ---------------------------------------------------------------------------
// Number to string and byte formatting.
// ---------------------------------------------------------------------------

TEST(BytesTest, BigEndianRoundTrip) {
  EXPECT_EQ(std::string("\x00\x00\x00\x01", 4), IntToBytes(1));
  EXPECT_EQ(std::string("\xFF\xFF\xFF\xFE", 4), IntToBytes(-2));
  EXPECT_EQ(std::string("\x00\x00\x00\x00\x00\x00\x01\x02", 8), Int64ToBytes(258));
  std::string both = IntToBytes(1) + IntToBytes(-2);
  const char* cursor = both.data();
  EXPECT_EQ(1, BytesToInt(&cursor));
  EXPECT_EQ(-2, BytesToInt(&cursor));
  EXPECT_EQ(both.data() + 8, cursor);
  std::string wide = Int64ToBytes(kint64min) + Int64ToBytes(-2);
  cursor = wide.data();
  EXPECT_EQ(kint64min, BytesToInt64(&cursor));
  EXPECT_EQ(-2, BytesToInt64(&cursor));
  EXPECT_EQ(wide.data() + 16, cursor);
}

TEST(NumberToStringTest, Decimal) {
  EXPECT_EQ("0", IntToString(0));
  EXPECT_EQ("7", IntToString(7));
  EXPECT_EQ("-7", IntToString(-7));
  EXPECT_EQ("2147483647", IntToString(kint32max));
  EXPECT_EQ("-2147483648", IntToString(kint32min));
  EXPECT_EQ("0", UintToString(0));
  EXPECT_EQ("4294967295", UintToString(kuint32max));
  EXPECT_EQ("-9223372036854775808", Int64ToString(kint64min));
  EXPECT_EQ("9223372036854775807", Int64ToString(kint64max));
  EXPECT_EQ("-1", Int64ToString(-1));
  EXPECT_EQ("18446744073709551615", Uint64ToString(kuint64max));
  EXPECT_EQ("0", Uint64ToString(0));

  EXPECT_EQ(L"-2147483648", IntToWString(kint32min));
  EXPECT_EQ(L"4294967295", UintToWString(kuint32max));
  EXPECT_EQ(L"-9223372036854775808", Int64ToWString(kint64min));
  EXPECT_EQ(L"18446744073709551615", Uint64ToWString(kuint64max));
  EXPECT_EQ(L"0", Uint64ToWString(0));
}

TEST(NumberToStringTest, DecimalRoundTrip) {
  const int64 kValues[] = {kint64min, kint64min + 1, -1000000007, -1, 0, 1,
                           9, 10, 99, 100, kint64max};
  for (int64 v : kValues) {
    int64 back = 0;
    EXPECT_TRUE(StringToInt64(Int64ToString(v), &back)) << v;
    EXPECT_EQ(v, back);
  }
}

TEST(NumberToStringTest, Int64ToHex) {
  EXPECT_EQ("00000000000000ff", Int64ToHexString(255));
  EXPECT_EQ("ffffffffffffffff", Int64ToHexString(-1));
  EXPECT_EQ("8000000000000000", Int64ToHexString(kint64min));
  EXPECT_EQ("0000000000000000", Int64ToHexString(0));
  std::string text = "something longer than sixteen characters";
  Int64ToHexString(0x123456789abcdefll, &text);
  EXPECT_EQ("0123456789abcdef", text);
}

TEST(NumberToStringTest, HexEncode) {
  const uint8 kBytes[] = {0x00, 0xAB, 0x7F};
  EXPECT_EQ("00AB7F", HexEncode(kBytes, sizeof(kBytes)));
  EXPECT_EQ("", HexEncode(kBytes, 0));
  std::vector<uint8> back;
  EXPECT_TRUE(HexStringToBytes(HexEncode(kBytes, sizeof(kBytes)), &back));
  EXPECT_EQ(std::vector<uint8>(kBytes, kBytes + sizeof(kBytes)), back);
}

TEST(ByteFormatTest, DisplayUnits) {
  const struct {
    int64 bytes;
    DataUnits units;
  } kCases[] = {
      {0, DATA_UNITS_BYTE},
      {3071, DATA_UNITS_BYTE},
      {3072, DATA_UNITS_KIBIBYTE},
      {2097151, DATA_UNITS_KIBIBYTE},
      {2097152, DATA_UNITS_MEBIBYTE},
      {1073741823, DATA_UNITS_MEBIBYTE},
      {1073741824, DATA_UNITS_GIBIBYTE},
      {kint64max, DATA_UNITS_GIBIBYTE},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.units, GetByteDisplayUnits(c.bytes)) << c.bytes;
  }
}

TEST(ByteFormatTest, FormatBytesAndSpeed) {
  const struct {
    int64 bytes;
    DataUnits units;
    bool show_units;
    const wchar_t* bytes_text;
    const wchar_t* speed_text;
  } kCases[] = {
      {1536, DATA_UNITS_KIBIBYTE, true, L"1.5 kB", L"1.5 kB/s"},
      {102400, DATA_UNITS_KIBIBYTE, true, L"100 kB", L"100 kB/s"},
      {102348, DATA_UNITS_KIBIBYTE, true, L"99.9 kB", L"99.9 kB/s"},
      {999, DATA_UNITS_BYTE, true, L"999 B", L"999 B/s"},
      {0, DATA_UNITS_KIBIBYTE, true, L"0 kB", L"0 kB/s"},
      {0, DATA_UNITS_BYTE, false, L"0", L"0"},
      {1048576, DATA_UNITS_GIBIBYTE, false, L"0.0", L"0.0"},
      {5000, DATA_UNITS_KIBIBYTE, true, L"4.9 kB", L"4.9 kB/s"},
      {2097152, DATA_UNITS_MEBIBYTE, true, L"2.0 MB", L"2.0 MB/s"},
      {1073741824, DATA_UNITS_GIBIBYTE, true, L"1.0 GB", L"1.0 GB/s"},
      {1073741824, DATA_UNITS_BYTE, true, L"1073741824 B", L"1073741824 B/s"},
      {kint64max, DATA_UNITS_GIBIBYTE, false, L"8589934592", L"8589934592"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.bytes_text, FormatBytes(c.bytes, c.units, c.show_units)) << c.bytes;
    EXPECT_EQ(c.speed_text, FormatSpeed(c.bytes, c.units, c.show_units)) << c.bytes;
  }
  // Automatic units at each threshold.
  EXPECT_EQ(L"3071 B", FormatBytes(3071, GetByteDisplayUnits(3071), true));
  EXPECT_EQ(L"3.0 kB", FormatBytes(3072, GetByteDisplayUnits(3072), true));
  EXPECT_EQ(L"2048 kB", FormatBytes(2097151, GetByteDisplayUnits(2097151), true));
  EXPECT_EQ(L"2.0 MB", FormatBytes(2097152, GetByteDisplayUnits(2097152), true));
}

std::string* g_check_records = NULL;

bool CaptureCheck(int, const std::string& str) {
  g_check_records->append(str);
  return true;
}

// Lets a failed fatal check return, keeping its record.
class ReturningCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_check_records = &records_;
    logging::SetLogMessageHandler(&CaptureCheck);
  }
  void TearDown() override {
    logging::SetLogMessageHandler(NULL);
    g_check_records = NULL;
  }
  std::string records_;
};

TEST_F(ReturningCheckTest, NegativeBytes) {
  EXPECT_EQ(DATA_UNITS_BYTE, GetByteDisplayUnits(-1));
  EXPECT_NE(std::string::npos,
            records_.find("Check failed: false. Negative bytes value"));
}

TEST_F(ReturningCheckTest, FormatBytesRefusals) {
  EXPECT_EQ(L"", FormatBytes(-1, DATA_UNITS_BYTE, true));
  EXPECT_EQ(L"", FormatSpeed(-1, DATA_UNITS_KIBIBYTE, true));
  EXPECT_NE(std::string::npos,
            records_.find("Check failed: false. Negative bytes value"));
  records_.clear();
  EXPECT_EQ(L"", FormatBytes(1, static_cast<DataUnits>(4), true));
  EXPECT_EQ(L"", FormatSpeed(1, static_cast<DataUnits>(-1), true));
  EXPECT_NE(std::string::npos,
            records_.find("Check failed: units >= DATA_UNITS_BYTE && "
                          "units <= DATA_UNITS_GIBIBYTE. "));
}

TEST_F(ReturningCheckTest, NonEmptyHexOutput) {
  std::vector<uint8> bytes(1, 9);
  EXPECT_FALSE(HexStringToBytes("00", &bytes));
  EXPECT_EQ(std::vector<uint8>(1, 9), bytes);
  EXPECT_NE(std::string::npos,
            records_.find("Check failed: output->size() == 0 (1 vs. 0)"));
}


}  // namespace
