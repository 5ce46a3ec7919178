// The runtime's file layer against plain POSIX calls and the C library: the cost of going
// through the system layer (EINTR retry, fault-injection check) on tiny reads and writes,
// and the buffered TFileStream and TextFile against stdio.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "KYR_runtime.h"

using namespace KYR_runtime;

namespace {

std::string ScratchFile(const char* Name) {
  return (std::filesystem::temp_directory_path() / Name).string();
}

// A file of Size bytes to read from.
std::string MakeInput(size_t Size) {
  std::string Path = ScratchFile("kyr-bench-input.bin");
  std::FILE* F = std::fopen(Path.c_str(), "wb");
  std::string Data(Size, 'x');
  std::fwrite(Data.data(), 1, Data.size(), F);
  std::fclose(F);
  return Path;
}

// One-byte reads at offset 0 (pread would hide the position): the system call dominates.
void BM_PosixRead1(benchmark::State& State) {
  std::string Path = MakeInput(4096);
  int Fd = ::open(Path.c_str(), O_RDONLY);
  char C;
  for (auto _ : State) {
    ::lseek(Fd, 0, SEEK_SET);
    benchmark::DoNotOptimize(::read(Fd, &C, 1));
  }
  ::close(Fd);
}
BENCHMARK(BM_PosixRead1);

void BM_FileRead1(benchmark::State& State) {
  std::string Path = MakeInput(4096);
  THandle H = FileOpen(Utf8ToString(Path), fmOpenRead);
  char C;
  for (auto _ : State) {
    if (FileSeek(H, 0, 0) != 0) {
      State.SkipWithError("seek failed");
      break;
    }
    benchmark::DoNotOptimize(FileRead(H, &C, 1));
  }
  FileClose(H);
}
BENCHMARK(BM_FileRead1);

// 1 MiB written in records of Range(0) bytes, then flushed and closed.
void BM_StdioWrite(benchmark::State& State) {
  const std::string Path = ScratchFile("kyr-bench-out.bin");
  const std::string Record(static_cast<size_t>(State.range(0)), 'r');
  for (auto _ : State) {
    std::FILE* F = std::fopen(Path.c_str(), "wb");
    for (int64_t Done = 0; Done < (1 << 20); Done += State.range(0))
      std::fwrite(Record.data(), 1, Record.size(), F);
    std::fclose(F);
  }
  State.SetBytesProcessed(State.iterations() * (1 << 20));
}
BENCHMARK(BM_StdioWrite)->Arg(1)->Arg(100)->Arg(100000);

void BM_FileStreamWrite(benchmark::State& State) {
  const String Path = Utf8ToString(ScratchFile("kyr-bench-out.bin"));
  const std::string Record(static_cast<size_t>(State.range(0)), 'r');
  for (auto _ : State) {
    TFileStream S(Path, fmCreate);
    for (int64_t Done = 0; Done < (1 << 20); Done += State.range(0))
      S.WriteBuffer(Record.data(), static_cast<int32_t>(Record.size()));
    S.Flush();
  }
  State.SetBytesProcessed(State.iterations() * (1 << 20));
}
BENCHMARK(BM_FileStreamWrite)->Arg(1)->Arg(100)->Arg(100000);

// The same 1 MiB replacing a file as a whole: temporary file, fsync and rename.
void BM_AtomicFileStreamWrite(benchmark::State& State) {
  const String Path = Utf8ToString(ScratchFile("kyr-bench-out.bin"));
  const std::string Record(100, 'r');
  for (auto _ : State) {
    TAtomicFileStream S(Path);
    for (int64_t Done = 0; Done < (1 << 20); Done += 100) S.WriteBuffer(Record.data(), 100);
    S.Commit();
  }
  State.SetBytesProcessed(State.iterations() * (1 << 20));
}
BENCHMARK(BM_AtomicFileStreamWrite)->Unit(benchmark::kMillisecond);

// 10000 lines of 40 characters written and read back through a text file.
void BM_TextFileLines(benchmark::State& State) {
  const String Path = Utf8ToString(ScratchFile("kyr-bench-lines.txt"));
  const String Line(40, u'l');
  for (auto _ : State) {
    TextFile F;
    AssignFile(F, Path);
    Rewrite(F);
    for (int I = 0; I < 10000; ++I) WriteLn(F, Line);
    CloseFile(F);
    Reset(F);
    int Count = 0;
    while (!Eof(F)) Count += static_cast<int>(ReadLn(F).size());
    CloseFile(F);
    benchmark::DoNotOptimize(Count);
  }
  State.SetItemsProcessed(State.iterations() * 10000);
}
BENCHMARK(BM_TextFileLines);

}  // namespace
