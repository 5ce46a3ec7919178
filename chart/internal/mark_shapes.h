// The 52 geometric plot marks as data: each mark's name, how it uses the brush, and the
// strokes that draw it, in offsets from the mark's centre. Marks that draw differently on
// the printer carry their printer strokes too. marks.cpp draws them.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

namespace KYR_kyrbase::detail::marks {

// A 7 x 7 pixel pattern, top row first: row r (1 to 7) lies at y = r - 4, and bit k of
// its byte paints the pixel at x = 3 - k (bit 6 is the leftmost column).
using TMarkPattern = std::array<uint8_t, 7>;

inline constexpr TMarkPattern PatPlus1 = {0x00, 0x00, 0x08, 0x1C, 0x08, 0x00, 0x00};
inline constexpr TMarkPattern PatPlus2 = {0x00, 0x08, 0x08, 0x3E, 0x08, 0x08, 0x00};
inline constexpr TMarkPattern PatPlus3 = {0x08, 0x08, 0x08, 0x7F, 0x08, 0x08, 0x08};
inline constexpr TMarkPattern PatCross1 = {0x00, 0x00, 0x14, 0x08, 0x14, 0x00, 0x00};
inline constexpr TMarkPattern PatCross2 = {0x00, 0x22, 0x14, 0x08, 0x14, 0x22, 0x00};
inline constexpr TMarkPattern PatCross3 = {0x41, 0x22, 0x14, 0x08, 0x14, 0x22, 0x41};
inline constexpr TMarkPattern PatChecker = {0x55, 0x2A, 0x55, 0x2A, 0x55, 0x2A, 0x55};

struct TMarkOffset {
  int8_t X = 0;
  int8_t Y = 0;
};

enum class TMarkStrokeKind : uint8_t {
  Dot,         // the pixel at the first point, in the pen colour
  Pattern,     // the pattern's pixels, in the pen colour
  PenPattern,  // the pattern's pixels, each as a line one pixel long (at the pen's width)
  Path,        // MoveTo the first point, LineTo each further one (a line has two points)
  Rect,        // rectangle with the corners (first point)-(second point)
  Ellipse,     // ellipse inscribed in the rectangle (first point)-(second point)
  Polygon,     // closed polygon through the points
};

struct TMarkStroke {
  TMarkStrokeKind Kind = TMarkStrokeKind::Dot;
  uint8_t Count = 0;
  std::array<TMarkOffset, 5> Points{};
  const TMarkPattern* Rows = nullptr;
};

constexpr TMarkStroke MarkStroke(TMarkStrokeKind Kind, std::initializer_list<TMarkOffset> Points) {
  TMarkStroke S{Kind};
  for (TMarkOffset P : Points) S.Points[S.Count++] = P;
  return S;
}
constexpr TMarkStroke Dot(int8_t X, int8_t Y) {
  return MarkStroke(TMarkStrokeKind::Dot, {{X, Y}});
}
constexpr TMarkStroke Line(int8_t X1, int8_t Y1, int8_t X2, int8_t Y2) {
  return MarkStroke(TMarkStrokeKind::Path, {{X1, Y1}, {X2, Y2}});
}
constexpr TMarkStroke Path(std::initializer_list<TMarkOffset> Points) {
  return MarkStroke(TMarkStrokeKind::Path, Points);
}
constexpr TMarkStroke Rect(int8_t X1, int8_t Y1, int8_t X2, int8_t Y2) {
  return MarkStroke(TMarkStrokeKind::Rect, {{X1, Y1}, {X2, Y2}});
}
constexpr TMarkStroke Ellipse(int8_t X1, int8_t Y1, int8_t X2, int8_t Y2) {
  return MarkStroke(TMarkStrokeKind::Ellipse, {{X1, Y1}, {X2, Y2}});
}
constexpr TMarkStroke Polygon(std::initializer_list<TMarkOffset> Points) {
  return MarkStroke(TMarkStrokeKind::Polygon, Points);
}
constexpr TMarkStroke Pattern(const TMarkPattern& Rows) {
  TMarkStroke S{TMarkStrokeKind::Pattern};
  S.Rows = &Rows;
  return S;
}
constexpr TMarkStroke PenPattern(const TMarkPattern& Rows) {
  TMarkStroke S{TMarkStrokeKind::PenPattern};
  S.Rows = &Rows;
  return S;
}

// Up to six strokes, drawn in order.
struct TMarkStrokes {
  std::array<TMarkStroke, 6> Items{};
  uint8_t Count = 0;
  constexpr TMarkStrokes() = default;
  constexpr TMarkStrokes(std::initializer_list<TMarkStroke> Strokes) {
    for (const TMarkStroke& S : Strokes) Items[Count++] = S;
  }
};

// How a mark uses the brush around its strokes.
enum TMarkBrush : uint8_t {
  mbKeep,    // not at all
  mbFill,    // brush colour set to the pen colour first, so shapes fill in the pen colour
  mbHollow,  // brush style clear while the strokes are drawn, solid afterwards
  mbSolid,   // brush style set to solid first
};

struct TMarkShape {
  const char* Name;
  TMarkBrush Brush;
  TMarkStrokes Strokes;
  TMarkStrokes OnPrinter = {};  // when empty, the printer draws Strokes as well
};

// The geometric marks by code (0 to 51).
inline constexpr std::array<TMarkShape, 52> Shapes = {{
    {"dot", mbKeep, {Dot(0, 0)}},
    {"plus, small", mbKeep, {Pattern(PatPlus1)}, {Line(-2, 0, 2, 0), Line(0, -2, 0, 2)}},
    {"plus", mbKeep, {Pattern(PatPlus2)}, {Line(-3, 0, 3, 0), Line(0, -3, 0, 3)}},
    {"plus, large", mbKeep, {Pattern(PatPlus3)}, {Line(-4, 0, 4, 0), Line(0, -4, 0, 4)}},
    {"diagonal cross, small",
     mbKeep,
     {Pattern(PatCross1)},
     {Line(-2, -2, 2, 2), Line(-2, 2, 2, -2)}},
    {"diagonal cross", mbKeep, {Pattern(PatCross2)}, {Line(-3, -3, 3, 3), Line(-3, 3, 3, -3)}},
    {"diagonal cross, large",
     mbKeep,
     {Pattern(PatCross3)},
     {Line(-4, -4, 4, 4), Line(-4, 4, 4, -4)}},
    {"filled square, small", mbFill, {Rect(-1, -1, 2, 2)}},
    {"filled square", mbFill, {Rect(-2, -2, 3, 3)}},
    {"filled square, large", mbFill, {Rect(-3, -3, 4, 4)}},
    {"square outline, small", mbKeep, {Path({{-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}})}},
    {"square outline", mbKeep, {Path({{-2, -2}, {-2, 2}, {2, 2}, {2, -2}, {-2, -2}})}},
    {"square outline, large", mbKeep, {Path({{-3, -3}, {-3, 3}, {3, 3}, {3, -3}, {-3, -3}})}},
    {"diamond outline with centre dot",
     mbKeep,
     {Path({{-3, 0}, {0, 3}, {3, 0}, {0, -3}, {-3, 0}}), Dot(0, 0)}},
    {"filled diamond", mbFill, {Polygon({{-2, 0}, {0, 2}, {2, 0}, {0, -2}})}},
    {"filled diamond, large", mbFill, {Polygon({{-3, 0}, {0, 3}, {3, 0}, {0, -3}})}},
    {"circle outline", mbHollow, {Ellipse(-2, -2, 3, 3)}},
    {"circle outline, large", mbHollow, {Ellipse(-3, -3, 4, 4)}},
    // On the printer each dot is a line one pixel long, so that it shows at the pen's
    // width (a line from a point to itself would paint nothing).
    {"checkerboard", mbKeep, {Pattern(PatChecker)}, {PenPattern(PatChecker)}},
    {"diamond outline", mbKeep, {Path({{-3, 0}, {0, 3}, {3, 0}, {0, -3}, {-3, 0}})}},
    {"chevron opening downward", mbKeep, {Line(0, 0, -3, 3), Line(0, 0, 3, 3)}},
    {"chevron opening downward, large", mbKeep, {Line(0, 0, -4, 4), Line(0, 0, 4, 4)}},
    {"chevron opening upward", mbKeep, {Line(0, 0, -3, -3), Line(0, 0, 3, -3)}},
    {"chevron opening upward, large", mbKeep, {Line(0, 0, -4, -4), Line(0, 0, 4, -4)}},
    {"filled circle, large", mbFill, {Ellipse(-3, -3, 4, 4)}},
    {"bold diagonal cross",
     mbKeep,
     {Line(-3, -3, 4, 4), Line(-3, -2, 3, 4), Line(-2, -3, 4, 3), Line(-3, 3, 4, -4),
      Line(-3, 2, 3, -4), Line(-2, 3, 4, -3)},
     {Line(-3, -3, 3, 3), Line(-3, -2, 2, 3), Line(-2, -3, 3, 2), Line(-3, 3, 3, -3),
      Line(-3, 2, 2, -3), Line(-2, 3, 3, -2)}},
    {"filled circle", mbFill, {Ellipse(-2, -2, 3, 3)}},
    {"circle outline, small", mbHollow, {Ellipse(-2, -2, 2, 2)}},
    {"filled circle, small", mbFill, {Ellipse(-2, -2, 2, 2)}},
    {"filled triangle pointing down, small", mbFill, {Polygon({{-2, 0}, {0, 2}, {2, 0}})}},
    {"filled triangle pointing down", mbFill, {Polygon({{-3, 0}, {0, 3}, {3, 0}})}},
    {"triangle outline pointing down, small", mbHollow, {Polygon({{-2, 0}, {0, 2}, {2, 0}})}},
    {"triangle outline pointing down", mbHollow, {Polygon({{-3, 0}, {0, 3}, {3, 0}})}},
    {"triangle outline pointing down, large", mbHollow, {Polygon({{-4, -3}, {0, 4}, {4, -3}})}},
    {"filled triangle pointing down, large", mbFill, {Polygon({{-4, -3}, {0, 4}, {4, -3}})}},
    {"triangle outline pointing up, large", mbHollow, {Polygon({{-4, 3}, {0, -4}, {4, 3}})}},
    {"filled triangle pointing up, large", mbFill, {Polygon({{-4, 3}, {0, -4}, {4, 3}})}},
    {"inverted T", mbKeep, {Line(-3, 0, 4, 0), Line(0, 0, 0, -8)}},
    {"I-beam", mbKeep, {Line(-3, -2, 4, -2), Line(-3, 2, 4, 2), Line(0, -2, 0, 2)}},
    {"circle with cross", mbHollow, {Ellipse(-3, -3, 4, 4), Line(-3, 0, 4, 0), Line(0, -3, 0, 4)}},
    {"triangle outline pointing left", mbHollow, {Polygon({{3, -2}, {-2, 0}, {3, 2}})}},
    {"filled triangle pointing left", mbFill, {Polygon({{3, -2}, {-2, 0}, {3, 2}})}},
    {"triangle outline pointing left, large", mbHollow, {Polygon({{4, -3}, {-3, 0}, {4, 3}})}},
    {"filled triangle pointing left, large", mbFill, {Polygon({{4, -3}, {-3, 0}, {4, 3}})}},
    {"triangle outline pointing right", mbHollow, {Polygon({{-3, -2}, {2, 0}, {-3, 2}})}},
    {"filled triangle pointing right", mbFill, {Polygon({{-3, -2}, {2, 0}, {-3, 2}})}},
    {"triangle outline pointing right, large", mbHollow, {Polygon({{-4, -3}, {3, 0}, {-4, 3}})}},
    {"filled triangle pointing right, large", mbFill, {Polygon({{-4, -3}, {3, 0}, {-4, 3}})}},
    {"square with cross", mbHollow, {Rect(-3, -3, 4, 4), Line(-3, 0, 4, 0), Line(0, -3, 0, 4)}},
    {"small square with long cross",
     mbHollow,
     {Rect(-2, -2, 3, 3), Line(-4, 0, 5, 0), Line(0, -4, 0, 5)}},
    {"star",
     mbSolid,
     {Line(-4, 0, 5, 0), Line(0, -4, 0, 5), Line(-3, -3, 4, 4), Line(-3, 3, 4, -4)}},
    {"cross with four bars",
     mbSolid,
     {Line(-4, 0, 5, 0), Line(0, -4, 0, 5), Line(-1, -3, 2, -3), Line(-1, 3, 2, 3),
      Line(-3, -1, -3, 2), Line(3, -1, 3, 2)}},
}};

}  // namespace KYR_kyrbase::detail::marks
