// The canvas of a TBitmap: an integer rasterizer for lines, rectangles, ellipses and
// polygons in the canvas' pixel conventions, and text through the font engine.
#pragma once

#include <string>
#include <vector>

#include "KYR_kyrbase_bitmap.h"

namespace KYR_kyrbase::detail {

// Replaces FileName with the PNG bytes Png as a whole, or not at all: a failed write
// raises the runtime's stream error and leaves the old file as it was.
void WritePngFile(const String& FileName, const std::string& Png);

class TRasterCanvas : public TCanvas {
 public:
  explicit TRasterCanvas(TBitmap& Owner) : FOwner(Owner) {}

  void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
  void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
  void Polygon(const std::vector<TPoint>& Points) override;
  [[nodiscard]] TColor Pixels(int32_t X, int32_t Y) const override;
  void SetPixels(int32_t X, int32_t Y, TColor Color) override;
  void TextOut(int32_t X, int32_t Y, const String& Text) override;
  [[nodiscard]] int32_t TextWidth(const String& Text) override;
  [[nodiscard]] int32_t TextHeight(const String& Text) override;

  // Set on the printer's page canvas only.
  bool FIsPrinter = false;

 protected:
  void DrawLine(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;

 private:
  // A pixel in the pen colour, as wide as the pen.
  void PenDot(int32_t X, int32_t Y);
  // A run of pixels of row Y from XA to XB (inclusive) in Color, clipped.
  void Span(int32_t Y, int32_t XA, int32_t XB, TColor Color);
  void Blend(int32_t X, int32_t Y, TColor Color, uint8_t Coverage);
  [[nodiscard]] bool PenVisible() const { return Pen().Style() != psClear; }
  [[nodiscard]] bool Filled() const { return Brush().Style() == bsSolid; }

  TBitmap& FOwner;
};

}  // namespace KYR_kyrbase::detail
