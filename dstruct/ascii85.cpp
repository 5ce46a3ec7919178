// ASCII85 encoding and decoding between streams, read and written in blocks.
#include "KYR_dstruct_checksums.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "streams/internal/bytesource.h"

using namespace KYR_runtime;

namespace KYR_dstruct {

namespace {

constexpr int32_t BlockSize = 64 * 1024;

// Reads a stream to its end a block at a time. A group is only cut short where the
// stream ends: a stream that delivers fewer bytes than asked (a pipe) is asked again.
class TBlockReader {
 public:
  explicit TBlockReader(TStream& Stream) : FStream(Stream), FBuf(BlockSize) {}

  // Up to N bytes into Out; fewer only at the end of the stream.
  int32_t Take(uint8_t* Out, int32_t N) {
    int32_t Got = 0;
    while (Got < N) {
      if (FPos == FLen && !Refill()) break;
      const int32_t Step = std::min(N - Got, FLen - FPos);
      std::memcpy(Out + Got, FBuf.data() + FPos, static_cast<size_t>(Step));
      FPos += Step;
      Got += Step;
    }
    return Got;
  }

 private:
  bool Refill() {
    if (FEnded) return false;
    FLen = std::max(FStream.Read(FBuf.data(), BlockSize), 0);
    FPos = 0;
    FEnded = FLen == 0;
    return !FEnded;
  }

  TStream& FStream;
  std::vector<uint8_t> FBuf;
  int32_t FPos = 0;
  int32_t FLen = 0;
  bool FEnded = false;
};

// Collects output and writes it to a stream a block at a time.
class TBlockWriter {
 public:
  explicit TBlockWriter(TStream& Stream) : FStream(Stream) { FBuf.reserve(BlockSize); }

  void Put(const uint8_t* P, size_t N) {
    FBuf.insert(FBuf.end(), P, P + N);
    if (FBuf.size() >= BlockSize - 8) Drain();
  }
  void Put(uint8_t B) { Put(&B, 1); }
  // Writes what was collected and flushes the stream, so that a stream that cannot
  // store the bytes raises here.
  void Finish() {
    Drain();
    FStream.Flush();
  }

 private:
  // Writes what was collected; a stream that takes less raises EWriteError.
  void Drain() {
    if (!FBuf.empty()) FStream.WriteBuffer(FBuf.data(), static_cast<int32_t>(FBuf.size()));
    FBuf.clear();
  }

  TStream& FStream;
  std::vector<uint8_t> FBuf;
};

bool IsDigit85(int C) {
  return C >= 33 && C <= 117;
}

// The next character of encoded text, skipping CR and LF; -1 at the end.
int NextChar(KYR_streams::detail::TByteSource& In) {
  uint8_t C;
  do {
    if (!In.Next(C)) return -1;
  } while (C == 13 || C == 10);
  return C;
}

}  // namespace

void EncodeASCII85(TStream& InStream, TStream& OutStream) {
  TBlockReader In(InStream);
  TBlockWriter Out(OutStream);
  for (;;) {
    uint8_t Group[4];
    const int32_t n = In.Take(Group, 4);
    if (n == 0) break;
    uint32_t v = 0;
    for (int32_t I = 0; I < n; ++I) v = v << 8 | Group[I];
    if (n == 4 && v == 0) {
      Out.Put('z');
    } else {
      uint8_t Digits[5];
      for (int32_t I = n; I >= 0; --I) {
        Digits[I] = static_cast<uint8_t>(v % 85 + 33);
        v /= 85;
      }
      Out.Put(Digits, static_cast<size_t>(n) + 1);
    }
    if (n < 4) break;
  }
  Out.Put('~');
  Out.Put('>');
  Out.Finish();
}

int32_t DecodeASCII85(TStream& InStream, TStream& OutStream) {
  // Reads no further than the stream can be set back to: nothing behind the last group
  // is consumed.
  KYR_streams::detail::TByteSource In(InStream);
  TBlockWriter Out(OutStream);
  int32_t Status = 0;
  bool Last = false;
  while (!Last) {
    const int First = NextChar(In);
    if (First < 0) break;
    if (First == 'z') {
      static constexpr uint8_t Zeros[4] = {0, 0, 0, 0};
      Out.Put(Zeros, 4);
      continue;
    }
    uint8_t Group[5];
    int g = 0;
    Group[g++] = static_cast<uint8_t>(First);
    while (g < 5) {
      const int C = NextChar(In);
      if (C < 0) {
        Last = true;
        break;
      }
      Group[g++] = static_cast<uint8_t>(C);
    }
    // The end marker: the group ends before its last "~" and decoding stops after it.
    for (int I = g - 1; I >= 0; --I) {
      if (Group[I] == '~') {
        g = I;
        Last = true;
        break;
      }
    }
    if (g == 0) break;
    uint32_t Value = 0;  // modulo 2^32, as invalid characters may take it anywhere
    uint64_t Exact = 0;  // the true value when every character is a digit
    bool Valid = true;
    for (int I = 0; I < g; ++I) {
      const int C = Group[I];
      Value = Value * 85 + static_cast<uint32_t>(C - 33);
      Exact = Exact * 85 + static_cast<uint64_t>(C - 33);
      if (!IsDigit85(C)) {
        Status = C == 'z' ? -2 : -1;
        Valid = false;
      }
    }
    // g digits stand for g - 1 bytes: a larger value, or a lone digit, cannot come from
    // the encoder and would be decoded wrongly.
    if (Valid && (g == 1 || Exact >> (8 * (g - 1)) != 0)) Status = -1;
    uint8_t Bytes[4];
    for (int I = 0; I < g - 1; ++I) Bytes[I] = static_cast<uint8_t>(Value >> (8 * (g - 2 - I)));
    Out.Put(Bytes, static_cast<size_t>(g - 1));
  }
  In.Finish();
  Out.Finish();
  return Status;
}

}  // namespace KYR_dstruct
