// string16: UTF-16 text as a standard string of 16-bit code units.
//
// The platform's wchar_t is 32 bits wide, so UTF-16 needs a unit type and a
// character-traits class of its own. A string16 holds code units, not code
// points: a character above U+FFFF takes a surrogate pair, and nothing in the
// type enforces well-formed UTF-16. Values compare in code-unit order (units
// as unsigned 16-bit values).
#ifndef BASE_STRING16_H_
#define BASE_STRING16_H_

#include <stddef.h>

#include <ostream>
#include <string>

#include "base/basictypes.h"

// One UTF-16 code unit.
typedef unsigned short char16;

namespace base {

// Unit counterparts of the C library's memory functions; counts are in units.

// 0 when the first `n` units are equal; otherwise -1 or 1 by the first
// differing pair, compared as unsigned values. 0 when `n` is 0.
int c16memcmp(const char16* s1, const char16* s2, size_t n);
// The number of units before the first unit of value 0.
size_t c16len(const char16* s);
// The first of the first `n` units equal to `c`, or null.
const char16* c16memchr(const char16* s, char16 c, size_t n);
// Copies `n` units; the ranges may overlap. Returns s1.
char16* c16memmove(char16* s1, const char16* s2, size_t n);
// Copies `n` units; the ranges must not overlap. Returns s1.
char16* c16memcpy(char16* s1, const char16* s2, size_t n);
// Stores `c` into `n` units. Returns s.
char16* c16memset(char16* s, char16 c, size_t n);

struct string16_char_traits {
  typedef char16 char_type;
  typedef int int_type;
  typedef std::streamoff off_type;
  typedef std::mbstate_t state_type;
  typedef std::fpos<state_type> pos_type;

  static void assign(char_type& c1, const char_type& c2) { c1 = c2; }
  static bool eq(const char_type& c1, const char_type& c2) { return c1 == c2; }
  static bool lt(const char_type& c1, const char_type& c2) { return c1 < c2; }

  static int compare(const char_type* s1, const char_type* s2, size_t n) {
    return c16memcmp(s1, s2, n);
  }
  static size_t length(const char_type* s) { return c16len(s); }
  static const char_type* find(const char_type* s, size_t n, const char_type& a) {
    return c16memchr(s, a, n);
  }
  static char_type* move(char_type* s1, const char_type* s2, size_t n) {
    return c16memmove(s1, s2, n);
  }
  static char_type* copy(char_type* s1, const char_type* s2, size_t n) {
    return c16memcpy(s1, s2, n);
  }
  static char_type* assign(char_type* s, size_t n, char_type a) {
    return c16memset(s, a, n);
  }

  static int_type not_eof(const int_type& c) { return eq_int_type(c, eof()) ? 0 : c; }
  static char_type to_char_type(const int_type& c) { return static_cast<char_type>(c); }
  static int_type to_int_type(const char_type& c) { return c; }
  static bool eq_int_type(const int_type& c1, const int_type& c2) { return c1 == c2; }
  static int_type eof() { return -1; }
};

}  // namespace base

typedef std::basic_string<char16, base::string16_char_traits> string16;

// The one instantiation lives in the library.
extern template class std::basic_string<char16, base::string16_char_traits>;

namespace base {

// Writes the UTF-8 form of `str` (every ill-formed unit, such as a lone
// surrogate, becomes U+FFFD). This is how string16 values reach log records.
std::ostream& operator<<(std::ostream& out, const string16& str);

}  // namespace base

#endif  // BASE_STRING16_H_
