// Test helper: the same bytes behind each kind of stream the readers treat differently:
// a memory stream (read in place), a file stream (read in chunks and sought back), a
// stream of an unknown class that hands out at most two bytes per Read, and a file
// stream on a pipe fed by a writer thread (it cannot seek: what was read ahead beyond
// its own buffer could never be given back).
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "KYR_runtime.h"
#include "Latin1.h"
#include "TempDir.h"

namespace streams_test {

using namespace KYR_runtime;

// A seekable stream over a byte string that delivers short reads and counts them.
class TTrickleStream : public TStream {
 public:
  explicit TTrickleStream(std::string Bytes) : FBytes(std::move(Bytes)) {}
  int32_t Read(void* Buffer, int32_t Count) override {
    int64_t Avail = static_cast<int64_t>(FBytes.size()) - FPos;
    int32_t N = static_cast<int32_t>(
        std::clamp<int64_t>(std::min<int64_t>(Count, 2), 0, std::max<int64_t>(Avail, 0)));
    std::memcpy(Buffer, FBytes.data() + FPos, static_cast<size_t>(N));
    FPos += N;
    ++FReads;
    return N;
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
    int64_t Base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPos : Size();
    FPos = std::max<int64_t>(0, Base + Offset);
    return FPos;
  }
  int64_t Size() override { return static_cast<int64_t>(FBytes.size()); }
  int32_t Reads() const { return FReads; }

 private:
  std::string FBytes;
  int64_t FPos = 0;
  int32_t FReads = 0;
};

enum class TKind { Memory, File, Trickle, Pipe };
inline const char* KindName(TKind K) {
  switch (K) {
    case TKind::Memory:
      return "memory";
    case TKind::File:
      return "file";
    case TKind::Trickle:
      return "trickle";
    case TKind::Pipe:
      return "pipe";
  }
  return "?";
}
inline constexpr TKind AllKinds[] = {TKind::Memory, TKind::File, TKind::Trickle, TKind::Pipe};
// The kinds that can be positioned anywhere (SetPosition).
inline constexpr TKind SeekableKinds[] = {TKind::Memory, TKind::File, TKind::Trickle};

// A stream for a test and, for a pipe, the thread that writes into it. The stream is
// closed before the writer is joined, so a writer whose bytes were not all read ends
// (its write fails with EPIPE, SIGPIPE being blocked in its thread).
class TTestStream {
 public:
  TTestStream(std::unique_ptr<TStream> Stream, std::thread Writer = {})
      : FStream(std::move(Stream)), FWriter(std::move(Writer)) {}
  TTestStream(TTestStream&&) = default;
  ~TTestStream() {
    FStream.reset();
    if (FWriter.joinable()) FWriter.join();
  }
  TStream* operator->() const { return FStream.get(); }
  TStream& operator*() const { return *FStream; }
  TStream* get() const { return FStream.get(); }

 private:
  std::unique_ptr<TStream> FStream;
  std::thread FWriter;
};

// Writes Bytes to the descriptor in pieces of Piece bytes, then closes it.
inline void FeedPipe(int Fd, const std::string& Bytes, size_t Piece) {
  sigset_t Set;
  sigemptyset(&Set);
  sigaddset(&Set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &Set, nullptr);
  for (size_t Done = 0; Done < Bytes.size();) {
    ssize_t N = ::write(Fd, Bytes.data() + Done, std::min(Piece, Bytes.size() - Done));
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) break;
    Done += static_cast<size_t>(N);
  }
  ::close(Fd);
}

// A TFileStream on the read end of a pipe, opened by name as a program opens /dev/stdin,
// with a thread writing Bytes into it in pieces of Piece bytes.
inline TTestStream MakePipeStream(const std::string& Bytes, size_t Piece = 1000) {
  int Fds[2];
  if (::pipe(Fds) != 0) throw std::runtime_error("pipe failed");
  std::unique_ptr<TStream> S;
  try {
    S = std::make_unique<TFileStream>(Utf8ToString("/proc/self/fd/" + std::to_string(Fds[0])),
                                      fmOpenRead);
  } catch (...) {
    ::close(Fds[0]);
    ::close(Fds[1]);
    throw;
  }
  ::close(Fds[0]);
  return TTestStream(std::move(S), std::thread(FeedPipe, Fds[1], Bytes, Piece));
}

// A stream of kind K holding Bytes, positioned at 0; files go into Dir.
inline TTestStream MakeStream(TKind K, const std::string& Bytes, const kyr_test::TempDir& Dir) {
  switch (K) {
    case TKind::Memory:
      return TTestStream(TStringStream::FromBytes(Bytes));
    case TKind::File:
      Dir.Write("data.bin", Bytes);
      return TTestStream(std::make_unique<TFileStream>(Dir.FileS("data.bin"), fmOpenRead));
    case TKind::Trickle:
      return TTestStream(std::make_unique<TTrickleStream>(Bytes));
    case TKind::Pipe:
      return MakePipeStream(Bytes);
  }
  return TTestStream(nullptr);
}

// Moves S forward by N bytes by reading them, which works on every kind of stream.
inline void Skip(TStream& S, int64_t N) {
  char Buffer[4096];
  while (N > 0) {
    int32_t Got = S.Read(Buffer, static_cast<int32_t>(std::min<int64_t>(N, sizeof Buffer)));
    if (Got <= 0) return;
    N -= Got;
  }
}

using kyr_test::Latin1;

// The whole content of a memory stream as bytes.
inline std::string BytesOf(TMemoryStream& M) {
  return std::string(reinterpret_cast<const char*>(M.Memory()), static_cast<size_t>(M.Size()));
}

}  // namespace streams_test
