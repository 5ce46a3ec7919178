// Marks, frames and the font size helper.
#include "KYR_kyrbase_marks.h"

#include <array>
#include <vector>

#include "internal/mark_shapes.h"

using namespace KYR_runtime;

namespace KYR_kyrbase {

namespace {

using detail::marks::TMarkStroke;
using detail::marks::TMarkStrokeKind;

void DrawPattern(TCanvas& C, const TMarkStroke& S, int32_t X, int32_t Y, bool WithPen) {
  for (int32_t R = 1; R <= 7; ++R)
    for (int32_t K = 0; K <= 6; ++K) {
      // Each of the 7 rows is a bit mask where bit K maps to column X+3-K: bit 0 is the rightmost
      // pixel (X+3), bit 6 the leftmost (X-3), and rows span Y-3 to Y+3.
      if (!((*S.Rows)[R - 1] & (1 << K))) continue;
      const int32_t PX = X + 3 - K, PY = Y + R - 4;
      if (!WithPen) {
        C.SetPixels(PX, PY, C.Pen().Color());
        continue;
      }
      // With WithPen set, each set bit becomes a short line from PX to PX+1 drawn with the current
      // pen, not a single pixel.
      C.MoveTo(PX, PY);
      C.LineTo(PX + 1, PY);
    }
}

// One stroke of a mark centred at (X, Y).
void DrawStroke(TCanvas& C, const TMarkStroke& S, int32_t X, int32_t Y) {
  std::vector<TPoint> P;
  // Stroke points are offsets from the mark's centre. Rect and Ellipse read the first two as
  // opposite corners, and Dot reads only the first.
  for (uint8_t I = 0; I < S.Count; ++I) P.push_back({X + S.Points[I].X, Y + S.Points[I].Y});
  switch (S.Kind) {
    case TMarkStrokeKind::Dot:
      C.SetPixels(P[0].X, P[0].Y, C.Pen().Color());
      return;
    case TMarkStrokeKind::Pattern:
    case TMarkStrokeKind::PenPattern:
      DrawPattern(C, S, X, Y, S.Kind == TMarkStrokeKind::PenPattern);
      return;
    case TMarkStrokeKind::Path:
      C.MoveTo(P[0].X, P[0].Y);
      for (size_t I = 1; I < P.size(); ++I) C.LineTo(P[I].X, P[I].Y);
      return;
    case TMarkStrokeKind::Rect:
      C.Rectangle(P[0].X, P[0].Y, P[1].X, P[1].Y);
      return;
    case TMarkStrokeKind::Ellipse:
      C.Ellipse(P[0].X, P[0].Y, P[1].X, P[1].Y);
      return;
    case TMarkStrokeKind::Polygon:
      C.Polygon(P);
      return;
  }
}

void DrawGeometricMark(TCanvas& Canvas, uint8_t Code, int32_t X, int32_t Y) {
  using namespace detail::marks;
  if (Code >= Shapes.size()) return;
  const TMarkShape& Shape = Shapes[Code];
  // Printer strokes replace the normal ones only when the shape defines some and the canvas is a
  // printer.
  const TMarkStrokes& Strokes =
      Shape.OnPrinter.Count > 0 && Canvas.IsPrinter() ? Shape.OnPrinter : Shape.Strokes;
  // mbFill colours the brush like the pen, and DrawMarkOnCanvas restores only the brush colour. A
  // hollow brush's style is set back to solid after the strokes.
  if (Shape.Brush == mbFill) Canvas.Brush().SetColor(Canvas.Pen().Color());
  if (Shape.Brush == mbHollow) Canvas.Brush().SetStyle(bsClear);
  if (Shape.Brush == mbSolid) Canvas.Brush().SetStyle(bsSolid);
  for (uint8_t I = 0; I < Strokes.Count; ++I) DrawStroke(Canvas, Strokes.Items[I], X, Y);
  if (Shape.Brush == mbHollow) Canvas.Brush().SetStyle(bsSolid);
}

void DrawCharacterMark(TCanvas& Canvas, uint8_t Code, int32_t X, int32_t Y) {
  // Codes 200 to 209 become characters 48 to 57, the digits "0" to "9"; any other code is used as
  // the character itself.
  const Char C =
      Code >= 200 && Code <= 209 ? static_cast<Char>(Code - 152) : static_cast<Char>(Code);
  const String Text(1, C);
  const int32_t W = Canvas.TextWidth(Text), H = Canvas.TextHeight(Text);
  Canvas.Font().SetColor(Canvas.Pen().Color());
  Canvas.Brush().SetStyle(bsClear);
  // The text is centred on (X, Y) from its measured size; the font colour and the clear brush stay
  // set on the canvas afterwards.
  Canvas.TextOut(X - W / 2, Y - H / 2, Text);
}

}  // namespace

void DrawMarkOnCanvas(TCanvas& Canvas, uint8_t Code, int32_t X, int32_t Y) {
  // Codes 52 and above are drawn as characters, and lower codes as shapes from the table; a code
  // beyond the table draws nothing.
  if (Code >= 52) {
    DrawCharacterMark(Canvas, Code, X, Y);
    return;
  }
  const TColor Brush = Canvas.Brush().Color();
  DrawGeometricMark(Canvas, Code, X, Y);
  Canvas.Brush().SetColor(Brush);
}

void DrawRectangle(TCanvas& Canvas, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  // Draws an outline only, traced back to its start; unlike Canvas.Rectangle it fills nothing.
  Canvas.MoveTo(X1, Y1);
  Canvas.LineTo(X1, Y2);
  Canvas.LineTo(X2, Y2);
  Canvas.LineTo(X2, Y1);
  Canvas.LineTo(X1, Y1);
}

void DrawFrame(TCanvas& Canvas, TFrameStyle Style, int32_t Left, int32_t Top, int32_t Right,
               int32_t Bottom, TColor Color1, TColor Color2, TColor Color3, TColor Color4,
               TColor Color5) {
  // Ring colours: outer top-left, outer bottom-right, inner top-left, inner bottom-right.
  std::array<TColor, 4> Ring;
  // Taking the style modulo 128 ignores any 128 added on top, so fsRaised + 128 draws as fsRaised;
  // an unknown remainder draws nothing.
  switch (Style % 128) {
    case fsSimple:
      Canvas.Pen().SetColor(Color5);
      DrawRectangle(Canvas, Left, Top, Right, Bottom);
      return;
    case fsRaised:
      Ring = {Color1, Color4, Color2, Color3};
      break;
    case fsLowered:
      Ring = {Color3, Color1, Color4, Color2};
      break;
    case fsEmbossed:
      Ring = {Color1, Color3, Color3, Color1};
      break;
    case fsEngraved:
      Ring = {Color3, Color1, Color1, Color3};
      break;
    default:
      return;
  }
  // The outer ring runs on the given edges and the inner ring one pixel inside them. Each ring
  // draws its left and top edges in one colour and its right and bottom edges in the other.
  Canvas.Pen().SetColor(Ring[0]);
  Canvas.MoveTo(Left, Bottom);
  Canvas.LineTo(Left, Top);
  Canvas.LineTo(Right + 1, Top);
  Canvas.MoveTo(Right, Top + 1);
  Canvas.Pen().SetColor(Ring[1]);
  Canvas.LineTo(Right, Bottom);
  Canvas.LineTo(Left - 1, Bottom);
  Canvas.Pen().SetColor(Ring[2]);
  Canvas.MoveTo(Left + 1, Bottom - 1);
  Canvas.LineTo(Left + 1, Top + 1);
  Canvas.LineTo(Right, Top + 1);
  Canvas.MoveTo(Right - 1, Top + 2);
  Canvas.Pen().SetColor(Ring[3]);
  Canvas.LineTo(Right - 1, Bottom - 1);
  Canvas.LineTo(Left, Bottom - 1);
}

void SetCanvasFontSizeScaled(TCanvas& Canvas, int32_t Size) {
  TFont& F = Canvas.Font();
  // The size is applied while the font's PixelsPerInch equals ScreenPixelsPerInch, and the
  // previous value is put back afterwards.
  if (F.PixelsPerInch() == ScreenPixelsPerInch) {
    F.SetSize(Size);
    return;
  }
  const int32_t Previous = F.PixelsPerInch();
  F.SetPixelsPerInch(ScreenPixelsPerInch);
  F.SetSize(Size);
  F.SetPixelsPerInch(Previous);
}

}  // namespace KYR_kyrbase
