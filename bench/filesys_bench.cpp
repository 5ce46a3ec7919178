// The directory operations against the command-line tools that do the same work:
// FileCopyFeedBk of a 256 MiB file against cp (and cp followed by sync of the copy, as
// FileCopyFeedBk syncs the copy before it puts it in place), and CountFiles over a tree of
// 100,000 files against find -type f | wc -l. The peers run as processes, so their
// times include a process start (a millisecond or two).
//
// The scratch files live in $KYR_BENCH_DIR, or in the temporary directory; the tree is
// made once and reused.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "KYR_filesys.h"

namespace {

namespace fs = std::filesystem;
using namespace KYR_runtime;

constexpr int64_t CopySize = int64_t{256} << 20;
constexpr int TreeDirs = 100;
constexpr int FilesPerDir = 1000;

fs::path Scratch() {
  const char* Dir = std::getenv("KYR_BENCH_DIR");
  fs::path P = (Dir != nullptr ? fs::path(Dir) : fs::temp_directory_path()) / "kyr-filesys-bench";
  fs::create_directories(P);
  return P;
}

// The 256 MiB source file, made once.
fs::path CopySource() {
  const fs::path P = Scratch() / "source.bin";
  if (fs::exists(P) && static_cast<int64_t>(fs::file_size(P)) == CopySize) return P;
  std::ofstream Out(P, std::ios::binary);
  std::string Block(1 << 20, '\0');
  uint64_t X = 88172645463325252u;
  for (int64_t Done = 0; Done < CopySize; Done += static_cast<int64_t>(Block.size())) {
    for (char& C : Block) {
      X ^= X << 13, X ^= X >> 7, X ^= X << 17;  // xorshift: data that does not compress
      C = static_cast<char>(X);
    }
    Out.write(Block.data(), static_cast<std::streamsize>(Block.size()));
  }
  return P;
}

// 100 directories of 1000 empty files each (and the directories themselves), made once.
fs::path Tree() {
  const fs::path Root = Scratch() / "tree";
  const fs::path Marker = Root / ".complete";
  if (fs::exists(Marker)) return Root;
  for (int D = 0; D < TreeDirs; ++D) {
    const fs::path Dir = Root / ("dir" + std::to_string(D));
    fs::create_directories(Dir);
    for (int F = 0; F < FilesPerDir; ++F)
      std::ofstream(Dir / ("file-" + std::to_string(F) + ".dat"));
  }
  std::ofstream{Marker};
  return Root;
}

void Run(const std::string& Command) {
  if (std::system(Command.c_str()) != 0) std::abort();
}

void BM_FileCopyFeedBk(benchmark::State& State) {
  const fs::path Source = CopySource();
  const fs::path Dest = Scratch() / "copy.bin";
  int64_t Calls = 0;
  for (auto _ : State) {
    const int32_t Result =
        KYR_filesys::FileCopyFeedBk(NativeToString(Source.string()), NativeToString(Dest.string()),
                                    false, [&](int32_t, int32_t) { ++Calls; });
    if (Result != 0) State.SkipWithError("copy failed");
  }
  State.SetBytesProcessed(State.iterations() * CopySize);
  State.counters["feedback_calls"] =
      static_cast<double>(Calls) / static_cast<double>(State.iterations());
  fs::remove(Dest);
}
BENCHMARK(BM_FileCopyFeedBk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Cp(benchmark::State& State) {
  const fs::path Source = CopySource();
  const fs::path Dest = Scratch() / "copy.bin";
  for (auto _ : State) Run("cp '" + Source.string() + "' '" + Dest.string() + "'");
  State.SetBytesProcessed(State.iterations() * CopySize);
  fs::remove(Dest);
}
BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CpThenSync(benchmark::State& State) {
  const fs::path Source = CopySource();
  const fs::path Dest = Scratch() / "copy.bin";
  for (auto _ : State)
    Run("cp '" + Source.string() + "' '" + Dest.string() + "' && sync '" + Dest.string() + "'");
  State.SetBytesProcessed(State.iterations() * CopySize);
  fs::remove(Dest);
}
BENCHMARK(BM_CpThenSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CountFiles(benchmark::State& State) {
  const String Mask = NativeToString((Tree() / "*").string());
  int32_t Count = 0;
  for (auto _ : State)
    benchmark::DoNotOptimize(Count = KYR_filesys::CountFiles(Mask, true, nullptr));
  if (Count != TreeDirs * FilesPerDir + 1) State.SkipWithError("wrong count");
  State.SetItemsProcessed(State.iterations() * Count);
}
BENCHMARK(BM_CountFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// With a feedback, so that every directory name becomes a string.
void BM_CountFilesWithFeedback(benchmark::State& State) {
  const String Mask = NativeToString((Tree() / "*.dat").string());
  int32_t Dirs = 0;
  for (auto _ : State)
    benchmark::DoNotOptimize(
        KYR_filesys::CountFiles(Mask, true, [&](const String&, int32_t) { ++Dirs; }));
  State.SetItemsProcessed(State.iterations() * TreeDirs * FilesPerDir);
}
BENCHMARK(BM_CountFilesWithFeedback)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindTypeF(benchmark::State& State) {
  const fs::path Root = Tree();
  for (auto _ : State) Run("find '" + Root.string() + "' -type f | wc -l > /dev/null");
  State.SetItemsProcessed(State.iterations() * (TreeDirs * FilesPerDir + 1));
}
BENCHMARK(BM_FindTypeF)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
