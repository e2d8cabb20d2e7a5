/*
 * Tests the UTF-8, UTF-16 and UTF-32 conversions together with the helpers beneath them: the
 * per-character readers and writers, the code point and character checks, IsStringUTF8 and
 * TruncateUTF8ToByteSize. Tables of cases are pushed through every direction, so each encoding's
 * expected form is checked both as output and as input. Ill-formed input is checked for the false
 * verdict and for the exact U+FFFD it leaves behind. The reader tests pin where the index stops
 * and whether the code point is stored on failure, which differs by encoding.
 */
#include "base/utf_string_conversions.h"

#include <sstream>
#include <string>
#include <vector>

#include "base/logging.h"
#include "base/logging_test_util.h"
#include "base/string_util.h"
#include "base/utf_string_conversion_utils.h"
#include "gtest/gtest.h"

namespace {

// Takes units one by one so cases can spell a surrogate pair unit by unit and include a 0x0000
// unit, which the list's count keeps.
string16 Units(std::initializer_list<char16> units) { return string16(units.begin(), units.end()); }

// One code point in the three encodings.
struct CodePointCase {
  uint32 code_point;
  std::string utf8;
  string16 utf16;
  // This differs from conversion success: noncharacters such as U+FFFE convert with a true
  // verdict, but IsStringUTF8 rejects them.
  bool valid_character;  // what IsStringUTF8 says of it
};

// Worked example for U+1F600: 0x1F600 - 0x10000 = 0xF600; its high ten bits 0x3D give 0xD800 +
// 0x3D = 0xD83D, and its low ten bits 0x200 give 0xDC00 + 0x200 = 0xDE00.
TEST(UTFConversionTest, RoundTripsEveryClassOfCodePoint) {
  const CodePointCase cases[] = {
      {0x00, std::string(1, '\0'), Units({0x0000}), true},
      {0x41, "A", Units({0x0041}), true},
      {0x7F, "\x7F", Units({0x007F}), true},
      {0x80, "\xC2\x80", Units({0x0080}), true},
      {0xE9, "\xC3\xA9", Units({0x00E9}), true},
      {0x7FF, "\xDF\xBF", Units({0x07FF}), true},
      {0x800, "\xE0\xA0\x80", Units({0x0800}), true},
      {0xD7FF, "\xED\x9F\xBF", Units({0xD7FF}), true},
      {0xE000, "\xEE\x80\x80", Units({0xE000}), true},
      {0xFEFF, "\xEF\xBB\xBF", Units({0xFEFF}), true},  // byte-order mark
      {0xFFFD, "\xEF\xBF\xBD", Units({0xFFFD}), true},
      {0xFDD0, "\xEF\xB7\x90", Units({0xFDD0}), false},  // noncharacters
      {0xFFFE, "\xEF\xBF\xBE", Units({0xFFFE}), false},
      {0xFFFF, "\xEF\xBF\xBF", Units({0xFFFF}), false},
      {0x10000, "\xF0\x90\x80\x80", Units({0xD800, 0xDC00}), true},
      {0x1F600, "\xF0\x9F\x98\x80", Units({0xD83D, 0xDE00}), true},
      {0x1FFFE, "\xF0\x9F\xBF\xBE", Units({0xD83F, 0xDFFE}), false},
      {0x10FFFD, "\xF4\x8F\xBF\xBD", Units({0xDBFF, 0xDFFD}), true},
      {0x10FFFF, "\xF4\x8F\xBF\xBF", Units({0xDBFF, 0xDFFF}), false},
  };
  for (const CodePointCase& c : cases) {
    SCOPED_TRACE(c.code_point);
    // The explicit count of 1 keeps the U+0000 case a one-unit string instead of an empty one.
    const std::wstring wide(1, static_cast<wchar_t>(c.code_point));
    const std::string& utf8 = c.utf8;
    std::string to_utf8;
    std::wstring to_wide;
    string16 to_utf16;
    EXPECT_TRUE(WideToUTF8(wide.data(), wide.size(), &to_utf8));
    EXPECT_EQ(utf8, to_utf8);
    EXPECT_TRUE(UTF8ToWide(utf8.data(), utf8.size(), &to_wide));
    EXPECT_EQ(wide, to_wide);
    EXPECT_TRUE(WideToUTF16(wide.data(), wide.size(), &to_utf16));
    EXPECT_EQ(c.utf16, to_utf16);
    // Reusing to_wide, to_utf8 and to_utf16 across calls is only correct because the buffer forms
    // replace *output rather than append to it.
    EXPECT_TRUE(UTF16ToWide(c.utf16.data(), c.utf16.size(), &to_wide));
    EXPECT_EQ(wide, to_wide);
    EXPECT_TRUE(UTF8ToUTF16(utf8.data(), utf8.size(), &to_utf16));
    EXPECT_EQ(c.utf16, to_utf16);
    EXPECT_TRUE(UTF16ToUTF8(c.utf16.data(), c.utf16.size(), &to_utf8));
    EXPECT_EQ(utf8, to_utf8);
    EXPECT_EQ(c.valid_character, IsStringUTF8(utf8));
  }
}

TEST(UTFConversionTest, InvalidCodePointsBecomeReplacementCharacters) {
  // Lone surrogates and values above U+10FFFF are ill-formed as single 32-bit units; each must
  // become exactly one U+FFFD between 'a' and 'b', proving the conversion carries on after it.
  const uint32 invalid[] = {0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0x110000, 0x7FFFFFFF, 0xFFFFFFFF};
  for (uint32 code_point : invalid) {
    SCOPED_TRACE(code_point);
    const std::wstring wide = {L'a', static_cast<wchar_t>(code_point), L'b'};
    std::string utf8;
    EXPECT_FALSE(WideToUTF8(wide.data(), wide.size(), &utf8));
    // The literal is split so that 'b', a hex digit, is not absorbed into the \xBD escape.
    EXPECT_EQ("a\xEF\xBF\xBD" "b", utf8);
    string16 utf16;
    EXPECT_FALSE(WideToUTF16(wide.data(), wide.size(), &utf16));
    EXPECT_EQ(Units({'a', 0xFFFD, 'b'}), utf16);
  }
}

// Ill-formed UTF-8 and the replacement characters it gives. The counts are
// those of ICU's decoder: it drops the lead byte together with the trail
// bytes that could still belong to a well-formed sequence, and no more, so an
// overlong form, an encoded surrogate, a value above U+10FFFF and the old
// five- and six-byte forms yield one U+FFFD per byte.
TEST(UTFConversionTest, IllFormedUTF8) {
  struct {
    const char* utf8;
    std::wstring wide;
  } cases[] = {
      {"a\xFF" "b", L"a\xFFFD" L"b"},
      {"\x80", L"\xFFFD"},
      {"\xBF\x80", L"\xFFFD\xFFFD"},
      {"\xFE", L"\xFFFD"},
      {"\xE2\x82", L"\xFFFD"},                       // truncated three-byte sequence
      {"\xE2\x82" "A", L"\xFFFD" L"A"},              // ... followed by ASCII
      {"\xF0\x9F\x98", L"\xFFFD"},                   // truncated four-byte sequence
      {"\xC3", L"\xFFFD"},
      {"\xC3\xC3\xA9", L"\xFFFD\xE9"},               // a lead byte cuts the sequence
      {"\xC0\x80", L"\xFFFD\xFFFD"},                 // overlong NUL
      {"\xC1\xBF", L"\xFFFD\xFFFD"},
      {"\xE0\x80\x80", L"\xFFFD\xFFFD\xFFFD"},
      {"\xF0\x80\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},
      {"\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},       // encoded surrogate U+D800
      {"\xED\xBF\xBF", L"\xFFFD\xFFFD\xFFFD"},
      {"\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},  // U+110000
      {"\xF5\x80\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},
      {"\xF8\x88\x80\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD"},
      {"\xFC\x84\x80\x80\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::wstring wide;
    // strlen is safe here because no case contains a NUL byte.
    EXPECT_FALSE(UTF8ToWide(c.utf8, strlen(c.utf8), &wide));
    EXPECT_EQ(c.wide, wide);
    string16 utf16;
    EXPECT_FALSE(UTF8ToUTF16(c.utf8, strlen(c.utf8), &utf16));
    // The UTF-16 expectation is derived from the wide one, so both decoders must agree on how many
    // U+FFFD each bad sequence yields.
    EXPECT_EQ(WideToUTF16(c.wide), utf16);
    EXPECT_FALSE(IsStringUTF8(c.utf8));
  }
}

TEST(UTFConversionTest, IllFormedUTF16) {
  struct {
    string16 utf16;
    const char* utf8;
  } cases[] = {
      {Units({0xD800, 0x0041}), "\xEF\xBF\xBD" "A"},  // the next unit is kept
      {Units({0xDC00}), "\xEF\xBF\xBD"},
      {Units({0xD800}), "\xEF\xBF\xBD"},
      {Units({0xDC00, 0xD800}), "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {Units({0xD800, 0xD83D, 0xDE00}), "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    std::string utf8;
    EXPECT_FALSE(UTF16ToUTF8(c.utf16.data(), c.utf16.size(), &utf8));
    EXPECT_EQ(c.utf8, utf8);
    std::wstring wide;
    EXPECT_FALSE(UTF16ToWide(c.utf16.data(), c.utf16.size(), &wide));
    // Both outputs are compared as UTF-16, so the wide result must carry the same replacements as
    // the UTF-8 result.
    EXPECT_EQ(UTF8ToUTF16(c.utf8), WideToUTF16(wide));
  }
}

TEST(UTFConversionTest, OutputIsReplacedAndEmbeddedNulsConvert) {
  // The prior contents "old" must be discarded even when the input is empty.
  std::string utf8 = "old";
  EXPECT_TRUE(WideToUTF8(L"", 0, &utf8));
  EXPECT_EQ("", utf8);
  const wchar_t with_nul[] = {L'a', 0, L'b'};
  EXPECT_TRUE(WideToUTF8(with_nul, 3, &utf8));
  EXPECT_EQ(std::string("a\0b", 3), utf8);
  EXPECT_EQ(L"x\xE9", UTF16ToWide(UTF8ToUTF16("x\xC3\xA9")));
  // The StringPiece length of 4 carries the embedded NUL into the conversion; a NUL-terminated
  // view would stop after "a".
  EXPECT_EQ(std::wstring(L"a\0\xE9", 3), UTF8ToWide(base::StringPiece("a\0\xC3\xA9", 4)));
  EXPECT_EQ("x\xC3\xA9", WideToUTF8(UTF16ToWide(Units({'x', 0xE9}))));
}

TEST(UTFConversionTest, ByteOrderMark) {
  EXPECT_EQ(std::string("\xEF\xBB\xBF"), kUtf8ByteOrderMark);
  EXPECT_EQ(3u, strlen(kUtf8ByteOrderMark));
  EXPECT_TRUE(IsStringUTF8(kUtf8ByteOrderMark));
  // The mark is an ordinary character to the conversions: kept, not stripped.
  std::string text = std::string(kUtf8ByteOrderMark) + "a";
  EXPECT_EQ(Units({0xFEFF, 'a'}), UTF8ToUTF16(text));
  EXPECT_EQ(text, UTF16ToUTF8(Units({0xFEFF, 'a'})));
}

TEST(UTFConversionTest, WideStringsPrintUpToTheirFirstNul) {
  std::ostringstream out;
  // The first string prints only "a" because of its NUL; in the second, \xE9 and \x110000 are
  // separate escapes, giving é and then U+FFFD.
  out << std::wstring(L"a\0b", 3) << '|' << std::wstring(L"\xE9\x110000") << '|' << L"\x1F600";
  EXPECT_EQ("a|\xC3\xA9\xEF\xBF\xBD|\xF0\x9F\x98\x80", out.str());
}

// ReadUnicodeCharacter leaves the index on the last unit it consumed, not one past it; the €
// sequence at bytes 0..2 leaves 2.
TEST(UTFReaderTest, IndexEndsOnTheLastUnitConsumed) {
  const char utf8[] = "\xE2\x82\xAC" "b\xC0";
  int32 index = 0;
  uint32 code_point = 0;
  EXPECT_TRUE(base::ReadUnicodeCharacter(utf8, 5, &index, &code_point));
  EXPECT_EQ(0x20ACu, code_point);
  EXPECT_EQ(2, index);
  index = 4;
  // 0xC0 at byte 4 is never a valid lead byte; the UTF-8 reader stores 0xFFFFFFFF and leaves the
  // index at 4.
  EXPECT_FALSE(base::ReadUnicodeCharacter(utf8, 5, &index, &code_point));
  EXPECT_EQ(0xFFFFFFFFu, code_point);
  EXPECT_EQ(4, index);
  // Truncated by the length given.
  index = 0;
  // A length of 2 cuts the three-byte € short; the index stops on byte 1, the last unit read.
  EXPECT_FALSE(base::ReadUnicodeCharacter(utf8, 2, &index, &code_point));
  EXPECT_EQ(1, index);

  const char16 utf16[] = {0xD83D, 0xDE00, 0xD800, 'x'};
  index = 0;
  EXPECT_TRUE(base::ReadUnicodeCharacter(utf16, 4, &index, &code_point));
  EXPECT_EQ(0x1F600u, code_point);
  EXPECT_EQ(1, index);
  index = 2;
  code_point = 7;
  // The UTF-16 reader differs from the UTF-8 one: on a lone surrogate it neither stores a code
  // point nor moves the index.
  EXPECT_FALSE(base::ReadUnicodeCharacter(utf16, 4, &index, &code_point));
  EXPECT_EQ(7u, code_point);  // not stored
  EXPECT_EQ(2, index);        // not moved
  index = 0;
  EXPECT_FALSE(base::ReadUnicodeCharacter(utf16, 1, &index, &code_point));  // pair cut off
  EXPECT_EQ(0, index);

  const wchar_t wide[] = {0x10FFFF, 0x110000};
  index = 0;
  // 0x10FFFF is a noncharacter but a valid code point, so the wide reader accepts it; 0x110000 is
  // rejected yet still stored.
  EXPECT_TRUE(base::ReadUnicodeCharacter(wide, 2, &index, &code_point));
  EXPECT_EQ(0, index);
  index = 1;
  EXPECT_FALSE(base::ReadUnicodeCharacter(wide, 2, &index, &code_point));
  EXPECT_EQ(0x110000u, code_point);
}

// Each writer appends after the existing "x" and returns how many units it added; the cases sit on
// both sides of each length boundary (0x7F/0x80, 0x7FF/0x800, 0xFFFF/0x10000).
TEST(UTFWriterTest, ReturnsUnitsAppended) {
  const struct {
    uint32 code_point;
    size_t utf8_bytes;
    size_t utf16_units;
  } cases[] = {{0x7F, 1, 1}, {0x80, 2, 1}, {0x7FF, 2, 1}, {0x800, 3, 1},
               {0xFFFF, 3, 1}, {0x10000, 4, 2}, {0x10FFFF, 4, 2}};
  for (const auto& c : cases) {
    std::string utf8 = "x";
    string16 utf16(1, 'x');
    std::wstring wide(1, 'x');
    EXPECT_EQ(c.utf8_bytes, base::WriteUnicodeCharacter(c.code_point, &utf8));
    EXPECT_EQ(1 + c.utf8_bytes, utf8.size());
    EXPECT_EQ(c.utf16_units, base::WriteUnicodeCharacter(c.code_point, &utf16));
    EXPECT_EQ(1 + c.utf16_units, utf16.size());
    EXPECT_EQ(1u, base::WriteUnicodeCharacter(c.code_point, &wide));
    EXPECT_EQ(static_cast<wchar_t>(c.code_point), wide[1]);
  }
}

// Valid code points exclude only surrogates and values above U+10FFFF. Valid characters further
// exclude U+FDD0..U+FDEF and the last two values of each plane, e.g. 0x2FFFE and 0x10FFFF.
TEST(UTFCheckTest, CodePointAndCharacterValidity) {
  const struct {
    uint32 code_point;
    bool codepoint;
    bool character;
  } cases[] = {
      {0, true, true},           {0xD7FF, true, true},     {0xD800, false, false},
      {0xDFFF, false, false},    {0xE000, true, true},     {0xFDCF, true, true},
      {0xFDD0, true, false},     {0xFDEF, true, false},    {0xFDF0, true, true},
      {0xFFFD, true, true},      {0xFFFE, true, false},    {0xFFFF, true, false},
      {0x10000, true, true},     {0x2FFFE, true, false},   {0x10FFFD, true, true},
      {0x10FFFF, true, false},   {0x110000, false, false}, {0xFFFFFFFF, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.codepoint, base::IsValidCodepoint(c.code_point)) << c.code_point;
    EXPECT_EQ(c.character, base::IsValidCharacter(c.code_point)) << c.code_point;
  }
  EXPECT_TRUE(IsStringUTF8(""));
  // A single NUL byte counts as well-formed UTF-8.
  EXPECT_TRUE(IsStringUTF8(std::string("\0", 1)));
  EXPECT_TRUE(IsStringUTF8("plain \xC3\xA9 \xF0\x9F\x98\x80"));
}

// The input is cut at byte_size, and a trailing sequence left incomplete or invalid by the cut is
// dropped. For "ab" plus a four-byte emoji at size 5, the emoji keeps only 3 of its bytes, so "ab"
// remains.
TEST(TruncateUTF8Test, NeverSplitsACharacter) {
  const struct {
    const char* input;
    size_t byte_size;
    const char* output;
  } cases[] = {
      {"a\xC3\xA9", 0, ""},
      {"a\xC3\xA9", 1, "a"},
      {"a\xC3\xA9", 2, "a"},
      {"a\xC3\xA9", 3, "a\xC3\xA9"},
      {"a\xC3\xA9", 4, "a\xC3\xA9"},  // shorter than the size: copied whole
      {"ab\xF0\x9F\x98\x80", 5, "ab"},
      {"ab\xF0\x9F\x98\x80", 6, "ab\xF0\x9F\x98\x80"},
      {"\xF0\x9F\x98\x80", 3, ""},
      {"a\xEF\xBF\xBF" "b", 4, "a"},  // noncharacter at the cut is dropped
      {"a\xEF\xBF\xBF" "b", 5, "a\xEF\xBF\xBF" "b"},
      {"a\x80\x80", 3, "a"},          // stray bytes at the cut are dropped
      {"\xFF\xC3\xA9" "b", 3, "\xFF\xC3\xA9"},  // earlier bytes are kept as they are
      {"\x80\x80", 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    std::string output = "old";
    // output starts as "old", so every case also checks that the result replaces it.
    TruncateUTF8ToByteSize(c.input, c.byte_size, &output);
    EXPECT_EQ(c.output, output) << c.byte_size;
  }
}

TEST(TruncateUTF8DeathTest, NullOutputIsAFatalCheck) {
  // A null output is a fatal CHECK, and the death message must contain the check text.
  EXPECT_DEATH(TruncateUTF8ToByteSize("abc", 1, NULL), "Check failed: output. ");
}

TEST(TruncateUTF8Test, ReturnsAfterAFailedCheckThatContinues) {
  // While LogCapture is active, the same failed CHECK is recorded as text and the call returns
  // instead of ending the process.
  logging::test::LogCapture capture;
  TruncateUTF8ToByteSize("abc", 1, NULL);
  EXPECT_NE(std::string::npos, capture.text().find("Check failed: output. "));
}

}  // namespace
