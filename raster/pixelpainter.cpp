// The integer rasterizer of the pixel canvases.
#include "internal/pixelpainter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

namespace KYR_kyrbase::detail {

namespace {

// On and off runs of the dashed pen styles, in pixels.
constexpr int32_t DashRuns[] = {18, 6};
constexpr int32_t DotRuns[] = {3, 3};
constexpr int32_t DashDotRuns[] = {9, 6, 3, 6};
constexpr int32_t DashDotDotRuns[] = {9, 3, 3, 3, 3, 3};

std::span<const int32_t> RunsOf(TPenStyle Style) {
  switch (Style) {
    case psDash:
      return DashRuns;
    case psDot:
      return DotRuns;
    case psDashDot:
      return DashDotRuns;
    case psDashDotDot:
      return DashDotDotRuns;
    default:
      return {};
  }
}

// True when step Index of a line falls on an "on" run of the pattern.
bool PatternOn(std::span<const int32_t> Runs, int64_t Index) {
  if (Runs.empty()) return true;
  int64_t Period = 0;
  for (int32_t R : Runs) Period += R;
  int64_t At = Index % Period;
  for (size_t I = 0; I < Runs.size(); ++I) {
    if (At < Runs[I]) return I % 2 == 0;
    At -= Runs[I];
  }
  return true;
}

bool PenVisible(const TPen& Pen) {
  return Pen.Style() != psClear;
}

bool Filled(const TBrush& Brush) {
  return Brush.Style() == bsSolid;
}

}  // namespace

void TPixelPainter::Span(int32_t Y, int32_t XA, int32_t XB, TColor Color) {
  if (Y < FBox.Top || Y >= FBox.Bottom) return;
  XA = std::max(XA, FBox.Left);
  XB = std::min(XB, FBox.Right - 1);
  if (XA > XB) return;
  FSink.Span(Y, XA, XB, Color & 0xFFFFFF);
}

void TPixelPainter::PenDot(const TPen& Pen, int32_t X, int32_t Y) {
  const int32_t W = Pen.Width();
  if (W <= 1) {
    Span(Y, X, X, Pen.Color());
    return;
  }
  // The square's rows on the surface only.
  const int64_t Lo = -(int64_t{W} - 1) / 2, Hi = W / 2;
  const int64_t Top = std::max<int64_t>(Y + Lo, FBox.Top),
                Bottom = std::min<int64_t>(Y + Hi, int64_t{FBox.Bottom} - 1);
  const int64_t Left = std::max<int64_t>(X + Lo, int64_t{FBox.Left} - 1),
                Right = std::min<int64_t>(X + Hi, FBox.Right);
  for (int64_t Row = Top; Row <= Bottom; ++Row)
    Span(static_cast<int32_t>(Row), static_cast<int32_t>(Left), static_cast<int32_t>(Right),
         Pen.Color());
}

// A line reaching far beyond the surface is first cut to a box a little larger than the
// surface (its pixels there may then differ by one from the uncut walk, outside the box
// nothing shows anyway), so that its walk stays short.
void TPixelPainter::Line(const TPen& Pen, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  if (!PenVisible(Pen)) return;
  const int64_t Margin = std::min(std::max(Pen.Width(), 1), 1 << 16) + 2;
  const int64_t BoxL = FBox.Left - Margin, BoxT = FBox.Top - Margin, BoxR = FBox.Right + Margin,
                BoxB = FBox.Bottom + Margin;
  int64_t AX = X1, AY = Y1, BX = X2, BY = Y2, Skipped = 0;
  auto Inside = [&](int64_t X, int64_t Y) {
    return X >= BoxL && X <= BoxR && Y >= BoxT && Y <= BoxB;
  };
  if (!Inside(AX, AY) || !Inside(BX, BY)) {
    // Liang-Barsky: the part of the segment within the box, as parameters T0..T1.
    const double DX = double(BX) - AX, DY = double(BY) - AY;
    double T0 = 0, T1 = 1;
    auto Clip = [&](double P, double Q) {
      if (P == 0) return Q >= 0;
      const double R = Q / P;
      if (P < 0) {
        if (R > T1) return false;
        T0 = std::max(T0, R);
      } else {
        if (R < T0) return false;
        T1 = std::min(T1, R);
      }
      return true;
    };
    if (!Clip(-DX, AX - double(BoxL)) || !Clip(DX, double(BoxR) - AX) ||
        !Clip(-DY, AY - double(BoxT)) || !Clip(DY, double(BoxB) - AY))
      return;
    const int64_t Steps = std::max(std::llabs(BX - AX), std::llabs(BY - AY));
    Skipped = static_cast<int64_t>(std::llround(T0 * Steps));
    const int64_t NX = std::llround(AX + T0 * DX), NY = std::llround(AY + T0 * DY);
    if (T1 < 1) BX = std::llround(AX + T1 * DX), BY = std::llround(AY + T1 * DY);
    AX = NX, AY = NY;
  }
  const std::span<const int32_t> Runs = RunsOf(Pen.Style());
  const int64_t DX = std::llabs(BX - AX), DY = -std::llabs(BY - AY);
  const int32_t SX = AX < BX ? 1 : -1, SY = AY < BY ? 1 : -1;
  int64_t Err = DX + DY;
  int64_t X = AX, Y = AY;
  const int64_t Steps = std::max(DX, -DY);
  for (int64_t Step = 0; Step < Steps; ++Step) {
    if (PatternOn(Runs, Skipped + Step))
      PenDot(Pen, static_cast<int32_t>(X), static_cast<int32_t>(Y));
    const int64_t E2 = 2 * Err;
    if (E2 >= DY) Err += DY, X += SX;
    if (E2 <= DX) Err += DX, Y += SY;
  }
}

void TPixelPainter::Rectangle(const TPen& Pen, const TBrush& Brush, int32_t X1, int32_t Y1,
                              int32_t X2, int32_t Y2) {
  if (X2 < X1) std::swap(X1, X2);
  if (Y2 < Y1) std::swap(Y1, Y2);
  if (X2 == X1 || Y2 == Y1) return;
  const int32_t Inset = PenVisible(Pen) ? 1 : 0;
  if (Filled(Brush)) {
    const int32_t Top = std::max(Y1 + Inset, FBox.Top),
                  Bottom = std::min(Y2 - 1 - Inset, FBox.Bottom - 1);
    for (int32_t Y = Top; Y <= Bottom; ++Y) Span(Y, X1 + Inset, X2 - 1 - Inset, Brush.Color());
  }
  if (!PenVisible(Pen)) return;
  if (X2 - X1 == 1 || Y2 - Y1 == 1) {  // a single row or column
    for (int32_t Y = Y1; Y < Y2; ++Y)
      for (int32_t X = X1; X < X2; ++X) PenDot(Pen, X, Y);
    return;
  }
  Line(Pen, X1, Y1, X2 - 1, Y1);
  Line(Pen, X2 - 1, Y1, X2 - 1, Y2 - 1);
  Line(Pen, X2 - 1, Y2 - 1, X1, Y2 - 1);
  Line(Pen, X1, Y2 - 1, X1, Y1);
}

// The ellipse covers the pixels whose centres lie inside the ellipse inscribed in the box
// [X1, X2) x [Y1, Y2); its outline is the covered pixels with an uncovered neighbour
// above, below, left or right.
void TPixelPainter::Ellipse(const TPen& Pen, const TBrush& Brush, int32_t X1, int32_t Y1,
                            int32_t X2, int32_t Y2) {
  if (X2 < X1) std::swap(X1, X2);
  if (Y2 < Y1) std::swap(Y1, Y2);
  if (X2 == X1 || Y2 == Y1) return;
  // Only the rows on the surface (and one beyond each side) matter.
  const int32_t RowLo = std::max(Y1, FBox.Top - 1), RowHi = std::min(Y2 - 1, FBox.Bottom);
  if (RowLo > RowHi) return;
  const double CX = (double(X1) + X2) / 2, CY = (double(Y1) + Y2) / 2;
  const double RX = (double(X2) - X1) / 2, RY = (double(Y2) - Y1) / 2;
  constexpr double Eps = 1e-9;
  struct TRow {
    int32_t L = 1, R = 0;  // empty when L > R
  };
  auto RowSpan = [&](int32_t Y) {
    TRow Row;
    if (Y < Y1 || Y >= Y2) return Row;
    const double T = (Y + 0.5 - CY) / RY;
    if (std::fabs(T) > 1 + Eps) return Row;
    const double Half = RX * std::sqrt(std::max(0.0, 1 - T * T));
    Row.L = static_cast<int32_t>(std::ceil(CX - Half - 0.5 - Eps));
    Row.R = static_cast<int32_t>(std::floor(CX + Half - 0.5 + Eps));
    return Row;
  };
  const bool Outline = PenVisible(Pen);
  TRow Prev = RowSpan(RowLo - 1), Cur = RowSpan(RowLo);
  for (int32_t Y = RowLo; Y <= RowHi; ++Y) {
    const TRow Next = RowSpan(Y + 1);
    if (Cur.L <= Cur.R) {
      // Interior: covered above and below as well, and not the row's ends.
      const int32_t IL = std::max({Cur.L + 1, Prev.L, Next.L});
      const int32_t IR = std::min({Cur.R - 1, Prev.R, Next.R});
      if (Filled(Brush)) {
        if (Outline)
          Span(Y, IL, IR, Brush.Color());
        else
          Span(Y, Cur.L, Cur.R, Brush.Color());
      }
      if (Outline) {
        const int32_t Reach = std::clamp(Pen.Width(), 1, 1 << 16);
        const int32_t Lo = std::max(Cur.L, FBox.Left - Reach),
                      Hi = std::min(Cur.R, FBox.Right + Reach);
        for (int32_t X = Lo; X <= Hi; ++X)
          if (X < IL || X > IR) PenDot(Pen, X, Y);
      }
    }
    Prev = Cur;
    Cur = Next;
  }
}

// Vertices are pixel centres. The fill takes the pixels whose centres lie inside (rows
// counted half-open, so edges meet without gaps); the outline joins the vertices with
// pen lines, closing the polygon.
void TPixelPainter::Polygon(const TPen& Pen, const TBrush& Brush,
                            const std::vector<TPoint>& Points) {
  const size_t N = Points.size();
  if (N < 2) return;
  if (Filled(Brush) && N >= 3) {
    int32_t Top = INT32_MAX, Bottom = INT32_MIN;
    for (const TPoint& P : Points) Top = std::min(Top, P.Y), Bottom = std::max(Bottom, P.Y);
    Top = std::max(Top, FBox.Top);
    Bottom = std::min(Bottom, FBox.Bottom - 1);
    std::vector<double> Cross;
    for (int32_t Y = Top; Y <= Bottom; ++Y) {
      Cross.clear();
      for (size_t I = 0; I < N; ++I) {
        const TPoint A = Points[I], B = Points[(I + 1) % N];
        if (A.Y == B.Y) continue;
        const int32_t Lo = std::min(A.Y, B.Y), Hi = std::max(A.Y, B.Y);
        if (Y < Lo || Y >= Hi) continue;
        Cross.push_back(A.X + (double(Y) - A.Y) * (double(B.X) - A.X) / (double(B.Y) - A.Y));
      }
      std::sort(Cross.begin(), Cross.end());
      for (size_t I = 0; I + 1 < Cross.size(); I += 2) {
        const double L = std::ceil(Cross[I] - 1e-9), R = std::floor(Cross[I + 1] + 1e-9);
        if (L > R) continue;
        Span(Y, static_cast<int32_t>(std::max(L, double(FBox.Left) - 1)),
             static_cast<int32_t>(std::min(R, double(FBox.Right))), Brush.Color());
      }
    }
  }
  for (size_t I = 0; I < N; ++I) {
    const TPoint A = Points[I], B = Points[(I + 1) % N];
    Line(Pen, A.X, A.Y, B.X, B.Y);
  }
}

}  // namespace KYR_kyrbase::detail
