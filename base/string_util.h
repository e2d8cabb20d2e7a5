// String functions of the foundation layer: printf-style formatting,
// whitespace, case and comparison, split/join/replace, pattern matching and
// other helpers, and conversions between strings and numbers.
#ifndef BASE_STRING_UTIL_H_
#define BASE_STRING_UTIL_H_

#include <errno.h>
#include <stdarg.h>
#include <stddef.h>
#include <wchar.h>

#include <string>
#include <utility>
#include <vector>

#include "base/basictypes.h"
#include "base/check_report.h"
#include "base/string16.h"
#include "base/string_piece.h"
#include "tavotable_config.h"

// ---------------------------------------------------------------------------
// Printf-style formatting.
// ---------------------------------------------------------------------------

// Each function formats with the C library's printf rules into a string that
// grows until the whole text fits. A formatter error other than overflow logs
// the WARNING "Unable to printf the requested string due to error." and a text
// longer than 33554431 characters the WARNING "Unable to printf the requested
// string due to size."; either way nothing is appended. errno is set to 0
// before formatting and then left as the formatter left it. Wide formats
// must be portable (see base::IsWprintfFormatPortable). Safe from any thread.

namespace base {

// vsnprintf of the C library; its result unchanged.
int VsnPrintf(char* buffer, size_t size, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));

// True unless `format` writes a string or character without the l modifier
// ("%s", "%c") or uses one of the conversions S, C, F, D, O, U, whose meaning
// differs between C libraries. A format ending inside a conversion is
// portable.
bool IsWprintfFormatPortable(const wchar_t* format);

// vswprintf of the C library; its result unchanged. A non-portable format is
// a failed check; if that returns, the result is -1 with errno EINVAL and
// nothing is formatted.
inline int VswPrintf(wchar_t* buffer, size_t size, const wchar_t* format,
                     va_list arguments) {
  if (!IsWprintfFormatPortable(format)) {
    logging::ReportFailedCheck(__FILE__, __LINE__, "IsWprintfFormatPortable(format)", "");
    errno = EINVAL;
    return -1;
  }
  return vswprintf(buffer, size, format, arguments);
}

// Variadic form of VswPrintf.
int swprintf(wchar_t* buffer, size_t size, const wchar_t* format, ...);

}  // namespace base

// A new string holding the formatted text.
const std::string StringPrintf(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
const std::wstring StringPrintf(const wchar_t* format, ...);

// StringPrintf with an argument list, which is not consumed.
std::string StringPrintV(const char* format, va_list ap)
    __attribute__((format(printf, 1, 0)));

// Empties *dst, appends the formatted text and returns *dst.
const std::string& SStringPrintf(std::string* dst, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
const std::wstring& SStringPrintf(std::wstring* dst, const wchar_t* format, ...);

// Appends the formatted text to *dst.
void StringAppendF(std::string* dst, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void StringAppendF(std::wstring* dst, const wchar_t* format, ...);

// StringAppendF with an argument list, which is not consumed.
void StringAppendV(std::string* dst, const char* format, va_list ap)
    __attribute__((format(printf, 2, 0)));
void StringAppendV(std::wstring* dst, const wchar_t* format, va_list ap);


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

// True when `eval` matches the shell-style `pattern`: '*' stands for any run
// of characters, '?' for zero or one character, and a backslash makes the
// next pattern character literal. Both strings count up to their first NUL.
// A match may nest at most 16 wildcard attempts: a pattern that needs more
// fails even where a deeper search would match (sixteen '*' and 'b' match
// "ab", seventeen do not). The search takes time polynomial in the lengths,
// however many wildcards the pattern has. Re-entrant.
bool MatchPatternWide(const std::wstring& eval, const std::wstring& pattern);
// As MatchPatternWide, for ASCII text. A byte above 127 in either string is
// a fatal check; if that returns, the result is false.
bool MatchPatternASCII(const std::string& eval, const std::string& pattern);

// Shortens `input` to `max_len` characters by putting "..." in place of its
// middle: the first ceil((max_len - 3) / 2) characters, "...", the last
// floor((max_len - 3) / 2). Lengths 0 to 4 give "", the first character, the
// first two, "a.z" and "a..z". Returns true when *output is shorter than the
// input; an input of at most `max_len` characters is copied whole and gives
// false. A negative `max_len` is a fatal check; if that returns, the input is
// copied whole and the result is false. `output` may be &input.
bool ElideString(const std::wstring& input, int max_len, std::wstring* output);

namespace base {

// Copies the NUL-terminated `src` into the `dst_size` units at `dst`, cut to
// dst_size - 1 units and always NUL-terminated when `dst_size` is not 0
// (with 0 nothing is written and `dst` may be null). Returns the length of
// `src`: a result of `dst_size` or more means the copy was cut.
size_t strlcpy(char* dst, const char* src, size_t dst_size);
size_t wcslcpy(wchar_t* dst, const wchar_t* src, size_t dst_size);

}  // namespace base

#if !defined(TAVO_MACOS_FLAVOUR)
// Shared empty strings, for functions that return a constant reference and
// have nothing to refer to. Each call returns the same object, made on the
// first call of any of the three and deleted when the host's
// base::AtExitManager runs its callbacks (one must exist, as for every
// singleton). Safe from any thread. Not in the macOS build.
const std::string& EmptyString();
const std::wstring& EmptyWString();
const string16& EmptyString16();
#endif  // !TAVO_MACOS_FLAVOUR

// ---------------------------------------------------------------------------
// String to number.
// ---------------------------------------------------------------------------

// Each two-argument form parses `input` and always stores the parse in
// *output, and returns true only when the whole text was one valid number of
// the output type: not empty, no leading or trailing whitespace, no embedded
// NUL, no character left over, no overflow. On false the stored value is the
// partial or clamped parse ("12abc" stores 12, "" stores 0, an out-of-range
// text stores the nearest bound), as documented per function. errno is 0 or
// ERANGE afterwards. The one-argument forms return that stored value and drop
// the verdict. All are reentrant.
//
// A string16 text converts exactly as the std::string of the same characters,
// except that a text with a unit above 0x7F before its first NUL is no number:
// it stores 0 and returns false.

// Decimal int; outside the int range the bound is stored.
bool StringToInt(const std::string& input, int* output);
int StringToInt(const std::string& value);
bool StringToInt(const string16& input, int* output);
int StringToInt(const string16& value);

// Decimal uint32. Accepts 0 to 4294967295 and, as their 32-bit two's
// complement, -1 to -2147483648 ("-1" stores 4294967295). Anything else stores
// 4294967295 and returns false.
bool StringToUint(const std::string& input, uint32* output);
uint32 StringToUint(const std::string& value);
bool StringToUint(const string16& input, uint32* output);
uint32 StringToUint(const string16& value);

// Decimal int64; outside the range the bound is stored.
bool StringToInt64(const std::string& input, int64* output);
int64 StringToInt64(const std::string& value);
bool StringToInt64(const string16& input, int64* output);
int64 StringToInt64(const string16& value);

// Decimal uint64. A leading '-' negates in the unsigned type ("-1" stores
// 18446744073709551615 and returns true). Overflow stores 18446744073709551615.
bool StringToUint64(const std::string& input, uint64* output);
uint64 StringToUint64(const std::string& value);
bool StringToUint64(const string16& input, uint64* output);
uint64 StringToUint64(const string16& value);

// Hexadecimal int, with an optional sign and "0x"/"0X" prefix. The texts of
// 0 to ffffffff (stored as their bits: "ffffffff" stores -1) and -1 to
// -80000000 are accepted; anything else stores -1 and returns false.
bool HexStringToInt(const std::string& input, int* output);
int HexStringToInt(const std::string& value);
bool HexStringToInt(const string16& input, int* output);
int HexStringToInt(const string16& value);

// Hexadecimal int64 as an unsigned 64-bit parse whose bits are stored
// ("ffffffffffffffff" stores -1); overflow stores -1 and returns false.
bool HexStringToInt64(const std::string& input, int64* output);
int64 HexStringToInt64(const std::string& value);

// Decimal double, infinity and NaN spellings included. A result that
// overflows (infinity stored), rounds to zero (zero stored) or is subnormal
// (the subnormal stored) returns false with ERANGE. Not safe for concurrent
// use: callers on several threads must serialise it with DoubleToString.
bool StringToDouble(const std::string& input, double* output);
double StringToDouble(const std::string& value);
bool StringToDouble(const string16& input, double* output);
double StringToDouble(const string16& value);

// Parses pairs of hexadecimal digits (either case, nothing else) into bytes
// appended to *output, which must be empty (fatal check). Returns false for an
// empty or odd-length text with *output untouched, and at the first pair that
// is not two digits, leaving the bytes of the earlier pairs in *output.
bool HexStringToBytes(const std::string& input, std::vector<uint8>* output);
bool HexStringToBytes(const string16& input, std::vector<uint8>* output);

// "1", "t", "true", "y", "yes" store true and "0", "f", "false", "n", "no"
// store false, ignoring ASCII case; anything else returns false with *output
// unchanged. The comparison stops at the first NUL of `input`.
bool StringToBool(const std::string& input, bool* output);

// A decimal count of bytes with an optional last letter K, M or G (either
// case) multiplying it by 2^10, 2^20 or 2^30. Returns false with *output
// unchanged when the text is not such a count, is negative, or the size does
// not fit in 64 bits.
bool SizeStringToUint64(const std::string& input_string, uint64* output);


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

// Decimal text of an integer: digits, with a leading '-' for negative values
// only; no padding or grouping.
std::string IntToString(int value);
std::wstring IntToWString(int value);
std::string UintToString(unsigned int value);
std::wstring UintToWString(unsigned int value);
std::string Int64ToString(int64 value);
std::wstring Int64ToWString(int64 value);
std::string Uint64ToString(uint64 value);
std::wstring Uint64ToWString(uint64 value);
string16 IntToString16(int value);
string16 UintToString16(unsigned int value);

// The shortest text that reads back to `value` (".5", "1e+06", "-.0001",
// "inf", "nan"). Not safe for concurrent use, see StringToDouble.
std::string DoubleToString(double value);
std::wstring DoubleToWString(double value);

// The 16 lower-case hexadecimal digits of the 64 bits of `value`, zero-padded.
// The second form replaces the contents of *str with them.
std::string Int64ToHexString(int64 value);
void Int64ToHexString(int64 value, std::string* str);

// Two upper-case hexadecimal digits per byte of the `size` bytes at `bytes`,
// high half first, no separators.
std::string HexEncode(const void* bytes, size_t size);

enum DataUnits : int {
  DATA_UNITS_BYTE = 0,
  DATA_UNITS_KIBIBYTE,
  DATA_UNITS_MEBIBYTE,
  DATA_UNITS_GIBIBYTE,
};

// The largest unit whose threshold `bytes` reaches: 1 GiB for gibibytes,
// 2 MiB for mebibytes, 3 KiB for kibibytes, bytes below that. A negative count
// is a fatal check (DATA_UNITS_BYTE if the check returns).
DataUnits GetByteDisplayUnits(int64 bytes);

// `bytes` expressed in `units` (chosen by the caller, see GetByteDisplayUnits)
// with one decimal when the amount is below 100 in a unit above bytes, none
// otherwise; followed by " " and the unit ("kB", or "kB/s" for FormatSpeed)
// when `show_units`. A negative count or a unit outside DataUnits is a fatal
// check; if the check returns, the result is empty.
std::wstring FormatBytes(int64 bytes, DataUnits units, bool show_units);
std::wstring FormatSpeed(int64 bytes, DataUnits units, bool show_units);


#endif  // BASE_STRING_UTIL_H_
