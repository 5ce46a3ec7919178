// TColorArray: storage, element access, filling, searching and copying.
#include "KYR_kyrcolors_array.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "KYR_kyrcolors_palettes.h"
#include "internal/color_parts.h"

#include "runtime/internal/assert.h"

using namespace KYR_runtime;

namespace KYR_kyrcolors {

namespace {
constexpr int32_t kInitialSize = 1000;
}  // namespace

TColorArray::TColorArray(TComponent* AOwner) : TComponent(AOwner) {
  // Storage comes first: FillByInterpolation writes FNColors elements, and FNColors is 0 until
  // ResizeStorage sets it, so the fill would only notify.
  ResizeStorage(kInitialSize, u"not enough memory on heap");
  FillByInterpolation(0, ColorArray_Rainbow);
}

void TColorArray::ResizeStorage(int32_t N, const char16_t* Detail) {
  // Resizing a vector of plain values either succeeds or leaves it untouched.
  try {
    FColArray.resize(static_cast<size_t>(N));
  } catch (const std::bad_alloc&) {
    throw EKYRColArrayError(KYR_kyrbase::ComponentMessage(*this, Detail));
  } catch (const std::length_error&) {
    throw EKYRColArrayError(KYR_kyrbase::ComponentMessage(*this, Detail));
  }
  // FNColors changes only after the resize succeeded, so after an exception Size() still matches
  // the old storage.
  FNColors = N;
}

void TColorArray::SetSize(int32_t N) {
  if (N > 0 && N != FNColors) (void)Resize(N);  // N > 0: always taken
}

bool TColorArray::Resize(int32_t N) {
  // Tested before N < 1 so that an unchanged size sends no notification; FNColors stays at least
  // 1, so an N < 1 never matches here.
  if (N == FNColors) return true;
  if (N < 1) return false;
  ResizeStorage(N, u"not enough memory");
  Changed();
  return true;
}

TColor TColorArray::GetColorElem(int32_t Ix) const {
  KYR_ASSERT(FNColors >= 1 && FColArray.size() >= static_cast<size_t>(FNColors),
             "the array holds its NColors colours");
  // Ix 0 or below reads the first element and Ix above Size() the last: with 1000 colours, Ix 1500
  // reads FColArray[999].
  return FColArray[static_cast<size_t>(std::clamp(Ix, 1, FNColors) - 1)];
}

void TColorArray::SetColorElem(int32_t Ix, TColor Color) {
  if (Ix < 1 || Ix > FNColors) return;
  FColArray[static_cast<size_t>(Ix - 1)] = Color;
  Changed();
}

void TColorArray::Fill(TColor Color) {
  std::fill(FColArray.begin(), FColArray.end(), Color);
  Changed();
}

void TColorArray::FillByInterpolation(int32_t Levels, std::span<const TColor> Colors) {
  if (Colors.empty()) return;
  const Extended N = FNColors;
  const int64_t h = static_cast<int64_t>(Colors.size()) - 1;
  for (int32_t i = 1; i <= FNColors; ++i) {
    Extended b = i;
    // Snaps b to a multiple of N / Levels: with N = 1000 and Levels = 4, i = 1..125 give b = 0
    // (Round(0.5) is 0, ties to even) and i = 126..374 give b = 250, so each run shares one
    // colour.
    if (Levels > 0) b = Round(Round(i / N * Levels) * (N / Levels));
    // idx picks the key-colour segment and frac the place inside it: with N = 1000 and h = 10, i =
    // 1 gives idx 0 and frac 0.01, while i = 1000 gives idx Trunc(9.99) = 9 and frac 1, which is
    // the last key colour.
    const int64_t idx = Trunc((b - 1) * h / N);
    const Extended frac = h * b / N - idx;
    TColor C;
    if (h == 0) {
      C = Colors[0];  // one key colour: every element is that colour, as given
    } else if (idx < 0) {
      // Before the first key colour: as at its own position (fraction 0).
      C = detail::InterpolateColorExt(Colors[0], Colors[1], 0);
    } else {
      const size_t k = static_cast<size_t>(std::min(idx, h - 1));
      C = detail::InterpolateColorExt(Colors[k], Colors[k + 1], frac);
    }
    FColArray[static_cast<size_t>(i - 1)] = C;
  }
  Changed();
}

int32_t TColorArray::ColorToIndex(TColor Color, double& Distance) const {
  // Starting at 1.0 and testing with < means an element exactly 1.0 away is never chosen, and a
  // later equal distance never replaces an earlier one.
  Distance = 1.0;
  int32_t Result = 1;
  for (int32_t i = 1; i <= FNColors; ++i) {
    const double D = RGBColorDistance(Color, FColArray[static_cast<size_t>(i - 1)]);
    if (D < Distance) {
      Distance = D;
      Result = i;
    }
  }
  return Result;
}

void TColorArray::CopyFrom(const TColorArray* Source, int32_t Lo, int32_t Hi, int32_t Dest) {
  if (Source == nullptr) return;
  // Clamped before the exchange: with a source of 10 colours, Lo = 15 and Hi = -3 become 10 and 1,
  // then 1 and 10.
  Lo = std::clamp(Lo, 1, Source->Size());
  Hi = std::clamp(Hi, 1, Source->Size());
  if (Hi < Lo) std::swap(Lo, Hi);
  // Within one array, read the source range before writing.
  std::vector<TColor> Snapshot;
  // In the self-copy case Lo 1, Hi 3, Dest 2 writes the old elements 1, 2, 3 to positions 2, 3, 4
  // instead of repeating element 1.
  const TColor* From = Source->FColArray.data() + (Lo - 1);
  if (Source == this) {
    Snapshot.assign(From, From + (Hi - Lo + 1));
    From = Snapshot.data();
  }
  for (int64_t ix = Lo; ix <= Hi; ++ix) {
    // 64-bit, so Dest plus the offset cannot overflow when Dest is near the int32 limit.
    const int64_t Pos = static_cast<int64_t>(Dest) + (ix - Lo);
    if (Pos >= 1 && Pos <= FNColors) FColArray[static_cast<size_t>(Pos - 1)] = From[ix - Lo];
  }
  Changed();
}

void TColorArray::MirrorColors() {
  std::reverse(FColArray.begin(), FColArray.end());
  Changed();
}

void TColorArray::InvertColors() {
  for (TColor& C : FColArray) C = InvertColor(C);
  Changed();
}

bool TColorArray::IsEqual(const TColorArray& Other) const {
  return FNColors == Other.FNColors && FColArray == Other.FColArray;
}

void TColorArray::Assign(TPersistent* Source) {
  const auto* From = dynamic_cast<const TColorArray*>(Source);
  if (From == nullptr) {
    TComponent::Assign(Source);
    return;
  }
  if (From == this) return;
  // The copy goes into a local vector and is swapped in only after it succeeded, so running out of
  // memory leaves this array's colours and size as they were.
  std::vector<TColor> Copy;
  try {
    Copy = From->FColArray;
  } catch (const std::bad_alloc&) {
    throw EKYRColArrayError(KYR_kyrbase::ComponentMessage(*this, u"not enough memory"));
  }
  FColArray.swap(Copy);
  FNColors = From->FNColors;
}

void TColorArray::AssignTo(TPersistent* Dest) {
  if (!KYR_kyrbase::AssignToKindOf(this, Dest)) TComponent::AssignTo(Dest);
}

}  // namespace KYR_kyrcolors
