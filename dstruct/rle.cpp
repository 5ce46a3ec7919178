// TRLEncoder: run-length encoding and decoding through a block buffer.
#include "KYR_dstruct_rle.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "runtime/internal/assert.h"

using namespace KYR_runtime;

namespace KYR_dstruct {

namespace {

// Input bytes encoded between two checks for room: each adds at most 3 output bytes.
constexpr size_t EncodeChunk = 4096;

}  // namespace

// The buffer starts at four times the block length, the same factor SetBufLeng uses; an allocation
// failure becomes EKYRDStructError.
TRLEncoder::TRLEncoder(TComponent* AOwner) : TComponent(AOwner) {
  try {
    FBuffer.assign(4 * static_cast<size_t>(FBufLeng), 0);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
}

void TRLEncoder::RaiseOutOfMemory() const {
  throw EKYRDStructError(KYR_kyrbase::ComponentMessage(*this, u"not enough memory on heap"));
}

// A length below 1 or equal to the current one changes nothing. The new buffer is never smaller
// than the pending bytes: n = 1 with 100 bytes pending gives 100 bytes, not 4.
void TRLEncoder::SetBufLeng(int32_t n) {
  if (n < 1 || n == FBufLeng) return;
  const size_t Pending = static_cast<size_t>(FBufPoi);
  std::vector<uint8_t> Buffer;
  try {
    Buffer.assign(std::max(4 * static_cast<size_t>(n), Pending), 0);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  } catch (const std::length_error&) {
    RaiseOutOfMemory();
  }
  std::memcpy(Buffer.data(), FBuffer.data() + FBufStart, Pending);
  FBuffer.swap(Buffer);
  FBufStart = 0;
  FBufLeng = n;
}

// Only moves the pending bytes when they plus Extra fit the present size (size 16384, pending
// 1000, Extra 12288 just moves); otherwise grows to at least double, refusing totals above
// INT32_MAX.
void TRLEncoder::MakeRoom(size_t Extra) {
  const size_t Pending = static_cast<size_t>(FBufPoi);
  if (Pending + Extra <= FBuffer.size()) {
    // Enough space once the bytes handed out are dropped from the front.
    std::memmove(FBuffer.data(), FBuffer.data() + FBufStart, Pending);
    FBufStart = 0;
    return;
  }
  if (Pending + Extra > static_cast<size_t>(INT32_MAX)) RaiseOutOfMemory();
  std::vector<uint8_t> Buffer;
  try {
    Buffer.resize(std::max(2 * FBuffer.size(), Pending + Extra));
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
  std::memcpy(Buffer.data(), FBuffer.data() + FBufStart, Pending);
  FBuffer.swap(Buffer);
  FBufStart = 0;
}

// Runs of one or two bytes other than LeadIn are copied as they are, being shorter than a run
// record; longer runs and any LeadIn go through PutRun, so LeadIn never appears as a literal the
// decoder would take for a run.
void TRLEncoder::FlushRun() {
  if (FCount <= 2 && FLastB != LeadIn) {
    for (int I = 0; I < FCount; ++I) Put(FLastB);
    return;
  }
  PutRun(FCount, FLastB);
}

bool TRLEncoder::Encode(std::span<const uint8_t> InBuf, int32_t NumBytes) {
  const size_t N = std::min(static_cast<size_t>(std::max(NumBytes, 0)), InBuf.size());
  for (size_t Done = 0; Done < N;) {
    const size_t Chunk = std::min(N - Done, EncodeChunk);
    Reserve(3 * Chunk);
    for (const uint8_t b : InBuf.subspan(Done, Chunk)) {
      if (FCount == 0) {
        FCount = 1;
        FLastB = b;
      } else if (b == FLastB) {
        // A count stops at 255 so it fits the count byte: 300 equal bytes give one run of 255 and
        // leave a pending count of 45.
        if (++FCount == 255) {
          PutRun(255, FLastB);
          FCount = 0;
        }
      } else {
        FlushRun();
        FCount = 1;
        FLastB = b;
      }
    }
    Done += Chunk;
  }
  // True once a full block is pending, which is when GetResult hands one out.
  return FBufPoi >= FBufLeng;
}

// A byte equal to LeadIn starts a run record read as LeadIn, count, byte; the count waits in
// FCount until the repeated byte arrives.
bool TRLEncoder::Decode(uint8_t InByte) {
  switch (FDecodeSt) {
    case rlData:
      if (InByte == LeadIn) {
        FDecodeSt = rlLeadin;
      } else {
        Reserve(1);
        Put(InByte);
      }
      break;
    case rlLeadin:
      FCount = InByte;
      FDecodeSt = rlCnt;
      break;
    case rlCnt:
      Reserve(FCount);
      KYR_ASSERT(FBufStart + static_cast<size_t>(FBufPoi) + FCount <= FBuffer.size(),
                 "a run fits the room reserved for it");
      std::memset(FBuffer.data() + FBufStart + FBufPoi, InByte, FCount);
      FBufPoi += FCount;
      FCount = 0;
      FDecodeSt = rlData;
      break;
  }
  return FBufPoi >= FBufLeng;
}

int32_t TRLEncoder::HandOut(std::span<uint8_t> OutBuf, int32_t N) {
  const auto Count = static_cast<int32_t>(std::min(static_cast<size_t>(N), OutBuf.size()));
  KYR_ASSERT(Count <= FBufPoi && FBufStart + static_cast<size_t>(FBufPoi) <= FBuffer.size(),
             "the bytes handed out are pending ones inside the buffer");
  std::memcpy(OutBuf.data(), FBuffer.data() + FBufStart, static_cast<size_t>(Count));
  FBufStart += static_cast<size_t>(Count);
  FBufPoi -= Count;
  // With nothing pending, writing restarts at the front of the buffer.
  if (FBufPoi == 0) FBufStart = 0;
  return Count;
}

void TRLEncoder::GetResult(std::span<uint8_t> OutBuf) {
  if (FBufPoi < FBufLeng) return;
  (void)HandOut(OutBuf, FBufLeng);  // what OutBuf cannot take stays pending
}

// Unlike FlushRun, the last pending run always goes through PutRun, even at one or two bytes; at
// most one block is handed out, the rest waits for GetRest.
int32_t TRLEncoder::Finish(std::span<uint8_t> OutBuf) {
  Reserve(3);
  PutRun(FCount, FLastB);
  FCount = 0;
  return HandOut(OutBuf, std::min(FBufPoi, FBufLeng));
}

int32_t TRLEncoder::GetRest(std::span<uint8_t> OutBuf) {
  return HandOut(OutBuf, std::min(FBufPoi, FBufLeng));
}

void TRLEncoder::Reset() {
  FBufPoi = 0;
  FBufStart = 0;
  FCount = 0;
  FLastB = 0;
  FDecodeSt = rlData;
}

}  // namespace KYR_dstruct
