#include "base/string_util.h"

#include <string>

#include "base/logging.h"
#include "base/singleton.h"

// ---------------------------------------------------------------------------
// Pattern matching, eliding and other helpers.
// ---------------------------------------------------------------------------

namespace {

// The most wildcard attempts one match may nest.
const int kMaxMatchDepth = 16;

template <typename CHAR>
bool IsWildcard(CHAR c) {
  return c == '*' || c == '?';
}

// Advances *pattern and *string together over equal characters. Stops at an
// unescaped wildcard, at the end of either, or at a difference (on the
// backslash of an escaped pattern character).
template <typename CHAR>
void EatSameChars(const CHAR** pattern, const CHAR** string) {
  bool escaped = false;
  while (**pattern != 0 && **string != 0) {
    if (!escaped && IsWildcard(**pattern)) return;
    if (!escaped && **pattern == '\\') {
      escaped = true;
      ++*pattern;
      continue;
    }
    if (**pattern != **string) {
      if (escaped) --*pattern;
      return;
    }
    ++*pattern;
    ++*string;
    escaped = false;
  }
}

template <typename CHAR>
void EatWildcard(const CHAR** pattern) {
  while (IsWildcard(**pattern)) ++*pattern;
}

// The attempts of one match that have been made, by depth and text offset.
// Every attempt at one depth starts at the same pattern position (right after
// the depth-th unescaped wildcard), and an attempt that succeeds ends the
// whole search, so an attempt made again would fail again. Skipping it keeps
// a pattern of many '*' from backtracking through every way of splitting the
// text.
class MatchAttempts {
 public:
  explicit MatchAttempts(size_t text_length) : stride_(text_length + 1) {}

  // Whether the attempt at `depth` (1 to kMaxMatchDepth) and text `offset`
  // was made before; records it.
  bool Repeated(int depth, size_t offset) {
    if (made_.empty()) made_.resize(kMaxMatchDepth * stride_);
    const size_t index = (depth - 1) * stride_ + offset;
    const bool repeated = made_[index];
    made_[index] = true;
    return repeated;
  }

 private:
  const size_t stride_;
  std::vector<bool> made_;
};

template <typename CHAR>
bool MatchPatternT(const CHAR* text, const CHAR* eval, const CHAR* pattern, int depth,
                   MatchAttempts* attempts) {
  if (depth > kMaxMatchDepth) return false;
  if (depth > 0 && attempts->Repeated(depth, eval - text)) return false;

  EatSameChars(&pattern, &eval);
  if (*eval != 0) {
    if (*pattern == 0) return false;
    // '?' matches nothing or one character.
    if (*pattern == '?' &&
        (MatchPatternT(text, eval, pattern + 1, depth + 1, attempts) ||
         MatchPatternT(text, eval + 1, pattern + 1, depth + 1, attempts))) {
      return true;
    }
    if (*pattern != '*') return false;
    for (; *eval != 0; ++eval) {
      if (MatchPatternT(text, eval, pattern + 1, depth + 1, attempts)) return true;
    }
  }
  // The text is used up: only wildcards may remain.
  EatWildcard(&pattern);
  return *pattern == 0;
}

template <typename STR>
bool MatchPatternT(const STR& eval, const STR& pattern) {
  typedef typename STR::value_type CHAR;
  MatchAttempts attempts(std::char_traits<CHAR>::length(eval.c_str()));
  return MatchPatternT(eval.c_str(), eval.c_str(), pattern.c_str(), 0, &attempts);
}

template <typename CHAR>
size_t lcpyT(CHAR* dst, const CHAR* src, size_t dst_size) {
  for (size_t i = 0; i < dst_size; ++i) {
    if ((dst[i] = src[i]) == 0) return i;
  }
  if (dst_size != 0) dst[dst_size - 1] = 0;
  return dst_size + std::char_traits<CHAR>::length(src + dst_size);
}

}  // namespace

bool MatchPatternWide(const std::wstring& eval, const std::wstring& pattern) {
  return MatchPatternT(eval, pattern);
}

bool MatchPatternASCII(const std::string& eval, const std::string& pattern) {
  if (!IsStringASCII(eval) || !IsStringASCII(pattern)) {
    CHECK(IsStringASCII(eval) && IsStringASCII(pattern));
    return false;
  }
  return MatchPatternT(eval, pattern);
}

bool ElideString(const std::wstring& input, int max_len, std::wstring* output) {
  CHECK_GE(max_len, 0);
  const size_t length = max_len < 0 ? input.length() : static_cast<size_t>(max_len);
  if (length >= input.length()) {
    *output = input;
    return false;
  }
  std::wstring elided;
  switch (length) {
    case 0:
      break;
    case 1:
    case 2:
      elided = input.substr(0, length);
      break;
    case 3:
    case 4:
      elided = input[0] + std::wstring(length - 2, L'.') + input[input.length() - 1];
      break;
    default: {
      const size_t left = (length - 2) / 2;
      const size_t right = (length - 3) / 2;
      elided = input.substr(0, left) + L"..." + input.substr(input.length() - right);
      break;
    }
  }
  output->swap(elided);
  return true;
}

namespace base {

size_t strlcpy(char* dst, const char* src, size_t dst_size) {
  return lcpyT(dst, src, dst_size);
}

size_t wcslcpy(wchar_t* dst, const wchar_t* src, size_t dst_size) {
  return lcpyT(dst, src, dst_size);
}

}  // namespace base

#if !defined(TAVO_MACOS_FLAVOUR)
namespace {

struct EmptyStrings {
  const std::string s;
  const std::wstring ws;
  const string16 s16;
};

EmptyStrings* GetEmptyStrings() {
  return Singleton<EmptyStrings>::get();
}

}  // namespace

const std::string& EmptyString() { return GetEmptyStrings()->s; }
const std::wstring& EmptyWString() { return GetEmptyStrings()->ws; }
const string16& EmptyString16() { return GetEmptyStrings()->s16; }
#endif  // !TAVO_MACOS_FLAVOUR
