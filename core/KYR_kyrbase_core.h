// The core of KYR_kyrbase, below every other module: the exception base, growable
// arrays, records, callback types, the global hooks for numerical code, and the
// change-notification and copy conventions that every library class follows.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "KYR_runtime.h"

namespace KYR_kyrbase {

using KYR_runtime::Exception;
using KYR_runtime::String;
using KYR_runtime::TComponent;
using KYR_runtime::TNotifyEvent;
using KYR_runtime::TObject;
using KYR_runtime::TPersistent;
using KYR_runtime::Variant;

// --- Exceptions ------------------------------------------------------------------

// Base of every exception the library raises itself. Each module that has errors of
// its own declares one direct subclass in its header (EKYRStringlError, ...).
class EKYRError : public Exception {
 public:
  // Takes the message text, as Exception does.
  using Exception::Exception;
};

// "Component \"" + Name + "\": " + Detail, the message pattern of component errors.
[[nodiscard]] String ComponentMessage(const TComponent& Component, const String& Detail);

// --- Records -----------------------------------------------------------------------

// A point in integer (pixel) coordinates.
struct TPoint {
  int32_t X = 0;  // Horizontal coordinate.
  int32_t Y = 0;  // Vertical coordinate.
};

// A point in floating-point coordinates.
struct TPointDouble {
  double X = 0;  // Horizontal coordinate.
  double Y = 0;  // Vertical coordinate.
};

// A rectangle in floating-point coordinates, given by its edges.
struct TRectDouble {
  double Left = 0;    // Left edge.
  double Top = 0;     // Top edge.
  double Right = 0;   // Right edge.
  double Bottom = 0;  // Bottom edge.
  // The corner (Left, Top) as a point.
  [[nodiscard]] TPointDouble TopLeft() const { return {Left, Top}; }
  // The corner (Right, Bottom) as a point.
  [[nodiscard]] TPointDouble BottomRight() const { return {Right, Bottom}; }
  // Sets Left and Top from P.
  void SetTopLeft(TPointDouble P) { Left = P.X, Top = P.Y; }
  // Sets Right and Bottom from P.
  void SetBottomRight(TPointDouble P) { Right = P.X, Bottom = P.Y; }
};

// A colour as a 32-bit value.
using TColor = uint32_t;

// A point with a flag and a colour of its own.
struct TColoredPoint {
  double X = 0;       // Horizontal coordinate.
  double Y = 0;       // Vertical coordinate.
  uint16_t Flag = 0;  // A marker for the caller's use.
  TColor Color = 0;   // The point's colour.
};

// --- Growable arrays (indexed from 0; new elements start as zero) ---------------------

// Arrays of 32-bit integers, doubles and floats.
using TIntArray = std::vector<int32_t>;
using TDoubleArray = std::vector<double>;
using TSingleArray = std::vector<float>;
// One byte per element, unlike std::vector<bool>.
using TBoolArray = std::vector<uint8_t>;
using TStrArray = std::vector<String>;
using TVariantArray = std::vector<Variant>;
using TBytes = std::vector<uint8_t>;
using TPDblArray = std::vector<TPointDouble>;
using TInt2DArray = std::vector<TIntArray>;
using TBool2DArray = std::vector<TBoolArray>;
using TDouble2DArray = std::vector<TDoubleArray>;
using TDouble3DArray = std::vector<TDouble2DArray>;

// --- Fixed-size types ----------------------------------------------------------------

// Byte buffers of 4096 and 16384 bytes.
using TBuf4096 = std::array<uint8_t, 4096>;
using TBuf16K = std::array<uint8_t, 16384>;
// A view of an arbitrary memory block as bytes; never allocated.
using TDataBuffer = uint8_t[2147483647];
using TQuad = std::array<TPoint, 4>;

// --- Callback types ----------------------------------------------------------------

// Plain procedures.
using FeedBackProcType = void (*)(double StateCnt);
using TFeedbackProc = void (*)(TObject* Sender, double StateCnt, double PercentDone);
// Events bound to an object.
using TOnPercentDoneEvent = std::function<void(TObject* Sender, int32_t PercentDone)>;
using TOnCheckAbortEvent = std::function<void(TObject* Sender, bool& Abort)>;
using TSortExchgEvent = std::function<void(TObject* Sender, uint8_t ExchgWhat, int32_t index1,
                                           int32_t index2, int32_t first, int32_t last)>;
using TZoomPanEvent = std::function<void(TObject* Sender)>;
using TSelectRectEvent = std::function<void(TObject* Sender, int32_t Layer, double LoX, double LoY,
                                            double HiX, double HiY)>;
using TOnRubberBandActionEvent = std::function<void(TObject* Sender, TPoint APoint)>;

// --- Global hooks for long-running numerical code (set to zero at load) --------------
//
// Process-wide state, one set for the whole process; the library itself only initialises
// it. Threads:
// - AbortMathProc is atomic, so another thread (a user interface, a watchdog) may set it
//   while a numerical routine polls it, and the routine sees the change. It reads and
//   writes like a bool: `AbortMathProc = true;`, `if (AbortMathProc) ...`.
// - ProcStat, LastProcStat and MathFeedBackProc are plain variables belonging to the
//   thread that runs the numerical routine: set MathFeedBackProc before the routine
//   starts, and read the counts from that thread (the feedback procedure runs on it)
//   rather than from another one.
// With several numerical routines on several threads at once, they share these hooks.

// The state count of the running numerical routine.
extern double ProcStat;
// The previous state count, kept by the numerical routine.
extern double LastProcStat;
// Set to true to ask the running numerical routine to stop.
extern std::atomic<bool> AbortMathProc;
// The feedback procedure called with the state count; none when null.
extern FeedBackProcType MathFeedBackProc;

// --- Conventions -------------------------------------------------------------------

// Change notification: OnChange may be read and set freely (setting fires nothing);
// Changed() calls it with the object itself as Sender when assigned. A class derives
// from TChangeNotifier<itself> and calls Changed() after storing a new value.
template <class Derived>
class TChangeNotifier {
 public:
  // The handler Changed calls.
  [[nodiscard]] const TNotifyEvent& OnChange() const { return FOnChange; }
  // Sets the OnChange handler without calling it.
  void SetOnChange(TNotifyEvent Handler) { FOnChange = std::move(Handler); }
  // Calls OnChange with the object as Sender, when assigned.
  void Changed() {
    if (FOnChange) FOnChange(static_cast<Derived*>(this));
  }

 protected:
  // The OnChange handler.
  TNotifyEvent FOnChange;
};

// The AssignTo half of the copy convention: when Dest is a T, lets Dest copy from Self
// and returns true; otherwise returns false and the caller falls back to the runtime's
// default AssignTo.
template <class T>
[[nodiscard]] bool AssignToKindOf(T* Self, TPersistent* Dest) {
  T* Target = dynamic_cast<T*>(Dest);
  if (Target == nullptr) return false;
  Target->Assign(Self);
  return true;
}

}  // namespace KYR_kyrbase
