// The canvas of a TBitmap: lines, rectangles, ellipses and polygons through the pixel
// painter, text through the font engine.
#pragma once

#include <string>
#include <vector>

#include "KYR_kyrbase_bitmap.h"
#include "internal/pixelpainter.h"

namespace KYR_kyrbase::detail {

// Replaces FileName with the PNG bytes Png as a whole, or not at all: a failed write
// raises the runtime's stream error and leaves the old file as it was.
void WritePngFile(const String& FileName, const std::string& Png);

class TRasterCanvas : public TCanvas, private TPixelSink {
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
  [[nodiscard]] bool IsPrinter() const override { return FIsPrinter; }

  // Set on the printer's page canvas only.
  bool FIsPrinter = false;

 protected:
  void DrawLine(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;

 private:
  // A run of pixels of row Y from XA to XB (inclusive, on the bitmap) in Color.
  void Span(int32_t Y, int32_t XA, int32_t XB, TColor Color) override;
  void Blend(int32_t X, int32_t Y, TColor Color, uint8_t Coverage);
  [[nodiscard]] TPixelPainter Painter();

  TBitmap& FOwner;
};

}  // namespace KYR_kyrbase::detail
