// The start finder of TGrep's hard searches: a DFA over the text read backwards.
#include "internal/grep_dfa.h"

#include <algorithm>
#include <cstring>

#include "runtime/internal/ascii.h"

using namespace KYR_runtime;

namespace KYR_stringl::detail {
namespace {

// The cache of states takes about this much memory at most.
constexpr size_t CacheBytes = size_t{2} << 20;
// A search that had to clear the cache this often gives up.
constexpr int32_t MaxClears = 8;

// A transition not built yet; no entry of a state can hold it.
constexpr uint32_t Unknown = ~uint32_t{0};

bool Has(const uint64_t* Set, int32_t Point) {
  return (Set[Point >> 6] >> (Point & 63)) & 1;
}

void Put(uint64_t* Set, int32_t Point) {
  Set[Point >> 6] |= uint64_t{1} << (Point & 63);
}

// The characters of one unit: a literal, a set, any character.
enum class TUnit : uint8_t { Str, Set, Any };

TUnit UnitOf(const TGrepToken& Tok) {
  switch (Tok.Action) {
    case taAnyByte:
      return TUnit::Any;
    case taSet:
      return TUnit::Set;
    case taMult0:
    case taMult1:
    case taOpti:
      return Tok.NumChars < 0 ? TUnit::Set : Tok.NumChars == 0 ? TUnit::Any : TUnit::Str;
    default:
      return TUnit::Str;
  }
}

// The number of characters a token's unit or literal reads.
int32_t UnitLength(const TGrepToken& Tok) {
  switch (Tok.Action) {
    case taNormal:
      return Tok.NumChars;
    case taEol:
    case taBol:
      return 0;
    default:
      return UnitOf(Tok) == TUnit::Str ? Tok.NumChars : 1;
  }
}

}  // namespace

void TStartFinder::Build(const TRegExp& Tokens, int32_t Count, bool IgnoreCase,
                         uint64_t NegatedSets) {
  FUsable = Layout(Tokens, Count);
  FSets.clear();
  FNext.clear();
  FStartAt.clear();
  FIndex.clear();
  FEndState = -1;
  if (!FUsable) return;
  SetClasses(Tokens, IgnoreCase, NegatedSets);
  const size_t PerState = size_t(FClasses) * 5 + size_t(FWords) * 8 + 8;
  FMaxStates = static_cast<int32_t>(std::clamp<size_t>(CacheBytes / PerState, 64, 8192));
}

// Numbers the points token by token. The last token's repetition with "*" or "?" takes
// no character to pass, so it gets no character points.
bool TStartFinder::Layout(const TRegExp& Tokens, int32_t Count) {
  FAnchored = Count > 0 && Tokens[0].Action == taBol;
  FFirst = FAnchored ? 1 : 0;
  if (Count - FFirst < 1) return false;
  FToks.assign(static_cast<size_t>(Count), TTok{});
  int32_t Points = 0;
  for (int32_t K = FFirst; K < Count; ++K) {
    const TGrepToken& Tok = Tokens[K];
    const bool Last = K == Count - 1;
    TTok& T = FToks[K];
    if (Tok.Action == taBol) return false;  // only ever first
    T.Act = Tok.Action;
    T.Boundary = Points++;
    if (T.Act == taMult1 && !Last) T.Loop = Points++;
    T.Char0 = Points;
    T.NChars = Last && (T.Act == taMult0 || T.Act == taOpti) ? 0 : UnitLength(Tok);
    Points += T.NChars;
    if (Points > MaxNodes) return false;
    if (UnitOf(Tok) == TUnit::Str)
      for (int32_t I = 1; I <= T.NChars; ++I)
        if (Tok.Params[I] > 255) return false;
  }
  FWords = (Points + 63) / 64;
  // A step reads the set after it at the points a character leads to, and the finder
  // reads the first token's boundary.
  FKeep.assign(static_cast<size_t>(FWords), 0);
  Put(FKeep.data(), FToks[FFirst].Boundary);
  for (int32_t K = FFirst; K < Count; ++K) {
    const TTok& T = FToks[K];
    for (int32_t I = 1; I < T.NChars; ++I) Put(FKeep.data(), T.Char0 + I);
    if (T.NChars == 0 || K == Count - 1) continue;
    Put(FKeep.data(), T.Act == taMult0   ? T.Boundary
                      : T.Act == taMult1 ? T.Loop
                                         : FToks[K + 1].Boundary);
  }
  return true;
}

// Characters are grouped into classes that every character point treats alike; codes
// above 255 form one more.
void TStartFinder::SetClasses(const TRegExp& Tokens, bool IgnoreCase, uint64_t NegatedSets) {
  const int32_t Count = static_cast<int32_t>(FToks.size());
  std::vector<uint64_t> Sig(static_cast<size_t>(FWords));
  FAccept.clear();
  FClasses = 0;
  for (int32_t Code = 0; Code <= 256; ++Code) {
    std::fill(Sig.begin(), Sig.end(), 0);
    const Char Folded =
        IgnoreCase && Code < 256 ? KYR_runtime::detail::AsciiLower(Char(Code)) : Char(Code);
    for (int32_t K = FFirst; K < Count; ++K) {
      const TGrepToken& Tok = Tokens[K];
      const TTok& T = FToks[K];
      for (int32_t I = 0; I < T.NChars; ++I) {
        bool In = false;
        switch (UnitOf(Tok)) {
          case TUnit::Any:
            In = true;
            break;
          case TUnit::Set:
            In = Code < 256 ? Tok.Params[Folded] == u'*' : ((NegatedSets >> K) & 1) != 0;
            break;
          case TUnit::Str:
            In = Code < 256 && Folded == Tok.Params[I + 1];
            break;
        }
        if (In) Put(Sig.data(), T.Char0 + I);
      }
    }
    int32_t Cls = 0;
    while (Cls < FClasses &&
           !std::equal(Sig.begin(), Sig.end(), FAccept.begin() + ptrdiff_t(Cls) * FWords))
      ++Cls;
    if (Cls == FClasses) {
      FAccept.insert(FAccept.end(), Sig.begin(), Sig.end());
      ++FClasses;
    }
    if (Code < 256)
      FClassOf[Code] = static_cast<uint16_t>(Cls);
    else
      FHighClass = static_cast<uint16_t>(Cls);
  }
}

// The set at a position from the set after it (Next) and the class of the character
// there; Cls -1 gives the set after the last character, where no character is read.
// Tokens are taken from the last back, as each one's boundary depends on the boundary
// after it at the same position.
void TStartFinder::Step(const uint64_t* Next, int32_t Cls, uint64_t* Set) const {
  std::fill_n(Set, FWords, 0);
  const uint64_t* Accept = Cls >= 0 ? &FAccept[size_t(Cls) * size_t(FWords)] : nullptr;
  const int32_t Count = static_cast<int32_t>(FToks.size());
  for (int32_t K = Count - 1; K >= FFirst; --K) {
    const TTok& T = FToks[K];
    const bool Last = K == Count - 1;
    // Where the unit's last character leads; the last token's leads to the match.
    const int32_t Target = Last               ? -1
                           : T.Act == taMult0 ? T.Boundary
                           : T.Act == taMult1 ? T.Loop
                                              : FToks[K + 1].Boundary;
    if (Accept != nullptr)
      for (int32_t I = T.NChars - 1; I >= 0; --I) {
        const int32_t Point = T.Char0 + I;
        const int32_t After = I + 1 < T.NChars ? Point + 1 : Target;
        if (Has(Accept, Point) && (After < 0 || Has(Next, After))) Put(Set, Point);
      }
    const bool Unit = T.NChars > 0 && Has(Set, T.Char0);
    // The rest of the pattern at this position; after the last token, the match.
    const bool Rest = Last || Has(Set, FToks[K + 1].Boundary);
    bool Passes = false;
    switch (T.Act) {
      case taNormal:
        Passes = T.NChars == 0 ? Rest : Unit;
        break;
      case taAnyByte:
      case taSet:
        Passes = Unit;
        break;
      case taMult0:
      case taOpti:
        Passes = Rest || Unit;
        break;
      case taMult1:
        if (T.Loop >= 0 && (Rest || Unit)) Put(Set, T.Loop);
        Passes = Unit;
        break;
      case taEol:
        Passes = Last && Cls < 0;
        break;
      case taBol:
        break;
    }
    if (Passes) Put(Set, T.Boundary);
  }
  for (int32_t W = 0; W < FWords; ++W) Set[W] &= FKeep[W];
}

void TStartFinder::ClearCache() {
  FSets.clear();
  FNext.clear();
  FStartAt.clear();
  // Reserved once, so that the search loop's pointers stay valid while states are added.
  FSets.reserve(size_t(FMaxStates) * size_t(FWords));
  FNext.reserve(size_t(FMaxStates) * size_t(FClasses));
  FStartAt.reserve(size_t(FMaxStates) * size_t(FClasses));
  size_t Slots = 1;
  while (Slots < size_t(FMaxStates) * 2) Slots *= 2;
  FIndex.assign(Slots, -1);
  FEndState = -1;
}

uint64_t TStartFinder::Hash(const uint64_t* Set) const {
  uint64_t H = 0x9E3779B97F4A7C15ULL;
  for (int32_t W = 0; W < FWords; ++W) H = (H ^ Set[W]) * 0xFF51AFD7ED558CCDULL;
  return H ^ (H >> 29);
}

// The state of Set, added when new; -1 when the cache is full.
int32_t TStartFinder::StateOf(const uint64_t* Set) {
  const size_t Mask = FIndex.size() - 1;
  const size_t Bytes = size_t(FWords) * sizeof(uint64_t);
  for (size_t Slot = Hash(Set) & Mask;; Slot = (Slot + 1) & Mask) {
    const int32_t S = FIndex[Slot];
    if (S < 0) {
      const int32_t Added = static_cast<int32_t>(FSets.size() / size_t(FWords));
      if (Added == FMaxStates) return -1;
      FIndex[Slot] = Added;
      FSets.insert(FSets.end(), Set, Set + FWords);
      FNext.insert(FNext.end(), size_t(FClasses), Unknown);
      FStartAt.insert(FStartAt.end(), size_t(FClasses), 0);
      FStartAt[size_t(Added) * size_t(FClasses)] = Has(Set, FToks[FFirst].Boundary);
      return Added;
    }
    if (std::memcmp(&FSets[size_t(S) * size_t(FWords)], Set, Bytes) == 0) return S;
  }
}

// The state after State reading a character of class Cls, or for Cls -1 the state after
// the last character; -1 when the finder gives up.
int32_t TStartFinder::Transition(int32_t State, int32_t Cls) {
  uint64_t Set[MaxWords];
  Step(State >= 0 ? &FSets[size_t(State) * size_t(FWords)] : nullptr, Cls, Set);
  const int32_t To = StateOf(Set);
  if (To >= 0) {
    if (State >= 0) FNext[size_t(State) * size_t(FClasses) + size_t(Cls)] = Entry(To);
    return To;
  }
  if (++FClears > MaxClears) return -1;
  ClearCache();
  return StateOf(Set);
}

// A transition to State as the search loop reads it: where State's row of transitions
// begins.
uint32_t TStartFinder::Entry(int32_t State) const {
  return static_cast<uint32_t>(State) * static_cast<uint32_t>(FClasses);
}

template <class CharT>
TStartFinder::TResult TStartFinder::FirstStart(const CharT* T, int64_t L, int64_t From,
                                               int64_t& Start) {
  if (!FUsable) return TResult::GaveUp;
  FClears = 0;
  if (FIndex.empty()) ClearCache();  // the first search that needs the cache
  if (FEndState < 0) FEndState = Transition(-1, -1);
  if (FEndState < 0) return TResult::GaveUp;
  // The loop follows entries, one load a character on the chain from one to the next;
  // whether a state is a start is read beside that chain.
  uint32_t At = Entry(FEndState);
  int64_t Best = FStartAt[At] != 0 ? L + 1 : 0;
  const uint32_t* Next = FNext.data();
  const uint8_t* StartAt = FStartAt.data();
  for (int64_t P = L; P >= From; --P) {
    const Char C = T[P - 1];
    const uint32_t Cls = sizeof(CharT) == 1 || C < 256 ? FClassOf[C] : FHighClass;
    uint32_t To = Next[At + Cls];
    if (To == Unknown) {
      const int32_t State =
          Transition(static_cast<int32_t>(At / uint32_t(FClasses)), static_cast<int32_t>(Cls));
      if (State < 0) return TResult::GaveUp;
      To = Entry(State);
      Next = FNext.data();
      StartAt = FStartAt.data();
    }
    At = To;
    if (StartAt[At] != 0) Best = P;
  }
  if (FAnchored) Best = From == 1 && Best == 1 ? 1 : 0;
  if (Best == 0) return TResult::None;
  Start = Best;
  return TResult::Start;
}

template TStartFinder::TResult TStartFinder::FirstStart(const Char*, int64_t, int64_t, int64_t&);
template TStartFinder::TResult TStartFinder::FirstStart(const unsigned char*, int64_t, int64_t,
                                                        int64_t&);

}  // namespace KYR_stringl::detail
