// The Cairo canvas beside plain Cairo: 10,000 marks of mixed codes on a 1000 x 700
// picture, on an image surface, into a PDF and into an SVG document, drawn through the
// canvas (DrawMarkOnCanvas) and, as the floor, the same shapes drawn with plain Cairo
// calls; and the pixel marks on TBitmap beside both on the image surface. Arguments:
// 0 mixed codes (0 to 51), 1 pixel marks only (the dot and the seven 7 x 7 patterns).
// The PDF and SVG runs report the document's size in bytes (counter "bytes").
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "KYR_kyrbase.h"
#include "chart/internal/mark_shapes.h"

using namespace KYR_kyrbase;

namespace {

constexpr int32_t Width = 1000, Height = 700, Count = 10000;
constexpr TColor Colors[] = {clNavy, clRed, clGreen, clBlack};

struct TMark {
  uint8_t Code;
  int32_t X, Y;
  TColor Color;
};

// The marks, the same in every run: codes and places from a fixed linear congruential
// sequence.
std::vector<TMark> Marks(bool PixelOnly) {
  static constexpr uint8_t PixelCodes[] = {0, 1, 2, 3, 4, 5, 6, 18};
  std::vector<TMark> Out;
  uint32_t Seed = 12345;
  auto Next = [&](uint32_t Range) {
    Seed = Seed * 134775813u + 1;
    return static_cast<uint32_t>((uint64_t{Seed} * Range) >> 32);
  };
  for (int32_t I = 0; I < Count; ++I) {
    const uint8_t Code = PixelOnly ? PixelCodes[Next(8)] : static_cast<uint8_t>(Next(52));
    const int32_t X = static_cast<int32_t>(5 + Next(Width - 10));
    const int32_t Y = static_cast<int32_t>(5 + Next(Height - 10));
    Out.push_back({Code, X, Y, Colors[I % 4]});
  }
  return Out;
}

void DrawThroughCanvas(TCanvas& C, const std::vector<TMark>& Ms) {
  for (const TMark& M : Ms) {
    C.Pen().SetColor(M.Color);
    DrawMarkOnCanvas(C, M.Code, M.X, M.Y);
  }
}

void Rgb(cairo_t* Cr, TColor C) {
  cairo_set_source_rgb(Cr, (C & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0,
                       ((C >> 16) & 0xFF) / 255.0);
}

// One mark with plain Cairo calls: pattern pixels as unit squares filled at once, paths
// stroked through pixel centres, rectangles, ellipses and polygons filled and outlined.
void PlainMark(cairo_t* Cr, const TMark& M) {
  using namespace detail::marks;
  const TMarkShape& Shape = Shapes[M.Code];
  const bool Fill = Shape.Brush == mbFill;
  Rgb(Cr, M.Color);
  for (uint8_t I = 0; I < Shape.Strokes.Count; ++I) {
    const TMarkStroke& S = Shape.Strokes.Items[I];
    const double X = M.X + 0.5, Y = M.Y + 0.5;
    auto P = [&](int K) { return std::pair{X + S.Points[K].X, Y + S.Points[K].Y}; };
    switch (S.Kind) {
      case TMarkStrokeKind::Dot:
        cairo_rectangle(Cr, M.X, M.Y, 1, 1);
        cairo_fill(Cr);
        break;
      case TMarkStrokeKind::Pattern:
      case TMarkStrokeKind::PenPattern:
        for (int R = 0; R < 7; ++R)
          for (int K = 0; K < 7; ++K)
            if ((*S.Rows)[R] & (1 << K)) cairo_rectangle(Cr, M.X + 3 - K, M.Y + R - 3, 1, 1);
        cairo_fill(Cr);
        break;
      case TMarkStrokeKind::Path:
        cairo_move_to(Cr, P(0).first, P(0).second);
        for (int K = 1; K < S.Count; ++K) cairo_line_to(Cr, P(K).first, P(K).second);
        cairo_stroke(Cr);
        break;
      case TMarkStrokeKind::Rect:
        cairo_rectangle(Cr, P(0).first, P(0).second, S.Points[1].X - S.Points[0].X - 1,
                        S.Points[1].Y - S.Points[0].Y - 1);
        if (Fill) cairo_fill_preserve(Cr);
        cairo_stroke(Cr);
        break;
      case TMarkStrokeKind::Ellipse: {
        const double RX = (S.Points[1].X - S.Points[0].X - 1) / 2.0;
        const double RY = (S.Points[1].Y - S.Points[0].Y - 1) / 2.0;
        cairo_save(Cr);
        cairo_translate(Cr, P(0).first + RX, P(0).second + RY);
        cairo_scale(Cr, RX, RY);
        cairo_arc(Cr, 0, 0, 1, 0, 2 * std::numbers::pi);
        cairo_restore(Cr);
        if (Fill) cairo_fill_preserve(Cr);
        cairo_stroke(Cr);
        break;
      }
      case TMarkStrokeKind::Polygon:
        for (int K = 0; K < S.Count; ++K) cairo_line_to(Cr, P(K).first, P(K).second);
        cairo_close_path(Cr);
        if (Fill) cairo_fill_preserve(Cr);
        cairo_stroke(Cr);
        break;
    }
  }
}

void PlainMarks(cairo_t* Cr, const std::vector<TMark>& Ms) {
  cairo_set_line_width(Cr, 1);
  for (const TMark& M : Ms) PlainMark(Cr, M);
}

cairo_status_t CountBytes(void* Closure, const unsigned char*, unsigned int Length) {
  *static_cast<int64_t*>(Closure) += Length;
  return CAIRO_STATUS_SUCCESS;
}

enum TSurface { sImage, sPdf, sSvg };

// Runs Draw on a fresh surface of the kind per iteration (the image surface is made once;
// pixel marks there use Cairo without anti-aliasing, as pixels should be).
template <class F>
void Run(benchmark::State& State, TSurface Kind, F&& Draw) {
  const std::vector<TMark> Ms = Marks(State.range(0) == 1);
  int64_t Bytes = 0;
  cairo_surface_t* Image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width, Height);
  for (auto _ : State) {
    Bytes = 0;
    cairo_surface_t* S =
        Kind == sImage ? cairo_surface_reference(Image)
        : Kind == sPdf ? cairo_pdf_surface_create_for_stream(CountBytes, &Bytes, Width, Height)
                       : cairo_svg_surface_create_for_stream(CountBytes, &Bytes, Width, Height);
    cairo_t* Cr = cairo_create(S);
    if (Kind == sImage) cairo_set_antialias(Cr, CAIRO_ANTIALIAS_NONE);
    Draw(Cr, Ms);
    cairo_destroy(Cr);
    if (Kind != sImage) cairo_surface_finish(S);
    cairo_surface_destroy(S);
  }
  cairo_surface_destroy(Image);
  State.SetItemsProcessed(State.iterations() * Count);
  if (Kind != sImage) State.counters["bytes"] = static_cast<double>(Bytes);
}

void Canvas(benchmark::State& State, TSurface Kind) {
  Run(State, Kind, [](cairo_t* Cr, const std::vector<TMark>& Ms) {
    TCairoCanvas C(Cr);
    DrawThroughCanvas(C, Ms);
  });
}

void Plain(benchmark::State& State, TSurface Kind) {
  Run(State, Kind, PlainMarks);
}

void BM_CanvasImage(benchmark::State& State) {
  Canvas(State, sImage);
}
void BM_PlainCairoImage(benchmark::State& State) {
  Plain(State, sImage);
}
void BM_CanvasPdf(benchmark::State& State) {
  Canvas(State, sPdf);
}
void BM_PlainCairoPdf(benchmark::State& State) {
  Plain(State, sPdf);
}
void BM_CanvasSvg(benchmark::State& State) {
  Canvas(State, sSvg);
}
void BM_PlainCairoSvg(benchmark::State& State) {
  Plain(State, sSvg);
}
BENCHMARK(BM_CanvasImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCairoImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCairoPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasSvg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCairoSvg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The raster bitmap with the same marks.
void BM_Bitmap(benchmark::State& State) {
  const std::vector<TMark> Ms = Marks(State.range(0) == 1);
  TBitmap B(Width, Height);
  for (auto _ : State) {
    DrawThroughCanvas(B.Canvas(), Ms);
    benchmark::DoNotOptimize(B.ScanLine(0));
  }
  State.SetItemsProcessed(State.iterations() * Count);
}
BENCHMARK(BM_Bitmap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
