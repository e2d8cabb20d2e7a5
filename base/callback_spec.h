// Callbacks that visit pairs of values, for example the key and value of each
// metadata entry of a table.
//
// A ResultCallback2 is run with two arguments and returns a result. The one
// implementation wraps a function of three arguments and binds the third:
//
//   bool Collect(const std::string& key, const std::string& value, List* list);
//   base::ResultCallback2<bool, const std::string&, const std::string&>* cb =
//       base::NewPermanentCallback(&Collect, list);
//   cb->Run("k", "v");  // calls Collect("k", "v", list)
//   delete cb;
//
// A permanent callback may be run any number of times and belongs to whoever
// made it. Callbacks do no locking.
#ifndef BASE_CALLBACK_SPEC_H_
#define BASE_CALLBACK_SPEC_H_

#include "base/basictypes.h"

namespace base {

template <class R, class Arg1, class Arg2>
class ResultCallback2 {
 public:
  virtual ~ResultCallback2() {}
  virtual R Run(Arg1 arg1, Arg2 arg2) = 0;
};

// Calls function_(arg1, arg2, arg3_). With `del` true the callback is a
// one-shot: Run deletes it after the call. With `del` false it is permanent
// and never deletes itself.
template <bool del, class R, class Arg1, class Arg2, class Arg3>
class _FunctionResultCallback_1_3 : public ResultCallback2<R, Arg1, Arg2> {
 public:
  typedef R (*FunctionSignature)(Arg1, Arg2, Arg3);
  typedef Arg3 BoundType;

  _FunctionResultCallback_1_3(FunctionSignature function, Arg3 arg3)
      : function_(function), arg3_(arg3) {}

  R Run(Arg1 arg1, Arg2 arg2) override {
    if (!del) return (*function_)(arg1, arg2, arg3_);
    R result = (*function_)(arg1, arg2, arg3_);
    delete this;
    return result;
  }

 private:
  FunctionSignature function_;
  Arg3 arg3_;

  DISALLOW_COPY_AND_ASSIGN(_FunctionResultCallback_1_3);
};

// A new permanent callback that calls `function` with its two arguments and
// `arg3` (converted to the function's third parameter type). The caller owns
// it and deletes it when done.
template <class R, class Arg1, class Arg2, class Arg3>
ResultCallback2<R, Arg1, Arg2>* NewPermanentCallback(
    R (*function)(Arg1, Arg2, Arg3),
    typename _FunctionResultCallback_1_3<false, R, Arg1, Arg2, Arg3>::BoundType arg3) {
  return new _FunctionResultCallback_1_3<false, R, Arg1, Arg2, Arg3>(function, arg3);
}

}  // namespace base

#endif  // BASE_CALLBACK_SPEC_H_
