#include "base/scoped_ptr.h"

#include "gtest/gtest.h"

namespace {

// Counts its own destructions into *deleted.
class Tracked {
 public:
  explicit Tracked(int* deleted) : deleted_(deleted) {}
  ~Tracked() { ++*deleted_; }
  int value() const { return 7; }

 private:
  int* deleted_;
};

class TrackedArrayElement {
 public:
  static int deleted;
  ~TrackedArrayElement() { ++deleted; }
};
int TrackedArrayElement::deleted = 0;

TEST(ScopedPtrTest, DeletesOnDestructionAndOnResetToAnotherPointer) {
  int deleted = 0;
  {
    scoped_ptr<Tracked> owner(new Tracked(&deleted));
    EXPECT_EQ(7, owner->value());
    owner.reset(new Tracked(&deleted));
    EXPECT_EQ(1, deleted);
  }
  EXPECT_EQ(2, deleted);
}

TEST(ScopedPtrTest, ResetToTheHeldPointerKeepsTheObject) {
  int deleted = 0;
  Tracked* object = new Tracked(&deleted);
  scoped_ptr<Tracked> owner(object);
  owner.reset(owner.get());
  EXPECT_EQ(0, deleted);
  EXPECT_EQ(object, owner.get());
  owner.reset(NULL);
  EXPECT_EQ(1, deleted);
  EXPECT_TRUE(owner.get() == NULL);
}

TEST(ScopedPtrTest, ReleaseHandsOverOwnership) {
  int deleted = 0;
  Tracked* object = new Tracked(&deleted);
  {
    scoped_ptr<Tracked> owner(object);
    EXPECT_EQ(object, owner.release());
    EXPECT_TRUE(owner == NULL);
  }
  EXPECT_EQ(0, deleted);
  delete object;
}

TEST(ScopedPtrTest, Swap) {
  int deleted = 0;
  Tracked* a = new Tracked(&deleted);
  scoped_ptr<Tracked> first(a);
  scoped_ptr<Tracked> second;
  swap(first, second);
  EXPECT_TRUE(first.get() == NULL);
  EXPECT_TRUE(a == second);
  EXPECT_EQ(0, deleted);
}

TEST(ScopedPtrDeathTest, ArrowOnAnEmptyOwnerAborts) {
  scoped_ptr<Tracked> empty;
  EXPECT_TRUE(empty.get() == NULL);
  EXPECT_DEATH(empty->value(), "base/scoped_ptr.h.*Assertion");
}

TEST(ScopedArrayTest, DeletesWithArrayDelete) {
  TrackedArrayElement::deleted = 0;
  {
    scoped_array<TrackedArrayElement> owner(new TrackedArrayElement[3]);
    owner.reset(owner.get());
    EXPECT_EQ(0, TrackedArrayElement::deleted);
    owner.reset(new TrackedArrayElement[2]);
    EXPECT_EQ(3, TrackedArrayElement::deleted);
  }
  EXPECT_EQ(5, TrackedArrayElement::deleted);

  scoped_array<char> chars(new char[4]);
  chars[3] = 'x';
  EXPECT_EQ('x', chars.get()[3]);
  char* raw = chars.release();
  EXPECT_TRUE(chars.get() == NULL);
  delete[] raw;
}

}  // namespace
