// Test helper: a second TGrep, written from the description of the pattern language and
// its match rules alone, as a reference for the tests and the fuzz target. It compiles the
// pattern itself (the hex escapes, then the state machine over the pattern's characters)
// and searches with the rules for each kind of token; nothing of the library's matcher is
// used but the pattern text, the IgnoreCase flag and the positions it reports. Two
// searches over the same rules: the plain try-by-try search, and a table of the outcome of
// every try, filled from the last token back, for texts where plain tries take too long.
//
// Where the pattern language leaves a choice open, the reference takes the one TGrep's
// header documents or the library makes: a pattern ending inside a set or a group is
// error 6 or 8; more than 64 tokens, a string or group over 255 characters and a set
// member above 255 are errors 10, 11 and 12 (the token or character is not added); a
// range without a member before it in its set ("[^-a]") is error 7, like "[-a]"; a
// group directly after a group starts a token of its own; a backslash ending the pattern
// stands for itself; a text character above 255 is a member of negated sets only; a
// search start below 1 searches from 1.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "KYR_stringl_grep.h"

namespace grep_test {

using KYR_runtime::Char;
using KYR_runtime::String;
using KYR_stringl::TGrep;
using KYR_stringl::TGrepMatch;

// ASCII folding: only A to Z change.
inline String FoldAscii(String S) {
  for (Char& C : S)
    if (C >= u'A' && C <= u'Z') C = static_cast<Char>(C - u'A' + u'a');
  return S;
}

// The value of the up to two characters after "\#", read as the hex-value reader reads a
// text: blanks skipped before the last character, a "$" in the first place skipped, then
// hex digits up to the first other character.
inline Char HexValue(const String& Digits) {
  size_t I = 0;
  while (I + 1 < Digits.size() && Digits[I] == u' ') ++I;
  uint32_t Value = 0;
  for (; I < Digits.size(); ++I) {
    const Char C = Digits[I] >= u'a' && Digits[I] <= u'z' ? Digits[I] - 32 : Digits[I];
    if (I == 0 && C == u'$') continue;
    if (C >= u'0' && C <= u'9')
      Value = Value * 16 + (C - u'0');
    else if (C >= u'A' && C <= u'F')
      Value = Value * 16 + (C - u'A' + 10);
    else
      break;
  }
  return static_cast<Char>(Value & 0xFF);
}

// Resolves "\#hh" escapes literally: again and again the first "\#" whose backslash has
// no backslash right before it is replaced, with its up to two characters, by one.
inline String ResolveHexEscapes(String P) {
  for (;;) {
    size_t At = String::npos;
    for (size_t I = 0; I + 1 < P.size(); ++I)
      if (P[I] == u'\\' && P[I + 1] == u'#' && (I == 0 || P[I - 1] != u'\\')) {
        At = I;
        break;
      }
    if (At == String::npos) return P;
    const size_t Len = std::min<size_t>(2, P.size() - At - 2);
    P.replace(At, 2 + Len, 1, HexValue(P.substr(At + 2, Len)));
  }
}

// A token of the reference: its kind, its unit ('s' string, 'c' set, 'a' any character)
// and its string or set.
struct RefToken {
  KYR_stringl::TGrepTokenAct Kind = KYR_stringl::taNormal;
  char Unit = 's';
  String Str;
  std::vector<bool> Set = std::vector<bool>(256, false);
  bool Negated = false;  // a negated set, which also holds every code above 255
};

// The pattern compiler: the states and actions of the pattern language, one character
// at a time.
class RefCompiler {
 public:
  RefCompiler(const String& Pattern, bool IgnoreCase) {
    FP = ResolveHexEscapes(IgnoreCase ? FoldAscii(Pattern) : Pattern);
    while (FI < FP.size() && FError == 0) Step(FP[FI++]);
    if (FError == 0 && (FState == SetBegins || FState == InSet)) FError = 6;
    if (FError == 0 && FState == InGroup) FError = 8;
  }
  std::vector<RefToken> Tokens;
  int32_t FError = 0;

 private:
  enum State { Start, AfterElement, SetBegins, InSet, AfterSet, InGroup, AfterGroup, AfterEnd };

  using enum KYR_stringl::TGrepTokenAct;
  RefToken& Cur() { return Tokens.back(); }
  bool Add(KYR_stringl::TGrepTokenAct Kind, char Unit = 's') {
    if (Tokens.size() == 64) return FError = 10, false;
    Tokens.emplace_back();
    Tokens.back().Kind = Kind;
    Tokens.back().Unit = Unit;
    return true;
  }
  void Append(Char C) {
    if (Cur().Str.size() == 255)
      FError = 11;
    else
      Cur().Str.push_back(C);
  }
  void Literal(Char C) {  // appended to a literal token, or the first of a new one
    if (Cur().Kind != taNormal) {
      if (!Add(taNormal)) return;
    }
    Append(C);
  }
  void NewLiteral(Char C) {
    if (Add(taNormal)) Append(C);
  }
  void Member(Char C) {
    if (C > 255) return void(FError = 12);
    Cur().Set[C] = true;
    FLast = C;
    FHasMember = true;
  }
  void Range() {
    if (!FHasMember) return void(FError = 7);
    if (FI >= FP.size()) return;
    const Char End = FP[FI++];
    if (End > 255) return void(FError = 12);
    const Char Lo = std::min(FLast, End), Hi = std::max(FLast, End);
    for (Char C = Lo; C <= Hi; ++C) Member(C);
  }
  Char Quoted() { return FI < FP.size() ? FP[FI++] : u'\\'; }
  static KYR_stringl::TGrepTokenAct QuantifierOf(Char C) {
    return C == u'*' ? taMult0 : C == u'+' ? taMult1 : taOpti;
  }
  void Quantify(Char Q) {
    RefToken& T = Cur();
    const auto K = QuantifierOf(Q);
    if (T.Kind == taNormal && T.Str.size() == 1) {
      T.Kind = K;
    } else if (T.Kind == taNormal && T.Str.size() > 1) {
      const Char Last = T.Str.back();
      T.Str.pop_back();
      if (Add(K)) Cur().Str = String(1, Last);
    } else if (T.Kind == taSet) {
      T.Kind = K, T.Unit = 'c';
    } else if (T.Kind == taAnyByte) {
      T.Kind = K, T.Unit = 'a';
    } else {
      FError = 9;
    }
  }
  void QuantifyGroup(Char Q) {
    if (Cur().Kind != taNormal) return void(FError = 9);
    Cur().Kind = QuantifierOf(Q);
    if (Cur().Str.empty()) Cur().Unit = 'a';
  }
  void NewSet() {
    if (Add(taSet, 'c')) FState = SetBegins, FNegate = false, FHasMember = false;
  }
  void CloseSet() {
    if (FNegate) {
      for (size_t C = 0; C < 256; ++C) Cur().Set[C] = !Cur().Set[C];
      Cur().Negated = true;
    }
    FState = AfterSet;
  }
  void Group() {
    if (Add(taNormal)) FState = InGroup;
  }

  void Step(Char C) {
    switch (FState) {
      case Start:
        if (C == u'$' || C == u'*' || C == u'+' || C == u'?') return void(FError = 1);
        if (C == u'(') return Group();
        if (C == u')') return void(FError = 8);
        if (C == u']') return void(FError = 6);
        if (C == u'[') return NewSet();
        FState = AfterElement;
        if (C == u'.') return void(Add(taAnyByte, 'a'));
        if (C == u'^') return void(Add(taBol));
        return NewLiteral(C == u'\\' ? Quoted() : C);
      case AfterElement:
      case AfterSet:
      case AfterGroup:
        return StepAfter(C);
      case SetBegins:
        FState = InSet;
        if (C == u'-') return void(FError = 7);
        if (C == u']') return void(FError = 4);
        if (C == u'^') return void(FNegate = true);
        return Member(C == u'\\' ? Quoted() : C);
      case InSet:
        if (C == u'-') return Range();
        if (C == u']') return CloseSet();
        if (C == u'^') return void(FError = 5);
        return Member(C == u'\\' ? Quoted() : C);
      case InGroup:
        if (C == u')') return void(FState = AfterGroup);
        if (C == u'^') return void(FError = 2);
        return Append(C == u'\\' ? Quoted() : C);
      case AfterEnd:
        return void(FError = 3);
    }
  }

  // After an element, a set or a group; the three differ in quantifiers, "-" and
  // literals.
  void StepAfter(Char C) {
    const State Was = FState;
    if (C == u'$') return Add(taEol) ? void(FState = AfterEnd) : void();
    if (C == u'(') return Group();
    if (C == u')') return void(FError = 8);
    if (C == u']') return void(FError = 6);
    if (C == u'^') return void(FError = 2);
    if (C == u'[') return NewSet();
    if (C == u'*' || C == u'+' || C == u'?')
      return Was == AfterGroup ? QuantifyGroup(C) : Quantify(C);
    if (C == u'-' && Was == AfterSet) return void(FError = 7);
    FState = AfterElement;
    if (C == u'.') return void(Add(taAnyByte, 'a'));
    const Char L = C == u'\\' ? Quoted() : C;
    return Was == AfterElement ? Literal(L) : NewLiteral(L);
  }

  String FP;
  size_t FI = 0;
  State FState = Start;
  bool FNegate = false;
  bool FHasMember = false;  // the set has a member a range can start from
  Char FLast = 0;           // the last member, where a range starts
};

// The compiled pattern and the text, and the rules for one token at one position.
class TokenRules {
 public:
  TokenRules(const TGrep& G, const String& Text)
      : FT(G.IgnoreCase() ? FoldAscii(Text) : Text), FL(static_cast<int32_t>(FT.size())) {
    RefCompiler C(G.RegExp(), G.IgnoreCase());
    FTok = std::move(C.Tokens);
    FError = C.FError;
    FN = static_cast<int32_t>(FTok.size());
    FValid.assign(FN, 0);
  }

  // The ValidFrom of every token after a successful search.
  const std::vector<int32_t>& Valid() const { return FValid; }
  // The error code of the compilation.
  int32_t Error() const { return FError; }

  // Empty when G compiled its pattern as the reference did; otherwise what differs.
  std::string TokenDifference(const TGrep& G) const {
    if (G.LastError() != FError)
      return "error " + std::to_string(G.LastError()) + ", expected " + std::to_string(FError);
    if (G.NrOfRegExpTokens() != FN)
      return std::to_string(G.NrOfRegExpTokens()) + " tokens, expected " + std::to_string(FN);
    for (int32_t K = 0; K < FN; ++K) {
      const KYR_stringl::TGrepToken T = G.RegExpToken(K + 1);
      const RefToken& R = FTok[K];
      const int32_t Chars = R.Kind == KYR_stringl::taSet || R.Unit == 'c' ? -1
                            : R.Unit == 'a'                               ? 0
                                                                          : int32_t(R.Str.size());
      bool Same = T.Action == R.Kind && T.NumChars == Chars;
      for (int32_t I = 0; Same && I < Chars; ++I) Same = T.Params[I + 1] == R.Str[I];
      for (size_t C = 0; Same && Chars < 0 && C < 256; ++C)
        Same = (T.Params[C] == u'*') == R.Set[C];
      if (!Same) return "token " + std::to_string(K + 1) + " differs";
    }
    return {};
  }

 protected:
  // The one-token pattern "x*" matches without a look at the text.
  bool LoneRepetition(int32_t Start, int32_t& MatchStart, int32_t& MatchEnd) {
    if (FL != 0 && FL < Start) return false;
    MatchStart = 1;
    MatchEnd = FL;
    FValid[0] = 1;
    return true;
  }
  bool IsLoneRepetition() const { return FN == 1 && FTok[0].Kind == KYR_stringl::taMult0; }

  int32_t UnitLength(const RefToken& T) const {
    return T.Unit == 's' ? static_cast<int32_t>(T.Str.size()) : 1;
  }
  bool InSet(const RefToken& T, int32_t Q) const {
    if (Q < 1 || Q > FL) return false;
    const Char C = FT[Q - 1];
    return C < 256 ? T.Set[C] : T.Negated;
  }
  bool StringAt(const String& S, int32_t Q) const {
    return Q >= 1 && Q - 1 + static_cast<int64_t>(S.size()) <= FL &&
           FT.compare(Q - 1, S.size(), S) == 0;
  }
  // A unit of T stands at Q.
  bool UnitAt(const RefToken& T, int32_t Q) const {
    if (T.Unit == 'a') return Q >= 1 && Q <= FL;
    if (T.Unit == 'c') return InSet(T, Q);
    return StringAt(T.Str, Q);
  }

  // The entry test of token K at P.
  bool Entry(int32_t K, int32_t P) const {
    using enum KYR_stringl::TGrepTokenAct;
    const RefToken& T = FTok[K];
    switch (T.Kind) {
      case taNormal:
        return T.Str.empty() || StringAt(T.Str, P);
      case taAnyByte:
        return P <= FL;
      case taSet:
        return InSet(T, P);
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

  // MatchEndPos when the last token matched at P.
  int32_t FinalEnd(int32_t P) const {
    using enum KYR_stringl::TGrepTokenAct;
    const RefToken& T = FTok[FN - 1];
    switch (T.Kind) {
      case taNormal:
        return P + static_cast<int32_t>(T.Str.size()) - 1;
      case taAnyByte:
      case taSet:
        return P;
      case taBol:
        return 1;
      case taEol:
        return FL;
      case taMult0:
      case taMult1: {
        if (T.Unit == 'a') return FL;
        int32_t Q = P;
        while (UnitAt(T, Q)) Q += UnitLength(T);
        return Q - 1;
      }
      case taOpti:
        return UnitAt(T, P) ? P + UnitLength(T) - 1 : P - 1;
    }
    return 0;
  }

  String FT;
  int32_t FL;
  std::vector<RefToken> FTok;
  int32_t FN = 0;
  int32_t FError = 0;
  std::vector<int32_t> FValid;
};

// The plain search: every start position, every try, in the order the rules give.
class ReferenceMatcher : public TokenRules {
 public:
  using TokenRules::TokenRules;

  // With a budget, the search gives up (Exhausted) after that many tries.
  void SetBudget(uint64_t Tries) { FBudget = Tries; }
  bool Exhausted() const { return FTries > FBudget; }

  bool Search(int32_t Start, int32_t& MatchStart, int32_t& MatchEnd) {
    if (FN == 0) return false;
    if (IsLoneRepetition()) return LoneRepetition(Start, MatchStart, MatchEnd);
    for (int32_t P = std::max(Start, 1);; ++P) {
      if (Try(0, P)) {
        MatchStart = FValid[0];
        MatchEnd = FinalEnd(FEnd);
        return true;
      }
      // The last start tried is the position after the last character (L + 1), where a
      // pattern that can match the empty text matches it; a start beyond L is the only one.
      if (FTok[0].Kind == KYR_stringl::taBol || P > FL || Exhausted()) return false;
    }
  }

 private:
  bool Try(int32_t K, int32_t P) {
    using enum KYR_stringl::TGrepTokenAct;
    if (++FTries > FBudget || !Entry(K, P)) return false;
    FValid[K] = P;
    if (K == FN - 1) return FEnd = P, true;
    const RefToken& T = FTok[K];
    switch (T.Kind) {
      case taNormal:
        return Try(K + 1, P + static_cast<int32_t>(T.Str.size()));
      case taAnyByte:
      case taSet:
        return Try(K + 1, P + 1);
      case taBol:
        return Try(K + 1, 1);
      case taEol:
        return false;
      case taMult0:
      case taMult1:
        for (int32_t Q = T.Kind == taMult0 ? P : P + UnitLength(T);; Q += UnitLength(T)) {
          if (Try(K + 1, Q)) return true;
          if (Exhausted() || !UnitAt(T, Q)) return false;
        }
      case taOpti:
        return Try(K + 1, P) || (UnitAt(T, P) && Try(K + 1, P + UnitLength(T)));
    }
    return false;
  }

  int32_t FEnd = 0;
  uint64_t FTries = 0;
  uint64_t FBudget = UINT64_MAX;
};

// The same rules as a table: whether a try of token k at p succeeds depends on k and p
// alone, so the outcomes of all tries are filled in from the last token back. Every
// position beyond L + 1 behaves as L + 2 does (only empty strings and "$" pass there).
// A repetition at q succeeds when the rest does at q, or a unit stands at q and the
// repetition succeeds after it. The match then follows, token by token, the first
// continuation in the order of the plain search whose try succeeds.
class TableMatcher : public TokenRules {
 public:
  using TokenRules::TokenRules;

  bool Search(int32_t Start, int32_t& MatchStart, int32_t& MatchEnd) {
    if (FN == 0) return false;
    if (IsLoneRepetition()) return LoneRepetition(Start, MatchStart, MatchEnd);
    Fill();
    int32_t P = std::max(Start, 1);
    while (!Ok(0, P)) {
      if (FTok[0].Kind == KYR_stringl::taBol || P > FL) return false;
      ++P;
    }
    for (int32_t K = 0; K < FN - 1; ++K) {
      FValid[K] = P;
      P = Continue(K, P);
    }
    FValid[FN - 1] = P;
    MatchStart = FValid[0];
    MatchEnd = FinalEnd(P);
    return true;
  }

 private:
  size_t Index(int32_t P) const { return static_cast<size_t>(std::min(P, FL + 2)); }
  bool Ok(int32_t K, int32_t P) const { return P >= 1 && FOk[K][Index(P)]; }
  // Whether the repetition of token K passes on from Q (the rest, or a unit and again).
  bool Repeat(int32_t K, int32_t Q) const { return Q >= 1 && FRepeat[K][Index(Q)]; }

  // Where the match goes on after token K, which succeeded at P.
  int32_t Continue(int32_t K, int32_t P) const {
    using enum KYR_stringl::TGrepTokenAct;
    const RefToken& T = FTok[K];
    switch (T.Kind) {
      case taNormal:
        return P + static_cast<int32_t>(T.Str.size());
      case taAnyByte:
      case taSet:
        return P + 1;
      case taBol:
        return 1;
      case taMult0:
      case taMult1: {
        int32_t Q = T.Kind == taMult0 ? P : P + UnitLength(T);
        while (!Ok(K + 1, Q)) Q += UnitLength(T);
        return Q;
      }
      case taOpti:
        return Ok(K + 1, P) ? P : P + UnitLength(T);
      case taEol:
        break;
    }
    return P;
  }

  void Fill() {
    using enum KYR_stringl::TGrepTokenAct;
    const size_t Size = static_cast<size_t>(FL) + 3;
    FOk.assign(FN, std::vector<char>(Size, 0));
    FRepeat.assign(FN, std::vector<char>(Size, 0));
    for (int32_t K = FN - 1; K >= 0; --K) {
      const RefToken& T = FTok[K];
      if (K < FN - 1 && (T.Kind == taMult0 || T.Kind == taMult1))
        for (int32_t Q = FL + 2; Q >= 1; --Q) {
          const int32_t After = Q + UnitLength(T);
          FRepeat[K][Q] = Ok(K + 1, Q) || (UnitAt(T, Q) && Repeat(K, After));
        }
      for (int32_t P = 1; P <= FL + 2; ++P) {
        if (!Entry(K, P)) continue;
        if (K == FN - 1) {
          FOk[K][P] = 1;
          continue;
        }
        switch (T.Kind) {
          case taMult0:
            FOk[K][P] = Repeat(K, P);
            break;
          case taMult1:
            FOk[K][P] = Repeat(K, P + UnitLength(T));
            break;
          case taOpti:
            FOk[K][P] = Ok(K + 1, P) || (UnitAt(T, P) && Ok(K + 1, P + UnitLength(T)));
            break;
          case taEol:
            break;
          default:
            FOk[K][P] = Ok(K + 1, Continue(K, P));
            break;
        }
      }
    }
  }

  std::vector<std::vector<char>> FOk;      // [token][position 0 .. L + 2]
  std::vector<std::vector<char>> FRepeat;  // [token][position 0 .. L + 2]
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
