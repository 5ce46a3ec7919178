// TGrep against std::regex_search and RE2: the same searches, line by line, over a
// generated 16 MiB log-like text. Each run reports the bytes searched per second and
// the number of matching lines, which must agree between the three engines.
//
// TGrepAllMatches/...: every match of each line, as `kyr grep` lists them: repeated
// MatchString calls (the per-call cost), MatchAll, and MatchAllLatin1 over the bytes.
// ScanLiteral/...: the byte scan for a required literal over the whole text, against memmem.
//
// Growth/...: failed searches in one line of n letters "a", where each start position
// retries repetitions that failed from the previous one. The time must grow linearly with
// n: items_per_second (characters) stays flat and the fitted complexity is O(N). RE2 runs
// beside TGrep on the same text, and each TGrep run shows its time over RE2's (xRE2).
#include <benchmark/benchmark.h>
#include <re2/re2.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KYR_stringl_grep.h"

using namespace KYR_runtime;

namespace {

using KYR_runtime::String;

struct Corpus {
  std::vector<std::string> Lines;  // ASCII, for std::regex and RE2
  std::vector<String> Lines16;     // the same lines as library strings
  int64_t Bytes = 0;
};

// Lines of 40 to 120 characters: a level word, then words from a small vocabulary, with
// numbers in about a quarter of the lines and rare marker words.
const Corpus& Text() {
  static const Corpus C = [] {
    static const char* const Words[] = {
        "the",     "of",     "and",      "request", "server",   "client", "session", "data",
        "value",   "queue",  "process",  "thread",  "worker",   "cache",  "memory",  "disk",
        "network", "packet", "response", "handler", "module",   "config", "load",    "start",
        "stop",    "ready",  "waiting",  "closed",  "opened",   "stream", "buffer",  "table",
        "record",  "index",  "query",    "commit",  "rollback", "lock",   "signal",  "event",
        "is",      "was",    "to",       "from",    "with",     "for",    "in",      "on",
        "retry",   "check",  "update",   "delete",  "insert",   "select", "order",   "group",
        "user",    "failed", "timeout",  "login",   "logout",   "token",  "scan",    "batch"};
    constexpr int NWords = sizeof(Words) / sizeof(Words[0]);
    static const char* const Levels[] = {"INFO", "INFO", "INFO", "DEBUG", "DEBUG", "WARN", "ERROR"};
    std::mt19937_64 Rng(12345);
    Corpus R;
    constexpr int64_t Target = 16 << 20;
    while (R.Bytes < Target) {
      std::string Line = Levels[Rng() % 7];
      const size_t Len = 40 + Rng() % 81;
      while (Line.size() < Len) {
        Line += ' ';
        const uint64_t Roll = Rng() % 100;
        if (Roll < 3) {
          Line += std::to_string(Rng() % 100000);
        } else {
          // Marker words are rarer than the others.
          int W = static_cast<int>(Rng() % NWords);
          if (W >= NWords - 8 && Rng() % 4 != 0) W = static_cast<int>(Rng() % (NWords - 8));
          Line += Words[W];
        }
      }
      R.Bytes += static_cast<int64_t>(Line.size()) + 1;
      R.Lines.emplace_back(Line);  // an exact-size copy
    }
    // Each engine's lines lie one after the other in memory, as if read by it alone.
    R.Lines16.reserve(R.Lines.size());
    for (const std::string& Line : R.Lines) R.Lines16.push_back(KYR_runtime::Utf8ToString(Line));
    return R;
  }();
  return C;
}

struct Pattern {
  const char* Name;
  const char16_t* Grep;
  const char* Regex;  // std::regex (ECMAScript) and RE2 alike
  bool IgnoreCase;
};

constexpr std::array<Pattern, 6> Patterns{{
    {"literal", u"timeout", "timeout", false},
    {"class_plus", u"[0-9]+", "[0-9]+", false},
    {"anchored", u"^ERROR", "^ERROR", false},
    {"dot_star", u"user.*failed", "user.*failed", false},
    {"literal_icase", u"TimeOut", "TimeOut", true},
    {"inner_star", u"e[a-z]*r ", "e[a-z]*r ", false},
}};

void Finish(benchmark::State& State, int64_t Matched) {
  State.SetBytesProcessed(State.iterations() * Text().Bytes);
  State.counters["lines_matched"] = static_cast<double>(Matched);
}

void BM_TGrep(benchmark::State& State, const Pattern& P) {
  const Corpus& C = Text();
  KYR_stringl::TGrep G;
  G.SetIgnoreCase(P.IgnoreCase);
  G.SetRegExp(P.Grep);
  int64_t Matched = 0;
  for (auto _ : State) {
    Matched = 0;
    for (const String& Line : C.Lines16) {
      int32_t Pos = 0;
      Matched += G.MatchString(Line, Pos);
      benchmark::DoNotOptimize(Pos);
    }
  }
  Finish(State, Matched);
}

void BM_StdRegex(benchmark::State& State, const Pattern& P) {
  const Corpus& C = Text();
  const std::regex Re(
      P.Regex, P.IgnoreCase ? std::regex::ECMAScript | std::regex::icase : std::regex::ECMAScript);
  int64_t Matched = 0;
  for (auto _ : State) {
    Matched = 0;
    for (const std::string& Line : C.Lines) Matched += std::regex_search(Line, Re);
  }
  Finish(State, Matched);
}

void BM_RE2(benchmark::State& State, const Pattern& P) {
  const Corpus& C = Text();
  RE2::Options Options;
  Options.set_case_sensitive(!P.IgnoreCase);
  const RE2 Re(P.Regex, Options);
  int64_t Matched = 0;
  for (auto _ : State) {
    Matched = 0;
    for (const std::string& Line : C.Lines) Matched += RE2::PartialMatch(Line, Re);
  }
  Finish(State, Matched);
}

// Every match of each line, as `kyr grep` lists them: each search starts after the
// previous match, so short lines cost several calls and the per-call cost shows.
enum class TAllBy { RepeatedCalls, MatchAll, MatchAllLatin1 };

void BM_TGrepAllMatches(benchmark::State& State, const String& Pattern, TAllBy By) {
  const Corpus& C = Text();
  KYR_stringl::TGrep G;
  G.SetRegExp(Pattern);
  std::vector<KYR_stringl::TGrepMatch> Found;
  int64_t Matches = 0;
  for (auto _ : State) {
    Matches = 0;
    for (size_t I = 0; I < C.Lines16.size(); ++I) {
      const String& Line = C.Lines16[I];
      if (By == TAllBy::MatchAll) {
        Matches += static_cast<int64_t>(G.MatchAll(Line, Found));
        continue;
      }
      if (By == TAllBy::MatchAllLatin1) {
        Matches += static_cast<int64_t>(G.MatchAllLatin1(C.Lines[I], Found));
        continue;
      }
      for (int32_t Start = 1; Start <= static_cast<int32_t>(Line.size());) {
        G.SetSearchStartPos(Start);
        int32_t Pos = 0;
        if (!G.MatchString(Line, Pos)) break;
        ++Matches;
        Start = std::max(G.MatchEndPos(), Pos) + 1;
      }
      G.SetSearchStartPos(1);
    }
  }
  State.SetBytesProcessed(State.iterations() * C.Bytes);
  State.counters["matches"] = static_cast<double>(Matches);
}

// The scan for a pattern's required literal over the whole text as one block, before any
// line is cut: FindLiteralBytes (exact and case-blind) against glibc's memmem.
const std::string& Joined() {
  static const std::string J = [] {
    std::string R;
    for (const std::string& Line : Text().Lines) R.append(Line).push_back('\n');
    return R;
  }();
  return J;
}

void BM_ScanLiteral(benchmark::State& State, bool Blind, bool UseMemmem) {
  const std::string& T = Joined();
  const std::string_view Needle = "timeout";
  int64_t Hits = 0;
  for (auto _ : State) {
    Hits = 0;
    for (size_t At = 0;; ++At) {
      if (UseMemmem) {
        const void* P = memmem(T.data() + At, T.size() - At, Needle.data(), Needle.size());
        if (P == nullptr) break;
        At = static_cast<size_t>(static_cast<const char*>(P) - T.data());
      } else {
        At = KYR_stringl::FindLiteralBytes(T, At, Needle, Blind);
        if (At == std::string_view::npos) break;
      }
      ++Hits;
    }
  }
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(T.size()));
  State.counters["hits"] = static_cast<double>(Hits);
}

// --- Growth with the text's length ---------------------------------------------------

struct GrowthPattern {
  const char* Name;
  String Grep;
  std::string Regex;  // RE2
};

String RepeatText(const String& S, int N) {
  String R;
  for (int I = 0; I < N; ++I) R += S;
  return R;
}

const std::vector<GrowthPattern>& GrowthPatterns() {
  static const std::vector<GrowthPattern> P = {
      {"a*b", u"a*b", "a*b"},
      {"a+b", u"a+b", "a+b"},
      {"a+a+b", u"a+a+b", "a+a+b"},
      {"not_b*b", u"[^b]*b", "[^b]*b"},
      {"a-z*x", u"[a-z]*x", "[a-z]*x"},
      {"a.*b.*c", u"a.*b.*c", "a.*b.*c"},
      {"a*a*a*a*b", u"a*a*a*a*b", "a*a*a*a*b"},
      {"a?x63_b", RepeatText(u"a?", 63) + u"b",
       [] {
         std::string R;
         for (int I = 0; I < 63; ++I) R += "a?";
         return R + "b";
       }()},
  };
  return P;
}

// Text lengths: doublings from 10k, and doublings in the millions up to 4,194,400, where
// 64 tokens times the length passes 2^28.
constexpr int64_t GrowthSizes[] = {10000, 20000, 40000, 80000, 1048600, 2097200, 4194400};

// Processor seconds since Begin (processor time, as the machine may be shared).
double CpuSecondsSince(std::clock_t Begin) {
  return static_cast<double>(std::clock() - Begin) / CLOCKS_PER_SEC;
}

// Processor seconds per RE2 search of Text for P: the mean of enough searches to fill
// 0.2 s.
double RE2SecondsPerSearch(const std::string& Text, const GrowthPattern& P) {
  const RE2 Re(P.Regex);
  int64_t Runs = 0;
  const std::clock_t Begin = std::clock();
  do {
    benchmark::DoNotOptimize(RE2::PartialMatch(Text, Re));
    ++Runs;
  } while (CpuSecondsSince(Begin) < 0.2 || Runs < 3);
  return CpuSecondsSince(Begin) / static_cast<double>(Runs);
}

void BM_TGrepGrowth(benchmark::State& State, const GrowthPattern& P) {
  const String Text(static_cast<size_t>(State.range(0)), u'a');
  KYR_stringl::TGrep G;
  G.SetRegExp(P.Grep);
  bool Found = false;
  const std::clock_t Begin = std::clock();
  for (auto _ : State) {
    int32_t Pos = 0;
    Found = G.MatchString(Text, Pos);
    benchmark::DoNotOptimize(Pos);
  }
  const double Spent = CpuSecondsSince(Begin);
  if (Found) State.SkipWithError("matched a text without b");
  State.SetItemsProcessed(State.iterations() * State.range(0));
  State.SetComplexityN(State.range(0));
  // TGrep's time per search over RE2's on the same text.
  const double Mine = Spent / static_cast<double>(State.iterations());
  State.counters["xRE2"] =
      Mine / RE2SecondsPerSearch(std::string(static_cast<size_t>(State.range(0)), 'a'), P);
}

void BM_RE2Growth(benchmark::State& State, const GrowthPattern& P) {
  const std::string Text(static_cast<size_t>(State.range(0)), 'a');
  const RE2 Re(P.Regex);
  bool Found = false;
  for (auto _ : State) Found = RE2::PartialMatch(Text, Re);
  if (Found) State.SkipWithError("matched a text without b");
  State.SetItemsProcessed(State.iterations() * State.range(0));
  State.SetComplexityN(State.range(0));
}

[[maybe_unused]] const bool Registered = [] {
  for (const GrowthPattern& P : GrowthPatterns()) {
    const std::string Name = P.Name;
    using Fn = void (*)(benchmark::State&, const GrowthPattern&);
    const std::pair<const char*, Fn> Engines[] = {{"TGrep", BM_TGrepGrowth}, {"RE2", BM_RE2Growth}};
    for (const auto& [Prefix, Run] : Engines) {
      auto* B =
          benchmark::RegisterBenchmark((std::string(Prefix) + "Growth/" + Name).c_str(), Run, P);
      for (const int64_t N : GrowthSizes) B->Arg(N);
      B->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
    }
  }
  const std::pair<const char*, TAllBy> Ways[] = {{"calls", TAllBy::RepeatedCalls},
                                                 {"MatchAll", TAllBy::MatchAll},
                                                 {"MatchAllLatin1", TAllBy::MatchAllLatin1}};
  for (const auto& [Way, By] : Ways) {
    for (const auto& [Name, Pattern] : {std::pair<std::string, String>{"digits", u"[0-9]+"},
                                        {"words", u"[a-z]+"},
                                        {"user_failed", u"user.*failed"}}) {
      benchmark::RegisterBenchmark(("TGrepAllMatches/" + Name + "/" + Way).c_str(),
                                   BM_TGrepAllMatches, Pattern, By)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RegisterBenchmark("ScanLiteral/FindLiteralBytes", BM_ScanLiteral, false, false)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ScanLiteral/FindLiteralBytes_blind", BM_ScanLiteral, true, false)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ScanLiteral/memmem", BM_ScanLiteral, false, true)
      ->Unit(benchmark::kMillisecond);
  for (const Pattern& P : Patterns) {
    const std::string Name = P.Name;
    benchmark::RegisterBenchmark(("TGrep/" + Name).c_str(), BM_TGrep, P)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("RE2/" + Name).c_str(), BM_RE2, P)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("std_regex/" + Name).c_str(), BM_StdRegex, P)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
