// The bitmap canvas: shapes through the pixel painter, text through the font engine.
#include "internal/rasterizer.h"

#include <algorithm>

#include "internal/fontengine.h"
#include "runtime/internal/assert.h"

namespace KYR_kyrbase::detail {

namespace {

// One 8-bit channel at bit Shift is mixed with rounding to nearest: F 255, B 0 and coverage 128
// give (32640 + 127) / 255 = 128.
constexpr uint32_t Mix(uint32_t Fore, uint32_t Back, uint32_t Shift, uint32_t Coverage) {
  const uint32_t F = (Fore >> Shift) & 0xFF, B = (Back >> Shift) & 0xFF;
  return ((F * Coverage + B * (255 - Coverage) + 127) / 255) << Shift;
}

}  // namespace

TPixelPainter TRasterCanvas::Painter() {
  // A fresh painter is made on each call, clipped to the bitmap's current size, so a resize
  // between calls is honoured.
  return TPixelPainter({0, 0, FOwner.FWidth, FOwner.FHeight}, *this);
}

TColor TRasterCanvas::Pixels(int32_t X, int32_t Y) const {
  // Reads off the bitmap yield clBlack.
  if (X < 0 || Y < 0 || X >= FOwner.FWidth || Y >= FOwner.FHeight) return clBlack;
  return FOwner.FPixels[static_cast<size_t>(Y) * FOwner.FWidth + X];
}

void TRasterCanvas::SetPixels(int32_t X, int32_t Y, TColor Color) {
  if (X < 0 || Y < 0 || X >= FOwner.FWidth || Y >= FOwner.FHeight) return;
  // The top byte is masked off, as the painter does for its spans.
  FOwner.FPixels[static_cast<size_t>(Y) * FOwner.FWidth + X] = Color & 0xFFFFFF;
}

void TRasterCanvas::Span(int32_t Y, int32_t XA, int32_t XB, TColor Color) {
  KYR_ASSERT(Y >= 0 && Y < FOwner.FHeight && XA >= 0 && XA <= XB && XB < FOwner.FWidth,
             "the painter clips runs to the bitmap");
  KYR_ASSERT(FOwner.FPixels.size() == static_cast<size_t>(FOwner.FWidth) * FOwner.FHeight,
             "the raster holds Width x Height pixels");
  // The painter's clipping is relied on here; the asserts state what the fill needs.
  TColor* Row = FOwner.FPixels.data() + static_cast<size_t>(Y) * FOwner.FWidth;
  std::fill(Row + XA, Row + XB + 1, Color);
}

void TRasterCanvas::Blend(int32_t X, int32_t Y, TColor Color, uint8_t Coverage) {
  if (X < 0 || Y < 0 || X >= FOwner.FWidth || Y >= FOwner.FHeight) return;
  TColor& P = FOwner.FPixels[static_cast<size_t>(Y) * FOwner.FWidth + X];
  // Each channel is blended separately, so the result has no bits above 24.
  P = Mix(Color, P, 0, Coverage) | Mix(Color, P, 8, Coverage) | Mix(Color, P, 16, Coverage);
}

void TRasterCanvas::DrawLine(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  Painter().Line(Pen(), X1, Y1, X2, Y2);
}

void TRasterCanvas::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  Painter().Rectangle(Pen(), Brush(), X1, Y1, X2, Y2);
}

void TRasterCanvas::Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  Painter().Ellipse(Pen(), Brush(), X1, Y1, X2, Y2);
}

void TRasterCanvas::Polygon(const std::vector<TPoint>& Points) {
  Painter().Polygon(Pen(), Brush(), Points);
}

void TRasterCanvas::TextOut(int32_t X, int32_t Y, const String& Text) {
  TFontMetrics M;
  // Without a usable font nothing is drawn, not even the background.
  if (!FontMetrics(Font(), M)) return;
  const int32_t Width = TextAdvance(Font(), Text);
  TPixelPainter P = Painter();
  // A solid brush fills the text's box, Ascent + Descent rows high and as wide as the advance,
  // before the glyphs blend over it.
  if (Brush().Style() == bsSolid)
    for (int32_t Row = Y; Row < Y + M.Ascent + M.Descent; ++Row)
      P.Span(Row, X, X + Width - 1, Brush().Color());
  const TColor Color = Font().Color();
  // Y is the top of the text; glyphs sit on the baseline Ascent pixels below it.
  const int32_t Baseline = Y + M.Ascent;
  DrawGlyphs(Font(), Text, X, Baseline,
             [&](int32_t PX, int32_t PY, uint8_t Coverage) { Blend(PX, PY, Color, Coverage); });
  auto Stroke = [&](int32_t Offset) {
    for (int32_t T = 0; T < M.LineThickness; ++T)
      P.Span(Baseline + Offset + T, X, X + Width - 1, Color);
  };
  // The underline sits UnderlinePos below the baseline and the strike-out a third of the ascent
  // above it (ascent 12 puts it 4 up). Both are LineThickness rows thick and clipped by the
  // painter.
  if (Font().Style() & FontStyleBit(fsUnderline)) Stroke(M.UnderlinePos);
  if (Font().Style() & FontStyleBit(fsStrikeOut)) Stroke(-M.Ascent / 3);
}

int32_t TRasterCanvas::TextWidth(const String& Text) {
  return TextAdvance(Font(), Text);
}

int32_t TRasterCanvas::TextHeight(const String&) {
  TFontMetrics M;
  // On failure M stays zero, so the height is 0; the text itself is never looked at.
  FontMetrics(Font(), M);
  return M.Ascent + M.Descent;
}

}  // namespace KYR_kyrbase::detail
