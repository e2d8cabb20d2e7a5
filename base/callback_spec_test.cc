/*
 * Exercises NewPermanentCallback with reference and value arguments. It then compares the one-shot
 * and permanent forms of _FunctionResultCallback_1_3 by counting destructions of a member whose
 * destructor increments a counter.
 */
#include "base/callback_spec.h"

#include <string>
#include <vector>

#include "base/scoped_ptr.h"
#include "gtest/gtest.h"

namespace base {
namespace {

typedef std::vector<std::string> Lines;

bool Collect(const std::string& key, const std::string& value, Lines* lines) {
  lines->push_back(key + "=" + value);
  // The result lets a visitor stop early: any key but "stop" gives true.
  return key != "stop";
}

int Sum(int a, char b, int bound) { return a + b + bound; }

TEST(CallbackTest, PermanentCallbackPassesTheBoundArgumentLast) {
  Lines lines;
  scoped_ptr<ResultCallback2<bool, const std::string&, const std::string&> > callback(
      NewPermanentCallback(&Collect, &lines));
  EXPECT_TRUE(callback->Run("a", "1"));
  EXPECT_FALSE(callback->Run("stop", "2"));
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("a=1", lines[0]);
  EXPECT_EQ("stop=2", lines[1]);
}

TEST(CallbackTest, ValueArguments) {
  scoped_ptr<ResultCallback2<int, int, char> > callback(NewPermanentCallback(&Sum, 100));
  // The bound 100 is passed last, so Run(2, 3) calls Sum(2, 3, 100); the char 3 is added as its
  // numeric value.
  EXPECT_EQ(100 + 2 + 3, callback->Run(2, 3));
  EXPECT_EQ(100 - 1 + 0, callback->Run(-1, 0));
}

// A visitor target whose destruction is observable.
struct Probe {
  int* deleted;
  ~Probe() { ++*deleted; }
};

template <bool del>
class ObservedCallback : public _FunctionResultCallback_1_3<del, int, int, char, int> {
 public:
  // Binds Sum with 1 as the third argument, so Run(1, 2) returns 1 + 2 + 1 = 4 in both forms.
  ObservedCallback(int* deleted)
      : _FunctionResultCallback_1_3<del, int, int, char, int>(&Sum, 1), probe_{deleted} {}

 private:
  Probe probe_;
};

TEST(CallbackTest, OneShotDeletesItselfAndPermanentDoesNot) {
  int deleted = 0;
  ResultCallback2<int, int, char>* one_shot = new ObservedCallback<true>(&deleted);
  EXPECT_EQ(4, one_shot->Run(1, 2));
  // The one-shot form deleted itself inside Run, destroying its probe. The permanent one survives
  // two runs and is destroyed only by the explicit delete.
  EXPECT_EQ(1, deleted);

  ResultCallback2<int, int, char>* permanent = new ObservedCallback<false>(&deleted);
  EXPECT_EQ(4, permanent->Run(1, 2));
  EXPECT_EQ(4, permanent->Run(1, 2));
  EXPECT_EQ(1, deleted);
  delete permanent;
  EXPECT_EQ(2, deleted);
}

}  // namespace
}  // namespace base
