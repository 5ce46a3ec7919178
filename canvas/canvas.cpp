// The canvas base and the font's size in points.
#include "KYR_kyrbase_canvas.h"

#include <cstdlib>

namespace KYR_kyrbase {

int32_t MulDiv(int32_t A, int32_t B, int32_t C) {
  if (C == 0) return -1;
  const int64_t P = static_cast<int64_t>(A) * B;
  // Adding |C| to twice |P| before dividing by twice |C| rounds halves away from zero; e.g. 210 *
  // 960 / 254 = 793.7 gives 403454 / 508 = 794.
  const int64_t Q = (std::llabs(P) * 2 + std::llabs(C)) / (std::llabs(static_cast<int64_t>(C)) * 2);
  const int64_t R = (P < 0) != (C < 0) ? -Q : Q;
  // Results outside int32 also give -1.
  if (R > INT32_MAX || R < INT32_MIN) return -1;
  return static_cast<int32_t>(R);
}

int32_t TFont::Size() const {
  // Height -13 at 96 pixels per inch: MulDiv gives -10, so Size is 10.
  return -MulDiv(FHeight, 72, FPixelsPerInch);
}

void TFont::SetSize(int32_t Value) {
  FHeight = -MulDiv(Value, FPixelsPerInch, 72);
}

void TCanvas::LineTo(int32_t X, int32_t Y) {
  DrawLine(FPenPos.X, FPenPos.Y, X, Y);
  // Set after drawing, so consecutive LineTo calls chain into one path.
  FPenPos = {X, Y};
}

}  // namespace KYR_kyrbase
