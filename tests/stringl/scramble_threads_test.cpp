// The scrambling tables and the runtime's generator on several threads: InitScramble
// builds its tables from a generator state of its own, so draws on another thread
// cannot disturb them. (Run by scripts/tsan.sh; the race on RandSeed itself is the
// documented one and is suppressed there.)
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "KYR_stringl.h"

using namespace KYR_runtime;
using namespace KYR_stringl;

namespace {

String AllCodes() {
  String S;
  for (int C = 0; C < 256; ++C) S.push_back(static_cast<Char>(C));
  return S;
}

TEST(ScrambleThreads, InitScrambleIsNotDisturbedByRandomOnAnotherThread) {
  const String Codes = AllCodes();
  InitScramble(1234);
  const String Expected = Scramble(Codes);

  std::atomic<bool> Stop{false};
  std::thread Drawer([&] {
    while (!Stop.load(std::memory_order_relaxed)) (void)Random(1000);
  });
  int Wrong = 0;
  for (int I = 0; I < 20000; ++I) {
    InitScramble(1234);
    if (Scramble(Codes) != Expected) ++Wrong;
  }
  Stop = true;
  Drawer.join();
  EXPECT_EQ(Wrong, 0);
  InitScramble(DefaultScrambleSeed);
}

}  // namespace
