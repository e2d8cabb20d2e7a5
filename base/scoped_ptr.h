// Sole owners of one heap object (scoped_ptr) or one heap array
// (scoped_array).
//
// The owner deletes what it holds when it is destroyed and when it is reset to
// a different pointer; resetting to the pointer already held does nothing.
// Objects come from plain new (arrays from array new) and are deleted through
// their own destructor. Owners are not copyable and do no locking: one owner
// serves one thread at a time.
#ifndef BASE_SCOPED_PTR_H_
#define BASE_SCOPED_PTR_H_

#include <stddef.h>

// The null test of scoped_ptr::operator-> stays live in every build type, so
// it is compiled with NDEBUG lifted; the assert macro is restored below.
#ifdef NDEBUG
#define TAVO_SCOPED_PTR_RESTORE_NDEBUG
#undef NDEBUG
#endif
#include <assert.h>

template <class C>
class scoped_ptr {
 public:
  typedef C element_type;

  // Takes ownership of `p`, which may be null.
  explicit scoped_ptr(C* p = NULL) : ptr_(p) {}

  ~scoped_ptr() { delete ptr_; }

  // Deletes the held object, unless `p` is that object, and holds `p`.
  void reset(C* p = NULL) {
    if (p != ptr_) {
      delete ptr_;
      ptr_ = p;
    }
  }

  // Aborts the process with the C library's assertion text when empty.
  C& operator*() const {
    assert(ptr_ != NULL);
    return *ptr_;
  }
  C* operator->() const {
    assert(ptr_ != NULL);
    return ptr_;
  }
  // The held pointer, possibly null; ownership stays here.
  C* get() const { return ptr_; }

  bool operator==(C* p) const { return ptr_ == p; }
  bool operator!=(C* p) const { return ptr_ != p; }

  void swap(scoped_ptr& p2) {
    C* tmp = ptr_;
    ptr_ = p2.ptr_;
    p2.ptr_ = tmp;
  }

  // Hands the held pointer to the caller and holds null; deletes nothing.
  C* release() {
    C* retval = ptr_;
    ptr_ = NULL;
    return retval;
  }

 private:
  C* ptr_;

  // Comparing owners of other types is never meant.
  template <class C2>
  bool operator==(scoped_ptr<C2> const& p2) const;
  template <class C2>
  bool operator!=(scoped_ptr<C2> const& p2) const;

  scoped_ptr(const scoped_ptr&);
  void operator=(const scoped_ptr&);
};

template <class C>
void swap(scoped_ptr<C>& p1, scoped_ptr<C>& p2) {
  p1.swap(p2);
}

template <class C>
bool operator==(C* p1, const scoped_ptr<C>& p2) {
  return p1 == p2.get();
}

template <class C>
bool operator!=(C* p1, const scoped_ptr<C>& p2) {
  return p1 != p2.get();
}

template <class C>
class scoped_array {
 public:
  typedef C element_type;

  // Takes ownership of the array `p` (from array new), which may be null.
  explicit scoped_array(C* p = NULL) : array_(p) {}

  ~scoped_array() { delete[] array_; }

  // Deletes the held array, unless `p` is that array, and holds `p`.
  void reset(C* p = NULL) {
    if (p != array_) {
      delete[] array_;
      array_ = p;
    }
  }

  // No bounds test: the caller keeps i within the array.
  C& operator[](ptrdiff_t i) const { return array_[i]; }

  C* get() const { return array_; }

  bool operator==(C* p) const { return array_ == p; }
  bool operator!=(C* p) const { return array_ != p; }

  void swap(scoped_array& p2) {
    C* tmp = array_;
    array_ = p2.array_;
    p2.array_ = tmp;
  }

  // Hands the held array to the caller and holds null; deletes nothing.
  C* release() {
    C* retval = array_;
    array_ = NULL;
    return retval;
  }

 private:
  C* array_;

  template <class C2>
  bool operator==(scoped_array<C2> const& p2) const;
  template <class C2>
  bool operator!=(scoped_array<C2> const& p2) const;

  scoped_array(const scoped_array&);
  void operator=(const scoped_array&);
};

template <class C>
void swap(scoped_array<C>& p1, scoped_array<C>& p2) {
  p1.swap(p2);
}

template <class C>
bool operator==(C* p1, const scoped_array<C>& p2) {
  return p1 == p2.get();
}

template <class C>
bool operator!=(C* p1, const scoped_array<C>& p2) {
  return p1 != p2.get();
}

#ifdef TAVO_SCOPED_PTR_RESTORE_NDEBUG
#undef TAVO_SCOPED_PTR_RESTORE_NDEBUG
#define NDEBUG 1
#include <assert.h>
#endif

#endif  // BASE_SCOPED_PTR_H_
