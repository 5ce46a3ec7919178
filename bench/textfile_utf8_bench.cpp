// Reading the lines of a large UTF-8 file through the runtime's TextFile, beside the same
// work done plainly: std::getline, then each line converted from UTF-8 to UTF-16 (by the
// standard library's codecvt facet, and by the runtime's Utf8ToString loop).
//
//   textfile_utf8_bench [--mb=N] [benchmark flags]
//
// The input, N MB (default 100) of generated text lines (LF line ends; mostly ASCII,
// with Latin accents, Cyrillic, CJK and an emoji here and there), is written once to a
// temporary file and removed at the end. Each benchmark reports bytes per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <locale>
#include <string>
#include <string_view>
#include <vector>

#include "KYR_runtime.h"

using namespace KYR_runtime;
namespace fs = std::filesystem;

namespace {

size_t InputMB = 100;

// Text pieces a line is made of; about one byte in twelve is not ASCII.
const char* const Words[] = {"the",
                             "measurement",
                             "of",
                             "spectra",
                             "at",
                             "temperature",
                             "sample",
                             "value",
                             "ratio",
                             "and",
                             "Gr\xC3\xB6\xC3\x9F"
                             "e",
                             "caf\xC3\xA9",
                             "na\xC3\xAFve",
                             "\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5",
                             "\xE6\xB8\xAC\xE5\xAE\x9A",
                             "\xE2\x82\xAC",
                             "12.5",
                             "0.003",
                             "\xF0\x9F\x93\x88",
                             "result",
                             "error",
                             "channel",
                             "offset",
                             "calibration",
                             "peak"};

class Input {
 public:
  Input() : FPath(fs::temp_directory_path() / "kyr-textfile-utf8-bench.txt") {
    std::ofstream Out(FPath, std::ios::binary);
    const size_t Size = InputMB * 1000 * 1000;
    uint64_t X = 88172645463325252u;  // xorshift: the same text on every run
    std::string Line;
    size_t Written = 0;
    while (Written < Size) {
      Line.clear();
      X ^= X << 13, X ^= X >> 7, X ^= X << 17;
      const size_t Count = 4 + X % 16;
      for (size_t I = 0; I < Count; ++I) {
        X ^= X << 13, X ^= X >> 7, X ^= X << 17;
        if (I > 0) Line += ' ';
        Line += Words[X % std::size(Words)];
      }
      Line += '\n';
      Out << Line;
      Written += Line.size();
      ++FLines;
    }
    FBytes = Written;
  }
  ~Input() {
    std::error_code Ignored;
    fs::remove(FPath, Ignored);
  }
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  [[nodiscard]] const fs::path& Path() const { return FPath; }
  [[nodiscard]] int64_t Bytes() const { return static_cast<int64_t>(FBytes); }
  [[nodiscard]] int64_t Lines() const { return FLines; }

 private:
  fs::path FPath;
  size_t FBytes = 0;
  int64_t FLines = 0;
};

const Input& TheInput() {
  static const Input In;
  return In;
}

void Report(benchmark::State& State, int64_t Lines, int64_t Chars) {
  const Input& In = TheInput();
  if (Lines != In.Lines()) State.SkipWithError("wrong number of lines");
  State.SetBytesProcessed(State.iterations() * In.Bytes());
  State.counters["chars"] = static_cast<double>(Chars);
}

// The runtime's text file, each line into one String reused from line to line.
void ReadThroughTextFile(benchmark::State& State, TTextEncoding Encoding) {
  const Input& In = TheInput();
  int64_t Lines = 0;
  int64_t Chars = 0;
  String Line;
  for (auto _ : State) {
    Lines = Chars = 0;
    TextFile F;
    SetTextEncoding(F, Encoding);
    AssignFile(F, NativeToString(In.Path().string()));
    Reset(F);
    while (!Eof(F)) {
      ReadLn(F, Line);
      Chars += static_cast<int64_t>(Line.size());
      ++Lines;
    }
    CloseFile(F);
    benchmark::DoNotOptimize(Line.data());
  }
  Report(State, Lines, Chars);
}

void BM_TextFileUtf8(benchmark::State& State) {
  ReadThroughTextFile(State, teUtf8);
}
BENCHMARK(BM_TextFileUtf8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TextFileAuto(benchmark::State& State) {
  ReadThroughTextFile(State, teAuto);
}
BENCHMARK(BM_TextFileAuto)->Unit(benchmark::kMillisecond)->UseRealTime();

// A fresh String per line, as ReadLn(F) returns it.
void BM_TextFileUtf8NewString(benchmark::State& State) {
  const Input& In = TheInput();
  int64_t Lines = 0;
  int64_t Chars = 0;
  for (auto _ : State) {
    Lines = Chars = 0;
    TextFile F;
    SetTextEncoding(F, teUtf8);
    AssignFile(F, NativeToString(In.Path().string()));
    Reset(F);
    while (!Eof(F)) {
      const String Line = ReadLn(F);
      Chars += static_cast<int64_t>(Line.size());
      ++Lines;
    }
    CloseFile(F);
  }
  Report(State, Lines, Chars);
}
BENCHMARK(BM_TextFileUtf8NewString)->Unit(benchmark::kMillisecond)->UseRealTime();

// Windows-1252, the default, for comparison: one character per byte.
void BM_TextFileCp1252(benchmark::State& State) {
  ReadThroughTextFile(State, teCp1252);
}
BENCHMARK(BM_TextFileCp1252)->Unit(benchmark::kMillisecond)->UseRealTime();

// std::getline and the standard library's UTF-8 to UTF-16 facet, into a reused string.
void BM_GetlineCodecvt(benchmark::State& State) {
  const Input& In = TheInput();
  using Facet = std::codecvt<char16_t, char8_t, std::mbstate_t>;
  const auto& Cvt = std::use_facet<Facet>(std::locale::classic());
  int64_t Lines = 0;
  int64_t Chars = 0;
  std::u16string Line;
  std::string Bytes;
  for (auto _ : State) {
    Lines = Chars = 0;
    std::ifstream File(In.Path(), std::ios::binary);
    while (std::getline(File, Bytes)) {
      Line.resize(Bytes.size());
      std::mbstate_t St{};
      const auto* From = reinterpret_cast<const char8_t*>(Bytes.data());
      const char8_t* FromNext = nullptr;
      char16_t* ToNext = nullptr;
      Cvt.in(St, From, From + Bytes.size(), FromNext, Line.data(), Line.data() + Line.size(),
             ToNext);
      Line.resize(static_cast<size_t>(ToNext - Line.data()));
      Chars += static_cast<int64_t>(Line.size());
      ++Lines;
    }
    benchmark::DoNotOptimize(Line.data());
  }
  Report(State, Lines, Chars);
}
BENCHMARK(BM_GetlineCodecvt)->Unit(benchmark::kMillisecond)->UseRealTime();

// std::getline and the runtime's plain Utf8ToString loop: a new string per line.
void BM_GetlineUtf8ToString(benchmark::State& State) {
  const Input& In = TheInput();
  int64_t Lines = 0;
  int64_t Chars = 0;
  std::string Bytes;
  for (auto _ : State) {
    Lines = Chars = 0;
    std::ifstream File(In.Path(), std::ios::binary);
    while (std::getline(File, Bytes)) {
      const String Line = Utf8ToString(Bytes);
      Chars += static_cast<int64_t>(Line.size());
      ++Lines;
    }
  }
  Report(State, Lines, Chars);
}
BENCHMARK(BM_GetlineUtf8ToString)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // --mb=N chooses the size of the input; the other arguments go to Google Benchmark.
  std::vector<char*> Rest;
  for (int I = 0; I < argc; ++I) {
    if (std::strncmp(argv[I], "--mb=", 5) == 0) {
      InputMB = std::max<size_t>(1, std::strtoul(argv[I] + 5, nullptr, 10));
      continue;
    }
    Rest.push_back(argv[I]);
  }
  int Count = static_cast<int>(Rest.size());
  benchmark::Initialize(&Count, Rest.data());
  if (benchmark::ReportUnrecognizedArguments(Count, Rest.data())) return 1;
  (void)TheInput();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
