// TBitFld: storage, single bits, counting, searching, listing, random filling, combining
// and copying.
#include "KYR_dstruct_bitfld.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>

#include "internal/assign_to.h"
#include "internal/dstruct_logicop.h"
#include "runtime/internal/cpu.h"

#include "runtime/internal/assert.h"

using namespace KYR_runtime;

namespace KYR_dstruct {

namespace {

// The 8 bytes at P as one little-endian word (bit i of the word is storage bit i).
uint64_t LoadWord(const uint8_t* P) {
  // The word is built from the highest byte down, so the result is the same on any host byte
  // order. Storage bit i becomes word bit i, which FirstTrueBit relies on when it adds countr_zero
  // to 8 * I.
  uint64_t W = 0;
  for (int I = 7; I >= 0; --I) W = (W << 8) | P[I];
  return W;
}

// Mask of the lowest N + 1 bits of a byte (N = 0..7).
unsigned LowBits(int32_t N) {
  // N = 0 gives 0x01 and N = 7 gives 0xFF. With N = Size % 8 this keeps the bits of the last byte
  // up to and including bit Size, because the field's bits run from 0 to Size.
  return (2u << N) - 1;
}

// Set bits in the N bytes at P, a word at a time.
int64_t CountBytes(const uint8_t* P, size_t N) {
  int64_t Count = 0;
  size_t I = 0;
  // Whole 8-byte words are counted first, then the 0..7 trailing bytes one at a time.
  for (; I + 8 <= N; I += 8) Count += std::popcount(LoadWord(P + I));
  for (; I < N; ++I) Count += std::popcount(P[I]);
  return Count;
}

#if defined(__x86_64__) || defined(__i386__)
// The same with the processor's population-count instruction.
__attribute__((target("popcnt"))) int64_t CountBytesPopcnt(const uint8_t* P, size_t N) {
  int64_t Count = 0;
  size_t I = 0;
  for (; I + 8 <= N; I += 8) {
    uint64_t W;
    // The word is loaded in host order, since a count of set bits does not depend on byte order.
    std::memcpy(&W, P + I, 8);
    Count += __builtin_popcountll(W);
  }
  for (; I < N; ++I) Count += __builtin_popcount(P[I]);
  return Count;
}

int64_t CountSetBits(const uint8_t* P, size_t N) {
  using KYR_runtime::detail::CpuHas;
  using KYR_runtime::detail::TCpuFeature;
  // The path is chosen on each call from the processor's features, and both paths give the same
  // count.
  return CpuHas(TCpuFeature::Popcnt) ? CountBytesPopcnt(P, N) : CountBytes(P, N);
}
#else
int64_t CountSetBits(const uint8_t* P, size_t N) {
  return CountBytes(P, N);
}
#endif

}  // namespace

TBitFld::TBitFld(TComponent* AOwner) : TComponent(AOwner) {
  ResizeStorage(FSize);
}

// resize keeps the existing bytes and zero-fills only new ones. Both kinds of allocation failure
// become EKYRDStructError, and the old storage stays as it was.
void TBitFld::ResizeStorage(int32_t NewSize) {
  try {
    FBitArray.resize(StorageBytes(NewSize), 0);
  } catch (const std::bad_alloc&) {
    throw EKYRDStructError(KYR_kyrbase::ComponentMessage(*this, u"not enough memory on heap"));
  } catch (const std::length_error&) {
    throw EKYRDStructError(KYR_kyrbase::ComponentMessage(*this, u"not enough memory on heap"));
  }
}

void TBitFld::SetSize(int32_t size) {
  // Sizes of zero or below are ignored.
  if (size <= 0 || size == FSize) return;
  const int32_t Old = FSize;
  const size_t OldBytes = FBitArray.size();
  ResizeStorage(size);
  FSize = size;
  // Shrinking leaves the bytes above the new size as they are; the growth branch below clears them
  // if the field grows again.
  if (size < Old) return;
  // Growing: the storage bits above the old size may hold values from whole-byte
  // operations or from before a shrink; they become bits now and start cleared.
  const size_t LastOld = static_cast<size_t>(Old) / 8;
  // Example: Old = 10 gives LastOld = 1 and mask 0x07, which keeps bits 8..10 and clears bits
  // 11..15 of that byte. Bytes past OldBytes were already zeroed by resize.
  FBitArray[LastOld] &= static_cast<uint8_t>(LowBits(Old % 8));
  std::fill(FBitArray.begin() + static_cast<std::ptrdiff_t>(LastOld + 1),
            FBitArray.begin() + static_cast<std::ptrdiff_t>(OldBytes), 0);
}

bool TBitFld::GetBit(int32_t ix) const {
  // Valid indices run from 0 to Size inclusive, so a field of Size 10 has 11 bits. Any index
  // outside reads as false.
  if (ix < 0 || ix > FSize) return false;
  KYR_ASSERT(static_cast<size_t>(ix) / 8 < FBitArray.size(), "every bit up to Size has its byte");
  return (FBitArray[static_cast<size_t>(ix) / 8] >> (ix % 8)) & 1;
}

void TBitFld::SetBit(int32_t ix, bool value) {
  // Writes to indices outside 0..Size are ignored without an error.
  if (ix < 0 || ix > FSize) return;
  KYR_ASSERT(static_cast<size_t>(ix) / 8 < FBitArray.size(), "every bit up to Size has its byte");
  uint8_t& B = FBitArray[static_cast<size_t>(ix) / 8];
  const auto Mask = static_cast<uint8_t>(1u << (ix % 8));
  B = value ? (B | Mask) : (B & ~Mask);
}

void TBitFld::ToggleBit(int32_t ix) {
  if (ix < 0 || ix > FSize) return;
  FBitArray[static_cast<size_t>(ix) / 8] ^= static_cast<uint8_t>(1u << (ix % 8));
}

void TBitFld::Clear() {
  std::fill(FBitArray.begin(), FBitArray.end(), 0);
}

void TBitFld::Invert() {
  // The method works on whole bytes, so the storage bits above Size flip as well. The counting and
  // searching methods mask them off, and SetSize clears them when it grows.
  const size_t N = UsedBytes();
  for (size_t I = 0; I < N; ++I) FBitArray[I] = static_cast<uint8_t>(~FBitArray[I]);
}

int32_t TBitFld::CountTrueBits() const {
  const size_t Whole = static_cast<size_t>(FSize) / 8;
  // Example: Size 10 counts byte 0 in full and byte 1 through mask 0x07, that is bits 0..10.
  const int64_t Count =
      CountSetBits(FBitArray.data(), Whole) + std::popcount(FBitArray[Whole] & LowBits(FSize % 8));
  return static_cast<int32_t>(Count);
}

int32_t TBitFld::FirstTrueBit() const {
  const size_t Whole = static_cast<size_t>(FSize) / 8;
  const uint8_t* P = FBitArray.data();
  size_t I = 0;
  for (; I + 8 <= Whole; I += 8) {
    const uint64_t W = LoadWord(P + I);
    if (W != 0) return static_cast<int32_t>(8 * I + std::countr_zero(W));
  }
  for (; I < Whole; ++I)
    if (P[I] != 0) return static_cast<int32_t>(8 * I + std::countr_zero(P[I]));
  // The last byte is masked so that bits above Size are never reported; -1 means no bit in 0..Size
  // is set.
  const unsigned Last = P[Whole] & LowBits(FSize % 8);
  if (Last != 0) return static_cast<int32_t>(8 * Whole + std::countr_zero(Last));
  return -1;
}

void TBitFld::MakeListOfBits(KYR_kyrbase::TIntArray& BitList, bool State) const {
  const int32_t Set = CountTrueBits();
  // The number of cleared bits is Size + 1 minus the set ones, because the field has Size + 1
  // bits. This number only sizes the reservation.
  const int64_t Wanted = State ? Set : int64_t{FSize} + 1 - Set;
  BitList.clear();
  BitList.reserve(static_cast<size_t>(Wanted));
  const size_t Used = UsedBytes();
  for (size_t I = 0; I < Used; ++I) {
    // For State false the byte is inverted, so the same loop lists the cleared bits. The last used
    // byte is masked so that no index above Size is listed.
    unsigned B = State ? FBitArray[I] : static_cast<uint8_t>(~FBitArray[I]);
    if (I + 1 == Used) B &= LowBits(FSize % 8);
    while (B != 0) {
      BitList.push_back(static_cast<int32_t>(8 * I + std::countr_zero(B)));
      // This drops the lowest set bit, so the loop runs once per listed index, in ascending order.
      B &= B - 1;
    }
  }
}

void TBitFld::RandomFill(double Percent) {
  // Negative and NaN percentages become 0, because a NaN fails every comparison; values over 100
  // become 100. For example, 30% of Size 10 asks for 3 bits.
  if (!(Percent >= 0)) Percent = 0;  // also NaN
  if (Percent > 100) Percent = 100;
  SetRandBitsIntern(static_cast<int32_t>(Round(0.01L * Percent * FSize)));
}

void TBitFld::RandomFill(int32_t NBits) {
  SetRandBitsIntern(std::clamp(NBits, 0, FSize));
}

void TBitFld::SetRandBitsIntern(int32_t n) {
  const int32_t h = FSize / 2;
  // Draws the side that needs fewer changes: set n bits on a cleared field, or clear
  // Size - n bits on a full one.
  const bool Full = n > h;
  // Example: Size 10 and n = 8 give h = 5 and Full, so every byte becomes 0xFF and 2 bits are
  // cleared. With n = 3 everything is cleared and 3 bits are set.
  const int64_t Changes = Full ? int64_t{FSize} - n : n;
  std::fill(FBitArray.begin(), FBitArray.end(), Full ? 0xFF : 0x00);
  int64_t Done = 0;
  while (Done < Changes) {
    const auto i = static_cast<int32_t>(Round(static_cast<Extended>(Random()) * FSize));
    // A drawn bit that already differs from the start state is drawn again without counting, so
    // exactly Changes distinct bits move.
    if (GetBit(i) != Full) continue;
    ToggleBit(i);
    ++Done;
  }
}

void TBitFld::CombineWith(const TBitFld& SecondBArray, TLogicOp Operation) {
  // Fields of a different Size are left unchanged without an error.
  if (SecondBArray.FSize != FSize) return;
  detail::CombineBytes(FBitArray.data(), SecondBArray.FBitArray.data(), UsedBytes(), Operation);
}

void TBitFld::Clone(const TBitFld* Source) {
  if (Source == nullptr || Source == this) return;
  // Copying into a temporary first means a failed allocation leaves this field as it was. Null and
  // self sources do nothing.
  std::vector<uint8_t> Copy;
  try {
    Copy = Source->FBitArray;
  } catch (const std::bad_alloc&) {
    throw EKYRDStructError(KYR_kyrbase::ComponentMessage(*this, u"not enough memory on heap"));
  }
  FBitArray.swap(Copy);
  FSize = Source->FSize;
}

void TBitFld::Assign(TPersistent* Source) {
  // TBitFld sources and those derived from it are copied through Clone; any other source goes to
  // the runtime's default Assign.
  if (auto* Src = dynamic_cast<TBitFld*>(Source)) {
    Clone(Src);
    return;
  }
  TPersistent::Assign(Source);
}

void TBitFld::AssignTo(TPersistent* Dest) {
  // FAssigningTo is the guard that AssignToInstanceOf sets while Dest->Assign runs, so a
  // destination that calls back into AssignTo ends in the default handling instead of recursing.
  detail::AssignToInstanceOf(this, Dest, FAssigningTo);
}

}  // namespace KYR_dstruct
