// The chart helpers that stand on the raster: a mark as a bitmap and the TrueType test of
// an installed font.
#include "KYR_kyrbase_bitmap.h"
#include "KYR_kyrbase_fonts.h"
#include "KYR_kyrbase_marks.h"

using namespace KYR_runtime;

namespace KYR_kyrbase {

std::unique_ptr<TBitmap> CreateMarkAsBitmap(uint8_t Code, TColor MarkColor, TColor BkgColor,
                                            int32_t Margin) {
  Margin = Margin < 0 ? 0 : Margin > 255 ? 255 : Margin;
  const int32_t Side = 2 * Margin + 7;
  auto B = std::make_unique<TBitmap>(Side, Side);
  TCanvas& C = B->Canvas();
  C.Pen().SetColor(BkgColor);
  C.Brush().SetColor(BkgColor);
  C.Brush().SetStyle(bsSolid);
  C.Rectangle(0, 0, Side, Side);
  C.Pen().SetColor(MarkColor);
  DrawMarkOnCanvas(C, Code, Margin + 3, Margin + 3);
  return B;
}

bool FontIsTrueType(const String& Name) {
  if (ScreenFontIndex(Name) < 0) throw EKYRError(u"Font \"" + Name + u"\" is not installed");
  return FontFileFormat(Name) == u"TrueType";
}

}  // namespace KYR_kyrbase
