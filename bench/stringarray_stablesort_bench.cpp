// TStringArray::StableSort with text and numeric keys on ROWS rows (default 500,000; the
// environment variable KYR_BENCH_ROWS changes it) of a CSV like `kyr table` sorts: a
// random key "k%08x" in column 1 and a number in column 3. Beside it std::stable_sort of
// the same keys (a vector of std::string under the same case folding, a vector of parsed
// doubles), and GNU sort on the same rows written to a file (`LC_ALL=C sort -t, -k1,1 -s`
// and `-k3,3n`), timed as a whole process with its output to /dev/null; the GNU cases
// report the library's time for the same sort (StableSort alone, table already loaded)
// divided by sort's as the counter "kyr_over_sort".
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "KYR_dstruct.h"

using KYR_dstruct::TCSVReadOptions;
using KYR_dstruct::TSortKey;
using KYR_dstruct::TStringArray;

namespace {

int32_t Rows() {
  static const int32_t N = [] {
    const char* Env = std::getenv("KYR_BENCH_ROWS");
    return Env != nullptr ? std::max(2, std::atoi(Env)) : 500000;
  }();
  return N;
}

// The CSV text, as bench/tool_vs_peers.sh makes it.
const std::string& Csv() {
  static const std::string Text = [] {
    std::mt19937 Gen(7);
    auto Rng = [&] { return static_cast<unsigned>(Gen()); };
    const char* Cities[] = {"Berlin", "Paris", "Rome", "Oslo", "Lima", "Quito", "Accra", "Hanoi"};
    std::string Out;
    char Line[96];
    for (int32_t I = 0; I < Rows(); ++I) {
      const int N = std::snprintf(Line, sizeof Line, "k%08x,%s,%u,%u.%02u\n", Rng(),
                                  Cities[Rng() % 8], Rng() % 1000, Rng() % 500, Rng() % 100);
      Out.append(Line, static_cast<size_t>(N));
    }
    return Out;
  }();
  return Text;
}

TStringArray& Table() {
  static TStringArray T;
  static const bool Loaded = [] {
    (void)T.LoadFromCSV(Csv(), TCSVReadOptions{});
    return true;
  }();
  (void)Loaded;
  return T;
}

// Column C (from 1) of every row.
std::vector<std::string> Column(int C) {
  std::vector<std::string> Out;
  const std::string& Text = Csv();
  for (size_t At = 0; At < Text.size();) {
    const size_t End = Text.find('\n', At);
    size_t From = At;
    for (int I = 1; I < C; ++I) From = Text.find(',', From) + 1;
    const size_t To = std::min(Text.find(',', From), End);
    Out.emplace_back(Text.substr(From, To - From));
    At = End + 1;
  }
  return Out;
}

double TimeStableSort(int32_t Col, TSortKey Key) {
  TStringArray& T = Table();
  T.UnSort();
  const auto Start = std::chrono::steady_clock::now();
  T.StableSort(Col, 0, true, Key);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

void BM_StableSort(benchmark::State& State, int32_t Col, TSortKey Key) {
  TStringArray& T = Table();
  for (auto _ : State) {
    State.PauseTiming();
    T.UnSort();
    State.ResumeTiming();
    T.StableSort(Col, 0, true, Key);
  }
  State.SetItemsProcessed(State.iterations() * Rows());
}

void BM_StableSort_Text(benchmark::State& State) {
  BM_StableSort(State, 1, TSortKey::Text);
}
void BM_StableSort_Numeric(benchmark::State& State) {
  BM_StableSort(State, 3, TSortKey::Numeric);
}

void BM_StdStableSort_Strings(benchmark::State& State) {
  const std::vector<std::string> Keys = Column(1);
  auto Less = [](const std::string& A, const std::string& B) {
    auto Fold = [](char C) {
      return static_cast<unsigned char>(C >= 'A' && C <= 'Z' ? C + 32 : C);
    };
    return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(),
                                        [&](char X, char Y) { return Fold(X) < Fold(Y); });
  };
  for (auto _ : State) {
    State.PauseTiming();
    std::vector<std::string> V = Keys;
    State.ResumeTiming();
    std::stable_sort(V.begin(), V.end(), Less);
    benchmark::DoNotOptimize(V.data());
  }
  State.SetItemsProcessed(State.iterations() * Rows());
}

void BM_StdStableSort_Doubles(benchmark::State& State) {
  std::vector<double> Keys;
  for (const std::string& S : Column(3)) Keys.push_back(std::strtod(S.c_str(), nullptr));
  for (auto _ : State) {
    State.PauseTiming();
    std::vector<double> V = Keys;
    State.ResumeTiming();
    std::stable_sort(V.begin(), V.end());
    benchmark::DoNotOptimize(V.data());
  }
  State.SetItemsProcessed(State.iterations() * Rows());
}

// GNU sort as a whole process on the rows in a file; the library's StableSort time on
// the same rows is measured once per run and reported over sort's time.
void BM_GnuSort(benchmark::State& State, const char* Keys, int32_t Col, TSortKey Key) {
  char Path[] = "/tmp/kyr_stablesort_XXXXXX";
  const int Fd = mkstemp(Path);
  if (Fd < 0) {
    State.SkipWithError("no temporary file");
    return;
  }
  close(Fd);
  std::ofstream(Path, std::ios::binary) << Csv();
  const std::string Command =
      std::string("LC_ALL=C sort -t, ") + Keys + " -s " + Path + " > /dev/null";
  double Seconds = 0;
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    if (std::system(Command.c_str()) != 0) State.SkipWithError("sort failed");
    Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  }
  std::remove(Path);
  const double Sort = Seconds / static_cast<double>(State.iterations());
  State.counters["kyr_over_sort"] = TimeStableSort(Col, Key) / Sort;
  State.SetItemsProcessed(State.iterations() * Rows());
}

void BM_GnuSort_Text(benchmark::State& State) {
  BM_GnuSort(State, "-k1,1", 1, TSortKey::Text);
}
void BM_GnuSort_Numeric(benchmark::State& State) {
  BM_GnuSort(State, "-k3,3n", 3, TSortKey::Numeric);
}

BENCHMARK(BM_StableSort_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdStableSort_Strings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GnuSort_Text)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StableSort_Numeric)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdStableSort_Doubles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GnuSort_Numeric)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
