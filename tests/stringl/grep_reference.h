// Test helper: the matching rules of TGrep applied literally to its compiled tokens, as a
// reference for the tests and the fuzz target. Two models of the same rules: the plain
// token-by-token search, and a table of every try filled from the last token back, which
// finishes in time proportional to tokens x text length on any input.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "KYR_stringl_grep.h"

namespace grep_test {

using namespace KYR_stringl;
using KYR_runtime::String;

// The rules for one token at one position: the entry test, whether a unit stands there,
// and where a match ends when the token is the last one. The text is folded up front. A
// character above 255 belongs to a set when the set holds code 0, which among the sets of
// the random patterns of the tests marks the negated ones.
class TokenRules {
 public:
  TokenRules(const TGrep& G, const String& Text)
      : FN(G.NrOfRegExpTokens()), FT(G.IgnoreCase() ? KYR_runtime::LowerCase(Text) : Text) {
    for (int32_t K = 1; K <= FN; ++K) FTok.push_back(G.RegExpToken(K));
    FL = static_cast<int32_t>(FT.size());
    FValid.assign(FN, 0);
  }

  // The ValidFrom of every token after a successful search.
  const std::vector<int32_t>& Valid() const { return FValid; }

 protected:
  // The single-token pattern "x*" matches everything without a look at the text.
  bool LoneRepetition(int32_t Start, int32_t& MatchStart, int32_t& MatchEnd) {
    if (FL != 0 && FL < Start) return false;
    MatchStart = 1;
    MatchEnd = FL;
    FValid[0] = 1;
    return true;
  }
  static int32_t UnitLen(const TGrepToken& T) { return T.NumChars > 0 ? T.NumChars : 1; }
  bool StrAt(const TGrepToken& T, int32_t Q, int32_t N) const {
    if (Q < 1 || Q + N - 1 > FL) return false;
    for (int32_t I = 0; I < N; ++I)
      if (FT[Q - 1 + I] != T.Params[1 + I]) return false;
    return true;
  }
  bool Member(const TGrepToken& T, int32_t Q) const {
    return Q >= 1 && Q <= FL && T.Params[FT[Q - 1] < 256 ? FT[Q - 1] : 0] == u'*';
  }
  bool UnitAt(const TGrepToken& T, int32_t Q) const {
    if (T.NumChars < 0) return Member(T, Q);
    if (T.NumChars == 0) return Q >= 1 && Q <= FL;
    return StrAt(T, Q, T.NumChars);
  }
  bool Entry(int32_t K, int32_t P) const {
    const TGrepToken& T = FTok[K];
    switch (T.Action) {
      case taNormal:
        return T.NumChars == 0 || StrAt(T, P, T.NumChars);
      case taAnyByte:
        return P <= FL;
      case taSet:
        return Member(T, P);
      case taBol:
        return P == 1;
      case taEol:
        return P > FL && K == FN - 1;
      case taMult0:
      case taOpti:
        return P <= FL + 1;
      case taMult1:
        return UnitAt(T, P);
    }
    return false;
  }
  int32_t FinalEnd(const TGrepToken& T, int32_t P) const {
    switch (T.Action) {
      case taNormal:
        return P + T.NumChars - 1;
      case taAnyByte:
      case taSet:
        return P;
      case taBol:
        return 1;
      case taEol:
        return FL;
      case taMult0:
      case taMult1: {
        if (T.NumChars == 0) return FL;
        int32_t Q = P;
        while (UnitAt(T, Q)) Q += UnitLen(T);
        return Q - 1;
      }
      case taOpti:
        return UnitAt(T, P) ? P + UnitLen(T) - 1 : P - 1;
    }
    return 0;
  }

  int32_t FN;
  String FT;
  int32_t FL = 0;
  std::vector<TGrepToken> FTok;
  std::vector<int32_t> FValid;
};

// The token-by-token search, written as plainly as possible (every start position tried,
// no shortcuts). Its time grows exponentially with nested repetitions.
class ReferenceMatcher : public TokenRules {
 public:
  using TokenRules::TokenRules;

  // With a budget, the search gives up (Exhausted) after that many token tries.
  void SetBudget(uint64_t Tries) { FBudget = Tries; }
  bool Exhausted() const { return FTries > FBudget; }

  bool Search(int32_t Start, int32_t& MatchStart, int32_t& MatchEnd) {
    if (FN == 0) return false;
    if (FN == 1 && FTok[0].Action == taMult0) return LoneRepetition(Start, MatchStart, MatchEnd);
    for (int32_t P = std::max(Start, 1);; ++P) {
      if (Try(0, P)) {
        MatchStart = FValid[0];
        MatchEnd = FEnd;
        return true;
      }
      if (FTok[0].Action == taBol || P >= FL || Exhausted()) return false;
    }
  }

 private:
  bool Try(int32_t K, int32_t P) {
    if (++FTries > FBudget) return false;
    const TGrepToken& T = FTok[K];
    if (!Entry(K, P)) return false;
    FValid[K] = P;
    if (K == FN - 1) {
      FEnd = FinalEnd(T, P);
      return true;
    }
    switch (T.Action) {
      case taNormal:
        return Try(K + 1, P + T.NumChars);
      case taAnyByte:
      case taSet:
        return Try(K + 1, P + 1);
      case taBol:
        return Try(K + 1, 1);
      case taEol:
        return false;
      case taMult0:
      case taMult1: {
        int32_t Q = T.Action == taMult0 ? P : P + UnitLen(T);
        for (;;) {
          if (Try(K + 1, Q)) return true;
          if (Exhausted() || !UnitAt(T, Q)) return false;
          Q += UnitLen(T);
        }
      }
      case taOpti:
        return Try(K + 1, P) || (UnitAt(T, P) && Try(K + 1, P + UnitLen(T)));
    }
    return false;
  }

  int32_t FEnd = 0;
  uint64_t FTries = 0;
  uint64_t FBudget = UINT64_MAX;
};

// The same rules the other way round. Whether a try of token k at p succeeds depends on
// k and p alone, so a table of all tries, filled from the last token back, gives the first
// start that works; from there each token takes the first of its continuations, in the
// order the plain search tries them, whose try succeeds. Positions beyond L + 1 all behave
// alike (only empty groups and "$" pass there, and they keep the position).
class TableMatcher : public TokenRules {
 public:
  using TokenRules::TokenRules;

  bool Search(int32_t Start, int32_t& MatchStart, int32_t& MatchEnd) {
    if (FN == 0) return false;
    if (FN == 1 && FTok[0].Action == taMult0) return LoneRepetition(Start, MatchStart, MatchEnd);
    Fill();
    Start = std::max(Start, 1);
    const int32_t Last = FTok[0].Action == taBol ? Start : std::max(Start, FL);
    int32_t P = Start;
    while (P <= Last && !Ok(0, P)) ++P;
    if (P > Last) return false;
    for (int32_t K = 0;; ++K) {
      FValid[K] = P;
      if (K == FN - 1) break;
      P = Next(K, P);
    }
    MatchStart = FValid[0];
    MatchEnd = FinalEnd(FTok[FN - 1], P);
    return true;
  }

 private:
  // Whether a try of token K at P succeeds.
  bool Ok(int32_t K, int32_t P) const {
    return P <= FL + 1 ? FOk[K][static_cast<size_t>(P)] != 0 : FBeyond[K] != 0;
  }

  // The first continuation of token K, which succeeded at P, whose try succeeds.
  int32_t Next(int32_t K, int32_t P) const {
    const TGrepToken& T = FTok[K];
    switch (T.Action) {
      case taNormal:
        return P + T.NumChars;
      case taAnyByte:
      case taSet:
        return P + 1;
      case taBol:
        return 1;
      case taMult0:
      case taMult1: {
        int32_t Q = T.Action == taMult0 ? P : P + UnitLen(T);
        while (!Ok(K + 1, Q)) Q += UnitLen(T);
        return Q;
      }
      case taOpti:
        return Ok(K + 1, P) ? P : P + UnitLen(T);
      case taEol:
        break;
    }
    return P;
  }

  void Fill() {
    FOk.assign(FN, std::vector<char>(static_cast<size_t>(FL) + 2, 0));
    FBeyond.assign(FN, 0);
    for (int32_t K = FN - 1; K >= 0; --K) {
      const TGrepToken& T = FTok[K];
      const bool LastToken = K == FN - 1;
      const bool Empty = T.Action == taNormal && T.NumChars == 0;
      FBeyond[K] = LastToken ? Empty || T.Action == taEol : Empty && FBeyond[K + 1];
      if (LastToken) {
        for (int32_t P = 1; P <= FL + 1; ++P) FOk[K][P] = Entry(K, P);
        continue;
      }
      // Rest[q]: the rest succeeds at q, or a unit stands at q and Rest holds after it.
      std::vector<char> Rest(static_cast<size_t>(FL) + 2, 0);
      for (int32_t Q = FL + 1; Q >= 1; --Q) {
        const int32_t After = Q + UnitLen(T);
        Rest[Q] = Ok(K + 1, Q) || (UnitAt(T, Q) && After <= FL + 1 && Rest[After]);
      }
      for (int32_t P = 1; P <= FL + 1; ++P) {
        if (!Entry(K, P)) continue;
        switch (T.Action) {
          case taMult0:
            FOk[K][P] = Rest[P];
            break;
          case taMult1:
            FOk[K][P] = Rest[P + UnitLen(T)];  // a unit stands at P: at most L + 1
            break;
          case taOpti:
            FOk[K][P] = Ok(K + 1, P) || (UnitAt(T, P) && Ok(K + 1, P + UnitLen(T)));
            break;
          case taEol:
            break;
          default:
            FOk[K][P] = Ok(K + 1, Next(K, P));
            break;
        }
      }
    }
  }

  std::vector<std::vector<char>> FOk;  // [token][position 0 .. L + 1]
  std::vector<char> FBeyond;           // [token], for every position beyond L + 1
};

// The matches of MatchString from Start on, each next search beginning after the match
// before (one position after an empty one) while that lies within the text: what
// MatchAll must list. SearchStartPos is left at Start.
inline std::vector<TGrepMatch> RepeatedSearches(TGrep& G, const String& Text, int32_t Start) {
  std::vector<TGrepMatch> Matches;
  const int32_t Length = static_cast<int32_t>(Text.size());
  for (int32_t From = std::max(Start, 1);;) {
    G.SetSearchStartPos(From);
    int32_t First = 0;
    if (!G.MatchString(Text, First)) break;
    Matches.push_back({First, G.MatchEndPos()});
    From = std::max({G.MatchEndPos() + 1, First + 1, From + 1});
    if (From > Length) break;
  }
  G.SetSearchStartPos(Start);
  return Matches;
}

}  // namespace grep_test
