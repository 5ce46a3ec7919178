// chart-window: the chart elements in a GTK 3 window. A GtkDrawingArea's draw handler
// hands its cairo_t to a TCairoCanvas, which draws a frame, a row of plot marks, a text
// label, a crosshair and a date/time label, pixel for pixel as on a TBitmap.
//
//   kyr-chart-window [--quit-after SECONDS] [--print-marks]
//
// --print-marks prints, once the window is drawn, a pixel of each mark on the screen
// ("mark CODE X Y RRGGBB") and one of the background, so that a test can look at them.
// --quit-after closes the window after that many seconds.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KYR_kyrbase.h"

namespace {

using namespace KYR_kyrbase;
using KYR_runtime::String;

constexpr int Width = 480, Height = 280;
// The row of marks: filled and hollow shapes, all drawn in the pen colour.
constexpr uint8_t Marks[] = {7, 8, 9, 10, 11, 12, 37, 38};
constexpr int MarkY = 60, MarkX0 = 60, MarkStep = 40;
constexpr TColor MarkColor = clNavy;

bool PrintMarks = false;

// The crosshair's lines across the area inside the frame, as its mode says.
void DrawCrossHair(TCanvas& C, const TCrossHair& H, int Left, int Top, int Right, int Bottom) {
  C.Pen().SetColor(H.Color());
  C.Pen().SetStyle(H.LineType());
  C.Pen().SetWidth(H.LineWid());
  const int X = static_cast<int>(H.PosX()), Y = static_cast<int>(H.PosY());
  if (H.Mode() == chHoriz || H.Mode() == chBoth) {
    C.MoveTo(Left, Y);
    C.LineTo(Right, Y);
  }
  if (H.Mode() == chVert || H.Mode() == chBoth) {
    C.MoveTo(X, Top);
    C.LineTo(X, Bottom);
  }
  C.Pen().SetStyle(psSolid);
  C.Pen().SetWidth(1);
}

// A date and time in the order and with the separators of a date/time label.
String DateTimeCaption(const TDTLabel& L, int Year, int Month, int Day, int Hour, int Minute) {
  char D[32], T[16];
  const char DS = static_cast<char>(L.DateSeparator()), TS = static_cast<char>(L.TimeSeparator());
  switch (L.DateOrder()) {
    case doDDMMYY:
      std::snprintf(D, sizeof D, "%02d%c%02d%c%04d", Day, DS, Month, DS, Year);
      break;
    case doYYMMDD:
      std::snprintf(D, sizeof D, "%04d%c%02d%c%02d", Year, DS, Month, DS, Day);
      break;
    default:
      std::snprintf(D, sizeof D, "%02d%c%02d%c%04d", Month, DS, Day, DS, Year);
      break;
  }
  std::snprintf(T, sizeof T, "%02d%c%02d", Hour, TS, Minute);
  return KYR_runtime::Utf8ToString(std::string(D) + " " + T);
}

// A label whose box has its top-left corner at (X, Y), whatever its alignment.
void DrawLabelAt(TCanvas& C, const TCustomTextLabel& L, int X, int Y) {
  const TTextLabelBox Box = TextLabelBox(C, L, 0, 0);
  DrawTextLabel(C, L, X - Box.Left, Y - Box.Top);
}

void Draw(TCanvas& C) {
  C.Pen().SetColor(clWhite);
  C.Brush().SetColor(clWhite);
  C.Brush().SetStyle(bsSolid);
  C.Rectangle(0, 0, Width, Height);
  DrawFrame(C, fsRaised, 10, 10, Width - 10, Height - 10, clSilver, clWhite, clGray, clBlack,
            clBlack);

  TCrossHair H;
  H.SetCrossHColor(clRed);
  H.SetCrossHMode(chBoth);
  H.SetCrossHLineType(psDot);
  H.SetCrossHLineWid(1);
  H.SetPos(360, 180);
  DrawCrossHair(C, H, 12, 12, Width - 12, Height - 12);

  for (size_t I = 0; I < std::size(Marks); ++I) {
    C.Pen().SetColor(MarkColor);
    C.Brush().SetColor(clYellow);
    C.Brush().SetStyle(bsSolid);
    DrawMarkOnCanvas(C, Marks[I], MarkX0 + static_cast<int>(I) * MarkStep, MarkY);
  }

  TCustomTextLabel Label;
  Label.SetTxtLblCaption(u"Peak A: 42.7");
  Label.SetTxtLblMode(tlShadow);
  Label.SetTxtLblShadowDx(3);
  Label.SetTxtLblShadowDy(3);
  Label.SetTxtLblColorShadow(clGray);
  Label.SetTxtLblColorBkg(clYellow);
  Label.SetTxtLblColorBrd(clBlack);
  DrawLabelAt(C, Label, 40, 100);

  TDTLabel Format;
  Format.SetDAteOrder(doYYMMDD);
  Format.SetDateSeparator(u'-');
  Format.SetTimeSeparator(u':');
  TCustomTextLabel When;
  When.SetTxtLblCaption(DateTimeCaption(Format, 2026, 12, 13, 6, 30));
  When.SetTxtLblMode(tlUnderline);
  When.SetTxtLblTranspar(true);
  DrawLabelAt(C, When, 40, 190);
}

// RRGGBB of a colour.
unsigned Rgb(TColor C) {
  return ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}

// For each mark, a pixel it paints (the first in reading order, as a bitmap shows it) and
// its colour, on the screen; and a pixel of the background between two marks.
void ReportMarks(GtkWidget* Area) {
  int X0 = 0, Y0 = 0;
  gdk_window_get_origin(gtk_widget_get_window(Area), &X0, &Y0);
  for (size_t I = 0; I < std::size(Marks); ++I) {
    TBitmap B(24, 24);
    B.Canvas().Pen().SetColor(MarkColor);
    B.Canvas().Brush().SetColor(clYellow);
    DrawMarkOnCanvas(B.Canvas(), Marks[I], 12, 12);
    const int CX = MarkX0 + static_cast<int>(I) * MarkStep;
    bool Found = false;
    for (int Y = 0; Y < 24 && !Found; ++Y)
      for (int X = 0; X < 24 && !Found; ++X)
        if (const TColor C = B.ScanLine(Y)[X]; C != clWhite) {
          std::printf("mark %d %d %d %06X\n", Marks[I], X0 + CX + X - 12, Y0 + MarkY + Y - 12,
                      Rgb(C));
          Found = true;
        }
  }
  std::printf("background %d %d %06X\n", X0 + MarkX0 + MarkStep / 2, Y0 + MarkY, Rgb(clWhite));
  std::fflush(stdout);
}

gboolean OnDraw(GtkWidget* Area, cairo_t* Cr, gpointer) {
  {
    TCairoCanvas C(Cr);
    Draw(C);
  }
  if (PrintMarks) {
    PrintMarks = false;
    ReportMarks(Area);
  }
  return FALSE;
}

gboolean Quit(gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  int QuitAfter = 0;
  for (int I = 1; I < argc; ++I) {
    if (std::strcmp(argv[I], "--print-marks") == 0) {
      PrintMarks = true;
    } else if (std::strcmp(argv[I], "--quit-after") == 0 && I + 1 < argc) {
      QuitAfter = std::atoi(argv[++I]);
    } else {
      std::fprintf(stderr, "usage: %s [--quit-after SECONDS] [--print-marks]\n", argv[0]);
      return 2;
    }
  }
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 2;
  }
  GtkWidget* Window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(Window), "KYR chart window");
  GtkWidget* Area = gtk_drawing_area_new();
  gtk_widget_set_size_request(Area, Width, Height);
  gtk_container_add(GTK_CONTAINER(Window), Area);
  g_signal_connect(Area, "draw", G_CALLBACK(OnDraw), nullptr);
  g_signal_connect(Window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  if (QuitAfter > 0) g_timeout_add_seconds(QuitAfter, Quit, nullptr);
  gtk_widget_show_all(Window);
  gtk_main();
  return 0;
}
