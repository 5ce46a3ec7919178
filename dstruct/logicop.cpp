// Byte-wise merging by a TLogicOp.
#include "internal/dstruct_logicop.h"

namespace KYR_dstruct::detail {

namespace {

// One loop per operation, so that the compiler vectorises each.
template <class Op>
void Merge(uint8_t* A, const uint8_t* B, size_t N, Op F) {
  // Each byte of A is read before it is written, so A may be the same array as B.
  for (size_t I = 0; I < N; ++I) A[I] = static_cast<uint8_t>(F(A[I], B[I]));
}

}  // namespace

// An operation outside the six cases leaves A unchanged, and N of 0 does nothing.
void CombineBytes(uint8_t* A, const uint8_t* B, size_t N, TLogicOp Operation) {
  switch (Operation) {
    case loAND:
      return Merge(A, B, N, [](unsigned X, unsigned Y) { return X & Y; });
    case loOR:
      return Merge(A, B, N, [](unsigned X, unsigned Y) { return X | Y; });
    case loXOR:
      return Merge(A, B, N, [](unsigned X, unsigned Y) { return X ^ Y; });
    case loANDNot:
      // ~Y also sets bits above bit 7; the cast in Merge drops them, so X = 0x0F, Y = 0xF0 gives
      // 0x0F.
      return Merge(A, B, N, [](unsigned X, unsigned Y) { return X & ~Y; });
    case loORNot:
      return Merge(A, B, N, [](unsigned X, unsigned Y) { return X | ~Y; });
    case loXORNot:
      return Merge(A, B, N, [](unsigned X, unsigned Y) { return X ^ ~Y; });
  }
}

}  // namespace KYR_dstruct::detail
