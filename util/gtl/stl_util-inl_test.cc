/*
 * Checks that the deletion helpers run each object's destructor once, skip null elements, clear
 * the container and accept a null container. Tracked counts its destructions through a shared
 * counter.
 */
#include "util/gtl/stl_util-inl.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace gtl {
namespace {

class Tracked {
 public:
  Tracked(int key, int* deleted) : key_(key), deleted_(deleted) {}
  ~Tracked() { ++*deleted_; }
  int key() const { return key_; }

 private:
  int key_;
  int* deleted_;
};

// Orders by a field of the object, so the container reads its elements.
struct ByKey {
  bool operator()(const Tracked* a, const Tracked* b) const { return a->key() < b->key(); }
};

TEST(StlUtilTest, DeleteElementsOfAVector) {
  int deleted = 0;
  std::vector<Tracked*> v;
  for (int i = 0; i < 3; ++i) v.push_back(new Tracked(i, &deleted));
  v.push_back(NULL);
  STLDeleteElements(&v);
  // The null element deletes nothing, so the count is three, not four.
  EXPECT_EQ(3, deleted);
  EXPECT_TRUE(v.empty());

  // The cast gives the template its type for a null argument.
  STLDeleteElements(static_cast<std::vector<Tracked*>*>(NULL));
}

TEST(StlUtilTest, DeleteElementsOfAnOrderedMultiset) {
  int deleted = 0;
  std::multiset<Tracked*, ByKey> s;
  s.insert(new Tracked(2, &deleted));
  s.insert(new Tracked(1, &deleted));
  // Two equal keys check that each duplicate is deleted once.
  s.insert(new Tracked(2, &deleted));
  STLDeleteElements(&s);
  EXPECT_EQ(3, deleted);
  EXPECT_TRUE(s.empty());
}

TEST(StlUtilTest, DeleteValuesOfAMap) {
  int deleted = 0;
  std::map<std::string, Tracked*> m;
  m["a"] = new Tracked(1, &deleted);
  m["b"] = new Tracked(2, &deleted);
  STLDeleteValues(&m);
  EXPECT_EQ(2, deleted);
  EXPECT_TRUE(m.empty());

  STLDeleteValues(static_cast<std::map<std::string, Tracked*>*>(NULL));
}

}  // namespace
}  // namespace gtl
