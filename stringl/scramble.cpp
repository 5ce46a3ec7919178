// The character-permutation scrambler.
#include "KYR_stringl_words.h"

#include <array>
#include <cstdint>

#include "stringl/internal/init.h"

using namespace KYR_runtime;

namespace KYR_stringl {
namespace {

// One pair of tables for the whole process; entry 0 of both is always 0.
constinit std::array<uint8_t, 256> EncodeTable{};
constinit std::array<uint8_t, 256> DecodeTable{};

String MapThrough(const String& S, const std::array<uint8_t, 256>& Table) {
  String R(S.size(), u'\0');
  for (size_t I = 0; I < S.size(); ++I) R[I] = Table[S[I] & 0xFF];
  return R;
}

}  // namespace

// The tables come from a generator state of their own, stepped exactly like the runtime's
// (RandSeed = RandSeed * 134775813 + 1, Random(n) = high 32 bits of RandSeed * n), so a
// seed gives the same tables as drawing from the runtime's generator, and another thread
// drawing random numbers meanwhile cannot disturb them. The state reached is stored in
// RandSeed at the end, as if the draws had been made from it.
void InitScramble(int32_t Seed) {
  uint32_t State = static_cast<uint32_t>(Seed);
  auto Draw255 = [&State] {
    State = State * 134775813u + 1u;
    return static_cast<int>((uint64_t{State} * 255u) >> 32);
  };
  std::array<uint8_t, 256> Encode{};
  std::array<uint8_t, 256> Decode{};
  for (int I = 1; I <= 255; ++I) {
    int A = 0;
    do {
      A = Draw255() + 1;
    } while (Decode[A] != 0);
    Encode[I] = static_cast<uint8_t>(A);
    Decode[A] = static_cast<uint8_t>(I);
  }
  EncodeTable = Encode;
  DecodeTable = Decode;
  RandSeed = State;
}

String Scramble(const String& S) {
  return MapThrough(S, EncodeTable);
}
String DeScramble(const String& S) {
  return MapThrough(S, DecodeTable);
}

void detail::InitializeModule() {
  InitScramble(DefaultScrambleSeed);
}

}  // namespace KYR_stringl
