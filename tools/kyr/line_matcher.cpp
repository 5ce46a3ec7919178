// The search of TGrep::MatchString, step for step, over ASCII bytes: token 1 is tried at
// each start position; a repetition inside the pattern takes as few units as let the rest
// match, a repetition at the end takes all it can.
#include "line_matcher.h"

#include <algorithm>
#include <cstring>

namespace kyr_tool {

using namespace KYR_stringl;
using KYR_runtime::Char;

namespace {

// Steps allowed per search: far more than any ordinary pattern needs, few enough that a
// pathological pattern soon goes back to TGrep's linear-time engine.
constexpr int64_t kBaseBudget = 4096;
constexpr int64_t kBudgetPerChar = 64;

bool IsSetUnit(TGrepTokenAct Act, int32_t N) {
  return Act == taSet || ((Act == taMult0 || Act == taMult1 || Act == taOpti) && N < 0);
}

}  // namespace

LineMatcher::LineMatcher(const TGrep& G) {
  for (int32_t K = 1; K <= G.NrOfRegExpTokens(); ++K) {
    const TGrepToken Src = G.RegExpToken(K);
    Token T{Src.Action, Src.NumChars, {}, {}};
    if (IsSetUnit(T.Act, T.N)) {
      for (size_t C = 0; C < T.Member.size(); ++C) T.Member[C] = Src.Params[C] == u'*';
    } else if (T.N > 0) {
      T.Text.assign(Src.Params.begin() + 1, Src.Params.begin() + 1 + T.N);
    }
    FTokens.push_back(std::move(T));
  }
  FValidFrom.assign(FTokens.size(), 0);
}

String LineMatcher::RequiredLiteral() const {
  String Best;
  for (const Token& T : FTokens) {
    // A literal must stand in the line; so must one whole unit of a "+" repetition.
    const bool Required = T.Act == taNormal || (T.Act == taMult1 && T.N > 0);
    if (Required && T.Text.size() > Best.size()) Best = T.Text;
  }
  return Best;
}

bool LineMatcher::TextAt(const Token& T, int32_t P) const {
  const int32_t N = static_cast<int32_t>(T.Text.size());
  if (P < 1 || P + N - 1 > FL) return false;
  for (int32_t I = 0; I < N; ++I)
    if (static_cast<Char>(FLine[P - 1 + I]) != T.Text[static_cast<size_t>(I)]) return false;
  return true;
}

bool LineMatcher::UnitAt(const Token& T, int32_t P) const {
  if (T.N > 0) return TextAt(T, P);
  if (P < 1 || P > FL) return false;
  return T.N == 0 || T.Member[FLine[P - 1]];
}

int32_t LineMatcher::FinalEnd(const Token& T, int32_t P) const {
  switch (T.Act) {
    case taNormal:
      return P + T.N - 1;
    case taAnyByte:
    case taSet:
      return P;
    case taBol:
      return 1;
    case taEol:
      return FL;
    case taMult0:
    case taMult1: {
      if (T.N == 0) return FL;
      int32_t Q = P;
      while (UnitAt(T, Q)) Q += UnitLength(T);
      return Q - 1;
    }
    case taOpti:
      return UnitAt(T, P) ? P + UnitLength(T) - 1 : P - 1;
  }
  return P;
}

bool LineMatcher::Try(size_t K, int32_t P) {
  if (--FBudget < 0) return false;
  const Token& T = FTokens[K];
  const bool Last = K + 1 == FTokens.size();
  bool Entry = false;
  switch (T.Act) {
    case taNormal:
      Entry = TextAt(T, P);
      break;
    case taAnyByte:
      Entry = P <= FL;
      break;
    case taSet:
      Entry = P >= 1 && P <= FL && T.Member[FLine[P - 1]];
      break;
    case taBol:
      Entry = P == 1;
      break;
    case taEol:
      Entry = P > FL && Last;
      break;
    case taMult0:
    case taOpti:
      Entry = P <= FL + 1;
      break;
    case taMult1:
      Entry = UnitAt(T, P);
      break;
  }
  if (!Entry) return false;
  FValidFrom[K] = P;
  if (Last) {
    FEnd = FinalEnd(T, P);
    return true;
  }
  switch (T.Act) {
    case taNormal:
      return Try(K + 1, P + T.N);
    case taAnyByte:
    case taSet:
      return Try(K + 1, P + 1);
    case taBol:
      return Try(K + 1, 1);
    case taEol:
      return false;
    case taMult0:
    case taMult1: {
      int32_t Q = T.Act == taMult0 ? P : P + UnitLength(T);
      for (;;) {
        if (Try(K + 1, Q)) return true;
        if (FBudget < 0 || !UnitAt(T, Q)) return false;
        Q += UnitLength(T);
      }
    }
    case taOpti:
      if (Try(K + 1, P)) return true;
      return FBudget >= 0 && UnitAt(T, P) && Try(K + 1, P + UnitLength(T));
  }
  return false;
}

// The first position from P (at most FL) on where token 1 can pass its entry test; FL + 1
// when no position up to FL can.
int32_t LineMatcher::NextCandidate(int32_t P) const {
  const Token& T = FTokens.front();
  if (T.Act == taNormal && T.N > 0) {
    if (T.Text[0] >= 0x80) return FL + 1;
    const void* Hit =
        std::memchr(FLine + P - 1, static_cast<int>(T.Text[0]), static_cast<size_t>(FL - P + 1));
    return Hit ? static_cast<int32_t>(static_cast<const unsigned char*>(Hit) - FLine) + 1 : FL + 1;
  }
  if (T.Act == taSet || (T.Act == taMult1 && T.N < 0)) {
    while (P <= FL && !T.Member[FLine[P - 1]]) ++P;
  }
  return P;
}

LineMatcher::Result LineMatcher::Match(const unsigned char* Line, int32_t L, int32_t Start,
                                       int32_t& First, int32_t& Last) {
  if (FTokens.empty()) return Result::NoMatch;
  FLine = Line;
  FL = L;
  const Token& T1 = FTokens.front();
  // A lone "x*" matches every text whole, without looking at it.
  if (FTokens.size() == 1 && T1.Act == taMult0) {
    if (L > 0 && L < Start) return Result::NoMatch;
    First = 1;
    Last = L;
    return Result::Match;
  }
  FBudget = kBaseBudget + kBudgetPerChar * static_cast<int64_t>(L);
  int32_t P = std::max(Start, 1);
  for (;;) {
    // Positions where token 1 cannot even enter fail alike, and the search ends after
    // the try at the first position that is L or greater: skip to the next candidate.
    if (T1.Act != taBol && P <= FL) {
      P = NextCandidate(P);
      if (P > FL) return Result::NoMatch;
    }
    if (Try(0, P)) {
      First = FValidFrom[0];
      Last = FEnd;
      return Result::Match;
    }
    if (FBudget < 0) return Result::GaveUp;
    if (T1.Act == taBol || P >= L) return Result::NoMatch;
    ++P;
  }
}

}  // namespace kyr_tool
