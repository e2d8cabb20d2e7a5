// Shared owner of one heap object with an atomically counted, separately
// allocated count block.
//
// Every shared_ptr made from the same pointer (by copying) shares one count
// block; the last one destroyed deletes the object, then frees the block.
// Distinct shared_ptr objects that share a block may be copied and destroyed
// in different threads at once. One shared_ptr object itself must not be
// assigned or reset while another thread reads it.
#ifndef BASE_SHARED_PTR_H_
#define BASE_SHARED_PTR_H_

#include <stddef.h>

#include "base/atomic.h"
#include "base/basictypes.h"

namespace base {

// The counts shared by the owners of one object. refcount_ counts the owners;
// weak_count_ counts one for all of them together, so the block outlives the
// object.
class SharedPtrControlBlock {
 private:
  template <typename T>
  friend class shared_ptr;

  SharedPtrControlBlock() : refcount_(1), weak_count_(1) {}

  volatile int32 refcount_;
  volatile int32 weak_count_;
};

template <typename T>
class shared_ptr {
 public:
  typedef T element_type;

  // Takes ownership of `ptr` (from plain new). A null pointer gets no count
  // block, and copies of such an owner stay empty.
  explicit shared_ptr(T* ptr = NULL)
      : ptr_(ptr), control_block_(ptr != NULL ? new SharedPtrControlBlock : NULL) {}

  shared_ptr(const shared_ptr<T>& other) : ptr_(other.ptr_), control_block_(other.control_block_) {
    if (control_block_ != NULL) AtomicIncrement(&control_block_->refcount_);
  }

  // Drops this owner's reference: the last owner deletes the object and then
  // frees the count block.
  ~shared_ptr() {
    if (ptr_ == NULL) return;
    if (AtomicDecrement(&control_block_->refcount_) == 0) {
      delete ptr_;
      if (AtomicDecrement(&control_block_->weak_count_) == 0) {
        delete control_block_;
      }
    }
  }

  // Shares `other`'s object; assigning an owner of the same object changes
  // nothing.
  shared_ptr<T>& operator=(const shared_ptr<T>& other) {
    if (ptr_ != other.ptr_) {
      shared_ptr<T> tmp(other);
      swap(tmp);
    }
    return *this;
  }

  // Drops the current reference and owns `p` alone, unless `p` is the object
  // already held.
  void reset(T* p = NULL) {
    if (p != ptr_) {
      shared_ptr<T> tmp(p);
      swap(tmp);
    }
  }

  void swap(shared_ptr<T>& other) {
    T* ptr = ptr_;
    ptr_ = other.ptr_;
    other.ptr_ = ptr;
    SharedPtrControlBlock* block = control_block_;
    control_block_ = other.control_block_;
    other.control_block_ = block;
  }

  T* get() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  T* operator->() const { return ptr_; }

  // The number of owners sharing the object; 0 when empty. Owners in other
  // threads may come and go meanwhile; the count is read with acquire order,
  // so a thread that sees itself as the only owner also sees every change
  // the former owners made to the object before they let it go.
  int32 use_count() const {
    return control_block_ != NULL ? __atomic_load_n(&control_block_->refcount_, __ATOMIC_ACQUIRE)
                                  : 0;
  }
  bool unique() const { return use_count() == 1; }

 private:
  T* ptr_;
  SharedPtrControlBlock* control_block_;
};

}  // namespace base

#endif  // BASE_SHARED_PTR_H_
