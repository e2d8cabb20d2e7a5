// base::AtExitManager: a stack of exit callbacks owned by the host program.
//
// The host creates one manager, typically at the start of main; singletons
// register their deletion with it on first use. Destroying the manager runs
// the callbacks in reverse order of registration, each once:
//
//   int main() {
//     base::AtExitManager exit_manager;
//     ...
//   }
//
// Nothing in the library creates a manager; registering without one is a
// failed check. Managers are created and destroyed while no other thread
// uses them; RegisterCallback and ProcessCallbacksNow may be called from any
// thread and hold the manager's mutex, also while the callbacks run, so a
// callback must not register another callback (it would block forever).
#ifndef BASE_AT_EXIT_H_
#define BASE_AT_EXIT_H_

#include <stack>

#include "base/basictypes.h"
#include "base/mutex.h"

namespace base {

class AtExitManager {
 public:
  typedef void (*AtExitCallbackType)(void*);

  // Becomes the current manager. A second manager while one exists is a
  // failed check "Check failed: !g_top_manager. ".
  AtExitManager();

  // Runs the callbacks and makes the previous manager (if this one shadows
  // it) current again. Destroying a manager that is not current is a failed
  // check.
  ~AtExitManager();

  // Pushes func(param) onto the current manager's stack. Without a manager,
  // or with a null func, a failed check; if that returns, nothing is pushed.
  static void RegisterCallback(AtExitCallbackType func, void* param);

  // Pops and runs every callback of the current manager, last registered
  // first. Without a manager a failed check; if that returns, nothing runs.
  static void ProcessCallbacksNow();

 protected:
  // With shadow true the new manager is stacked on top of the current one,
  // which it restores when destroyed; with false this is the public
  // constructor's check.
  explicit AtExitManager(bool shadow);

 private:
  struct CallbackAndParam {
    CallbackAndParam(AtExitCallbackType func, void* param) : func_(func), param_(param) {}
    AtExitCallbackType func_;
    void* param_;
  };

  Mutex mu_;  // guards stack_
  std::stack<CallbackAndParam> stack_;
  AtExitManager* next_manager_;

  DISALLOW_COPY_AND_ASSIGN(AtExitManager);
};

}  // namespace base

#endif  // BASE_AT_EXIT_H_
