#include "base/string_util.h"

#include <errno.h>
#include <stdarg.h>

#include <string>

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
}


}  // namespace
