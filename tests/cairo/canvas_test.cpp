#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
// GCC 12 reports std::function members inside <regex> as maybe uninitialized when it
// optimises with sanitizers: a known false positive in the library header.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "CommandOutput.h"
#include "Expect.h"
#include "FileSizeLimit.h"
#include "FontconfigLeaks.h"
#include "KYR_kyrbase_bitmap.h"
#include "KYR_kyrbase_cairo.h"
#include "KYR_kyrbase_labels.h"
#include "KYR_kyrbase_marks.h"
#include "TempDir.h"

using namespace KYR_kyrbase;
using KYR_runtime::String;
using KYR_runtime::Utf8ToString;

namespace {

constexpr int32_t SheetW = 14 * 18, SheetH = 4 * 18;

// Every geometric mark on a sheet of 14 x 4 cells of 18 pixels, in a few pen colours.
void DrawAllMarks(TCanvas& C) {
  const TColor Colors[] = {clNavy, clRed, clGreen, clBlack};
  for (int Code = 0; Code <= 51; ++Code) {
    C.Pen().SetColor(Colors[Code % 4]);
    C.Brush().SetColor(clYellow);
    DrawMarkOnCanvas(C, static_cast<uint8_t>(Code), 9 + (Code % 14) * 18, 9 + (Code / 14) * 18);
  }
}

// Shapes beyond the marks: wide and dashed pens, clear brushes, shapes cut by the edges.
void DrawShapes(TCanvas& C) {
  C.Pen().SetColor(clMaroon);
  C.Pen().SetWidth(3);
  C.Brush().SetColor(clAqua);
  C.Rectangle(-4, 5, 30, 40);
  C.Ellipse(40, -6, 90, 30);
  C.Polygon({{100, 5}, {140, 60}, {95, 40}, {130, 10}});
  C.Pen().SetWidth(1);
  C.Pen().SetStyle(psDashDot);
  C.MoveTo(-20, 70);
  C.LineTo(300, 2);
  C.Pen().SetStyle(psDot);
  C.Brush().SetStyle(bsClear);
  C.Ellipse(150, 10, 240, 66);
  C.Rectangle(200, 20, 290, 90);
  C.Pen().SetStyle(psClear);
  C.Brush().SetStyle(bsSolid);
  C.Brush().SetColor(clPurple);
  C.Ellipse(20, 45, 33, 52);
  C.Polygon({{60, 40}, {80, 70}, {40, 70}});
}

// The pixels of a canvas that differ from those of a bitmap, listed (at most 10).
std::string Differences(const TCanvas& C, TBitmap& B, int32_t DX = 0, int32_t DY = 0) {
  std::string Out;
  int Count = 0;
  for (int32_t Y = 0; Y < B.Height(); ++Y)
    for (int32_t X = 0; X < B.Width(); ++X) {
      const TColor Want = B.Canvas().Pixels(X, Y), Got = C.Pixels(X + DX, Y + DY);
      if (Want == Got) continue;
      if (++Count <= 10)
        Out += " (" + std::to_string(X) + "," + std::to_string(Y) + ") " + std::to_string(Got) +
               " for " + std::to_string(Want);
    }
  return Count == 0 ? std::string() : std::to_string(Count) + " pixels differ:" + Out;
}

TEST(CairoCanvas, ImageSurfacePaintsTheBitmapsPixels) {
  for (auto Draw : {&DrawAllMarks, &DrawShapes}) {
    TBitmap B(SheetW, SheetH);
    Draw(B.Canvas());
    kyr_test::TempDir Dir;
    TCairoCanvas C(Dir.FileS("sheet.png"), cfPng, SheetW, SheetH);
    EXPECT_TRUE(C.PixelExact());
    Draw(C);
    EXPECT_EQ(Differences(C, B), "");
    // The file holds the same pixels.
    C.Finish();
    TBitmap Read;
    Read.LoadFromFile(Dir.FileS("sheet.png"));
    EXPECT_EQ(Differences(Read.Canvas(), B), "");
  }
}

TEST(CairoCanvas, CallersContextAtAWholePixelOffsetIsPixelExact) {
  // Pixels written into the image, and filled by Cairo into a group.
  for (bool Group : {false, true}) {
    SCOPED_TRACE(Group);
    cairo_surface_t* S = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SheetW + 10, SheetH + 10);
    cairo_t* Cr = cairo_create(S);
    cairo_set_source_rgb(Cr, 1, 1, 1);
    cairo_paint(Cr);
    cairo_translate(Cr, 5, 7);
    cairo_rectangle(Cr, 0, 0, SheetW, SheetH);
    cairo_clip(Cr);
    if (Group) {
      cairo_push_group(Cr);
      cairo_set_source_rgb(Cr, 1, 1, 1);
      cairo_paint(Cr);
    }
    cairo_set_line_width(Cr, 4);
    cairo_move_to(Cr, 1, 2);
    {
      TCairoCanvas C(Cr);
      EXPECT_TRUE(C.PixelExact());
      EXPECT_EQ(C.Width(), SheetW);
      DrawAllMarks(C);
      DrawShapes(C);
      TBitmap B(SheetW, SheetH);
      DrawAllMarks(B.Canvas());
      DrawShapes(B.Canvas());
      EXPECT_EQ(Differences(C, B), "");
    }
    // The caller's context keeps its state.
    EXPECT_EQ(cairo_get_line_width(Cr), 4);
    double X = 0, Y = 0;
    cairo_get_current_point(Cr, &X, &Y);
    EXPECT_EQ(X, 1);
    EXPECT_EQ(Y, 2);
    EXPECT_EQ(cairo_status(Cr), CAIRO_STATUS_SUCCESS);
    if (Group) cairo_pop_group_to_source(Cr);
    // A scaled context is drawn in vector form; nothing is read back from it.
    cairo_scale(Cr, 2, 2);
    TCairoCanvas Scaled(Cr);
    EXPECT_FALSE(Scaled.PixelExact());
    EXPECT_EQ(Scaled.Pixels(1, 1), clBlack);
    cairo_destroy(Cr);
    cairo_surface_destroy(S);
  }
}

// Page Page of a PDF rendered by poppler without anti-aliasing at 4 x 72 dpi, as a bitmap
// of the centres of each 4 x 4 block: a unit square of the page is one pixel, whichever
// way the renderer rounds the squares' edges.
bool RenderPage(const kyr_test::TempDir& Dir, const std::string& Pdf, int Page, TBitmap& Out) {
  const std::string Base = Dir.File("page");
  const std::string Command = "pdftoppm -png -r 288 -aa no -aaVector no -singlefile -f " +
                              std::to_string(Page) + " -l " + std::to_string(Page) + " '" +
                              Dir.File(Pdf) + "' '" + Base + "' 2>&1";
  if (std::system(Command.c_str()) != 0) return false;
  TBitmap Fine;
  Fine.LoadFromFile(Utf8ToString(Base + ".png"));
  Out.SetSize(Fine.Width() / 4, Fine.Height() / 4);
  for (int32_t Y = 0; Y < Out.Height(); ++Y)
    for (int32_t X = 0; X < Out.Width(); ++X)
      Out.Canvas().SetPixels(X, Y, Fine.ScanLine(4 * Y + 2)[4 * X + 2]);
  return true;
}

// Marks drawn only with pattern pixels, filled squares and level or upright lines: in
// vector form they cover whole unit squares, so a renderer without anti-aliasing shows the
// bitmap's pixels.
void DrawSquareMarks(TCanvas& C, TColor Color) {
  C.Pen().SetColor(Color);
  int I = 0;
  for (int Code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 18, 37, 38, 48, 49, 51}) {
    DrawMarkOnCanvas(C, static_cast<uint8_t>(Code), 9 + (I % 14) * 18, 9 + (I / 14) * 18);
    ++I;
  }
}

TEST(CairoCanvas, PdfHasItsPagesWithPatternPixelsAsUnitSquares) {
  kyr_test::TempDir Dir;
  const TColor Colors[] = {clBlack, clBlue, clRed};
  {
    TCairoCanvas C(Dir.FileS("marks.pdf"), cfPdf, SheetW, SheetH);
    EXPECT_FALSE(C.PixelExact());
    for (int Page = 0; Page < 3; ++Page) {
      if (Page > 0) C.NewPage();
      DrawSquareMarks(C, Colors[Page]);
    }
    EXPECT_EQ(C.PageCount(), 3);
    C.Finish();
  }
  EXPECT_EQ(Dir.Read("marks.pdf").substr(0, 5), "%PDF-");
  const std::string Info = kyr_test::CommandOutput("pdfinfo '" + Dir.File("marks.pdf") + "'");
  EXPECT_TRUE(std::regex_search(Info, std::regex("Pages: +3\n"))) << Info;
  EXPECT_TRUE(std::regex_search(Info, std::regex("Page size: +252 x 72 pts"))) << Info;
  for (int Page = 0; Page < 3; ++Page) {
    TBitmap Want(SheetW, SheetH), Got;
    DrawSquareMarks(Want.Canvas(), Colors[Page]);
    ASSERT_TRUE(RenderPage(Dir, "marks.pdf", Page + 1, Got));
    EXPECT_EQ(Differences(Got.Canvas(), Want), "") << "page " << Page + 1;
  }
}

TEST(CairoCanvas, PrinterScaleMakesACanvasPixelAPrinterPixel) {
  kyr_test::TempDir Dir;
  {
    // A page of 300 dpi printer pixels, 2 x 1 inches.
    TCairoCanvas C(Dir.FileS("p.pdf"), cfPdf, 600, 300, {72.0 / 300, true});
    EXPECT_TRUE(C.IsPrinter());
    C.Pen().SetColor(clBlack);
    DrawMarkOnCanvas(C, 3, 100, 100);
    C.Finish();
  }
  const std::string Info = kyr_test::CommandOutput("pdfinfo '" + Dir.File("p.pdf") + "'");
  EXPECT_TRUE(std::regex_search(Info, std::regex("Page size: +144 x 72 pts"))) << Info;
  // The printer's form of mark 3: two lines of 8 pixels, (-4,0)-(4,0) and (0,-4)-(0,4).
  TCairoCanvas Png(Dir.FileS("p.png"), cfPng, 20, 20, {1.0, true});
  Png.Pen().SetColor(clBlack);
  DrawMarkOnCanvas(Png, 3, 10, 10);
  for (int32_t Y = 0; Y < 20; ++Y)
    for (int32_t X = 0; X < 20; ++X) {
      const bool Line = (Y == 10 && X >= 6 && X < 14) || (X == 10 && Y >= 6 && Y < 14);
      EXPECT_EQ(Png.Pixels(X, Y), Line ? clBlack : clWhite) << X << "," << Y;
    }
}

TEST(CairoCanvas, SvgIsAWholeDocument) {
  kyr_test::TempDir Dir;
  TCairoCanvas C(Dir.FileS("m.svg"), cfSvg, SheetW, SheetH);
  DrawAllMarks(C);
  C.Font().SetColor(clRed);
  C.TextOut(10, 10, u"Peak");
  // A dash-dot pen keeps the bitmap's runs: 9 on, 6 off, 3 on, 6 off; a wide pen its width.
  C.Pen().SetStyle(psDashDot);
  C.Pen().SetWidth(3);
  C.MoveTo(0, 60);
  C.LineTo(200, 60);
  EXPECT_TRUE(kyr_test::ThrowsContaining<EKYRError>([&] { C.NewPage(); }, u"only a PDF"));
  C.Finish();
  const std::string Svg = Dir.Read("m.svg");
  EXPECT_NE(Svg.find("stroke-width:3;"), std::string::npos);
  EXPECT_NE(Svg.find("stroke-dasharray:9,6,3,6;"), std::string::npos);
  EXPECT_EQ(Svg.substr(0, 5), "<?xml");
  EXPECT_NE(Svg.find("<svg"), std::string::npos);
  EXPECT_NE(Svg.find("width=\"252pt\" height=\"72pt\""), std::string::npos) << Svg.substr(0, 400);
  EXPECT_EQ(Svg.substr(Svg.find_last_not_of("\n") - 5, 6), "</svg>");
}

TEST(CairoCanvas, TextHasTheBitmapsMeasuresAndFallsBackLikeIt) {
  kyr_test::TempDir Dir;
  for (const String& Name :
       {String(u"DejaVu Sans"), String(u"DejaVu Serif"), String(u"No Such Font")})
    for (int32_t Size : {8, 11, 24}) {
      TBitmap B(400, 80);
      TCairoCanvas C(Dir.FileS("t.png"), cfPng, 400, 80);
      for (TCanvas* Canvas : {static_cast<TCanvas*>(&B.Canvas()), static_cast<TCanvas*>(&C)}) {
        Canvas->Font().SetName(Name);
        Canvas->Font().SetSize(Size);
        Canvas->Font().SetStyle(FontStyleBit(fsBold));
      }
      const String Text = u"Wavelength 1 \u00b5m";
      EXPECT_GT(C.TextWidth(Text), 0);
      EXPECT_EQ(C.TextWidth(Text), B.Canvas().TextWidth(Text)) << Size;
      EXPECT_EQ(C.TextHeight(Text), B.Canvas().TextHeight(Text)) << Size;
      // The cell is filled with the brush, the glyphs are drawn in the font colour.
      C.Brush().SetColor(clYellow);
      C.Font().SetColor(clBlack);
      C.TextOut(5, 5, Text);
      const int32_t W = C.TextWidth(Text), H = C.TextHeight(Text);
      EXPECT_EQ(C.Pixels(5, 5), clYellow);
      EXPECT_EQ(C.Pixels(5 + W - 1, 5 + H - 1), clYellow);
      EXPECT_EQ(C.Pixels(5 + W, 5), clWhite);
      int Dark = 0;
      for (int32_t Y = 5; Y < 5 + H; ++Y)
        for (int32_t X = 5; X < 5 + W; ++X) Dark += (C.Pixels(X, Y) & 0xFF) < 0x40;
      EXPECT_GT(Dark, W / 2) << "glyphs drawn";
    }
}

TEST(CairoCanvas, BadSurfacesRaiseCairosReasonAndLeaveNoFile) {
  kyr_test::TempDir Dir;
  const String InvalidSize = Utf8ToString(cairo_status_to_string(CAIRO_STATUS_INVALID_SIZE));
  const String WriteError = Utf8ToString(cairo_status_to_string(CAIRO_STATUS_WRITE_ERROR));
  struct TCase {
    TCairoFileFormat Format;
    int32_t W, H;
  };
  for (TCase Case :
       {TCase{cfPng, 0, 10}, TCase{cfPdf, 10, 0}, TCase{cfSvg, -1, -1}, TCase{cfPng, 40000, 10}})
    EXPECT_TRUE(kyr_test::ThrowsContaining<EKYRError>(
        [&] { TCairoCanvas C(Dir.FileS("bad"), Case.Format, Case.W, Case.H); }, InvalidSize))
        << Case.W;
  Dir.MakeDir("dir.pdf");
  EXPECT_TRUE(kyr_test::ThrowsContaining<EKYRError>(
      [&] { TCairoCanvas C(Dir.FileS("dir.pdf"), cfPdf, 10, 10); }, WriteError));
  EXPECT_EQ(Dir.Names(), std::set<std::string>{"dir.pdf"});

  // A full disk while the file is written: the old file stays, nothing else is left.
  for (TCairoFileFormat Format : {cfPng, cfPdf, cfSvg}) {
    Dir.Write("old", "old contents");
    TCairoCanvas C(Dir.FileS("old"), Format, 600, 600);
    for (int32_t Y = 0; Y < 600; Y += 3)
      for (int32_t X = 0; X < 600; X += 3) C.SetPixels(X, Y, static_cast<TColor>(Y * 0x10203));
    kyr_test::FileSizeLimit Limit(1000);
    EXPECT_TRUE(kyr_test::ThrowsContaining<EKYRError>([&] { C.Finish(); }, WriteError));
    EXPECT_EQ(Dir.Read("old"), "old contents");
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"dir.pdf", "old"}));
  }

  // A canvas dropped before Finish writes nothing.
  {
    TCairoCanvas C(Dir.FileS("dropped.pdf"), cfPdf, 10, 10);
    DrawMarkOnCanvas(C, 9, 5, 5);
  }
  EXPECT_EQ(Dir.Names(), (std::set<std::string>{"dir.pdf", "old"}));
}

}  // namespace

namespace {

TEST(TextLabelDrawing, BoxFollowsAlignmentAndModeDrawsItsParts) {
  TBitmap B(200, 120);
  TCanvas& C = B.Canvas();
  TCustomTextLabel L;
  L.SetTxtLblCaption(u"Peak\nA");
  L.SetTxtLblMode(tlShadow);
  L.SetTxtLblShadowDx(4);
  L.SetTxtLblShadowDy(-3);
  L.SetTxtLblColorBrd(clRed);
  L.SetTxtLblColorBkg(clYellow);
  L.SetTxtLblColorShadow(clGray);
  L.SetTxtLblAlignment(taRightJustify);
  L.SetTxtLblVertAlignment(vaBottom);
  C.Font().Assign(L.Font());
  const int32_t W = C.TextWidth(u"Peak") + 6, H = 2 * C.TextHeight(u"Ag") + 6;
  // Anchored at its bottom right; the shadow reaches 4 further right and 3 higher.
  const TTextLabelBox Box = TextLabelBox(C, L, 150, 100);
  EXPECT_EQ(Box.Left, 150 - W);
  EXPECT_EQ(Box.Top, 100 - H - 3);
  EXPECT_EQ(Box.Right, 154);
  EXPECT_EQ(Box.Bottom, 100);
  C.Pen().SetColor(clBlue);
  C.Font().SetSize(30);
  DrawTextLabel(C, L, 150, 100);
  EXPECT_EQ(C.Pixels(150 - W, 100 - 1), clRed);         // the frame's corner
  EXPECT_EQ(C.Pixels(150 - W + 1, 100 - 2), clYellow);  // the background
  EXPECT_EQ(C.Pixels(153, 100 - H - 3), clGray);        // the shadow beside it
  EXPECT_EQ(C.Pixels(150, 99), clWhite);                // below the shadow
  EXPECT_EQ(C.Pen().Color(), clBlue);
  EXPECT_EQ(C.Font().Size(), 30);

  // Centred, transparent and underlined: only the text and the line.
  TBitmap U(200, 60);
  L.SetTxtLblMode(tlUnderline);
  L.SetTxtLblTranspar(true);
  L.SetTxtLblAlignment(taCenter);
  L.SetTxtLblVertAlignment(vaTop);
  L.SetTxtLblCaption(u"x");
  const TTextLabelBox UB = TextLabelBox(U.Canvas(), L, 100, 10);
  EXPECT_EQ(UB.Left, 100 - (U.Canvas().TextWidth(u"x") + 2) / 2);
  EXPECT_EQ(UB.Top, 10);
  DrawTextLabel(U.Canvas(), L, 100, 10);
  EXPECT_EQ(U.Canvas().Pixels(UB.Left, UB.Bottom - 1), clRed);
  EXPECT_EQ(U.Canvas().Pixels(UB.Left, UB.Top), clWhite);
  // Switched off or hidden: nothing.
  TBitmap Off(50, 50);
  L.SetTxtLblMode(tlOff);
  DrawTextLabel(Off.Canvas(), L, 25, 25);
  L.SetTxtLblMode(tlBox);
  L.SetTxtLblVisible(false);
  DrawTextLabel(Off.Canvas(), L, 25, 25);
  for (int32_t Y = 0; Y < 50; ++Y)
    for (int32_t X = 0; X < 50; ++X) ASSERT_EQ(Off.Canvas().Pixels(X, Y), clWhite);
}

}  // namespace
