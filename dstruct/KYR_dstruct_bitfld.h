// TBitFld: a one-dimensional field of bits with counting, searching, listing, random
// filling and bitwise combination.
//
// Size is the highest valid bit index: the field holds the bits 0..Size. They are stored
// least significant bit first, bit i in byte i div 8, in Size div 8 + 2 bytes; the bits
// above Size in the last used byte and the whole spare byte behind it are storage only.
// No single-bit operation reads them, but the whole-byte operations (Invert, CombineWith,
// RandomFill, Clone, Assign) write them. When Size grows, the bits between the old and
// the new size start cleared, so no value left in that storage reappears as a bit.
// Out-of-range bit indexes never raise: reads give false, writes are ignored.
#pragma once

#include <cstdint>
#include <vector>

#include "KYR_dstruct_error.h"
#include "KYR_dstruct_logicop.h"

namespace KYR_dstruct {

using KYR_runtime::TComponent;
using KYR_runtime::TPersistent;

// A field of the bits 0..Size (see the top of this header).
class TBitFld : public TComponent {
 public:
  // A field of 1001 cleared bits (Size 1000). Raises EKYRDStructError when the storage
  // cannot be allocated.
  explicit TBitFld(TComponent* AOwner = nullptr);

  // The highest valid bit index.
  [[nodiscard]] int32_t Size() const { return FSize; }
  // Ignored for size <= 0 and for the current size. Otherwise keeps the bits that still
  // fit; bits gained start cleared. Raises EKYRDStructError (field unchanged) without
  // memory.
  void SetSize(int32_t size);

  // Bit ix; false when ix is outside 0..Size.
  [[nodiscard]] bool GetBit(int32_t ix) const;
  // Same as GetBit.
  [[nodiscard]] bool Bit(int32_t ix) const { return GetBit(ix); }
  // Sets or clears bit ix; nothing when ix is outside 0..Size.
  void SetBit(int32_t ix, bool value);
  // Flips bit ix; nothing when ix is outside 0..Size.
  void ToggleBit(int32_t ix);
  // Clears every storage byte.
  void Clear();
  // Complements bytes 0..Size div 8 (the spare byte stays as it is).
  void Invert();

  // The number of set bits among 0..Size.
  [[nodiscard]] int32_t CountTrueBits() const;
  // The lowest set bit index, -1 when no bit is set.
  [[nodiscard]] int32_t FirstTrueBit() const;
  // BitList becomes the ascending list of the indexes whose bit equals State.
  void MakeListOfBits(KYR_kyrbase::TIntArray& BitList, bool State) const;

  // Percent is clamped into 0..100 (NaN counts as 0); then SetRandBitsIntern with
  // Round(0.01 * Percent * Size), ties to even.
  void RandomFill(double Percent);
  // NBits is clamped into 0..Size; then SetRandBitsIntern(NBits).
  void RandomFill(int32_t NBits);

  // Merges bytes 0..Size div 8 of SecondBArray into this field by Operation; nothing
  // when the sizes differ. SecondBArray may be this field itself.
  void CombineWith(const TBitFld& SecondBArray, TLogicOp Operation);
  // Takes the size and every storage byte of Source; a null Source does nothing.
  void Clone(const TBitFld* Source);

  // From another TBitFld: size and storage, as Clone. Otherwise the runtime's default
  // (EConvertError when nobody can copy).
  void Assign(TPersistent* Source) override;
  // When this object is an instance of Dest's class (the same class, or Dest's class is
  // an ancestor of this object's), Dest->Assign(this) copies; a destination of a derived
  // or an unrelated class raises EConvertError. When Dest's Assign cannot copy and asks
  // this object again (a plain TComponent destination, whose default Assign calls back
  // AssignTo), the second call raises EConvertError instead of recursing.
  void AssignTo(TPersistent* Dest) override;

 protected:
  // Fills the field at random with the process-wide generator (Random): with n at most
  // Size div 2, clears every byte and sets exactly n distinct bits; above that, sets
  // every storage bit and clears Size - n of them, so that n + 1 bits stay set. Indexes
  // are drawn as Round(Random() * Size), which reaches both ends with half the weight.
  void SetRandBitsIntern(int32_t n);

 private:
  // Bytes of storage for a given size.
  [[nodiscard]] static size_t StorageBytes(int32_t size) {
    return static_cast<size_t>(size) / 8 + 2;
  }
  // Number of bytes that hold valid bits (0..FSize div 8).
  [[nodiscard]] size_t UsedBytes() const { return static_cast<size_t>(FSize) / 8 + 1; }
  // Makes the storage hold NewSize (keeping what fits, new bytes 0) without clearing.
  void ResizeStorage(int32_t NewSize);

  int32_t FSize = 1000;
  std::vector<uint8_t> FBitArray;
  bool FAssigningTo = false;  // AssignTo is waiting for Dest->Assign
};

}  // namespace KYR_dstruct
