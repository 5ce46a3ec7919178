// TByteMatrix: storage, bytes and bits, filling, mirroring, combining and copying.
#include "KYR_dstruct_bytematrix.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "internal/assign_to.h"
#include "internal/dstruct_logicop.h"
#include "runtime/internal/assert.h"

using namespace KYR_runtime;

namespace KYR_dstruct {

TByteMatrix::TByteMatrix(TComponent* AOwner) : TComponent(AOwner) {
  try {
    // The matrix starts with a single zero byte, one cell.
    FByteMat.assign(1, 0);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
}

void TByteMatrix::RaiseOutOfMemory() const {
  throw EKYRDStructError(KYR_kyrbase::ComponentMessage(*this, u"not enough memory on heap"));
}

bool TByteMatrix::Resize(int32_t NrColumns, int32_t NrRows) {
  // Returns false, with nothing changed, for an unchanged shape or a non-positive dimension.
  if ((NrColumns == FNrCols && NrRows == FNrRows) || NrColumns <= 0 || NrRows <= 0) return false;
  std::vector<uint8_t> Mat;
  try {
    // Building the new storage in a temporary keeps the old matrix intact if allocation fails.
    Mat.assign(static_cast<size_t>(NrColumns) * static_cast<size_t>(NrRows), 0);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  } catch (const std::length_error&) {
    RaiseOutOfMemory();
  }
  // Cells are stored column by column, each column FNrRows bytes long. The overlap of the old and
  // new shapes is copied and the rest stays zero. Example: going from 3x4 to 2x5 copies 4 bytes of
  // columns 1 and 2, the second into Mat[5..8].
  const int32_t Cols = std::min(FNrCols, NrColumns);
  const auto Rows = static_cast<size_t>(std::min(FNrRows, NrRows));
  for (int32_t c = 0; c < Cols; ++c) {
    const auto From = FByteMat.begin() + static_cast<std::ptrdiff_t>(Index(c + 1, 1));
    std::copy(From, From + static_cast<std::ptrdiff_t>(Rows),
              Mat.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(c) * NrRows));
  }
  FByteMat.swap(Mat);
  FNrCols = NrColumns;
  FNrRows = NrRows;
  Changed();
  return true;
}

void TByteMatrix::SetNrCols(int32_t n) {
  (void)Resize(std::max(n, 1), FNrRows);
}

void TByteMatrix::SetNrRows(int32_t n) {
  (void)Resize(FNrCols, std::max(n, 1));
}

uint8_t TByteMatrix::GetByte(int32_t ix, int32_t iy) const {
  // Cells outside the matrix read as 0.
  return InRange(ix, iy) ? FByteMat[Index(ix, iy)] : 0;
}

void TByteMatrix::SetByte(int32_t ix, int32_t iy, uint8_t value) {
  if (!InRange(ix, iy)) return;
  KYR_ASSERT(Index(ix, iy) < FByteMat.size(), "every cell of the matrix has its byte");
  FByteMat[Index(ix, iy)] = value;
  Changed();
}

bool TByteMatrix::GetBit(int32_t ix, int32_t iy, int32_t ixBit) const {
  if (ixBit < 0 || ixBit > 7) return false;
  // The bit is read through GetByte, so a cell outside the matrix also reads as false.
  return (GetByte(ix, iy) >> ixBit) & 1;
}

void TByteMatrix::SetBit(int32_t ix, int32_t iy, int32_t ixBit, bool value) {
  // Cells outside the matrix and bit numbers outside 0..7 are ignored, and Changed is not called.
  if (!InRange(ix, iy) || ixBit < 0 || ixBit > 7) return;
  uint8_t& B = FByteMat[Index(ix, iy)];
  const auto Mask = static_cast<uint8_t>(1u << ixBit);
  B = value ? (B | Mask) : (B & ~Mask);
  Changed();
}

void TByteMatrix::ToggleBit(int32_t col, int32_t row, int32_t ixBit) {
  if (!InRange(col, row) || ixBit < 0 || ixBit > 7) return;
  FByteMat[Index(col, row)] ^= static_cast<uint8_t>(1u << ixBit);
  Changed();
}

void TByteMatrix::Fill(uint8_t value) {
  std::fill(FByteMat.begin(), FByteMat.end(), value);
  Changed();
}

void TByteMatrix::MirrorColumns() {
  // Whole columns are swapped from both ends toward the middle. With 5 columns, 1 and 5 swap, 2
  // and 4 swap, and column 3 stays.
  for (int32_t Lo = 1, Hi = FNrCols; Lo < Hi; ++Lo, --Hi) {
    const auto A = FByteMat.begin() + static_cast<std::ptrdiff_t>(Index(Lo, 1));
    const auto B = FByteMat.begin() + static_cast<std::ptrdiff_t>(Index(Hi, 1));
    std::swap_ranges(A, A + FNrRows, B);
  }
  Changed();
}

void TByteMatrix::MirrorRows() {
  for (int32_t c = 1; c <= FNrCols; ++c) {
    const auto Col = FByteMat.begin() + static_cast<std::ptrdiff_t>(Index(c, 1));
    // Each column is contiguous, so reversing it flips the order of its rows.
    std::reverse(Col, Col + FNrRows);
  }
  Changed();
}

void TByteMatrix::CombineWith(const TByteMatrix& SecondByteMatrix, TLogicOp Operation) {
  // A matrix of another shape is left unchanged without an error.
  if (SecondByteMatrix.FNrCols != FNrCols || SecondByteMatrix.FNrRows != FNrRows) return;
  detail::CombineBytes(FByteMat.data(), SecondByteMatrix.FByteMat.data(), FByteMat.size(),
                       Operation);
}

void TByteMatrix::Assign(TPersistent* Source) {
  auto* Src = dynamic_cast<TByteMatrix*>(Source);
  if (Src == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  if (Src == this) return;
  // The bytes and the source's OnChange handler are both copied into temporaries before anything
  // changes, so a failed allocation leaves this matrix intact.
  std::vector<uint8_t> Copy;
  TNotifyEvent Handler;
  try {
    Copy = Src->FByteMat;
    Handler = Src->FOnChange;
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
  FByteMat.swap(Copy);
  FNrCols = Src->FNrCols;
  FNrRows = Src->FNrRows;
  FOnChange.swap(Handler);
}

void TByteMatrix::AssignTo(TPersistent* Dest) {
  // FAssigningTo guards against a destination whose Assign calls back into this AssignTo.
  detail::AssignToInstanceOf(this, Dest, FAssigningTo);
}

}  // namespace KYR_dstruct
