// String functions of the foundation layer: printf-style formatting,
// whitespace, case and comparison, split/join/replace, pattern matching and
// other helpers, and conversions between strings and numbers.
#ifndef BASE_STRING_UTIL_H_
#define BASE_STRING_UTIL_H_

#include <string>
#include <utility>
#include <vector>

#include "base/basictypes.h"
#include "base/string16.h"
#include "base/string_piece.h"

// ---------------------------------------------------------------------------
// Printf-style formatting.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// Whitespace, case and comparison.
// ---------------------------------------------------------------------------

// Most families come in three forms over std::string (bytes), std::wstring
// (UTF-32 units) and string16 (UTF-16 units), one template body each. Every
// trimming and removing function reads its input completely before writing
// its output, so `output` may be the input object itself.

// The whitespace code points, NUL-terminated: U+0009 to U+000D, U+0020,
// U+0085, U+00A0, U+1680, U+180E, U+2000 to U+200A, U+200C, U+2028, U+2029,
// U+202F, U+205F, U+3000.
extern const wchar_t kWhitespaceWide[];
extern const char16 kWhitespaceUTF16[];
// "\t\n\v\f\r ", NUL-terminated.
extern const char kWhitespaceASCII[];

// Which ends to trim, and which ends a trim changed: bit 0 the start, bit 1
// the end.
enum TrimPositions {
  TRIM_NONE = 0,
  TRIM_LEADING = 1 << 0,
  TRIM_TRAILING = 1 << 1,
  TRIM_ALL = TRIM_LEADING | TRIM_TRAILING,
};

// Removes the characters of the NUL-terminated set `trim_chars` from both
// ends of `input` into *output. Returns true when anything was removed.
bool TrimString(const std::wstring& input, const wchar_t trim_chars[], std::wstring* output);
bool TrimString(const string16& input, const char16 trim_chars[], string16* output);
bool TrimString(const std::string& input, const char trim_chars[], std::string* output);

// Removes whitespace (kWhitespaceWide, kWhitespaceUTF16, kWhitespaceASCII)
// from the ends `positions` selects. Returns the ends that lost characters;
// TRIM_NONE for an empty input. When the input is made only of whitespace
// the output is empty and the result is `positions`.
TrimPositions TrimWhitespace(const std::wstring& input, TrimPositions positions,
                             std::wstring* output);
TrimPositions TrimWhitespace(const string16& input, TrimPositions positions, string16* output);
TrimPositions TrimWhitespaceASCII(const std::string& input, TrimPositions positions,
                                  std::string* output);
// The same as TrimWhitespaceASCII.
TrimPositions TrimWhitespace(const std::string& input, TrimPositions positions,
                             std::string* output);

// Drops leading and trailing whitespace and turns every inner run of
// whitespace into one space; with `trim_sequences_with_line_breaks`, a run
// holding '\n' or '\r' vanishes altogether. Whitespace is kWhitespaceWide
// plus NUL; the narrow form counts only the bytes 0x09 to 0x0D, 0x20 and NUL.
std::wstring CollapseWhitespace(const std::wstring& text, bool trim_sequences_with_line_breaks);
string16 CollapseWhitespace(const string16& text, bool trim_sequences_with_line_breaks);
std::string CollapseWhitespaceASCII(const std::string& text, bool trim_sequences_with_line_breaks);

// True when every byte is ' ', '\r', '\n' or '\t' (vertical tab and form feed
// are not whitespace here). True for an empty string.
bool ContainsOnlyWhitespaceASCII(const std::string& str);
// True when every unit is in kWhitespaceUTF16 or is NUL.
bool ContainsOnlyWhitespace(const string16& str);

// True when every character of `input` occurs in `characters` (embedded NULs
// included). True for an empty input.
bool ContainsOnlyChars(const std::wstring& input, const std::wstring& characters);
bool ContainsOnlyChars(const string16& input, const string16& characters);
bool ContainsOnlyChars(const std::string& input, const std::string& characters);

// Copies `input` to *output without the characters of the NUL-terminated set
// `remove_chars`. Returns true when at least one was removed.
bool RemoveChars(const std::wstring& input, const wchar_t remove_chars[], std::wstring* output);
bool RemoveChars(const string16& input, const char16 remove_chars[], string16* output);
bool RemoveChars(const std::string& input, const char remove_chars[], std::string* output);

// True when `a`, with ASCII letters lowered, equals the NUL-terminated `b`,
// which is expected in lower case (an upper-case letter in `b` never
// matches; in the wide and UTF-16 forms neither does a byte of 0x80 or above).
bool LowerCaseEqualsASCII(const std::string& a, const char* b);
bool LowerCaseEqualsASCII(const std::wstring& a, const char* b);
bool LowerCaseEqualsASCII(const string16& a, const char* b);
bool LowerCaseEqualsASCII(std::string::const_iterator a_begin, std::string::const_iterator a_end,
                          const char* b);
bool LowerCaseEqualsASCII(std::wstring::const_iterator a_begin,
                          std::wstring::const_iterator a_end, const char* b);
bool LowerCaseEqualsASCII(string16::const_iterator a_begin, string16::const_iterator a_end,
                          const char* b);
bool LowerCaseEqualsASCII(const char* a_begin, const char* a_end, const char* b);
bool LowerCaseEqualsASCII(const wchar_t* a_begin, const wchar_t* a_end, const char* b);
bool LowerCaseEqualsASCII(const char16* a_begin, const char16* a_end, const char* b);

// True when `a` has the length of `b` and each unit equals the byte of `b`
// at the same index (a byte of 0x80 or above never matches).
bool EqualsASCII(const string16& a, const base::StringPiece& b);

// True when `str` begins with `search`. Case-insensitively the narrow form
// compares with base::StrnCaseCmp over search.length() bytes (which also
// stops at a NUL); the other forms fold each unit with the C library's
// tolower. A `str` shorter than `search` never matches.
bool StartsWithASCII(const std::string& str, const std::string& search, bool case_sensitive);
bool StartsWith(const std::string& str, const std::string& search, bool case_sensitive);
bool StartsWith(const std::wstring& str, const std::wstring& search, bool case_sensitive);
bool StartsWith(const string16& str, const string16& search, bool case_sensitive);

// True when `str` ends with `search` (folding each unit with the C library's
// tolower when not case-sensitive). An empty `search` always matches.
bool EndsWith(const std::string& str, const std::string& search, bool case_sensitive);
bool EndsWith(const std::wstring& str, const std::wstring& search, bool case_sensitive);
bool EndsWith(const string16& str, const string16& search, bool case_sensitive);

// True when no unit exceeds 127.
bool IsStringASCII(const base::StringPiece& str);
bool IsStringASCII(const std::wstring& str);
bool IsStringASCII(const string16& str);
// True when no unit exceeds 255.
bool IsString8Bit(const std::wstring& str);

// Narrow or widen ASCII text unit by unit. Non-ASCII input is a fatal check.
std::string WideToASCII(const std::wstring& wide);
std::string UTF16ToASCII(const string16& utf16);
std::wstring ASCIIToWide(const base::StringPiece& ascii);
string16 ASCIIToUTF16(const base::StringPiece& ascii);

// Converts Latin-1 wide text to bytes. At the first unit above 255 returns
// false and leaves *latin1 empty.
bool WideToLatin1(const std::wstring& wide, std::string* latin1);

namespace base {

// The C library's strncasecmp.
int StrnCaseCmp(const char* string1, const char* string2, size_t count);

// True for code points below U+D800 and from U+E000 to U+10FFFF.
bool IsValidCodepoint(uint32 code_point);
// As IsValidCodepoint, and false for the noncharacters U+FDD0 to U+FDEF and
// every code point whose low 16 bits are FFFE or FFFF.
bool IsValidCharacter(uint32 code_point);

}  // namespace base

// The UTF-8 byte-order mark, EF BB BF, NUL-terminated.
extern const char kUtf8ByteOrderMark[];

// True when `str` is well-formed UTF-8 of valid characters: ill-formed
// sequences, surrogates, values above U+10FFFF and noncharacters make it
// false. An empty string and NUL bytes are fine.
bool IsStringUTF8(const std::string& str);

// Copies to *output the longest prefix of `input` of at most `byte_size`
// bytes that ends with a whole valid character: a character that would cross
// `byte_size` is dropped whole, and so are stray bytes and noncharacters at
// the cut. A null `output` and a `byte_size` above 2147483647 (with an input
// at least that long) are fatal checks.
void TruncateUTF8ToByteSize(const std::string& input, size_t byte_size, std::string* output);

// ---------------------------------------------------------------------------
// Split, tokenize, join and replace.
// ---------------------------------------------------------------------------

// Splits `str` at every `s` and appends the fields to *r (which is not
// cleared): an empty input gives one empty field, and a separator at the end
// a final empty one. SplitString trims each field with TrimWhitespace.
void SplitString(const std::wstring& str, wchar_t s, std::vector<std::wstring>* r);
void SplitString(const string16& str, char16 s, std::vector<string16>* r);
void SplitString(const std::string& str, char s, std::vector<std::string>* r);
void SplitStringDontTrim(const std::wstring& str, wchar_t s, std::vector<std::wstring>* r);
void SplitStringDontTrim(const string16& str, char16 s, std::vector<string16>* r);
void SplitStringDontTrim(const std::string& str, char s, std::vector<std::string>* r);

// As SplitString, at every occurrence of the string `s`. An empty `s` gives
// the whole text as one field.
void SplitStringUsingSubstr(const string16& str, const string16& s, std::vector<string16>* r);
void SplitStringUsingSubstr(const std::string& str, const std::string& s,
                            std::vector<std::string>* r);
void SplitStringUsingSubstrDontTrim(const std::string& str, const std::string& s,
                                    std::vector<std::string>* r);

// Appends the (start, length) of each field of `str` between occurrences of
// `s`, with whitespace (kWhitespaceUTF16, kWhitespaceASCII) trimmed off: an
// empty field right at a separator gives (start, 0); a field made only of
// whitespace, and an empty or blank rest after the last separator, give
// nothing. An empty `s` takes the whole text as one field.
void SplitStringUsingSubstr(const string16& str, const string16& s,
                            std::vector<std::pair<int, int> >* r);
void SplitStringUsingSubstr(const std::string& str, const std::string& s,
                            std::vector<std::pair<int, int> >* r);

// Appends the words of `str` separated by runs of the units 9 to 13 and 32.
// Never appends an empty word.
void SplitStringAlongWhitespace(const std::wstring& str, std::vector<std::wstring>* result);
void SplitStringAlongWhitespace(const string16& str, std::vector<string16>* result);
void SplitStringAlongWhitespace(const std::string& str, std::vector<std::string>* result);

// Clears *tokens, then stores the non-empty runs of `str` between characters
// of `delimiters`. Returns the number of tokens.
size_t Tokenize(const std::wstring& str, const std::wstring& delimiters,
                std::vector<std::wstring>* tokens);
size_t Tokenize(const string16& str, const string16& delimiters, std::vector<string16>* tokens);
size_t Tokenize(const std::string& str, const std::string& delimiters,
                std::vector<std::string>* tokens);
// The tokens are views into `str`.
size_t Tokenize(const base::StringPiece& str, const base::StringPiece& delimiters,
                std::vector<base::StringPiece>* tokens);

// The parts with the separator between each two of them; "" for no parts.
std::string JoinString(const std::vector<std::string>& parts, char s);
std::string JoinString(const std::vector<std::string>& parts, const std::string& separator);
std::wstring JoinString(const std::vector<std::wstring>& parts, wchar_t s);
string16 JoinString(const std::vector<string16>& parts, char16 s);

// Replace the first (every) occurrence of `find_this` at or after
// `start_offset` in *str by `replace_with`; the search goes on after the
// inserted text, so it is never searched again. Nothing happens when
// `start_offset` is at or past the end; otherwise an empty `find_this` is a
// fatal check.
void ReplaceFirstSubstringAfterOffset(string16* str, string16::size_type start_offset,
                                      const string16& find_this, const string16& replace_with);
void ReplaceFirstSubstringAfterOffset(std::string* str, std::string::size_type start_offset,
                                      const std::string& find_this,
                                      const std::string& replace_with);
void ReplaceSubstringsAfterOffset(string16* str, string16::size_type start_offset,
                                  const string16& find_this, const string16& replace_with);
void ReplaceSubstringsAfterOffset(std::string* str, std::string::size_type start_offset,
                                  const std::string& find_this, const std::string& replace_with);

// Copies `format_string` with "$$" written as "$" and "$1" to "$9" replaced
// by the substitutions subst[0] to subst[8] (a number without a substitution,
// and a letter after '$', write nothing; a trailing '$' is dropped). Ten or
// more substitutions, and '$' followed by anything else ('0', punctuation, a
// byte of 0x80 or above), are fatal checks. When `offsets` is not null the
// output position of every placeholder is appended to it, ordered by
// placeholder number, a later occurrence of the same number first.
string16 ReplaceStringPlaceholders(const string16& format_string,
                                   const std::vector<string16>& subst,
                                   std::vector<size_t>* offsets);
std::string ReplaceStringPlaceholders(const base::StringPiece& format_string,
                                      const std::vector<std::string>& subst,
                                      std::vector<size_t>* offsets);
// The one-substitution form: `format_string` must hold exactly one
// placeholder (a fatal check otherwise), whose position goes to *offset when
// `offset` is not null.
string16 ReplaceStringPlaceholders(const string16& format_string, const string16& a,
                                   size_t* offset);

// ---------------------------------------------------------------------------
// Pattern matching, eliding and other helpers.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// String to number.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// Number to string and byte formatting.
// ---------------------------------------------------------------------------

// The 4 (8) bytes of `value`, most significant first.
std::string IntToBytes(int32 value);
std::string Int64ToBytes(int64 value);
// Reads 4 (8) big-endian bytes at *buffer and advances *buffer past them.
// The caller guarantees that the bytes are readable.
int32 BytesToInt(const char** buffer);
int64 BytesToInt64(const char** buffer);


#endif  // BASE_STRING_UTIL_H_
