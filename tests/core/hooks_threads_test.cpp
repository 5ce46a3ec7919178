// The global hooks on several threads: a worker polling AbortMathProc sees the flag that
// another thread sets (it is atomic, so the compiler cannot keep it in a register).
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "KYR_kyrbase_core.h"

using namespace KYR_kyrbase;

namespace {

// A numerical loop as a package would write it: polls the flag and nothing else.
int64_t SpinUntilAborted() {
  int64_t Rounds = 0;
  while (!AbortMathProc) ++Rounds;
  return Rounds;
}

TEST(HooksThreads, AWorkerSeesTheAbortFlagSetByAnotherThread) {
  AbortMathProc = false;
  std::packaged_task<int64_t()> Task(SpinUntilAborted);
  std::future<int64_t> Done = Task.get_future();
  std::thread Worker(std::move(Task));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  AbortMathProc = true;
  const bool Stopped = Done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  EXPECT_TRUE(Stopped) << "the worker never saw AbortMathProc set";
  if (Stopped) {
    Worker.join();
  } else {
    Worker.detach();  // still spinning: leave it to the end of the process
  }
  AbortMathProc = false;
}

}  // namespace
