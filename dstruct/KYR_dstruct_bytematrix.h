// TByteMatrix: a two-dimensional matrix of bytes, addressed by column and row from 1 and
// also bit by bit (bit 0 is the least significant), that can be mirrored and combined.
//
// Out-of-range cells and bit numbers never raise: reads give 0 or false, writes are
// ignored and notify nothing. OnChange fires once for every byte or bit written and for
// filling, mirroring and resizing; combining and copying do not notify.
#pragma once

#include <cstdint>
#include <vector>

#include "KYR_dstruct_error.h"
#include "KYR_dstruct_logicop.h"

namespace KYR_dstruct {

using KYR_runtime::TComponent;
using KYR_runtime::TPersistent;

// A matrix of bytes addressed by column and row from 1 (see the top of this header).
class TByteMatrix : public TComponent, public KYR_kyrbase::TChangeNotifier<TByteMatrix> {
 public:
  // One column, one row, the single byte 0. Raises EKYRDStructError when the storage
  // cannot be allocated.
  explicit TByteMatrix(TComponent* AOwner = nullptr);

  // The number of columns.
  [[nodiscard]] int32_t NrOfColumns() const { return FNrCols; }
  // The number of rows.
  [[nodiscard]] int32_t NrOfRows() const { return FNrRows; }
  // Resize(n, NrOfRows) with n below 1 taken as 1; the result is discarded.
  void SetNrCols(int32_t n);
  // Resize(NrOfColumns, n) with n below 1 taken as 1; the result is discarded.
  void SetNrRows(int32_t n);
  // False, without change or notification, for the current dimensions or a dimension
  // below 1. Otherwise bytes in the overlap of old and new dimensions keep their values,
  // all others are 0; notifies and returns true. Raises EKYRDStructError (matrix
  // unchanged) without memory.
  [[nodiscard]] bool Resize(int32_t NrColumns, int32_t NrRows);

  // The byte at column ix, row iy; 0 when out of range.
  [[nodiscard]] uint8_t GetByte(int32_t ix, int32_t iy) const;
  // Same as GetByte.
  [[nodiscard]] uint8_t Byte(int32_t ix, int32_t iy) const { return GetByte(ix, iy); }
  // Stores value and notifies; nothing when out of range.
  void SetByte(int32_t ix, int32_t iy, uint8_t value);
  // Bit ixBit (0..7) of the byte at ix, iy; false when anything is out of range.
  [[nodiscard]] bool GetBit(int32_t ix, int32_t iy, int32_t ixBit) const;
  // Same as GetBit.
  [[nodiscard]] bool Bit(int32_t ix, int32_t iy, int32_t ixBit) const {
    return GetBit(ix, iy, ixBit);
  }
  // Sets or clears one bit and notifies; nothing when anything is out of range.
  void SetBit(int32_t ix, int32_t iy, int32_t ixBit, bool value);
  // Flips one bit and notifies; nothing when anything is out of range.
  void ToggleBit(int32_t col, int32_t row, int32_t ixBit);

  // Every byte becomes value; notifies.
  void Fill(uint8_t value);
  // Reverses the order of the columns; notifies (also when there is one column).
  void MirrorColumns();
  // Reverses the order of the rows in every column; notifies.
  void MirrorRows();
  // Merges every byte of SecondByteMatrix into the byte at the same place by Operation;
  // nothing when the dimensions differ. No notification.
  void CombineWith(const TByteMatrix& SecondByteMatrix, TLogicOp Operation);

  // From another TByteMatrix: dimensions, bytes and the OnChange handler itself; no
  // notification. Otherwise the runtime's default (EConvertError when nobody can copy).
  void Assign(TPersistent* Source) override;
  // When this object is an instance of Dest's class (the same class, or Dest's class is
  // an ancestor of this object's), Dest->Assign(this) copies; a destination of a derived
  // or an unrelated class raises EConvertError. When Dest's Assign cannot copy and asks
  // this object again (a plain TComponent destination, whose default Assign calls back
  // AssignTo), the second call raises EConvertError instead of recursing.
  void AssignTo(TPersistent* Dest) override;

 private:
  // Bytes are stored column after column: the byte at ix, iy is at (ix-1)*FNrRows+iy-1.
  [[nodiscard]] size_t Index(int32_t ix, int32_t iy) const {
    return static_cast<size_t>(ix - 1) * static_cast<size_t>(FNrRows) + static_cast<size_t>(iy - 1);
  }
  [[nodiscard]] bool InRange(int32_t ix, int32_t iy) const {
    return ix >= 1 && ix <= FNrCols && iy >= 1 && iy <= FNrRows;
  }
  [[noreturn]] void RaiseOutOfMemory() const;

  int32_t FNrCols = 1;
  int32_t FNrRows = 1;
  std::vector<uint8_t> FByteMat;
  bool FAssigningTo = false;  // AssignTo is waiting for Dest->Assign
};

}  // namespace KYR_dstruct
