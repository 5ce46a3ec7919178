// legend: draws the legend of a chart, a mark and a name for each data series, with a
// text label above it, and saves it as a PNG image.
//
//   legend OUT.png [TITLE]
#include <iostream>
#include <memory>
#include <string>

#include "KYR_kyrbase.h"

using KYR_runtime::String;
using namespace KYR_kyrbase;  // an application's own file: the library's chart names

namespace {

struct Series {
  uint8_t Mark;  // plot-mark code, 0 to 51
  TColor Color;
  const char16_t* Name;
};

constexpr Series Legend[] = {
    {4, clNavy, u"measured"},
    {12, clRed, u"fitted"},
    {20, clGreen, u"reference"},
    {30, clPurple, u"outliers"},
};

// Draws the label as a chart shows it: its caption in its font on a box of its
// background and border colours, centred on its position.
void DrawLabel(TCanvas& Canvas, const TCustomTextLabel& Label) {
  Canvas.Font().Assign(Label.Font());
  const int32_t W = Canvas.TextWidth(Label.Caption()) + 12;
  const int32_t H = Canvas.TextHeight(Label.Caption()) + 8;
  const int32_t X = static_cast<int32_t>(Label.PosX()) - W / 2;
  const int32_t Y = static_cast<int32_t>(Label.PosY());
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(Label.ColorBkg());
  Canvas.Pen().SetColor(Label.ColorBrd());
  Canvas.Rectangle(X, Y, X + W, Y + H);
  Canvas.Brush().SetStyle(bsClear);
  Canvas.TextOut(X + 6, Y + 4, Label.Caption());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: legend OUT.png [TITLE]\n";
    return 2;
  }
  try {
    constexpr int32_t Width = 240, Row = 26, Top = 44;
    TBitmap Image(Width, Top + Row * static_cast<int32_t>(std::size(Legend)) + 10);
    TCanvas& Canvas = Image.Canvas();
    Canvas.Brush().SetColor(clWhite);
    Canvas.Pen().SetColor(clWhite);
    Canvas.Rectangle(0, 0, Image.Width(), Image.Height());

    TCustomTextLabel Title;
    Title.SetTxtLblCaption(argc == 3 ? KYR_runtime::Utf8ToString(argv[2]) : u"Legend");
    Title.SetTxtLblPosX(Width / 2.0);
    Title.SetTxtLblPosY(8);
    Title.SetTxtLblColorBkg(clYellow);
    TFont Font;
    Font.SetSize(12);
    Font.SetStyle(FontStyleBit(fsBold));
    Title.SetTxtLblFont(Font);
    DrawLabel(Canvas, Title);

    Canvas.Font().SetSize(10);
    Canvas.Font().SetStyle(0);
    for (size_t I = 0; I < std::size(Legend); ++I) {
      const int32_t Y = Top + static_cast<int32_t>(I) * Row;
      // Each mark is drawn into a bitmap of its own and copied onto the legend, twice
      // its size.
      const std::unique_ptr<TBitmap> Mark =
          CreateMarkAsBitmap(Legend[I].Mark, Legend[I].Color, clWhite, 2);
      for (int32_t MY = 0; MY < 2 * Mark->Height(); ++MY) {
        const TColor* Line = Mark->ScanLine(MY / 2);
        for (int32_t MX = 0; MX < 2 * Mark->Width(); ++MX) {
          Canvas.SetPixels(16 + MX, Y + MY - 2, Line[MX / 2]);
        }
      }
      Canvas.Font().SetColor(Legend[I].Color);
      Canvas.TextOut(46, Y, Legend[I].Name);
    }
    Image.SaveToFile(KYR_runtime::NativeToString(argv[1]));
    std::cout << "legend of " << std::size(Legend) << " series written to " << argv[1] << " ("
              << Image.Width() << " x " << Image.Height() << ")\n";
    return 0;
  } catch (const KYR_runtime::Exception& E) {
    std::cerr << "legend: " << E.what() << "\n";
    return 2;
  }
}
