// The SHA-1 engine behind the public digest functions: a context that takes bytes in
// pieces, with a portable block function and one on the SHA extensions of x86-64
// (SHA-NI). Tests name a path to check each.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace KYR_dstruct::detail {

enum class TSha1Path {
  Auto,      // the fastest path the processor has
  Portable,  // plain C++
  ShaNi,     // SHA extensions (x86-64)
};

// True when this processor (and build) can run Path.
bool Sha1PathAvailable(TSha1Path Path);

// Processes N 64-byte blocks at Data into the five state words.
using TSha1Blocks = void (*)(uint32_t State[5], const uint8_t* Data, size_t N);

// A running digest: five state words, the byte count and a partial block. Its memory
// is wiped when it goes out of scope.
class TSha1Context {
 public:
  // An unavailable path falls back to the portable one.
  explicit TSha1Context(TSha1Path Path = TSha1Path::Auto);
  ~TSha1Context();
  TSha1Context(const TSha1Context&) = delete;
  TSha1Context& operator=(const TSha1Context&) = delete;

  void Update(const uint8_t* Data, size_t N);
  // Pads, processes the last blocks and returns the digest; the context is spent.
  std::array<uint8_t, 20> Final();

 private:
  TSha1Blocks FBlocks;
  uint32_t FState[5];
  uint64_t FBytes = 0;
  uint8_t FBlock[64];
  size_t FFill = 0;
};

#if defined(__x86_64__)
void Sha1BlocksShaNi(uint32_t State[5], const uint8_t* Data, size_t N);
#endif

}  // namespace KYR_dstruct::detail
