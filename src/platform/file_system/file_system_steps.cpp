// See file_system_steps.h; what tests set here is declared in file_system_testing.h.
#include "platform/file_system/file_system_steps.h"

#include <atomic>

namespace platform {
namespace {

// Writes left until one fails; 0: none is made to fail.
std::atomic<int> writes_until_failure{0};

// Called at each step of a save; null: nothing is.
void (*save_step_hook)(SaveStep) = nullptr;

}  // namespace

void ReachSaveStep(SaveStep step) {
  if (save_step_hook) save_step_hook(step);
}

bool NextWriteFails() {
  int left = writes_until_failure.load();
  while (left > 0 && !writes_until_failure.compare_exchange_weak(left, left - 1)) {
  }
  return left == 1;
}

void FailNthWriteForTesting(int n) { writes_until_failure.store(n > 0 ? n : 0); }

void SetSaveStepHookForTesting(void (*hook)(SaveStep)) { save_step_hook = hook; }

}  // namespace platform
