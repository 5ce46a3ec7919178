// Text labels drawn on a canvas.
#include <algorithm>
#include <vector>

#include "KYR_kyrbase_labels.h"

using namespace KYR_runtime;

namespace KYR_kyrbase {

namespace {

std::vector<String> CaptionLines(const String& Caption) {
  // Starts with one empty line, so an empty caption gives one empty line and every "\n" opens a
  // new one: "ab\ncd\n" gives "ab", "cd" and "".
  std::vector<String> Lines(1);
  for (Char C : Caption) {
    if (C == u'\n')
      Lines.emplace_back();
    else
      Lines.back() += C;
  }
  return Lines;
}

int32_t Padding(const TCustomTextLabel& Label) {
  // Boxed modes get 3 pixels of space between frame and text; the others get 1.
  return Label.Mode() == tlBox || Label.Mode() == tlShadow ? 3 : 1;
}

// The label's box without the shadow.
TTextLabelBox FrameBox(TCanvas& Canvas, const TCustomTextLabel& Label, int32_t X, int32_t Y) {
  // Sets the canvas font as a side effect; DrawTextLabel copies the font first and restores it at
  // the end.
  Canvas.Font().Assign(Label.Font());
  const std::vector<String> Lines = CaptionLines(Label.Caption());
  int32_t TextW = 0;
  for (const String& L : Lines) TextW = std::max(TextW, Canvas.TextWidth(L));
  const int32_t Pad = Padding(Label);
  const int32_t W = TextW + 2 * Pad;
  const int32_t H = Canvas.TextHeight(u"Ag") * static_cast<int32_t>(Lines.size()) + 2 * Pad;
  const int32_t Left = Label.Alignment() == taLeftJustify    ? X
                       : Label.Alignment() == taRightJustify ? X - W
                                                             : X - W / 2;
  const int32_t Top = Label.VertAlignment() == vaTop      ? Y
                      : Label.VertAlignment() == vaBottom ? Y - H
                                                          : Y - H / 2;
  return {Left, Top, Left + W, Top + H};
}

}  // namespace

TTextLabelBox TextLabelBox(TCanvas& Canvas, const TCustomTextLabel& Label, int32_t X, int32_t Y) {
  TTextLabelBox B = FrameBox(Canvas, Label, X, Y);
  if (Label.Mode() != tlShadow) return B;
  // The offset shadow is merged into the frame box, growing it toward the offset's sign: a frame
  // spanning 10..76 spans 10..80 with ShadowDx 4, and 6..76 with -4.
  return {std::min(B.Left, B.Left + Label.ShadowDx()), std::min(B.Top, B.Top + Label.ShadowDy()),
          std::max(B.Right, B.Right + Label.ShadowDx()),
          std::max(B.Bottom, B.Bottom + Label.ShadowDy())};
}

void DrawTextLabel(TCanvas& Canvas, const TCustomTextLabel& Label, int32_t X, int32_t Y) {
  if (!Label.Visible() || Label.Mode() == tlOff) return;
  // Pen, brush and font are copied here and put back at the end, so the caller's canvas settings
  // survive the drawing.
  const TPen Pen = Canvas.Pen();
  const TBrush Brush = Canvas.Brush();
  const TFont Font = Canvas.Font();
  const TTextLabelBox B = FrameBox(Canvas, Label, X, Y);
  const bool Boxed = Label.Mode() == tlBox || Label.Mode() == tlShadow;
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Pen().SetWidth(1);
  Canvas.Brush().SetStyle(bsSolid);
  // The shadow is drawn first so that the frame drawn next covers the part they share.
  if (Label.Mode() == tlShadow) {
    Canvas.Pen().SetColor(Label.ColorShadow());
    Canvas.Brush().SetColor(Label.ColorShadow());
    Canvas.Rectangle(B.Left + Label.ShadowDx(), B.Top + Label.ShadowDy(),
                     B.Right + Label.ShadowDx(), B.Bottom + Label.ShadowDy());
  }
  Canvas.Brush().SetColor(Label.ColorBkg());
  Canvas.Brush().SetStyle(Label.Transparent() ? bsClear : bsSolid);
  Canvas.Pen().SetColor(Label.ColorBrd());
  // Without a box the border pen is cleared, so the rectangle only fills the background; it is
  // skipped entirely when the label is transparent.
  if (!Boxed) Canvas.Pen().SetStyle(psClear);
  if (Boxed || !Label.Transparent()) Canvas.Rectangle(B.Left, B.Top, B.Right, B.Bottom);
  // A clear brush keeps the text from painting its own background over the box.
  Canvas.Brush().SetStyle(bsClear);
  const std::vector<String> Lines = CaptionLines(Label.Caption());
  const int32_t Pad = Padding(Label), LineH = Canvas.TextHeight(u"Ag");
  for (size_t I = 0; I < Lines.size(); ++I) {
    const int32_t W = Canvas.TextWidth(Lines[I]);
    const int32_t TX = Label.Alignment() == taLeftJustify    ? B.Left + Pad
                       : Label.Alignment() == taRightJustify ? B.Right - Pad - W
                                                             : B.Left + (B.Right - B.Left - W) / 2;
    Canvas.TextOut(TX, B.Top + Pad + static_cast<int32_t>(I) * LineH, Lines[I]);
  }
  if (Label.Mode() == tlUnderline) {
    // Underline mode is not boxed, so the pen was cleared above and must be made solid again; the
    // line uses the border colour one pixel above the box's bottom edge.
    Canvas.Pen().SetStyle(psSolid);
    Canvas.MoveTo(B.Left, B.Bottom - 1);
    Canvas.LineTo(B.Right, B.Bottom - 1);
  }
  Canvas.Pen() = Pen;
  Canvas.Brush() = Brush;
  Canvas.Font() = Font;
}

}  // namespace KYR_kyrbase
