/*
 * Exercises the string utility library: printf-style formatting into narrow and wide strings,
 * whitespace trimming and collapsing, case-insensitive comparison, ASCII range checks and
 * conversions, splitting, tokenizing, joining and replacing, placeholder substitution, wildcard
 * matching, eliding, bounded copying, number parsing and printing, and byte-size formatting. Most
 * tests are case tables run through each of the narrow, wide and string16 forms, so the three
 * forms are held to the same answers. Failed fatal checks are tested in two ways. Death tests
 * match the text of the check record. Other tests hold a logging::test::LogCapture so the check
 * returns, then assert what the function produced after it. The helpers W, U16 and Widen build the
 * wide inputs from byte text, and NumberCase with ExpectConversions runs both the storing form and
 * the value-returning form of each converter.
 */
#include "base/string_util.h"

#include <errno.h>
#include <stdarg.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/at_exit.h"
#include "base/logging.h"
#include "base/logging_test_util.h"
#include "gtest/gtest.h"

namespace {

// ---------------------------------------------------------------------------
// Printf-style formatting.
// ---------------------------------------------------------------------------

TEST(StringPrintfTest, LengthsAroundTheStackBuffer) {
  // 1023 characters fit the stack buffer; 1024 and more need the heap.
  const size_t kLengths[] = {0, 1, 1023, 1024, 1025, 5000, 100000};
  // Each length goes through four paths: narrow and wide StringPrintf, then narrow and wide
  // StringAppendF onto a two-character prefix, so the stack-buffer and heap paths are both hit for
  // every entry point.
  for (size_t len : kLengths) {
    const std::string expected(len, 'x');
    EXPECT_EQ(expected, StringPrintf("%s", expected.c_str())) << len;
    // The wide form is held to the same boundary, using %ls because a wide format needs the l
    // modifier for string arguments.
    EXPECT_EQ(std::wstring(len, L'x'), StringPrintf(L"%ls", std::wstring(len, L'x').c_str()))
        << len;
    std::string narrow = "ab";
    // StringAppendF keeps what the target already holds and writes after it, so "ab" must survive
    // in front of the formatted text.
    StringAppendF(&narrow, "%s", expected.c_str());
    EXPECT_EQ("ab" + expected, narrow) << len;
    std::wstring wide = L"ab";
    // %0*d reads its field width from the int argument, here len, and then formats 7 zero-padded
    // to that width; for len 5 that gives "00007".
    StringAppendF(&wide, L"%0*d", static_cast<int>(len), 7);
    // Width 0 still prints the single digit, so len 0 yields "ab7" rather than "ab" followed by
    // nothing; every other len yields exactly len characters after "ab".
    EXPECT_EQ(len == 0 ? L"ab7" : L"ab" + std::wstring(len - 1, L'0') + L"7", wide) << len;
  }
}

TEST(StringPrintfTest, Conversions) {
  // Each conversion is checked once: %ld takes the long -7L, %x turns 255 into "ff", %.2f turns
  // 2.5 into "2.50", and %% writes a single percent sign.
  EXPECT_EQ("42 -7 ff 2.50 c str %", StringPrintf("%d %ld %x %.2f %c %s %%", 42, -7L, 255, 2.5,
                                                  'c', "str"));
  // In the wide format the character and string arguments use %lc and %ls, the spellings the
  // portability check further down accepts.
  EXPECT_EQ(L"42 2.50 c str %", StringPrintf(L"%d %.2f %lc %ls %%", 42, 2.5, L'c', L"str"));
}

// The format attribute lets the compiler check the variadic arguments against the format string as
// it does for printf.
std::string ViaPrintV(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats one va_list twice, first with StringPrintV and then with StringAppendV, and joins the
// two results with "|"; the second half only matches the first if StringPrintV left the list
// usable.
std::string ViaPrintV(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string first = StringPrintV(format, ap);
  // The list is not consumed: a second pass over it sees the same arguments.
  std::string second;
  // StringAppendV reads the same ap again after StringPrintV, before va_end releases it.
  StringAppendV(&second, format, ap);
  va_end(ap);
  return first + "|" + second;
}

TEST(StringPrintfTest, ArgumentListIsNotConsumed) {
  const std::string big(3000, 'y');
  EXPECT_EQ("1 a|1 a", ViaPrintV("%d %s", 1, "a"));
  // 3000 characters is beyond the 1023 that fit the stack buffer, so the list must also survive
  // the heap path, where it is read more than once.
  EXPECT_EQ(big + "|" + big, ViaPrintV("%s", big.c_str()));
}

TEST(StringPrintfTest, SStringPrintfReplacesTheTarget) {
  std::string s = "old";
  // SStringPrintf replaces the previous content instead of appending to it, and returns a
  // reference to the target object itself; the address comparison below checks that.
  const std::string& r = SStringPrintf(&s, "%d", 5);
  EXPECT_EQ(&s, &r);
  EXPECT_EQ("5", s);
  std::wstring w = L"old";
  // The wide form also replaces "old" and returns its target, compared here by value.
  EXPECT_EQ(L"x", SStringPrintf(&w, L"%ls", L"x"));
}

TEST(StringPrintfTest, EmptyFormatAppendsNothingAndLogsNothing) {
  logging::test::LogCapture capture;
  const char* empty = "";
  std::string s = "keep";
  // An empty format with a spare argument formats to zero characters; this counts as success, so
  // the target is left as it was and no record is written.
  StringAppendF(&s, empty, 0);
  EXPECT_EQ("keep", s);
  EXPECT_EQ("", capture.text());
}

TEST(StringPrintfTest, TooLongResultLogsAndAppendsNothing) {
  logging::test::LogCapture capture;
  std::string s = "keep";
  // A field width of 40000000 asks for more than the 33554432-character limit, so the call gives
  // up, writes the size message and leaves "keep" untouched.
  StringAppendF(&s, "%40000000d", 1);
  EXPECT_EQ("keep", s);
  EXPECT_NE(std::string::npos,
            capture.text().find("] Unable to printf the requested string due to size.\n"));

  // The longest text that can be produced is one below the limit.
  EXPECT_EQ(33554431u, StringPrintf("%33554431d", 1).size());
}

TEST(StringPrintfTest, FormatterErrorLeavesTargetEmpty) {
  logging::test::LogCapture capture;
  // A wide character with no multibyte form in the "C" locale fails %ls.
  const wchar_t unencodable[] = {0x4e2d, 0};
  std::string s = "old";
  // SStringPrintf empties the target before formatting, so a formatter failure leaves "" instead
  // of "old"; the formatter's EILSEQ is then left in errno for the caller.
  SStringPrintf(&s, "%ls", unencodable);
  EXPECT_EQ("", s);
  EXPECT_EQ(EILSEQ, errno);
  EXPECT_NE(std::string::npos,
            capture.text().find("] Unable to printf the requested string due to error.\n"));
}

TEST(StringPrintfTest, ErrnoIsClearedBeforeFormatting) {
  // errno is set beforehand so the test can tell that the formatter clears it; the second call,
  // with width 2001, checks the same on the heap path.
  errno = ERANGE;
  EXPECT_EQ("1", StringPrintf("%d", 1));
  EXPECT_EQ(0, errno);
  errno = ERANGE;
  EXPECT_EQ(std::string(2000, ' ') + "1", StringPrintf("%2001d", 1));
  EXPECT_EQ(0, errno);
}

TEST(StringPrintfTest, WprintfFormatPortability) {
  // Format strings and whether IsWprintfFormatPortable accepts them: a bare %s, %c, %S, %C, %F,
  // %D, %O or %U is refused, %ls and %lc are allowed, a dangling trailing % passes, and one
  // refused conversion anywhere fails the whole string.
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
  // The return value counts the characters written, not counting the terminator: 3 for "123" in an
  // 8-unit buffer.
  EXPECT_EQ(3, base::swprintf(buf, arraysize(buf), L"%d", 123));
  EXPECT_EQ(std::wstring(L"123"), buf);
  // Fifteen characters cannot fit into 8 units, and this form reports that with a negative result.
  EXPECT_LT(base::swprintf(buf, arraysize(buf), L"%ls", L"too long for it"), 0);
}

TEST(StringPrintfDeathTest, NonPortableWideFormatIsFatal) {
  // A narrow %s inside a wide format fails the portability check; the pattern escapes the
  // parentheses and dot because EXPECT_DEATH reads it as a regular expression.
  EXPECT_DEATH(StringPrintf(L"%s", "x"), "Check failed: IsWprintfFormatPortable\\(format\\)\\. ");
}

TEST(StringPrintfTest, NonPortableWideFormatReturnsWhenTheCheckReturns) {
  // A message handler that consumes the fatal record lets the check return.
  logging::test::LogCapture capture;
  std::wstring w = L"old";
  // With the capture in place the check returns, and the call then formats nothing, leaving the
  // target emptied rather than still "old".
  SStringPrintf(&w, L"%s", "x");
  EXPECT_EQ(L"", w);
  // The check is raised from the header.
  const std::string header = logging::test::kSourcePrefix + "./base/string_util.h(";
  // The record names the header as the source of the check, after a colon.
  EXPECT_NE(std::string::npos, capture.text().find(":" + header)) << capture.text();
  EXPECT_NE(std::string::npos,
            capture.text().find("Check failed: IsWprintfFormatPortable(format). "));
  // After the check returns the call also leaves EINVAL in errno.
  EXPECT_EQ(EINVAL, errno);
}


// ---------------------------------------------------------------------------
// Whitespace, case and comparison.
// ---------------------------------------------------------------------------

std::wstring W(const base::StringPiece& ascii) { return ASCIIToWide(ascii); }
// Like W above, builds the string from ASCII text; both helpers go through converters that fail a
// check on non-ASCII input, so every table input they are given must stay ASCII.
string16 U16(const base::StringPiece& ascii) { return ASCIIToUTF16(ascii); }

// Trimming runs the same cases through all three forms.
TEST(TrimTest, WhichEndsAndWhatResult) {
  // Each case names the input, the ends to trim, the expected text and the TrimPositions returned,
  // which reports only the ends that actually lost whitespace: "ab  " under TRIM_ALL returns
  // TRIM_TRAILING, and "" returns TRIM_NONE.
  const struct {
    const char* input;
    TrimPositions positions;
    const char* output;
    TrimPositions result;
  } cases[] = {
      {"  ab  ", TRIM_ALL, "ab", TRIM_ALL},
      {"  ab  ", TRIM_LEADING, "ab  ", TRIM_LEADING},
      {"  ab  ", TRIM_TRAILING, "  ab", TRIM_TRAILING},
      {"  ab  ", TRIM_NONE, "  ab  ", TRIM_NONE},
      {"ab  ", TRIM_ALL, "ab", TRIM_TRAILING},
      {"   ", TRIM_TRAILING, "", TRIM_TRAILING},
      {"   ", TRIM_ALL, "", TRIM_ALL},
      {"", TRIM_ALL, "", TRIM_NONE},
      {"ab", TRIM_ALL, "ab", TRIM_NONE},
      {"\v\fa b\r\n\t", TRIM_ALL, "a b", TRIM_ALL},  // vertical tab and form feed count
  };
  // Every case runs through TrimWhitespaceASCII and the narrow, wide and UTF-16 TrimWhitespace,
  // which must agree on both output and return value.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    std::string narrow;
    EXPECT_EQ(c.result, TrimWhitespaceASCII(c.input, c.positions, &narrow));
    EXPECT_EQ(c.output, narrow);
    EXPECT_EQ(c.result, TrimWhitespace(std::string(c.input), c.positions, &narrow));
    EXPECT_EQ(c.output, narrow);
    std::wstring wide;
    EXPECT_EQ(c.result, TrimWhitespace(W(c.input), c.positions, &wide));
    EXPECT_EQ(W(c.output), wide);
    string16 utf16;
    EXPECT_EQ(c.result, TrimWhitespace(U16(c.input), c.positions, &utf16));
    EXPECT_EQ(U16(c.output), utf16);
  }
}

TEST(TrimTest, WhitespaceSetsPerEncodingAndInPlace) {
  // The wide form trims several non-ASCII whitespace units from both ends, and the output may be
  // the input object itself.
  std::wstring wide = L"\x3000\x00A0 a\x2028\x200A";
  EXPECT_EQ(TRIM_ALL, TrimWhitespace(wide, TRIM_ALL, &wide));
  EXPECT_EQ(L"a", wide);
  EXPECT_EQ(TRIM_NONE, TrimWhitespace(std::wstring(L"\x200B" L"a"), TRIM_ALL, &wide));  // U+200B is no whitespace
  string16 utf16 = U16(" a");
  // Unit 0x0085 at the end is whitespace to the UTF-16 form, so both ends are trimmed and TRIM_ALL
  // is returned.
  utf16.push_back(0x0085);
  EXPECT_EQ(TRIM_ALL, TrimWhitespace(utf16, TRIM_ALL, &utf16));
  EXPECT_EQ(U16("a"), utf16);
  // The ASCII form does not count the byte 0xA0 as whitespace, so only the trailing space goes and
  // the result is TRIM_TRAILING.
  std::string narrow = "\xA0" "a ";
  EXPECT_EQ(TRIM_TRAILING, TrimWhitespaceASCII(narrow, TRIM_ALL, &narrow));
  EXPECT_EQ("\xA0" "a", narrow);

  std::string out;
  // TrimString removes any run of characters from the set at either end and keeps those inside, so
  // "--a-b--" becomes "a-b".
  EXPECT_TRUE(TrimString("--a-b--", "-", &out));
  EXPECT_EQ("a-b", out);
  // When nothing is trimmed the result is false, but the input is still copied to the output.
  EXPECT_FALSE(TrimString("ab", "-", &out));
  EXPECT_EQ("ab", out);
  std::wstring wide_out;
  EXPECT_TRUE(TrimString(std::wstring(L"xax"), L"x", &wide_out));
  EXPECT_EQ(L"a", wide_out);
  // The UTF-16 form takes its set as a NUL-terminated char16 array.
  const char16 set[] = {'x', 0};
  string16 utf16_out;
  EXPECT_TRUE(TrimString(U16("xxax"), set, &utf16_out));
  EXPECT_EQ(U16("a"), utf16_out);
}

TEST(CollapseWhitespaceTest, RunsAndLineBreaks) {
  // Runs of whitespace collapse to one space and the ends are trimmed; with trim_line_breaks a run
  // that contains a line break is removed entirely, so "a \n b" gives "ab" instead of "a b", while
  // "a\r\nb c" keeps the plain space and gives "ab c".
  const struct {
    const char* text;
    bool trim_line_breaks;
    const char* result;
  } cases[] = {
      {"  a \t b  ", false, "a b"},
      {"a \n b", false, "a b"},
      {"a \n b", true, "ab"},
      {"a\r\nb c", true, "ab c"},
      {"\na\n", true, "a"},
      {"", false, ""},
      {"   ", false, ""},
      {"   ", true, ""},
      {"a\v\f b", false, "a b"},
  };
  // All three forms are checked against the same expected text for each case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.result, CollapseWhitespaceASCII(c.text, c.trim_line_breaks));
    EXPECT_EQ(W(c.result), CollapseWhitespace(W(c.text), c.trim_line_breaks));
    EXPECT_EQ(U16(c.result), CollapseWhitespace(U16(c.text), c.trim_line_breaks));
  }
  // A NUL counts as whitespace; 0xA0 is whitespace only as U+00A0.
  EXPECT_EQ("a b", CollapseWhitespaceASCII(std::string("a\0\0b", 4), false));
  EXPECT_EQ("a\xA0" "b", CollapseWhitespaceASCII("a\xA0" "b", false));
  EXPECT_EQ(L"a b", CollapseWhitespace(std::wstring(L"a\x00A0" L"b"), false));
  string16 nbsp = U16("ab");
  // Inserting at index 1 gives "a", U+00A0, "b", which the UTF-16 form collapses to a space.
  nbsp.insert(1, 1, 0x00A0);
  EXPECT_EQ(U16("a b"), CollapseWhitespace(nbsp, false));
}

TEST(CharacterTest, WhitespaceOnlyAndCharacterSets) {
  // An empty string counts as whitespace-only.
  EXPECT_TRUE(ContainsOnlyWhitespaceASCII(""));
  EXPECT_TRUE(ContainsOnlyWhitespaceASCII(" \r\n\t"));
  // Unlike the trimming and collapsing above, ContainsOnlyWhitespaceASCII does not count vertical
  // tab or form feed as whitespace.
  EXPECT_FALSE(ContainsOnlyWhitespaceASCII("\v"));
  EXPECT_FALSE(ContainsOnlyWhitespaceASCII("\f"));
  EXPECT_FALSE(ContainsOnlyWhitespaceASCII(" a"));
  string16 utf16 = U16(" ");
  utf16.push_back(0);
  utf16.push_back(0x3000);
  // The UTF-16 form accepts NUL and 0x3000 as whitespace, but the 0x200B added next makes the
  // string fail.
  EXPECT_TRUE(ContainsOnlyWhitespace(utf16));
  utf16.push_back(0x200B);
  EXPECT_FALSE(ContainsOnlyWhitespace(utf16));

  // An empty text passes ContainsOnlyChars whatever the set, and the order or repetition of
  // characters in the text does not matter.
  EXPECT_TRUE(ContainsOnlyChars("", "ab"));
  EXPECT_TRUE(ContainsOnlyChars("abba", "ab"));
  EXPECT_FALSE(ContainsOnlyChars("abc", "ab"));
  // With explicit lengths, the embedded NUL in both text and set is compared as an ordinary
  // character.
  EXPECT_TRUE(ContainsOnlyChars(std::string("a\0", 2), std::string("\0a", 2)));
  EXPECT_FALSE(ContainsOnlyChars(std::wstring(L"ab"), std::wstring(L"a")));
  EXPECT_TRUE(ContainsOnlyChars(U16("ba"), U16("ab")));

  std::string out;
  // RemoveChars drops every occurrence of each character in the set and returns whether anything
  // was removed.
  EXPECT_TRUE(RemoveChars("a--b-", "-", &out));
  EXPECT_EQ("ab", out);
  // With nothing to remove it returns false and still copies the input, so out holds "a--b-"
  // rather than the previous "ab".
  EXPECT_FALSE(RemoveChars("a--b-", "x", &out));
  EXPECT_EQ("a--b-", out);
  std::wstring wide = L"a-+b";
  // The input and output may be one object.
  EXPECT_TRUE(RemoveChars(wide, L"+-", &wide));
  EXPECT_EQ(L"ab", wide);
  const char16 set[] = {'-', 0};
  string16 utf16_out;
  EXPECT_TRUE(RemoveChars(U16("-a-"), set, &utf16_out));
  EXPECT_EQ(U16("a"), utf16_out);
}

TEST(CaseTest, LowerCaseEqualsASCII) {
  // Only the first argument is lowered before comparing, so the second must already be lower case:
  // "hello" against "Hello" fails, and a length difference fails in either direction.
  const struct {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"HeLLo", "hello", true}, {"hello", "Hello", false}, {"hell", "hello", false},
      {"hello", "hell", false}, {"", "", true},            {"A1-Z", "a1-z", true},
  };
  // Each case is run through the string, iterator-range and pointer-range overloads of all three
  // string types.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a);
    std::string a = c.a;
    EXPECT_EQ(c.equal, LowerCaseEqualsASCII(a, c.b));
    EXPECT_EQ(c.equal, LowerCaseEqualsASCII(a.begin(), a.end(), c.b));
    EXPECT_EQ(c.equal, LowerCaseEqualsASCII(a.data(), a.data() + a.size(), c.b));
    std::wstring wide = W(c.a);
    EXPECT_EQ(c.equal, LowerCaseEqualsASCII(wide, c.b));
    EXPECT_EQ(c.equal, LowerCaseEqualsASCII(wide.begin(), wide.end(), c.b));
    EXPECT_EQ(c.equal, LowerCaseEqualsASCII(wide.data(), wide.data() + wide.size(), c.b));
    string16 utf16 = U16(c.a);
    EXPECT_EQ(c.equal, LowerCaseEqualsASCII(utf16, c.b));
    EXPECT_EQ(c.equal, LowerCaseEqualsASCII(utf16.begin(), utf16.end(), c.b));
    EXPECT_EQ(c.equal, LowerCaseEqualsASCII(utf16.data(), utf16.data() + utf16.size(), c.b));
  }
  // Only ASCII letters fold; a byte of 0x80 or above matches itself only in
  // the narrow form.
  EXPECT_TRUE(LowerCaseEqualsASCII(std::string("\xC9"), "\xC9"));
  EXPECT_FALSE(LowerCaseEqualsASCII(std::string("\xC9"), "\xE9"));
  EXPECT_FALSE(LowerCaseEqualsASCII(std::wstring(L"\xC9"), "\xC9"));
  EXPECT_FALSE(LowerCaseEqualsASCII(string16(1, 0xC9), "\xC9"));
}

TEST(CaseTest, StartsWithAndEndsWith) {
  // Each row gives the text, the search string, case sensitivity and the expected prefix and
  // suffix answers; an empty search matches at both ends of any text, and a search longer than the
  // text matches at neither.
  const struct {
    const char* str;
    const char* search;
    bool case_sensitive;
    bool starts;
    bool ends;
  } cases[] = {
      {"file:foo", "FILE:", false, true, false},
      {"file:foo", "FILE:", true, false, false},
      {"file:foo", "file:", true, true, false},
      {"ab", "abc", true, false, false},
      {"ab", "abc", false, false, false},
      {"a.SST", ".sst", false, false, true},
      {"a.SST", ".sst", true, false, false},
      {"a.sst", "A.SST", false, true, true},
      {"anything", "", true, true, true},
      {"anything", "", false, true, true},
      {"", "", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.str) + " / " + c.search);
    EXPECT_EQ(c.starts, StartsWithASCII(c.str, c.search, c.case_sensitive));
    EXPECT_EQ(c.starts, StartsWith(std::string(c.str), std::string(c.search), c.case_sensitive));
    EXPECT_EQ(c.starts, StartsWith(W(c.str), W(c.search), c.case_sensitive));
    EXPECT_EQ(c.starts, StartsWith(U16(c.str), U16(c.search), c.case_sensitive));
    // EndsWith is given the narrow text as plain C strings here, which convert to the string form.
    EXPECT_EQ(c.ends, EndsWith(c.str, c.search, c.case_sensitive));
    EXPECT_EQ(c.ends, EndsWith(W(c.str), W(c.search), c.case_sensitive));
    EXPECT_EQ(c.ends, EndsWith(U16(c.str), U16(c.search), c.case_sensitive));
  }
  // The narrow case-insensitive prefix test stops at a NUL of either text.
  EXPECT_TRUE(StartsWithASCII(std::string("ab\0x", 4), std::string("AB\0y", 4), false));
  // StrnCaseCmp compares at most n characters without regard to case: over 2 characters "AB"
  // equals "ab"; over 3, 'c' sorts before 'd', so the result is negative.
  EXPECT_EQ(0, base::StrnCaseCmp("ABc", "abd", 2));
  EXPECT_GT(0, base::StrnCaseCmp("abc", "ABD", 3));
}

TEST(RangeTest, ASCIIAnd8Bit) {
  // Up to 0x7F is ASCII, 0x80 is not, and a unit cast from -1 is rejected too whatever the
  // signedness of wchar_t.
  EXPECT_TRUE(IsStringASCII(std::wstring(L"a\x7F")));
  EXPECT_FALSE(IsStringASCII(std::wstring(L"a\x80")));
  EXPECT_FALSE(IsStringASCII(std::wstring(1, static_cast<wchar_t>(-1))));
  EXPECT_TRUE(IsStringASCII(U16("abc")));
  // The whole unit is tested, so 0xFF41 fails even though its low byte is in the ASCII range.
  EXPECT_FALSE(IsStringASCII(string16(1, 0xFF41)));
  // IsString8Bit allows units up to 0xFF and refuses 0x100.
  EXPECT_TRUE(IsString8Bit(std::wstring(L"\xFF")));
  EXPECT_FALSE(IsString8Bit(std::wstring(L"\x100")));

  EXPECT_EQ("abc", WideToASCII(L"abc"));
  EXPECT_EQ("abc", UTF16ToASCII(U16("abc")));
  // An embedded NUL unit comes through the conversion as a NUL byte.
  EXPECT_EQ(std::string("a\0b", 3), UTF16ToASCII(string16(U16("a")) + string16(1, 0) + U16("b")));

  std::string latin1 = "old";
  // WideToLatin1 narrows each unit of at most 0xFF to one byte; if any unit is larger it returns
  // false and leaves the output empty, as the next lines check.
  EXPECT_TRUE(WideToLatin1(L"\xE9" L"a", &latin1));
  EXPECT_EQ("\xE9" "a", latin1);
  EXPECT_FALSE(WideToLatin1(L"a\x100", &latin1));
  EXPECT_EQ("", latin1);
}

TEST(RangeTest, ASCIIWidening) {
  // The StringPiece overload accepts an empty piece as ASCII.
  EXPECT_TRUE(IsStringASCII(base::StringPiece("a\x7F")));
  EXPECT_FALSE(IsStringASCII(base::StringPiece("a\x80")));
  EXPECT_TRUE(IsStringASCII(base::StringPiece()));
  // Giving the length explicitly keeps the embedded NUL, which widens to a NUL unit in both wide
  // forms.
  EXPECT_EQ(std::wstring(L"a\0b", 3), ASCIIToWide(base::StringPiece("a\0b", 3)));
  const char16 expected[] = {'a', 0, 'b'};
  EXPECT_EQ(string16(expected, 3), ASCIIToUTF16(base::StringPiece("a\0b", 3)));
  EXPECT_EQ(string16(), ASCIIToUTF16(""));

  // EqualsASCII is exact: it is case-sensitive, a shorter or differing ASCII text fails, and a
  // non-ASCII unit does not equal the byte of the same value.
  EXPECT_TRUE(EqualsASCII(U16("abc"), "abc"));
  EXPECT_FALSE(EqualsASCII(U16("abc"), "ab"));
  EXPECT_FALSE(EqualsASCII(U16("abc"), "abd"));
  EXPECT_FALSE(EqualsASCII(U16("ABC"), "abc"));
  EXPECT_TRUE(EqualsASCII(string16(), ""));
  EXPECT_FALSE(EqualsASCII(string16(1, 0xE9), "\xE9"));
}

TEST(RangeDeathTest, NonASCIIInputIsAFatalCheck) {
  // Each record carries the offending text after the failed condition, so a non-ASCII argument is
  // a fatal check in all four converters.
  EXPECT_DEATH(WideToASCII(L"a\xE9"), "Check failed: IsStringASCII\\(wide\\)\\. a\xC3\xA9");
  EXPECT_DEATH(UTF16ToASCII(string16(1, 0xE9)), "Check failed: IsStringASCII\\(utf16\\)\\. \xC3\xA9");
  EXPECT_DEATH(ASCIIToWide("a\xC3\xA9"), "Check failed: IsStringASCII\\(ascii\\)\\. a\xC3\xA9");
  EXPECT_DEATH(ASCIIToUTF16("\xFF"), "Check failed: IsStringASCII\\(ascii\\)\\. \xFF");
}

// ---------------------------------------------------------------------------
// Split, tokenize, join and replace.
// ---------------------------------------------------------------------------

typedef std::vector<std::string> Strings;

// SplitString trims whitespace from each field and SplitStringDontTrim keeps it; both return one
// empty field for empty input and an empty field after a trailing separator, and the first trims
// "\ta\v" to "a" because vertical tab counts.
TEST(SplitTest, AtACharacter) {
  const struct {
    const char* str;
    Strings trimmed;
    Strings untrimmed;
  } cases[] = {
      {"", {""}, {""}},
      {" a , b ,", {"a", "b", ""}, {" a ", " b ", ""}},
      {"a,,b,", {"a", "", "b", ""}, {"a", "", "b", ""}},
      {",", {"", ""}, {"", ""}},
      {"\ta\v", {"a"}, {"\ta\v"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.str);
    Strings r;
    SplitString(c.str, ',', &r);
    EXPECT_EQ(c.trimmed, r);
    r.clear();
    SplitStringDontTrim(c.str, ',', &r);
    EXPECT_EQ(c.untrimmed, r);

    std::vector<std::wstring> wide;
    SplitString(W(c.str), L',', &wide);
    ASSERT_EQ(c.trimmed.size(), wide.size());
    // The wide results are compared element by element because the table holds narrow strings.
    for (size_t i = 0; i < wide.size(); ++i) EXPECT_EQ(W(c.trimmed[i].c_str()), wide[i]);
    std::vector<string16> utf16;
    SplitStringDontTrim(U16(c.str), ',', &utf16);
    ASSERT_EQ(c.untrimmed.size(), utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) EXPECT_EQ(U16(c.untrimmed[i].c_str()), utf16[i]);
  }
  // Appends after what the vector holds; wide fields are trimmed of wide whitespace.
  Strings r = {"keep"};
  SplitString("x", ',', &r);
  EXPECT_EQ(Strings({"keep", "x"}), r);
  std::vector<std::wstring> wide;
  // The wide form trims the leading 0x3000 unit along with ordinary whitespace.
  SplitString(std::wstring(L"\x3000" L"a;b"), L';', &wide);
  EXPECT_EQ(std::vector<std::wstring>({L"a", L"b"}), wide);
}

TEST(SplitTest, AtASubstring) {
  // Splitting at a separator string scans left to right without overlap, so "a---b" at "--" gives
  // "a" and "-b"; an empty separator leaves the whole text as one field.
  const struct {
    const char* str;
    const char* s;
    Strings trimmed;
    Strings untrimmed;
  } cases[] = {
      {"a--b--", "--", {"a", "b", ""}, {"a", "b", ""}},
      {"", "--", {""}, {""}},
      {" a -- b ", "--", {"a", "b"}, {" a ", " b "}},
      {"a---b", "--", {"a", "-b"}, {"a", "-b"}},
      {"abc", "x", {"abc"}, {"abc"}},
      {" a,b ", "", {"a,b"}, {" a,b "}},  // an empty separator: one field
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.str) + " / " + c.s);
    // The trimming form appends after what the vector already holds, so its expected list starts
    // with "keep".
    Strings r = {"keep"};
    SplitStringUsingSubstr(c.str, c.s, &r);
    Strings expected = {"keep"};
    expected.insert(expected.end(), c.trimmed.begin(), c.trimmed.end());
    EXPECT_EQ(expected, r);
    r.clear();
    SplitStringUsingSubstrDontTrim(c.str, c.s, &r);
    EXPECT_EQ(c.untrimmed, r);
    std::vector<string16> utf16;
    SplitStringUsingSubstr(U16(c.str), U16(c.s), &utf16);
    ASSERT_EQ(c.trimmed.size(), utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) EXPECT_EQ(U16(c.trimmed[i].c_str()), utf16[i]);
  }
}

TEST(SplitTest, AtASubstringIntoRanges) {
  // Each range is a (start, length) pair into the original text, taken after trimming the field.
  typedef std::vector<std::pair<int, int> > Ranges;
  const struct {
    const char* str;
    const char* s;
    Ranges ranges;
  } cases[] = {
      {"ab,,c", ",", {{0, 2}, {3, 0}, {4, 1}}},
      {" a ,  , b ", ",", {{1, 1}, {8, 1}}},
      {"a,", ",", {{0, 1}}},
      {"", ",", {}},
      {",a", ",", {{0, 0}, {1, 1}}},
      {"a::b", "::", {{0, 1}, {3, 1}}},
      {"  ", ",", {}},
      {" ab ", "", {{1, 2}}},  // an empty separator: one field
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.str) + " / " + c.s);
    Ranges r;
    SplitStringUsingSubstr(std::string(c.str), std::string(c.s), &r);
    EXPECT_EQ(c.ranges, r);
    r.clear();
    SplitStringUsingSubstr(U16(c.str), U16(c.s), &r);
    EXPECT_EQ(c.ranges, r);
  }
  // The UTF-16 form trims UTF-16 whitespace.
  string16 ideographic(1, 0x3000);
  Ranges r;
  SplitStringUsingSubstr(ideographic + U16("a,b"), U16(","), &r);
  // The 0x3000 unit at index 0 is trimmed, so "a" is reported from index 1 and "b" from index 3.
  EXPECT_EQ(Ranges({{1, 1}, {3, 1}}), r);
}

TEST(SplitTest, AlongWhitespace) {
  // Runs of separators give no empty words, and an empty or all-space text gives no words at all.
  const struct {
    const char* str;
    Strings words;
  } cases[] = {
      {"  a \t b\n", {"a", "b"}},
      {"   ", {}},
      {"", {}},
      {"one", {"one"}},
      {"\va\fb\rc", {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.str);
    Strings r;
    SplitStringAlongWhitespace(c.str, &r);
    EXPECT_EQ(c.words, r);
    std::vector<std::wstring> wide;
    SplitStringAlongWhitespace(W(c.str), &wide);
    // Only the counts of the wide and UTF-16 results are compared.
    EXPECT_EQ(c.words.size(), wide.size());
    std::vector<string16> utf16;
    SplitStringAlongWhitespace(U16(c.str), &utf16);
    EXPECT_EQ(c.words.size(), utf16.size());
  }
  // Only the units 9 to 13 and 32 separate words, in every form.
  std::vector<std::wstring> wide;
  SplitStringAlongWhitespace(std::wstring(L"a\x3000" L"b c"), &wide);
  // 0x3000 does not separate words, so it stays inside the first word.
  EXPECT_EQ(std::vector<std::wstring>({L"a\x3000" L"b", L"c"}), wide);
}

TEST(TokenizeTest, SkipsRunsOfDelimiters) {
  // Tokenize skips runs of delimiters, so unlike SplitString it never yields empty tokens; an
  // empty delimiter set returns the whole text as one token.
  const struct {
    const char* str;
    const char* delimiters;
    Strings tokens;
  } cases[] = {
      {",,a,,b,", ",", {"a", "b"}},
      {"", ",", {}},
      {",,,", ",", {}},
      {"a b;c", " ;", {"a", "b", "c"}},
      {"abc", "", {"abc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.str);
    // The vector starts with "old" and must equal the table exactly afterwards, so Tokenize clears
    // it first; its return value is the token count.
    Strings tokens = {"old"};
    EXPECT_EQ(c.tokens.size(), Tokenize(c.str, c.delimiters, &tokens));
    EXPECT_EQ(c.tokens, tokens);
    std::vector<std::wstring> wide = {L"old"};
    EXPECT_EQ(c.tokens.size(), Tokenize(W(c.str), W(c.delimiters), &wide));
    EXPECT_EQ(c.tokens.size(), wide.size());
    std::vector<string16> utf16;
    EXPECT_EQ(c.tokens.size(), Tokenize(U16(c.str), U16(c.delimiters), &utf16));
    ASSERT_EQ(c.tokens.size(), utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) EXPECT_EQ(U16(c.tokens[i].c_str()), utf16[i]);
  }
}

// Each token points into text, "a" at offset 2 and "bc" at offset 5 of ",,a,,bc,", so text must
// outlive the tokens.
TEST(TokenizeTest, PiecesAreViewsIntoTheText) {
  const std::string text = ",,a,,bc,";
  std::vector<base::StringPiece> tokens = {"old"};
  EXPECT_EQ(2u, Tokenize(base::StringPiece(text), base::StringPiece(","), &tokens));
  ASSERT_EQ(2u, tokens.size());
  EXPECT_EQ(text.data() + 2, tokens[0].data());
  EXPECT_EQ(1u, tokens[0].size());
  EXPECT_EQ(text.data() + 5, tokens[1].data());
  EXPECT_EQ("bc", tokens[1].as_string());
  // An empty text also clears the vector and returns 0.
  EXPECT_EQ(0u, Tokenize(base::StringPiece(""), base::StringPiece(","), &tokens));
  EXPECT_TRUE(tokens.empty());
}

TEST(JoinTest, SeparatorsOnlyBetweenParts) {
  // With no parts the result is empty, one part gets no separator, and empty parts still get
  // separators around them, giving "a,,b".
  EXPECT_EQ("", JoinString(Strings(), ','));
  EXPECT_EQ("", JoinString(Strings(), std::string("--")));
  EXPECT_EQ("a", JoinString(Strings({"a"}), ','));
  EXPECT_EQ("a,,b", JoinString(Strings({"a", "", "b"}), ','));
  EXPECT_EQ("a--b", JoinString(Strings({"a", "b"}), std::string("--")));
  EXPECT_EQ(L"a;b", JoinString(std::vector<std::wstring>({L"a", L"b"}), L';'));
  EXPECT_EQ(U16(",x,"), JoinString(std::vector<string16>({U16(""), U16("x"), U16("")}),
                                   static_cast<char16>(',')));
}

TEST(ReplaceTest, SubstringsAfterOffset) {
  // Each case runs the replace-all and replace-first forms from start_offset; the replace-all
  // search resumes after the inserted text, so "aaa" with "a" replaced by "aa" becomes six a's,
  // while replace-first gives "aaaa".
  const struct {
    const char* str;
    size_t start_offset;
    const char* find_this;
    const char* replace_with;
    const char* all;
    const char* first;
  } cases[] = {
      {"aaa", 0, "a", "aa", "aaaaaa", "aaaa"},  // inserted text is not searched again
      {"aaa", 3, "a", "b", "aaa", "aaa"},
      {"aaa", std::string::npos, "a", "b", "aaa", "aaa"},
      {"aaa", 3, "", "b", "aaa", "aaa"},        // empty find_this past the end: no check
      {"a/b/c", 0, "/", "_", "a_b_c", "a_b/c"},
      {"a/b/c", 2, "/", "", "a/bc", "a/bc"},
      {"a//b", 0, "//", "/", "a/b", "a/b"},
      {"a////b", 0, "//", "/", "a//b", "a///b"},
      {"abc", 0, "x", "y", "abc", "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.str);
    std::string all = c.str;
    ReplaceSubstringsAfterOffset(&all, c.start_offset, c.find_this, c.replace_with);
    EXPECT_EQ(c.all, all);
    std::string first = c.str;
    ReplaceFirstSubstringAfterOffset(&first, c.start_offset, c.find_this, c.replace_with);
    EXPECT_EQ(c.first, first);
    string16 all16 = U16(c.str);
    ReplaceSubstringsAfterOffset(&all16, c.start_offset, U16(c.find_this), U16(c.replace_with));
    EXPECT_EQ(U16(c.all), all16);
    string16 first16 = U16(c.str);
    ReplaceFirstSubstringAfterOffset(&first16, c.start_offset, U16(c.find_this),
                                     U16(c.replace_with));
    EXPECT_EQ(U16(c.first), first16);
  }
}

TEST(ReplaceDeathTest, EmptySearchInsideTheTextIsAFatalCheck) {
  std::string str = "aaa";
  // An empty search string with an offset inside the text is a fatal check in both forms.
  EXPECT_DEATH(ReplaceSubstringsAfterOffset(&str, 0, "", "b"), "Check failed: !find_this.empty\\(\\)\\. ");
  string16 str16 = U16("aaa");
  // Offset 2 is still inside "aaa", so the check applies.
  EXPECT_DEATH(ReplaceFirstSubstringAfterOffset(&str16, 2, string16(), U16("b")),
               "Check failed: !find_this.empty\\(\\)\\. ");
}

// Runs `body` with fatal records captured instead of stopping the process,
// as under a host's handler, and returns what they said.
template <typename Body>
std::string WithChecksContinuing(Body body) {
  // The capture must stay alive while body runs so that check records go to it rather than ending
  // the process.
  logging::test::LogCapture capture;
  body();
  // The text is read before the capture goes out of scope.
  return capture.text();
}

TEST(ReplaceTest, ReturnsAfterAFailedCheckThatContinues) {
  std::string str = "aaa";
  std::string log = WithChecksContinuing([&] { ReplaceSubstringsAfterOffset(&str, 0, "", "b"); });
  EXPECT_NE(std::string::npos, log.find("Check failed: !find_this.empty(). "));
  // Once the check returns, the call leaves the string unchanged.
  EXPECT_EQ("aaa", str);
}

TEST(PlaceholderTest, Substitutions) {
  // "$n" is replaced by subst[n - 1], "$$" writes one "$", and a lone "$" at the end writes
  // nothing, so "$1 costs $$$2$" gives "x costs $5".
  std::vector<string16> subst = {U16("x"), U16("5")};
  const struct {
    const char* format;
    const char* result;
  } cases[] = {
      {"$1 costs $$$2$", "x costs $5"},
      {"$3", ""},        // no third substitution
      {"$a", ""},        // letters write nothing
      {"$$1", "$1"},
      {"plain", "plain"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(U16(c.result), ReplaceStringPlaceholders(U16(c.format), subst, NULL));
  }
}

TEST(PlaceholderTest, NarrowForm) {
  std::vector<std::string> subst = {"x", "5"};
  EXPECT_EQ("x costs $5", ReplaceStringPlaceholders("$1 costs $$$2$", subst, NULL));
  EXPECT_EQ("", ReplaceStringPlaceholders("$3$a", subst, NULL));
  std::vector<size_t> offsets;
  // The offsets are appended in reverse order of position: the outputs at 0, 1 and 2 come back as
  // {2, 1, 0}.
  EXPECT_EQ("55x", ReplaceStringPlaceholders(base::StringPiece("$2$2$1"), subst, &offsets));
  EXPECT_EQ(std::vector<size_t>({2, 1, 0}), offsets);
}

TEST(PlaceholderTest, Offsets) {
  std::vector<string16> subst = {U16("A"), U16("B")};
  std::vector<size_t> offsets = {99};
  EXPECT_EQ(U16("BAA"), ReplaceStringPlaceholders(U16("$2$1$1"), subst, &offsets));
  // Offsets are added after the existing 99 instead of replacing it.
  EXPECT_EQ(std::vector<size_t>({99, 2, 1, 0}), offsets);

  size_t offset = 0;
  // The single-substitution form stores the start of its one substitution, 3 for "hi ", through
  // the size_t pointer.
  EXPECT_EQ(U16("hi Bob!"), ReplaceStringPlaceholders(U16("hi $1!"), U16("Bob"), &offset));
  EXPECT_EQ(3u, offset);
  EXPECT_EQ(U16("Bob"), ReplaceStringPlaceholders(U16("$1"), U16("Bob"), NULL));
}

TEST(PlaceholderDeathTest, Misuse) {
  std::vector<string16> ten(10, U16("x"));
  // Ten substitutions fail the limit check; at most 9 are allowed, matching the single digits $1
  // to $9.
  EXPECT_DEATH(ReplaceStringPlaceholders(U16("$1"), ten, NULL),
               "Check failed: substitutions < 10 \\(10 vs\\. 10\\)");
  std::vector<string16> one(1, U16("x"));
  // "$0" and "$!" compare below '1', so they fail the placeholder check, whose record names the
  // character.
  EXPECT_DEATH(ReplaceStringPlaceholders(U16("$0"), one, NULL),
               "Check failed: '\\$' == \\*i \\|\\| '1' <= \\*i\\. Invalid placeholder: 0");
  EXPECT_DEATH(ReplaceStringPlaceholders(U16("$!"), one, NULL), "Invalid placeholder: !");
  std::vector<std::string> narrow(1, "x");
  EXPECT_DEATH(ReplaceStringPlaceholders("$0", narrow, NULL), "Invalid placeholder: 0");
  // Narrow characters compare as signed bytes: 0x80 and above are invalid.
  EXPECT_DEATH(ReplaceStringPlaceholders("$\xC3", narrow, NULL), "Invalid placeholder: \xC3");
  EXPECT_DEATH(ReplaceStringPlaceholders(std::string("$1$2$3$4$5$6$7$8$9"),
                                         std::vector<std::string>(10, "x"), NULL),
               "Check failed: substitutions < 10 \\(10 vs\\. 10\\)");
  // The single-substitution form needs exactly one placeholder in the format, so both none and two
  // fail with the count in the record.
  EXPECT_DEATH(ReplaceStringPlaceholders(U16("none"), U16("x"), NULL),
               "Check failed: offsets.size\\(\\) == 1 \\(0 vs\\. 1\\)");
  EXPECT_DEATH(ReplaceStringPlaceholders(U16("$1$1"), U16("x"), NULL),
               "Check failed: offsets.size\\(\\) == 1 \\(2 vs\\. 1\\)");
}

TEST(PlaceholderTest, ReturnsAfterAFailedCheckThatContinues) {
  size_t offset = 42;
  string16 result;
  std::string log = WithChecksContinuing(
      [&] { result = ReplaceStringPlaceholders(U16("none"), U16("x"), &offset); });
  EXPECT_NE(std::string::npos, log.find("offsets.size() == 1"));
  EXPECT_EQ(U16("none"), result);
  EXPECT_EQ(42u, offset);
}

// ---------------------------------------------------------------------------
// Pattern matching, eliding and other helpers.
// ---------------------------------------------------------------------------

// Each case runs through both matchers.
TEST(MatchPatternTest, WildcardsAndEscapes) {
  // '*' matches any run including none, '?' matches one character or none, a backslash makes the
  // next character literal, and an empty pattern matches only an empty text.
  const struct {
    const char* eval;
    const char* pattern;
    bool matches;
  } kCases[] = {
      {"abc", "a*", true},
      {"abc", "*c", true},
      {"abc", "a?c", true},
      {"abc", "a*b*c*", true},
      {"abc", "a?", false},
      {"abc", "b*", false},
      {"ac", "a?c", true},  // '?' matches nothing
      {"a", "a?", true},
      {"abc", "abc", true},
      {"abc", "ab", false},
      {"ab", "abc", false},
      {"notes.txt", "*.txt", true},
      {"notes.txt.bak", "*.txt", false},
      {"xaybzc", "*a?b*c", true},
      {"a*c", "a\\*c", true},
      {"abc", "a\\*c", false},
      {"a?", "a\\?", true},
      {"ab", "a\\?", false},
      {"a", "a\\?", false},
      {"a\\b", "a\\\\b", true},
      {"ab", "a\\\\b", false},
      {"", "*", true},
      {"", "", true},
      {"", "?x", false},
      {"", "**?*", true},
      {"a", "", false},
  };
  // Every row is checked by both the ASCII and the wide matcher.
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    SCOPED_TRACE(std::string(kCases[i].eval) + " ~ " + kCases[i].pattern);
    EXPECT_EQ(kCases[i].matches, MatchPatternASCII(kCases[i].eval, kCases[i].pattern));
    EXPECT_EQ(kCases[i].matches, MatchPatternWide(W(kCases[i].eval), W(kCases[i].pattern)));
  }
  // Wide text beyond ASCII and Latin-1.
  EXPECT_TRUE(MatchPatternWide(L"\x4E2D\x6587.txt", L"?\x6587*"));
  EXPECT_FALSE(MatchPatternWide(L"\x4E2D\x6587", L"\x6587*"));
}

TEST(MatchPatternTest, TextAfterANulTakesNoPart) {
  // A NUL ends both text and pattern: "ab\0cd" matches "ab", and "a*\0x" matches as "a*".
  EXPECT_TRUE(MatchPatternASCII(std::string("ab\0cd", 5), "ab"));
  EXPECT_TRUE(MatchPatternASCII("abc", std::string("a*\0x", 4)));
  EXPECT_TRUE(MatchPatternWide(std::wstring(L"ab\0cd", 5), L"a?"));
}

TEST(MatchPatternTest, AtMostSixteenNestedAttempts) {
  // Sixteen leading stars still match but seventeen fail, whatever the text.
  EXPECT_TRUE(MatchPatternASCII("ab", std::string(16, '*') + "b"));
  EXPECT_FALSE(MatchPatternASCII("ab", std::string(17, '*') + "b"));
  EXPECT_TRUE(MatchPatternWide(L"ab", std::wstring(16, L'*') + L"b"));
  EXPECT_FALSE(MatchPatternWide(L"ab", std::wstring(17, L'*') + L"b"));
  // '?' counts toward the same limit: sixteen of them match sixteen letters, while seventeen fail
  // even on seventeen letters.
  EXPECT_TRUE(MatchPatternASCII("abcdefghijklmnop", "????????????????"));
  EXPECT_FALSE(MatchPatternASCII("abcdefghijklmnopq", "?????????????????"));
}

// Plain backtracking would try every way of cutting the text into sixteen
// pieces here; the matcher answers at once.
TEST(MatchPatternTest, ManyStarsOnALongText) {
  // Fifteen "*a" pairs and a final "*b" make sixteen stars, just inside the limit.
  std::string pattern;
  for (int i = 0; i < 15; ++i) pattern += "*a";
  pattern += "*b";
  const std::string text(400, 'a');
  EXPECT_FALSE(MatchPatternASCII(text, pattern));
  EXPECT_TRUE(MatchPatternASCII(text + "b", pattern));
  // Fourteen a's cannot supply the fifteen that the pattern needs before its b.
  EXPECT_FALSE(MatchPatternASCII(std::string(14, 'a') + "b", pattern));
  EXPECT_FALSE(MatchPatternWide(W(text), W(pattern)));
  EXPECT_TRUE(MatchPatternWide(W(text) + L"b", W(pattern)));
  // Eight '?' then eight '*' still match 400 characters, since the stars take whatever is left.
  EXPECT_TRUE(MatchPatternASCII(text, std::string(8, '?') + std::string(8, '*')));
}

TEST(MatchPatternDeathTest, NonASCIIIsAFatalCheck) {
  // The same record comes from a non-ASCII byte in either the text or the pattern.
  const char kRecord[] = "Check failed: IsStringASCII\\(eval\\) && IsStringASCII\\(pattern\\)\\. ";
  EXPECT_DEATH(MatchPatternASCII("caf\xC3\xA9", "*"), kRecord);
  EXPECT_DEATH(MatchPatternASCII("cafe", "caf\xC3\xA9"), kRecord);
}

TEST(MatchPatternTest, NonASCIIGivesFalseWhenTheCheckReturns) {
  bool matched = true;
  // When the check returns, MatchPatternASCII gives false for the non-ASCII text even with the
  // pattern "*".
  const std::string log = WithChecksContinuing([&] { matched = MatchPatternASCII("\x80", "*"); });
  EXPECT_FALSE(matched);
  EXPECT_NE(std::string::npos,
            log.find("Check failed: IsStringASCII(eval) && IsStringASCII(pattern). "))
      << log;
}

TEST(ElideStringTest, Lengths) {
  // Input is the ten-character "abcdefghij"; below ten, the output is exactly max_len long with
  // dots in the middle, and with an odd number of kept letters the front gets the extra one: 6
  // gives "ab...j", 8 gives "abc...ij".
  const struct {
    int max_len;
    const wchar_t* output;
    bool elided;
  } kCases[] = {
      {0, L"", true},          {1, L"a", true},          {2, L"ab", true},
      {3, L"a.j", true},       {4, L"a..j", true},       {5, L"a...j", true},
      {6, L"ab...j", true},    {7, L"ab...ij", true},    {8, L"abc...ij", true},
      {9, L"abc...hij", true}, {10, L"abcdefghij", false}, {11, L"abcdefghij", false},
      {1000, L"abcdefghij", false},
  };
  const std::wstring input = L"abcdefghij";
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    SCOPED_TRACE(kCases[i].max_len);
    std::wstring output = L"stale";
    EXPECT_EQ(kCases[i].elided, ElideString(input, kCases[i].max_len, &output));
    EXPECT_EQ(kCases[i].output, output);
    // The output length is always the smaller of max_len and the input length, and the stale
    // content is replaced.
    EXPECT_EQ(std::min<size_t>(kCases[i].max_len, input.size()), output.size());
  }
  std::wstring empty = L"stale";
  // An empty input fits even max_len 0, so it is copied and not counted as elided.
  EXPECT_FALSE(ElideString(L"", 0, &empty));
  EXPECT_EQ(L"", empty);
  std::wstring in_place = input;
  // The input and output may be the same object.
  EXPECT_TRUE(ElideString(in_place, 6, &in_place));
  EXPECT_EQ(L"ab...j", in_place);
}

TEST(ElideStringDeathTest, NegativeLengthIsAFatalCheck) {
  std::wstring output;
  // A negative max_len is a fatal check that reports the value.
  EXPECT_DEATH(ElideString(L"abc", -1, &output), "Check failed: max_len >= 0 \\(-1 vs\\. 0\\)");
}

TEST(ElideStringTest, NegativeLengthCopiesWhenTheCheckReturns) {
  std::wstring output = L"stale";
  bool elided = true;
  const std::string log =
      WithChecksContinuing([&] { elided = ElideString(L"abc", -2, &output); });
  EXPECT_FALSE(elided);
  EXPECT_EQ(L"abc", output);
  EXPECT_NE(std::string::npos, log.find("Check failed: max_len >= 0 (-2 vs. 0)")) << log;
}

// Copies into a buffer of `dst_size` units with guard units after it, which
// must stay untouched; returns the result and what the buffer holds.
template <typename CHAR>
std::pair<size_t, std::basic_string<CHAR> > BoundedCopy(
    size_t (*copy)(CHAR*, const CHAR*, size_t), const CHAR* src, size_t dst_size) {
  // Four extra '#' units past dst_size act as guards; if any is overwritten the copy wrote beyond
  // its limit.
  std::basic_string<CHAR> buffer(dst_size + 4, CHAR('#'));
  const size_t result = copy(&buffer[0], src, dst_size);
  EXPECT_EQ(std::basic_string<CHAR>(4, CHAR('#')), buffer.substr(dst_size));
  buffer.resize(dst_size);
  return std::make_pair(result, buffer);
}

TEST(BoundedCopyTest, CutsAndTerminates) {
  // The result is the source length however small the buffer, so a caller sees truncation when
  // result >= dst_size: "hello" into 4 returns 5 and stores "hel" plus a terminator.
  const struct {
    const char* src;
    size_t dst_size;
    size_t result;
    std::string stored;  // the whole buffer afterwards
  } kCases[] = {
      {"hello", 4, 5, std::string("hel\0", 4)},
      {"hello", 5, 5, std::string("hell\0", 5)},
      {"hello", 6, 5, std::string("hello\0", 6)},
      {"hello", 8, 5, std::string("hello\0##", 8)},
      {"hello", 1, 5, std::string("\0", 1)},
      {"hello", 0, 5, ""},
      {"", 4, 0, std::string("\0###", 4)},
      {"", 0, 0, ""},
  };
  for (size_t i = 0; i < arraysize(kCases); ++i) {
    SCOPED_TRACE(std::string(kCases[i].src) + " into " + std::to_string(kCases[i].dst_size));
    std::pair<size_t, std::string> narrow =
        BoundedCopy(&base::strlcpy, kCases[i].src, kCases[i].dst_size);
    EXPECT_EQ(kCases[i].result, narrow.first);
    EXPECT_EQ(kCases[i].stored, narrow.second);
    const std::wstring wide_src = W(kCases[i].src);
    std::pair<size_t, std::wstring> wide =
        BoundedCopy(&base::wcslcpy, wide_src.c_str(), kCases[i].dst_size);
    EXPECT_EQ(kCases[i].result, wide.first);
    // The expected wide buffer widens each stored byte, including the NUL and '#' units.
    EXPECT_EQ(std::wstring(kCases[i].stored.begin(), kCases[i].stored.end()), wide.second);
  }
  // With no room nothing is written, so there need be no buffer.
  EXPECT_EQ(5u, base::strlcpy(NULL, "hello", 0));
  // The wide form counts units, so three units give 3.
  EXPECT_EQ(3u, base::wcslcpy(NULL, L"\x4E2D\x6587!", 0));
}

#if !defined(TAVO_MACOS_FLAVOUR)
// The empty-string accessors hand out one object per type, which the address comparisons check; an
// AtExitManager exists for the duration of the test.
TEST(EmptyStringTest, OneSharedObjectPerType) {
  base::AtExitManager exit_manager;
  const std::string& s = EmptyString();
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(&s, &EmptyString());
  EXPECT_TRUE(EmptyWString().empty());
  EXPECT_EQ(&EmptyWString(), &EmptyWString());
  EXPECT_TRUE(EmptyString16().empty());
  EXPECT_EQ(&EmptyString16(), &EmptyString16());
}
#endif  // !TAVO_MACOS_FLAVOUR


// ---------------------------------------------------------------------------
// String to number.
// ---------------------------------------------------------------------------

// One text, the value the conversion stores and its verdict.
template <typename T>
struct NumberCase {
  std::string input;
  // What the converter writes even when it reports failure, such as 12 for "12abc" or the clamped
  // limit on overflow.
  T stored;
  bool valid;
};

// Runs the two-argument and one-argument form over each case.
template <typename T>
void ExpectConversions(bool (*convert)(const std::string&, T*),
                       T (*convert_value)(const std::string&),
                       const std::vector<NumberCase<T> >& cases) {
  // Both forms must store the same value, and the storing form must return the verdict from the
  // case.
  for (const NumberCase<T>& c : cases) {
    SCOPED_TRACE("input \"" + c.input + "\"");
    T output = 77;  // no case stores it
    EXPECT_EQ(c.valid, convert(c.input, &output));
    EXPECT_EQ(c.stored, output);
    // The value-returning form drops the verdict and must give the same stored value.
    EXPECT_EQ(c.stored, convert_value(c.input));
  }
}

// The string16 whose units have the values of the bytes of `text`.
string16 Widen(const std::string& text) {
  string16 wide;
  // Going through unsigned char makes bytes of 0x80 and above become units 0x80 to 0xFF rather
  // than sign-extended values.
  for (unsigned char c : text) wide.push_back(c);
  return wide;
}

// The string16 forms convert as the std::string forms do.
template <typename T>
void ExpectConversions16(bool (*convert)(const string16&, T*),
                         T (*convert_value)(const string16&),
                         const std::vector<NumberCase<T> >& cases) {
  for (const NumberCase<T>& c : cases) {
    SCOPED_TRACE("string16 input \"" + c.input + "\"");
    T output = 77;
    EXPECT_EQ(c.valid, convert(Widen(c.input), &output));
    EXPECT_EQ(c.stored, output);
    EXPECT_EQ(c.stored, convert_value(Widen(c.input)));
  }
}

// The literal is split so that "\0" is not read together with "3" as a longer octal escape; the
// length of 4 keeps the NUL inside the string.
const std::string kNul12And3("12\0" "3", 4);

TEST(StringToNumberTest, Int) {
  // Leading or trailing whitespace makes the text invalid but the digits are still stored ("42 "
  // stores 42); overflow stores the nearest limit; parsing stops at the first non-digit, so "4 2"
  // stores 4, "0x10" stores 0 and the NUL text stores 12.
  const std::vector<NumberCase<int> > kCases = {
      {"42", 42, true}, {"+42", 42, true}, {"-0", 0, true}, {"007", 7, true},
      {"2147483647", 2147483647, true}, {"-2147483648", kint32min, true},
      {"2147483648", 2147483647, false}, {"-2147483649", kint32min, false},
      {"99999999999999999999", 2147483647, false},
      {" 42", 42, false}, {"\t42", 42, false}, {"42 ", 42, false},
      {"4 2", 4, false}, {"", 0, false}, {"-", 0, false}, {"0x10", 0, false},
      {"12abc", 12, false}, {kNul12And3, 12, false}, {"\xC2\xB2", 0, false},
  };
  ExpectConversions<int>(&StringToInt, &StringToInt, kCases);
  ExpectConversions16<int>(&StringToInt, &StringToInt, kCases);
}

TEST(StringToNumberTest, Uint) {
  // A negative text that fits in int32 is accepted and stored as its two's-complement bits: "-1"
  // gives 4294967295 and "-2147483648" gives 2147483648; going past either end stores 4294967295
  // and fails.
  const std::vector<NumberCase<uint32> > kCases = {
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
  };
  ExpectConversions<uint32>(&StringToUint, &StringToUint, kCases);
  ExpectConversions16<uint32>(&StringToUint, &StringToUint, kCases);
}

TEST(StringToNumberTest, Int64) {
  // Any trailing character, a newline included, fails while the parsed value is still stored.
  const std::vector<NumberCase<int64> > kCases = {
      {"9223372036854775807", kint64max, true},
      {"-9223372036854775808", kint64min, true}, {"-5", -5, true},
      {"9223372036854775808", kint64max, false},
      {"-9223372036854775809", kint64min, false},
      {" 1", 1, false}, {"1\n", 1, false}, {"", 0, false},
      {kNul12And3, 12, false},
  };
  ExpectConversions<int64>(&StringToInt64, &StringToInt64, kCases);
  ExpectConversions16<int64>(&StringToInt64, &StringToInt64, kCases);
}

TEST(StringToNumberTest, Uint64) {
  // "-1" is accepted and stored as the largest uint64; a parse that stops early stores the digits
  // read, such as 123 for "123abc".
  const std::vector<NumberCase<uint64> > kCases = {
      {"18446744073709551615", kuint64max, true}, {"0", 0, true},
      {"-1", kuint64max, true},
      {"18446744073709551616", kuint64max, false},
      {"abc", 0, false}, {"123abc", 123, false}, {" 1", 1, false},
      {"", 0, false}, {kNul12And3, 12, false},
  };
  ExpectConversions<uint64>(&StringToUint64, &StringToUint64, kCases);
  ExpectConversions16<uint64>(&StringToUint64, &StringToUint64, kCases);
}

TEST(StringToNumberTest, HexInt) {
  // An optional sign and 0x or 0X prefix come before the digits; up to eight digits are read as a
  // 32-bit pattern, so "ffffffff" is -1 and "80000000" is kint32min, while longer texts fail and
  // store -1.
  const std::vector<NumberCase<int> > kCases = {
      {"0x1A", 26, true}, {"0X1a", 26, true}, {"1a", 26, true},
      {"-1", -1, true}, {"ffffffff", -1, true}, {"7fffffff", kint32max, true},
      {"80000000", kint32min, true}, {"-80000000", kint32min, true},
      {"-0x10", -16, true},
      {"100000000", -1, false}, {"-80000001", -1, false},
      {"ffffffffffffffff", -1, false}, {"ffffffff80000000", -1, false},
      {"g", 0, false}, {"0x", 0, false}, {" 1", 1, false}, {"1 ", 1, false},
      {"", 0, false},
  };
  ExpectConversions<int>(&HexStringToInt, &HexStringToInt, kCases);
  ExpectConversions16<int>(&HexStringToInt, &HexStringToInt, kCases);
}

TEST(StringToNumberTest, HexInt64) {
  // Sixteen digits are read as a 64-bit pattern, so "ffffffffffffffff" is -1 and
  // "8000000000000000" is kint64min.
  const std::vector<NumberCase<int64> > kCases = {
      {"ffffffffffffffff", -1, true}, {"0x7fffffffffffffff", kint64max, true},
      {"8000000000000000", kint64min, true}, {"-1", -1, true},
      {"10000000000000000", -1, false}, {"x", 0, false}, {" 1", 1, false},
      {"", 0, false},
  };
  ExpectConversions<int64>(&HexStringToInt64, &HexStringToInt64, kCases);
}

TEST(StringToNumberTest, Double) {
  // Overflow to infinity, underflow to zero and a subnormal result all report failure while
  // storing the value; "inf" and "-Infinity" are accepted, and a hexadecimal float is refused,
  // storing 0.
  const double kInf = std::numeric_limits<double>::infinity();
  const double kMinSubnormal = std::numeric_limits<double>::denorm_min();
  const struct {
    const char* input;
    double stored;
    bool valid;
  } kCases[] = {
      {"1.5", 1.5, true}, {"-0", -0.0, true}, {"1e10", 1e10, true},
      {"inf", kInf, true}, {"-Infinity", -kInf, true}, {"0.1", 0.1, true},
      {"1.7976931348623157e308", 1.7976931348623157e308, true},
      {"2.2250738585072014e-308", 2.2250738585072014e-308, true},
      {"1e400", kInf, false}, {"-1e400", -kInf, false}, {"1e-400", 0.0, false},
      {"5e-324", kMinSubnormal, false}, {"1.5x", 1.5, false}, {".", 0.0, false},
      {" 1.5", 1.5, false}, {"1.5 ", 1.5, false}, {"", 0.0, false},
      {"0x1p3", 0.0, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    double value = 7;
    EXPECT_EQ(c.valid, StringToDouble(c.input, &value));
    EXPECT_EQ(c.stored, value);
    // The sign bit is compared separately because -0.0 == 0.0, so only this line tells "-0" from
    // "0".
    EXPECT_EQ(std::signbit(c.stored), std::signbit(value));
    // The value-returning form gives the stored value and drops the verdict.
    EXPECT_EQ(c.stored, StringToDouble(std::string(c.input)));
    value = 7;
    EXPECT_EQ(c.valid, StringToDouble(Widen(c.input), &value));
    EXPECT_EQ(c.stored, value);
    EXPECT_EQ(std::signbit(c.stored), std::signbit(value));
  }
  double value = 0;
  // NaN is tested apart from the table because NaN never compares equal, even to itself.
  EXPECT_TRUE(StringToDouble("NaN", &value));
  EXPECT_TRUE(std::isnan(value));
  EXPECT_TRUE(std::isnan(StringToDouble(Widen("nan"))));
  EXPECT_FALSE(StringToDouble("1e-400", &value));
  // The underflow for "1e-400" leaves ERANGE in errno.
  EXPECT_EQ(ERANGE, errno);
  value = 7;
  // A non-ASCII unit makes the UTF-16 form fail and store 0.
  EXPECT_FALSE(StringToDouble(string16(1, 0x00BD), &value));
  EXPECT_EQ(0.0, value);
}

TEST(StringToNumberTest, String16OutsideAscii) {
  const string16 kTexts[] = {
      string16(1, 0x00B2),                       // superscript two
      string16(1, 0xFF11),                       // full-width one
      string16(1, 0x0131),                       // a unit whose low byte is '1'
      Widen("12") + string16(1, 0x00A0),         // trailing no-break space
      string16(1, 0x2003) + Widen("7"),          // leading em space
  };
  // A non-ASCII unit anywhere fails the whole conversion and stores 0, unlike the narrow "12abc",
  // which stores its leading 12; the hex form returns 0 as well.
  for (const string16& text : kTexts) {
    int value = 5;
    EXPECT_FALSE(StringToInt(text, &value));
    EXPECT_EQ(0, value);
    uint64 value64 = 5;
    EXPECT_FALSE(StringToUint64(text, &value64));
    EXPECT_EQ(0u, value64);
    EXPECT_EQ(0, HexStringToInt(text));
  }
}

TEST(StringToNumberTest, ErrnoTellsOverflow) {
  // A failed conversion leaves ERANGE in errno and a later success clears it to 0, so errno
  // reflects only the latest call.
  int value;
  EXPECT_FALSE(StringToInt("2147483648", &value));
  EXPECT_EQ(ERANGE, errno);
  EXPECT_TRUE(StringToInt("1", &value));
  EXPECT_EQ(0, errno);
}

TEST(StringToBoolTest, Spellings) {
  // Spellings are matched without regard to case, so "TRUE", "Yes" and "T" are accepted.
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
  // Anything else, including padded, truncated or extended spellings, returns false and leaves
  // value as it was.
  const std::string kRefused[] = {"2", "", "on", "yes ", " yes", "ye", "truee"};
  for (const std::string& text : kRefused) {
    bool value = true;
    EXPECT_FALSE(StringToBool(text, &value)) << text;
    EXPECT_TRUE(value) << text;
  }
  bool value = false;
  // The embedded NUL ends the comparison, so "yes\0no" is read as "yes".
  EXPECT_TRUE(StringToBool(std::string("yes\0no", 6), &value));
  EXPECT_TRUE(value);
}

TEST(HexStringToBytesTest, Pairs) {
  std::vector<uint8> bytes;
  // Each pair of hex digits becomes one byte, with either letter case accepted.
  EXPECT_TRUE(HexStringToBytes("00ff10", &bytes));
  EXPECT_EQ(std::vector<uint8>({0x00, 0xFF, 0x10}), bytes);
  bytes.clear();
  EXPECT_TRUE(HexStringToBytes("0aFf", &bytes));
  EXPECT_EQ(std::vector<uint8>({0x0A, 0xFF}), bytes);
  // An empty or odd-length text, a prefix, a sign, trailing space or non-digit bytes all fail with
  // nothing written.
  const std::string kRefused[] = {"", "abc", "0x", "+1", "1 ", "\xAA\xAA"};
  for (const std::string& text : kRefused) {
    bytes.clear();
    EXPECT_FALSE(HexStringToBytes(text, &bytes)) << text;
    EXPECT_TRUE(bytes.empty()) << text;
  }
  bytes.clear();
  // Bytes decoded before the bad pair stay in the vector, so "01zz" leaves 0x01.
  EXPECT_FALSE(HexStringToBytes("01zz", &bytes));
  EXPECT_EQ(std::vector<uint8>({0x01}), bytes);
}

TEST(HexStringToBytesTest, String16) {
  std::vector<uint8> bytes;
  EXPECT_TRUE(HexStringToBytes(Widen("0aFf"), &bytes));
  EXPECT_EQ(std::vector<uint8>({0x0A, 0xFF}), bytes);
  // Only the 22 ASCII digit units count, whatever their low byte.
  bytes.clear();
  // 0x0130 is not one of the accepted units, so decoding stops after the byte 0x01.
  EXPECT_FALSE(HexStringToBytes(Widen("01") + string16(1, 0x0130) + Widen("0"), &bytes));
  EXPECT_EQ(std::vector<uint8>({0x01}), bytes);
  bytes.clear();
  EXPECT_FALSE(HexStringToBytes(Widen("abc"), &bytes));
  EXPECT_TRUE(bytes.empty());
}

TEST(HexStringToBytesDeathTest, OutputMustBeEmpty) {
  std::vector<uint8> bytes(1, 0);
  // The output vector must be empty on entry, and the check reports its size.
  EXPECT_DEATH(HexStringToBytes("00", &bytes),
               "Check failed: output->size\\(\\) == 0 \\(1 vs. 0\\)");
}

TEST(SizeStringToUint64Test, Suffixes) {
  // K, M and G in either case multiply by 1024, 1024 squared and 1024 cubed, so "4K" is 4096 and
  // "2m" is 2097152.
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
    // A refused text leaves the output at its earlier value of 7.
    EXPECT_FALSE(SizeStringToUint64(text, &size)) << text;
    EXPECT_EQ(7u, size) << text;
  }
}


// ---------------------------------------------------------------------------
// Number to string and byte formatting.
// ---------------------------------------------------------------------------

TEST(BytesTest, BigEndianRoundTrip) {
  // Values are stored most significant byte first in two's complement, so -2 becomes FF FF FF FE
  // and 258 ends in 01 02.
  EXPECT_EQ(std::string("\x00\x00\x00\x01", 4), IntToBytes(1));
  EXPECT_EQ(std::string("\xFF\xFF\xFF\xFE", 4), IntToBytes(-2));
  EXPECT_EQ(std::string("\x00\x00\x00\x00\x00\x00\x01\x02", 8), Int64ToBytes(258));
  std::string both = IntToBytes(1) + IntToBytes(-2);
  const char* cursor = both.data();
  // BytesToInt reads four bytes and moves the cursor past them, so two reads leave it eight bytes
  // in.
  EXPECT_EQ(1, BytesToInt(&cursor));
  EXPECT_EQ(-2, BytesToInt(&cursor));
  EXPECT_EQ(both.data() + 8, cursor);
  std::string wide = Int64ToBytes(kint64min) + Int64ToBytes(-2);
  cursor = wide.data();
  // BytesToInt64 moves the cursor by eight bytes per read, sixteen in all.
  EXPECT_EQ(kint64min, BytesToInt64(&cursor));
  EXPECT_EQ(-2, BytesToInt64(&cursor));
  EXPECT_EQ(wide.data() + 16, cursor);
}

TEST(NumberToStringTest, Decimal) {
  EXPECT_EQ("0", IntToString(0));
  EXPECT_EQ("7", IntToString(7));
  EXPECT_EQ("-7", IntToString(-7));
  EXPECT_EQ("2147483647", IntToString(kint32max));
  // The extreme values are printed in full, including kint32min, whose magnitude does not fit in
  // int.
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

  EXPECT_EQ(Widen("-2147483648"), IntToString16(kint32min));
  EXPECT_EQ(Widen("-7"), IntToString16(-7));
  EXPECT_EQ(Widen("0"), UintToString16(0));
  EXPECT_EQ(Widen("4294967295"), UintToString16(kuint32max));
}

TEST(NumberToStringTest, Double) {
  // Fractions print without a leading zero (".5", "-.0001"); 100000 prints plainly but 1000000
  // switches to "1e+06", and 0.00001 to "1e-05"; infinity prints as "Infinity".
  const struct {
    double value;
    const char* text;
  } kCases[] = {
      {0.5, ".5"}, {3, "3"}, {100000, "100000"}, {1000000, "1e+06"},
      {-0.0001, "-.0001"}, {0.00001, "1e-05"}, {0, "0"}, {0.1, ".1"},
      {-1.5, "-1.5"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.text, DoubleToString(c.value));
    // The wide form must give the same characters.
    EXPECT_EQ(std::wstring(c.text, c.text + strlen(c.text)), DoubleToWString(c.value));
  }
  const double kRoundTrip[] = {0.1, 1.0 / 3, -2.5e-300, 123456789.125,
                               std::numeric_limits<double>::denorm_min()};
  // Each value must parse back to the identical double; the value-returning StringToDouble is
  // used, so the subnormal, which the storing form reports as a failure, still round-trips.
  for (double v : kRoundTrip) {
    EXPECT_EQ(v, StringToDouble(DoubleToString(v))) << DoubleToString(v);
  }
}

TEST(NumberToStringTest, DecimalRoundTrip) {
  // The integer round trip includes both 64-bit limits and the edges where the digit count
  // changes.
  const int64 kValues[] = {kint64min, kint64min + 1, -1000000007, -1, 0, 1,
                           9, 10, 99, 100, kint64max};
  for (int64 v : kValues) {
    int64 back = 0;
    EXPECT_TRUE(StringToInt64(Int64ToString(v), &back)) << v;
    EXPECT_EQ(v, back);
  }
}

TEST(NumberToStringTest, Int64ToHex) {
  // The result is always sixteen lower-case digits, zero-padded, with negatives shown in two's
  // complement.
  EXPECT_EQ("00000000000000ff", Int64ToHexString(255));
  EXPECT_EQ("ffffffffffffffff", Int64ToHexString(-1));
  EXPECT_EQ("8000000000000000", Int64ToHexString(kint64min));
  EXPECT_EQ("0000000000000000", Int64ToHexString(0));
  std::string text = "something longer than sixteen characters";
  // The output form replaces whatever the string held, however long.
  Int64ToHexString(0x123456789abcdefll, &text);
  EXPECT_EQ("0123456789abcdef", text);
}

TEST(NumberToStringTest, HexEncode) {
  const uint8 kBytes[] = {0x00, 0xAB, 0x7F};
  // Two upper-case digits per byte; a zero length gives an empty string.
  EXPECT_EQ("00AB7F", HexEncode(kBytes, sizeof(kBytes)));
  EXPECT_EQ("", HexEncode(kBytes, 0));
  std::vector<uint8> back;
  // HexStringToBytes reads the encoded text back to the same bytes.
  EXPECT_TRUE(HexStringToBytes(HexEncode(kBytes, sizeof(kBytes)), &back));
  EXPECT_EQ(std::vector<uint8>(kBytes, kBytes + sizeof(kBytes)), back);
}

TEST(ByteFormatTest, DisplayUnits) {
  // Kilobytes start at 3072 (3 * 1024), megabytes at 2097152 (2 * 1024^2) and gigabytes at
  // 1073741824 (1024^3).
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
  // The count is divided by the unit: 1536 / 1024 = 1.5 prints "1.5", 102400 / 1024 = 100 prints
  // "100", and 102348 / 1024 = 99.949... prints "99.9".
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
    // FormatSpeed gives the same text followed by "/s".
    EXPECT_EQ(c.speed_text, FormatSpeed(c.bytes, c.units, c.show_units)) << c.bytes;
  }
  // Automatic units at each threshold.
  EXPECT_EQ(L"3071 B", FormatBytes(3071, GetByteDisplayUnits(3071), true));
  EXPECT_EQ(L"3.0 kB", FormatBytes(3072, GetByteDisplayUnits(3072), true));
  EXPECT_EQ(L"2048 kB", FormatBytes(2097151, GetByteDisplayUnits(2097151), true));
  EXPECT_EQ(L"2.0 MB", FormatBytes(2097152, GetByteDisplayUnits(2097152), true));
}

// Lets a failed fatal check return, keeping its record.
class ReturningCheckTest : public ::testing::Test {
 protected:
  // Created for each test in the fixture, so every failed check in it returns and its record is
  // kept.
  logging::test::LogCapture log_;
};

TEST_F(ReturningCheckTest, NegativeBytes) {
  // After the check returns, a negative count falls back to bytes.
  EXPECT_EQ(DATA_UNITS_BYTE, GetByteDisplayUnits(-1));
  EXPECT_NE(std::string::npos,
            log_.text().find("Check failed: false. Negative bytes value"));
}

TEST_F(ReturningCheckTest, FormatBytesRefusals) {
  // Both formatters return an empty string for a negative count.
  EXPECT_EQ(L"", FormatBytes(-1, DATA_UNITS_BYTE, true));
  EXPECT_EQ(L"", FormatSpeed(-1, DATA_UNITS_KIBIBYTE, true));
  EXPECT_NE(std::string::npos,
            log_.text().find("Check failed: false. Negative bytes value"));
  // Clearing the capture makes the next search see only records from the calls after it.
  log_.Clear();
  // Values 4 and -1 lie outside the DataUnits range, and both formatters return an empty string
  // for them.
  EXPECT_EQ(L"", FormatBytes(1, static_cast<DataUnits>(4), true));
  EXPECT_EQ(L"", FormatSpeed(1, static_cast<DataUnits>(-1), true));
  EXPECT_NE(std::string::npos,
            log_.text().find("Check failed: units >= DATA_UNITS_BYTE && "
                          "units <= DATA_UNITS_GIBIBYTE. "));
}

TEST_F(ReturningCheckTest, NonEmptyHexOutput) {
  std::vector<uint8> bytes(1, 9);
  // When the check returns the call reports false and does not touch the existing byte.
  EXPECT_FALSE(HexStringToBytes("00", &bytes));
  EXPECT_EQ(std::vector<uint8>(1, 9), bytes);
  EXPECT_NE(std::string::npos,
            log_.text().find("Check failed: output->size() == 0 (1 vs. 0)"));
}


}  // namespace
