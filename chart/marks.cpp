// Marks, frames, printing bitmaps and font helpers.
#include "KYR_kyrbase_marks.h"

#include <array>
#include <initializer_list>

#include "KYR_kyrbase_fonts.h"
#include "KYR_kyrbase_printer.h"

using namespace KYR_runtime;

namespace KYR_kyrbase {

namespace {

// The 7 x 7 pixel patterns of the screen marks, top row first; bit 6 is the leftmost
// column.
using TPattern = std::array<uint8_t, 7>;
constexpr TPattern PatPlus1 = {0x00, 0x00, 0x08, 0x1C, 0x08, 0x00, 0x00};
constexpr TPattern PatPlus2 = {0x00, 0x08, 0x08, 0x3E, 0x08, 0x08, 0x00};
constexpr TPattern PatPlus3 = {0x08, 0x08, 0x08, 0x7F, 0x08, 0x08, 0x08};
constexpr TPattern PatCross1 = {0x00, 0x00, 0x14, 0x08, 0x14, 0x00, 0x00};
constexpr TPattern PatCross2 = {0x00, 0x22, 0x14, 0x08, 0x14, 0x22, 0x00};
constexpr TPattern PatCross3 = {0x41, 0x22, 0x14, 0x08, 0x14, 0x22, 0x41};
constexpr TPattern PatChecker = {0x55, 0x2A, 0x55, 0x2A, 0x55, 0x2A, 0x55};

// Drawing around a centre, in offsets from it.
class TMarkPen {
 public:
  TMarkPen(TCanvas& C, int32_t X, int32_t Y) : FC(C), FX(X), FY(Y) {}

  void Line(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    FC.MoveTo(FX + X1, FY + Y1);
    FC.LineTo(FX + X2, FY + Y2);
  }
  void Path(std::initializer_list<TPoint> Points) {
    bool First = true;
    for (TPoint P : Points) {
      if (First)
        FC.MoveTo(FX + P.X, FY + P.Y);
      else
        FC.LineTo(FX + P.X, FY + P.Y);
      First = false;
    }
  }
  void Dot(int32_t DX, int32_t DY) { FC.SetPixels(FX + DX, FY + DY, FC.Pen().Color()); }
  void Pattern(const TPattern& Rows) {
    for (int32_t R = 1; R <= 7; ++R)
      for (int32_t K = 0; K <= 6; ++K)
        if (Rows[R - 1] & (1 << K)) Dot(3 - K, R - 4);
  }
  // Filled shapes take the pen colour as brush colour.
  void Fill() { FC.Brush().SetColor(FC.Pen().Color()); }
  void Rect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    FC.Rectangle(FX + X1, FY + Y1, FX + X2, FY + Y2);
  }
  void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    FC.Ellipse(FX + X1, FY + Y1, FX + X2, FY + Y2);
  }
  void Polygon(std::initializer_list<TPoint> Points) {
    std::vector<TPoint> P;
    for (TPoint Q : Points) P.push_back({FX + Q.X, FY + Q.Y});
    FC.Polygon(P);
  }
  // Hollow shapes: the brush is clear while the shape is drawn and solid afterwards.
  template <class F>
  void Hollow(F&& Shape) {
    FC.Brush().SetStyle(bsClear);
    Shape();
    FC.Brush().SetStyle(bsSolid);
  }

 private:
  TCanvas& FC;
  int32_t FX, FY;
};

void DrawGeometricMark(TCanvas& Canvas, uint8_t Code, int32_t X, int32_t Y) {
  TMarkPen M(Canvas, X, Y);
  const bool Printer = IsPrinterCanvas(Canvas);
  auto PlusOrPattern = [&](int32_t Arm, const TPattern& P) {
    if (!Printer) return M.Pattern(P);
    M.Line(-Arm, 0, Arm, 0);
    M.Line(0, -Arm, 0, Arm);
  };
  auto CrossOrPattern = [&](int32_t Arm, const TPattern& P) {
    if (!Printer) return M.Pattern(P);
    M.Line(-Arm, -Arm, Arm, Arm);
    M.Line(-Arm, Arm, Arm, -Arm);
  };
  switch (Code) {
    case 0:
      M.Dot(0, 0);
      break;
    case 1:
      PlusOrPattern(2, PatPlus1);
      break;
    case 2:
      PlusOrPattern(3, PatPlus2);
      break;
    case 3:
      PlusOrPattern(4, PatPlus3);
      break;
    case 4:
      CrossOrPattern(2, PatCross1);
      break;
    case 5:
      CrossOrPattern(3, PatCross2);
      break;
    case 6:
      CrossOrPattern(4, PatCross3);
      break;
    case 7:
      M.Fill();
      M.Rect(-1, -1, 2, 2);
      break;
    case 8:
      M.Fill();
      M.Rect(-2, -2, 3, 3);
      break;
    case 9:
      M.Fill();
      M.Rect(-3, -3, 4, 4);
      break;
    case 10:
      M.Path({{-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}});
      break;
    case 11:
      M.Path({{-2, -2}, {-2, 2}, {2, 2}, {2, -2}, {-2, -2}});
      break;
    case 12:
      M.Path({{-3, -3}, {-3, 3}, {3, 3}, {3, -3}, {-3, -3}});
      break;
    case 13:
      M.Path({{-3, 0}, {0, 3}, {3, 0}, {0, -3}, {-3, 0}});
      M.Dot(0, 0);
      break;
    case 14:
      M.Fill();
      M.Polygon({{-2, 0}, {0, 2}, {2, 0}, {0, -2}});
      break;
    case 15:
      M.Fill();
      M.Polygon({{-3, 0}, {0, 3}, {3, 0}, {0, -3}});
      break;
    case 16:
      M.Hollow([&] { M.Ellipse(-2, -2, 3, 3); });
      break;
    case 17:
      M.Hollow([&] { M.Ellipse(-3, -3, 4, 4); });
      break;
    case 18:
      if (!Printer) {
        M.Pattern(PatChecker);
        break;
      }
      // Each dot of the checkerboard is a line one pixel long, so that it shows at the
      // pen's width (a line from a point to itself would paint nothing).
      for (int32_t I = 1; I <= 7; ++I)
        for (int32_t J = 1; J <= 7; ++J)
          if ((I + J) % 2 == 0) M.Line(I - 4, J - 4, I - 3, J - 4);
      break;
    case 19:
      M.Path({{-3, 0}, {0, 3}, {3, 0}, {0, -3}, {-3, 0}});
      break;
    case 20:
      M.Line(0, 0, -3, 3);
      M.Line(0, 0, 3, 3);
      break;
    case 21:
      M.Line(0, 0, -4, 4);
      M.Line(0, 0, 4, 4);
      break;
    case 22:
      M.Line(0, 0, -3, -3);
      M.Line(0, 0, 3, -3);
      break;
    case 23:
      M.Line(0, 0, -4, -4);
      M.Line(0, 0, 4, -4);
      break;
    case 24:
      M.Fill();
      M.Ellipse(-3, -3, 4, 4);
      break;
    case 25:
      if (Printer) {
        M.Line(-3, -3, 3, 3);
        M.Line(-3, -2, 2, 3);
        M.Line(-2, -3, 3, 2);
        M.Line(-3, 3, 3, -3);
        M.Line(-3, 2, 2, -3);
        M.Line(-2, 3, 3, -2);
      } else {
        M.Line(-3, -3, 4, 4);
        M.Line(-3, -2, 3, 4);
        M.Line(-2, -3, 4, 3);
        M.Line(-3, 3, 4, -4);
        M.Line(-3, 2, 3, -4);
        M.Line(-2, 3, 4, -3);
      }
      break;
    case 26:
      M.Fill();
      M.Ellipse(-2, -2, 3, 3);
      break;
    case 27:
      M.Hollow([&] { M.Ellipse(-2, -2, 2, 2); });
      break;
    case 28:
      M.Fill();
      M.Ellipse(-2, -2, 2, 2);
      break;
    case 29:
      M.Fill();
      M.Polygon({{-2, 0}, {0, 2}, {2, 0}});
      break;
    case 30:
      M.Fill();
      M.Polygon({{-3, 0}, {0, 3}, {3, 0}});
      break;
    case 31:
      M.Hollow([&] { M.Polygon({{-2, 0}, {0, 2}, {2, 0}}); });
      break;
    case 32:
      M.Hollow([&] { M.Polygon({{-3, 0}, {0, 3}, {3, 0}}); });
      break;
    case 33:
      M.Hollow([&] { M.Polygon({{-4, -3}, {0, 4}, {4, -3}}); });
      break;
    case 34:
      M.Fill();
      M.Polygon({{-4, -3}, {0, 4}, {4, -3}});
      break;
    case 35:
      M.Hollow([&] { M.Polygon({{-4, 3}, {0, -4}, {4, 3}}); });
      break;
    case 36:
      M.Fill();
      M.Polygon({{-4, 3}, {0, -4}, {4, 3}});
      break;
    case 37:
      M.Line(-3, 0, 4, 0);
      M.Line(0, 0, 0, -8);
      break;
    case 38:
      M.Line(-3, -2, 4, -2);
      M.Line(-3, 2, 4, 2);
      M.Line(0, -2, 0, 2);
      break;
    case 39:
      M.Hollow([&] { M.Ellipse(-3, -3, 4, 4); });
      M.Line(-3, 0, 4, 0);
      M.Line(0, -3, 0, 4);
      break;
    case 40:
      M.Hollow([&] { M.Polygon({{3, -2}, {-2, 0}, {3, 2}}); });
      break;
    case 41:
      M.Fill();
      M.Polygon({{3, -2}, {-2, 0}, {3, 2}});
      break;
    case 42:
      M.Hollow([&] { M.Polygon({{4, -3}, {-3, 0}, {4, 3}}); });
      break;
    case 43:
      M.Fill();
      M.Polygon({{4, -3}, {-3, 0}, {4, 3}});
      break;
    case 44:
      M.Hollow([&] { M.Polygon({{-3, -2}, {2, 0}, {-3, 2}}); });
      break;
    case 45:
      M.Fill();
      M.Polygon({{-3, -2}, {2, 0}, {-3, 2}});
      break;
    case 46:
      M.Hollow([&] { M.Polygon({{-4, -3}, {3, 0}, {-4, 3}}); });
      break;
    case 47:
      M.Fill();
      M.Polygon({{-4, -3}, {3, 0}, {-4, 3}});
      break;
    case 48:
      M.Hollow([&] { M.Rect(-3, -3, 4, 4); });
      M.Line(-3, 0, 4, 0);
      M.Line(0, -3, 0, 4);
      break;
    case 49:
      M.Hollow([&] { M.Rect(-2, -2, 3, 3); });
      M.Line(-4, 0, 5, 0);
      M.Line(0, -4, 0, 5);
      break;
    case 50:
      Canvas.Brush().SetStyle(bsSolid);
      M.Line(-4, 0, 5, 0);
      M.Line(0, -4, 0, 5);
      M.Line(-3, -3, 4, 4);
      M.Line(-3, 3, 4, -4);
      break;
    case 51:
      Canvas.Brush().SetStyle(bsSolid);
      M.Line(-4, 0, 5, 0);
      M.Line(0, -4, 0, 5);
      M.Line(-1, -3, 2, -3);
      M.Line(-1, 3, 2, 3);
      M.Line(-3, -1, -3, 2);
      M.Line(3, -1, 3, 2);
      break;
    default:
      break;
  }
}

void DrawCharacterMark(TCanvas& Canvas, uint8_t Code, int32_t X, int32_t Y) {
  const Char C =
      Code >= 200 && Code <= 209 ? static_cast<Char>(Code - 152) : static_cast<Char>(Code);
  const String Text(1, C);
  const int32_t W = Canvas.TextWidth(Text), H = Canvas.TextHeight(Text);
  Canvas.Font().SetColor(Canvas.Pen().Color());
  Canvas.Brush().SetStyle(bsClear);
  Canvas.TextOut(X - W / 2, Y - H / 2, Text);
}

}  // namespace

void DrawMarkOnCanvas(TCanvas& Canvas, uint8_t Code, int32_t X, int32_t Y) {
  if (Code >= 52) {
    DrawCharacterMark(Canvas, Code, X, Y);
    return;
  }
  const TColor Brush = Canvas.Brush().Color();
  DrawGeometricMark(Canvas, Code, X, Y);
  Canvas.Brush().SetColor(Brush);
}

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

void DrawRectangle(TCanvas& Canvas, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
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

void PrintBitmap(const TBitmap& Bitmap, int32_t X, int32_t Y) {
  TCanvas& Page = Printer().Canvas();
  for (int32_t Row = 0; Row < Bitmap.Height(); ++Row) {
    const TColor* Line = Bitmap.ScanLine(Row);
    for (int32_t Col = 0; Col < Bitmap.Width(); ++Col) Page.SetPixels(X + Col, Y + Row, Line[Col]);
  }
}

void SetCanvasFontSizeScaled(TCanvas& Canvas, int32_t Size) {
  TFont& F = Canvas.Font();
  if (F.PixelsPerInch() == ScreenPixelsPerInch) {
    F.SetSize(Size);
    return;
  }
  const int32_t Previous = F.PixelsPerInch();
  F.SetPixelsPerInch(ScreenPixelsPerInch);
  F.SetSize(Size);
  F.SetPixelsPerInch(Previous);
}

bool FontIsTrueType(const String& Name) {
  if (ScreenFontIndex(Name) < 0) throw EKYRError(u"Font \"" + Name + u"\" is not installed");
  return FontFileFormat(Name) == u"TrueType";
}

}  // namespace KYR_kyrbase
