// A non-owning view of a run of bytes: a pointer and a length.
//
// A StringPiece is passed by value or by const reference wherever a function
// only reads text. It owns nothing: the string, literal or buffer it was made
// from must outlive it. Embedded NUL bytes are ordinary bytes; only the
// constructor from a NUL-terminated string stops at one.
//
// The searches mirror std::string's and return an index into the view or npos.
// No member allocates. A view is a plain value: distinct views may be used from
// any number of threads.
#ifndef BASE_STRING_PIECE_H_
#define BASE_STRING_PIECE_H_

#include <stddef.h>
#include <string.h>

#include <iosfwd>
#include <iterator>
#include <string>

namespace base {

class StringPiece {
 public:
  typedef size_t size_type;
  typedef const char* iterator;
  typedef std::reverse_iterator<const char*> const_reverse_iterator;

  static const size_type npos;

  StringPiece() : ptr_(NULL), length_(0) {}
  StringPiece(const char* str)  // NOLINT: implicit by design
      : ptr_(str), length_(str == NULL ? 0 : strlen(str)) {}
  StringPiece(const std::string& str)  // NOLINT: implicit by design
      : ptr_(str.data()), length_(str.size()) {}
  StringPiece(const char* offset, size_type len) : ptr_(offset), length_(len) {}

  const char* data() const { return ptr_; }
  size_type size() const { return length_; }
  size_type length() const { return length_; }
  bool empty() const { return length_ == 0; }

  void clear() {
    ptr_ = NULL;
    length_ = 0;
  }
  void set(const char* data, size_type len) {
    ptr_ = data;
    length_ = len;
  }
  void set(const char* str) {
    ptr_ = str;
    length_ = str == NULL ? 0 : strlen(str);
  }
  void set(const void* data, size_type len) {
    ptr_ = static_cast<const char*>(data);
    length_ = len;
  }

  // No bounds test: the caller keeps i < size().
  char operator[](size_type i) const { return ptr_[i]; }

  // The caller keeps n <= size().
  void remove_prefix(size_type n) {
    ptr_ += n;
    length_ -= n;
  }
  void remove_suffix(size_type n) { length_ -= n; }

  // Negative, zero or positive as this view sorts before, equal to or after
  // `x`, bytes compared as unsigned values, a proper prefix first.
  int compare(const StringPiece& x) const {
    size_type n = length_ < x.length_ ? length_ : x.length_;
    int r = n == 0 ? 0 : wordmemcmp(ptr_, x.ptr_, n);
    if (r != 0) return r;
    if (length_ < x.length_) return -1;
    if (length_ > x.length_) return 1;
    return 0;
  }

  std::string as_string() const { return empty() ? std::string() : std::string(ptr_, length_); }

  // Replaces the contents of *target with the viewed bytes.
  void CopyToString(std::string* target) const;
  // Appends the viewed bytes to *target.
  void AppendToString(std::string* target) const;

  bool starts_with(const StringPiece& x) const {
    return length_ >= x.length_ && (x.length_ == 0 || wordmemcmp(ptr_, x.ptr_, x.length_) == 0);
  }
  bool ends_with(const StringPiece& x) const {
    return length_ >= x.length_ &&
           (x.length_ == 0 || wordmemcmp(ptr_ + (length_ - x.length_), x.ptr_, x.length_) == 0);
  }

  iterator begin() const { return ptr_; }
  iterator end() const { return ptr_ + length_; }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(ptr_ + length_); }
  const_reverse_iterator rend() const { return const_reverse_iterator(ptr_); }

  size_type max_size() const { return length_; }
  size_type capacity() const { return length_; }

  // Copies min(n, size() - pos) bytes from `pos` into `buf`, without a
  // terminating NUL, and returns the count. A pos past the end copies nothing.
  size_type copy(char* buf, size_type n, size_type pos = 0) const;

  // The first occurrence at or after `pos`. An empty `s` is found at `pos`
  // itself for every pos <= size().
  size_type find(const StringPiece& s, size_type pos = 0) const;
  size_type find(char c, size_type pos = 0) const;
  // The last occurrence that starts at or before `pos`. An empty `s` gives
  // min(size(), pos).
  size_type rfind(const StringPiece& s, size_type pos = npos) const;
  size_type rfind(char c, size_type pos = npos) const;

  // Set searches; the bytes of `s` form the set. An empty view gives npos.
  size_type find_first_of(const StringPiece& s, size_type pos = 0) const;
  size_type find_first_of(char c, size_type pos = 0) const { return find(c, pos); }
  size_type find_first_not_of(const StringPiece& s, size_type pos = 0) const;
  size_type find_first_not_of(char c, size_type pos = 0) const;
  size_type find_last_of(const StringPiece& s, size_type pos = npos) const;
  size_type find_last_of(char c, size_type pos = npos) const { return rfind(c, pos); }
  size_type find_last_not_of(const StringPiece& s, size_type pos = npos) const;
  size_type find_last_not_of(char c, size_type pos = npos) const;

  // A view of at most `n` bytes from `pos`; both are lowered to fit. Never fails.
  StringPiece substr(size_type pos, size_type n = npos) const;

  static int wordmemcmp(const char* p, const char* p2, size_type N) { return memcmp(p, p2, N); }

 private:
  const char* ptr_;
  size_type length_;
};

// Equal sizes and equal bytes; two empty views are equal whatever their pointers.
bool operator==(const StringPiece& x, const StringPiece& y);

inline bool operator!=(const StringPiece& x, const StringPiece& y) { return !(x == y); }
inline bool operator<(const StringPiece& x, const StringPiece& y) { return x.compare(y) < 0; }
inline bool operator>(const StringPiece& x, const StringPiece& y) { return y < x; }
inline bool operator<=(const StringPiece& x, const StringPiece& y) { return !(y < x); }
inline bool operator>=(const StringPiece& x, const StringPiece& y) { return !(x < y); }

// Writes exactly size() bytes, unformatted (no width or fill).
std::ostream& operator<<(std::ostream& o, const StringPiece& piece);

}  // namespace base

#endif  // BASE_STRING_PIECE_H_
