#include "base/string_util.h"

#include <errno.h>

#include <string>
#include <vector>

#include "base/logging.h"
#include "gtest/gtest.h"

namespace {

// ---------------------------------------------------------------------------
// Printf-style formatting.
// ---------------------------------------------------------------------------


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

TEST_F(ReturningCheckTest, NonEmptyHexOutput) {
  std::vector<uint8> bytes(1, 9);
  EXPECT_FALSE(HexStringToBytes("00", &bytes));
  EXPECT_EQ(std::vector<uint8>(1, 9), bytes);
  EXPECT_NE(std::string::npos,
            records_.find("Check failed: output->size() == 0 (1 vs. 0)"));
}


}  // namespace
