/*
 * Splits, tokenizes, joins and rewrites narrow, wide and UTF-16 strings. Each public overload is a
 * one-line call into a template in the anonymous namespace, so the string types share one body per
 * operation. The split helpers append to the caller's vector without clearing it, while TokenizeT
 * clears first; the (start, length) split variant reports fields through AppendRange instead of
 * copying them. DoReplaceStringPlaceholders builds its output in one pass over the format and, on
 * request, keeps the position of each placeholder's text ordered by placeholder number.
 */
#include "base/string_util.h"

#include <stdint.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/logging.h"

// ---------------------------------------------------------------------------
// Split, tokenize, join and replace.
// ---------------------------------------------------------------------------

namespace {

// The loop runs to i == size so the end of the text closes the last field, and n separators give n
// + 1 fields: with ',' the text "a,,b" gives "a", "", "b", and "a," gives "a", "".
template <typename STR>
void SplitStringT(const STR& str, const typename STR::value_type s, bool trim_whitespace,
                  std::vector<STR>* r) {
  size_t last = 0;
  size_t size = str.size();
  for (size_t i = 0; i <= size; ++i) {
    if (i == size || str[i] == s) {
      STR field(str, last, i - last);
      // Trimming writes the field onto itself, which TrimWhitespace allows.
      if (trim_whitespace) TrimWhitespace(field, TRIM_ALL, &field);
      r->push_back(field);
      last = i + 1;
    }
  }
}

// Each match ends the current field and the search resumes after the separator; the rest after the
// last match is always pushed, even when empty, so "a--b--" split at "--" gives "a", "b", "".
template <typename STR>
void SplitStringUsingSubstrT(const STR& str, const STR& s, bool trim_whitespace,
                             std::vector<STR>* r) {
  typename STR::size_type begin_index = 0;
  // An empty separator would be found at the same place forever; the whole
  // text is then one field.
  if (!s.empty()) {
    for (typename STR::size_type end_index = str.find(s, begin_index); end_index != STR::npos;
         end_index = str.find(s, begin_index)) {
      STR field = str.substr(begin_index, end_index - begin_index);
      if (trim_whitespace) TrimWhitespace(field, TRIM_ALL, &field);
      r->push_back(field);
      begin_index = end_index + s.size();
    }
  }
  STR field = str.substr(begin_index);
  if (trim_whitespace) TrimWhitespace(field, TRIM_ALL, &field);
  r->push_back(field);
}

// Appends the range [begin, end) of `str`, without the characters of
// `trim_chars` at its ends when trimming; a trimmed range made only of them
// appends nothing.
template <typename STR>
void AppendRange(const STR& str, typename STR::size_type begin, typename STR::size_type end,
                 bool is_trim, const typename STR::value_type* trim_chars,
                 std::vector<std::pair<int, int> >* r) {
  // Untrimmed ranges are pushed as they are, empty ones included.
  if (!is_trim) {
    r->push_back(std::make_pair(static_cast<int>(begin), static_cast<int>(end - begin)));
    return;
  }
  // No untrimmed character before `end` means the range holds only trim characters.
  typename STR::size_type first = str.find_first_not_of(trim_chars, begin);
  if (first == STR::npos || first >= end) return;
  // Searching back from end - 1 finds a character at or after `first`, since `first` itself is
  // one; the range [0, 4) of " ab |" gives the pair (1, 2).
  typename STR::size_type last = str.find_last_not_of(trim_chars, end - 1);
  r->push_back(std::make_pair(static_cast<int>(first), static_cast<int>(last - first + 1)));
}

template <typename STR>
void SplitStringUsingSubstrT(const STR& str, const STR& s, bool is_trim,
                             const typename STR::value_type* trim_chars,
                             std::vector<std::pair<int, int> >* r) {
  typename STR::size_type begin_index = 0;
  // As for the string form, an empty separator makes the whole text one field.
  while (!s.empty()) {
    typename STR::size_type end_index = str.find(s, begin_index);
    if (end_index == STR::npos) break;
    // A separator right where the field begins records (begin, 0) directly, without trimming; "|a"
    // split at "|" starts with (0, 0).
    if (end_index == begin_index) {
      r->push_back(std::make_pair(static_cast<int>(begin_index), 0));
    } else {
      AppendRange(str, begin_index, end_index, is_trim, trim_chars, r);
    }
    begin_index = end_index + s.size();
  }
  // Unlike the string form, an empty rest after the last separator adds nothing, so "a|" gives
  // only (0, 1).
  if (begin_index < str.size()) {
    AppendRange(str, begin_index, str.size(), is_trim, trim_chars, r);
  }
}

// Only tab, line feed, vertical tab, form feed, carriage return (9 to 13) and space count here,
// whatever the unit width; wider Unicode spaces stay inside words.
template <typename CHAR>
bool IsSplitWhitespace(CHAR c) {
  return (c >= 9 && c <= 13) || c == 32;
}

template <typename STR>
void SplitStringAlongWhitespaceT(const STR& str, std::vector<STR>* result) {
  const size_t length = str.length();
  size_t word_start = 0;
  bool in_word = false;
  // in_word tells whether a word is open: whitespace closes it and the next non-whitespace
  // character opens another, so "  a  bc " gives "a" and "bc".
  for (size_t i = 0; i < length; ++i) {
    if (IsSplitWhitespace(str[i])) {
      if (in_word) {
        result->push_back(str.substr(word_start, i - word_start));
        in_word = false;
      }
    } else if (!in_word) {
      word_start = i;
      in_word = true;
    }
  }
  // A word running to the end of the text has no whitespace to close it.
  if (in_word) result->push_back(str.substr(word_start));
}

template <typename STR>
size_t TokenizeT(const STR& str, const STR& delimiters, std::vector<STR>* tokens) {
  tokens->clear();
  // With "," the text ",a,,b" gives start 1, end 2 and the token "a"; the next start skips the
  // second comma to 4, and "b" runs to the end. Empty runs between delimiters never become tokens.
  typename STR::size_type start = str.find_first_not_of(delimiters);
  while (start != STR::npos) {
    // The end search begins at start + 1 because the character at start is known not to be a
    // delimiter.
    typename STR::size_type end = str.find_first_of(delimiters, start + 1);
    if (end == STR::npos) {
      tokens->push_back(str.substr(start));
      break;
    }
    tokens->push_back(str.substr(start, end - start));
    start = str.find_first_not_of(delimiters, end + 1);
  }
  return tokens->size();
}

// The separator goes only between parts, and SEP may be a character or a string since += takes
// both: {"a", "b", "c"} with ',' gives "a,b,c", and a single part comes back alone.
template <typename STR, typename SEP>
STR JoinStringT(const std::vector<STR>& parts, const SEP& sep) {
  STR result;
  if (parts.empty()) return result;
  result.append(parts[0]);
  for (size_t i = 1; i < parts.size(); ++i) {
    result += sep;
    result.append(parts[i]);
  }
  return result;
}

template <typename STR>
void DoReplaceSubstringsAfterOffset(STR* str, typename STR::size_type start_offset,
                                    const STR& find_this, const STR& replace_with,
                                    bool replace_all) {
  // This return comes before the check, so an empty find_this with an offset at or past the end is
  // never checked.
  if (start_offset == STR::npos || start_offset >= str->length()) return;
  CHECK(!find_this.empty());
  // An empty find_this would match at every position without end.
  if (find_this.empty()) return;
  for (typename STR::size_type offs = str->find(find_this, start_offset); offs != STR::npos;
       offs = str->find(find_this, offs)) {
    str->replace(offs, find_this.length(), replace_with);
    // The search resumes after the inserted text, so a replacement containing find_this is not
    // replaced again: "a" to "aa" in "aa" replaces at 0, then at 2, giving "aaaa".
    offs += replace_with.length();
    if (!replace_all) break;
  }
}

struct ReplacementOffset {
  ReplacementOffset(uintptr_t parameter, size_t offset)
      : parameter(parameter), offset(offset) {}

  // Zero-based number of the placeholder.
  uintptr_t parameter;
  // Position in the output at which the placeholder's text begins.
  size_t offset;
};

// Orders by placeholder number alone; equal numbers compare equal, so lower_bound places a later
// occurrence before earlier ones with the same number.
bool CompareParameter(const ReplacementOffset& elem1, const ReplacementOffset& elem2) {
  return elem1.parameter < elem2.parameter;
}

// The character after a '$' as the text of a check message.
char PlaceholderText(char c) { return c; }
string16 PlaceholderText(char16 c) { return string16(1, c); }

template <typename FormatStringType, typename OutStringType>
OutStringType DoReplaceStringPlaceholders(const FormatStringType& format_string,
                                          const std::vector<OutStringType>& subst,
                                          std::vector<size_t>* offsets) {
  size_t substitutions = subst.size();
  // Placeholders are one digit, so nine substitutions ($1 to $9) are the most that can be
  // addressed.
  CHECK_LT(substitutions, 10);

  size_t sub_length = 0;
  for (size_t i = 0; i < substitutions; ++i) sub_length += subst[i].length();

  OutStringType formatted;
  // Reserves room for the format plus one copy of each substitution; a placeholder used more than
  // once just grows the string.
  formatted.reserve(format_string.length() + sub_length);

  std::vector<ReplacementOffset> r_offsets;
  for (auto i = format_string.begin(); i != format_string.end(); ++i) {
    if (*i != '$') {
      formatted.push_back(*i);
      continue;
    }
    // A '$' as the last character is dropped without output.
    if (i + 1 == format_string.end()) break;
    ++i;
    // Anything from '1' upward passes, letters included; only characters below '1' other than '$'
    // fail.
    CHECK('$' == *i || '1' <= *i) << "Invalid placeholder: " << PlaceholderText(*i);
    if (*i == '$') {
      formatted.push_back('$');
      continue;
    }
    // A digit 1 to 9 gives 0 to 8; any character above '9' gives 9 or more, which no substitution
    // has, yet it still takes an offset entry below.
    uintptr_t index = *i - '1';
    if (offsets) {
      // The offset is taken before the substitution is appended, so it marks where its text
      // begins: "x$2y$1" with {"A", "B"} gives "xByA", with $2 at 1, $1 at 3 and offsets [3, 1].
      ReplacementOffset r_offset(index, formatted.size());
      r_offsets.insert(
          std::lower_bound(r_offsets.begin(), r_offsets.end(), r_offset, &CompareParameter),
          r_offset);
    }
    if (index < substitutions) formatted.append(subst[index]);
  }
  if (offsets) {
    // Appended after whatever *offsets already holds.
    for (size_t i = 0; i < r_offsets.size(); ++i) offsets->push_back(r_offsets[i].offset);
  }
  return formatted;
}

}  // namespace

// The plain SplitString overloads trim each field; the DontTrim ones below keep whitespace.
void SplitString(const std::wstring& str, wchar_t s, std::vector<std::wstring>* r) {
  SplitStringT(str, s, true, r);
}

void SplitString(const string16& str, char16 s, std::vector<string16>* r) {
  SplitStringT(str, s, true, r);
}

void SplitString(const std::string& str, char s, std::vector<std::string>* r) {
  SplitStringT(str, s, true, r);
}

void SplitStringDontTrim(const std::wstring& str, wchar_t s, std::vector<std::wstring>* r) {
  SplitStringT(str, s, false, r);
}

void SplitStringDontTrim(const string16& str, char16 s, std::vector<string16>* r) {
  SplitStringT(str, s, false, r);
}

void SplitStringDontTrim(const std::string& str, char s, std::vector<std::string>* r) {
  SplitStringT(str, s, false, r);
}

void SplitStringUsingSubstr(const string16& str, const string16& s, std::vector<string16>* r) {
  SplitStringUsingSubstrT(str, s, true, r);
}

void SplitStringUsingSubstr(const std::string& str, const std::string& s,
                            std::vector<std::string>* r) {
  SplitStringUsingSubstrT(str, s, true, r);
}

void SplitStringUsingSubstrDontTrim(const std::string& str, const std::string& s,
                                    std::vector<std::string>* r) {
  SplitStringUsingSubstrT(str, s, false, r);
}

// The pair forms always trim, using the whitespace table of the matching unit type.
void SplitStringUsingSubstr(const string16& str, const string16& s,
                            std::vector<std::pair<int, int> >* r) {
  SplitStringUsingSubstrT(str, s, true, kWhitespaceUTF16, r);
}

void SplitStringUsingSubstr(const std::string& str, const std::string& s,
                            std::vector<std::pair<int, int> >* r) {
  SplitStringUsingSubstrT(str, s, true, kWhitespaceASCII, r);
}

void SplitStringAlongWhitespace(const std::wstring& str, std::vector<std::wstring>* result) {
  SplitStringAlongWhitespaceT(str, result);
}

void SplitStringAlongWhitespace(const string16& str, std::vector<string16>* result) {
  SplitStringAlongWhitespaceT(str, result);
}

void SplitStringAlongWhitespace(const std::string& str, std::vector<std::string>* result) {
  SplitStringAlongWhitespaceT(str, result);
}

size_t Tokenize(const std::wstring& str, const std::wstring& delimiters,
                std::vector<std::wstring>* tokens) {
  return TokenizeT(str, delimiters, tokens);
}

size_t Tokenize(const string16& str, const string16& delimiters, std::vector<string16>* tokens) {
  return TokenizeT(str, delimiters, tokens);
}

size_t Tokenize(const std::string& str, const std::string& delimiters,
                std::vector<std::string>* tokens) {
  return TokenizeT(str, delimiters, tokens);
}

size_t Tokenize(const base::StringPiece& str, const base::StringPiece& delimiters,
                std::vector<base::StringPiece>* tokens) {
  return TokenizeT(str, delimiters, tokens);
}

std::string JoinString(const std::vector<std::string>& parts, char s) {
  return JoinStringT(parts, s);
}

std::string JoinString(const std::vector<std::string>& parts, const std::string& separator) {
  return JoinStringT(parts, separator);
}

std::wstring JoinString(const std::vector<std::wstring>& parts, wchar_t s) {
  return JoinStringT(parts, s);
}

string16 JoinString(const std::vector<string16>& parts, char16 s) {
  return JoinStringT(parts, s);
}

void ReplaceFirstSubstringAfterOffset(string16* str, string16::size_type start_offset,
                                      const string16& find_this, const string16& replace_with) {
  DoReplaceSubstringsAfterOffset(str, start_offset, find_this, replace_with, false);
}

void ReplaceFirstSubstringAfterOffset(std::string* str, std::string::size_type start_offset,
                                      const std::string& find_this,
                                      const std::string& replace_with) {
  DoReplaceSubstringsAfterOffset(str, start_offset, find_this, replace_with, false);
}

void ReplaceSubstringsAfterOffset(string16* str, string16::size_type start_offset,
                                  const string16& find_this, const string16& replace_with) {
  DoReplaceSubstringsAfterOffset(str, start_offset, find_this, replace_with, true);
}

void ReplaceSubstringsAfterOffset(std::string* str, std::string::size_type start_offset,
                                  const std::string& find_this, const std::string& replace_with) {
  DoReplaceSubstringsAfterOffset(str, start_offset, find_this, replace_with, true);
}

string16 ReplaceStringPlaceholders(const string16& format_string,
                                   const std::vector<string16>& subst,
                                   std::vector<size_t>* offsets) {
  return DoReplaceStringPlaceholders(format_string, subst, offsets);
}

std::string ReplaceStringPlaceholders(const base::StringPiece& format_string,
                                      const std::vector<std::string>& subst,
                                      std::vector<size_t>* offsets) {
  return DoReplaceStringPlaceholders(format_string, subst, offsets);
}

string16 ReplaceStringPlaceholders(const string16& format_string, const string16& a,
                                   size_t* offset) {
  std::vector<size_t> offsets;
  std::vector<string16> subst;
  subst.push_back(a);
  string16 result = ReplaceStringPlaceholders(format_string, subst, &offsets);
  // Every placeholder occurrence adds an offset, so a repeated "$1" or a letter placeholder fails
  // this check just as a missing one does.
  CHECK_EQ(offsets.size(), 1);
  // If the check returns with no offsets, *offset is left unchanged.
  if (offset && !offsets.empty()) *offset = offsets[0];
  return result;
}
