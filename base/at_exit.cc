#include "base/at_exit.h"

#include "base/logging.h"

namespace base {

namespace {

// The current manager; managers are made and destroyed while no other thread
// uses them, so it needs no lock.
AtExitManager* g_top_manager = NULL;

}  // namespace

AtExitManager::AtExitManager() : next_manager_(NULL) {
  CHECK(!g_top_manager);
  g_top_manager = this;
}

AtExitManager::AtExitManager(bool shadow) : next_manager_(g_top_manager) {
  CHECK(shadow || !g_top_manager);
  g_top_manager = this;
}

AtExitManager::~AtExitManager() {
  if (!g_top_manager) {
    CHECK(false) << "Tried to ~AtExitManager without an AtExitManager";
    return;
  }
  if (g_top_manager != this) {
    // Running another manager's callbacks would delete what it still owns.
    CHECK(g_top_manager == this);
    return;
  }
  ProcessCallbacksNow();
  g_top_manager = next_manager_;
}

void AtExitManager::RegisterCallback(AtExitCallbackType func, void* param) {
  if (!g_top_manager) {
    CHECK(false) << "Tried to RegisterCallback without an AtExitManager";
    return;
  }
  if (!func) {
    CHECK(func);
    return;
  }
  MutexLock lock(&g_top_manager->mu_);
  g_top_manager->stack_.push(CallbackAndParam(func, param));
}

void AtExitManager::ProcessCallbacksNow() {
  if (!g_top_manager) {
    CHECK(false) << "Tried to ProcessCallbacksNow without an AtExitManager";
    return;
  }
  MutexLock lock(&g_top_manager->mu_);
  while (!g_top_manager->stack_.empty()) {
    CallbackAndParam callback = g_top_manager->stack_.top();
    g_top_manager->stack_.pop();
    callback.func_(callback.param_);
  }
}

}  // namespace base
