#include "base/shared_ptr.h"

#include <pthread.h>

#include <vector>

#include "gtest/gtest.h"

namespace base {
namespace {

class Tracked {
 public:
  explicit Tracked(int* deleted) : deleted_(deleted) {}
  ~Tracked() { __atomic_add_fetch(deleted_, 1, __ATOMIC_RELAXED); }

 private:
  int* deleted_;
};

TEST(SharedPtrTest, NullOwnerHasNoCountBlock) {
  shared_ptr<Tracked> empty;
  EXPECT_EQ(0, empty.use_count());
  shared_ptr<Tracked> copy(empty);
  EXPECT_TRUE(copy.get() == NULL);
  EXPECT_EQ(0, copy.use_count());
}

TEST(SharedPtrTest, LastOfThreeCopiesDeletesInAnyOrder) {
  // Destruction orders of three copies: by index of the copy destroyed first
  // and second.
  const int orders[][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (size_t o = 0; o < sizeof(orders) / sizeof(orders[0]); ++o) {
    int deleted = 0;
    shared_ptr<Tracked>* copies[3];
    copies[0] = new shared_ptr<Tracked>(new Tracked(&deleted));
    copies[1] = new shared_ptr<Tracked>(*copies[0]);
    copies[2] = new shared_ptr<Tracked>(*copies[1]);
    EXPECT_EQ(3, copies[2]->use_count());
    delete copies[orders[o][0]];
    delete copies[orders[o][1]];
    EXPECT_EQ(0, deleted) << "order " << o;
    EXPECT_TRUE(copies[orders[o][2]]->unique());
    delete copies[orders[o][2]];
    EXPECT_EQ(1, deleted) << "order " << o;
  }
}

TEST(SharedPtrTest, SelfAssignmentChangesNoCount) {
  int deleted = 0;
  shared_ptr<Tracked> owner(new Tracked(&deleted));
  shared_ptr<Tracked> copy(owner);
  shared_ptr<Tracked>& alias = owner;
  owner = alias;
  owner = copy;
  EXPECT_EQ(2, owner.use_count());
  EXPECT_EQ(0, deleted);
}

TEST(SharedPtrTest, AssignmentAndResetDropTheOldReference) {
  int deleted_a = 0, deleted_b = 0;
  shared_ptr<Tracked> a(new Tracked(&deleted_a));
  shared_ptr<Tracked> b(new Tracked(&deleted_b));
  a = b;
  EXPECT_EQ(1, deleted_a);
  EXPECT_EQ(2, b.use_count());
  Tracked* held = b.get();
  b.reset(held);
  EXPECT_EQ(2, b.use_count());
  b.reset(NULL);
  EXPECT_EQ(0, b.use_count());
  EXPECT_EQ(0, deleted_b);
  a.reset();
  EXPECT_EQ(1, deleted_b);
}

struct ThreadArgs {
  const shared_ptr<Tracked>* source;
};

void* CopyManyTimes(void* arg) {
  const shared_ptr<Tracked>* source = static_cast<ThreadArgs*>(arg)->source;
  std::vector<shared_ptr<Tracked> > copies;
  for (int round = 0; round < 200; ++round) {
    for (int i = 0; i < 50; ++i) copies.push_back(*source);
    copies.clear();
  }
  return NULL;
}

TEST(SharedPtrTest, CountsStayExactAcrossThreads) {
  int deleted = 0;
  {
    shared_ptr<Tracked> owner(new Tracked(&deleted));
    ThreadArgs args = {&owner};
    pthread_t threads[4];
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(0, pthread_create(&threads[i], NULL, &CopyManyTimes, &args));
    }
    for (int i = 0; i < 4; ++i) pthread_join(threads[i], NULL);
    EXPECT_EQ(1, owner.use_count());
    EXPECT_EQ(0, deleted);
  }
  EXPECT_EQ(1, deleted);
}

}  // namespace
}  // namespace base
