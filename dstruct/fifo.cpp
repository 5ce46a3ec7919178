// TFifo: the ring buffer.
#include "KYR_dstruct_fifo.h"

#include <new>
#include <stdexcept>

#include "runtime/internal/assert.h"

using namespace KYR_runtime;

namespace KYR_dstruct {

namespace {

// Raised when the ring cannot be allocated.
[[noreturn]] void RaiseTooLarge(const TComponent& Fifo) {
  throw EKYRDStructError(KYR_kyrbase::ComponentMessage(Fifo, u"FIFO structure too large"));
}

}  // namespace

TFifo::TFifo(TComponent* AOwner) : TComponent(AOwner) {
  try {
    // The ring starts with FLength zero bytes.
    FData.assign(static_cast<size_t>(FLength), 0);
  } catch (const std::bad_alloc&) {
    RaiseTooLarge(*this);
  }
}

void TFifo::SetSize(int32_t n) {
  // Non-positive and unchanged lengths are ignored. A new length discards the queued bytes.
  if (n <= 0 || n == FLength) return;
  try {
    FData.resize(static_cast<size_t>(n), 0);
  } catch (const std::bad_alloc&) {
    RaiseTooLarge(*this);
  } catch (const std::length_error&) {
    RaiseTooLarge(*this);
  }
  FLength = n;
  // The old positions mean nothing in a ring of another length.
  Clear();
}

int32_t TFifo::CountBytes() const {
  // Example: FLength 8, FInPoi 2 and FOutPoi 6 give -4 + 8 = 4 bytes waiting.
  const int32_t N = FInPoi - FOutPoi;
  return N < 0 ? N + FLength : N;
}

bool TFifo::PutByte(uint8_t InByte) {
  KYR_ASSERT(FInPoi >= 0 && FInPoi < FLength && FOutPoi >= 0 && FOutPoi < FLength,
             "both ends of the queue lie inside the ring");
  if (Full()) return false;
  FData[static_cast<size_t>(FInPoi)] = InByte;
  FInPoi = Next(FInPoi);
  return true;
}

bool TFifo::ForceByte(uint8_t InByte) {
  KYR_ASSERT(FInPoi >= 0 && FInPoi < FLength && FOutPoi >= 0 && FOutPoi < FLength,
             "both ends of the queue lie inside the ring");
  // When the ring is full, the oldest byte is dropped by advancing the read end. The result tells
  // whether that happened.
  const bool Dropped = Full();
  if (Dropped) FOutPoi = Next(FOutPoi);
  FData[static_cast<size_t>(FInPoi)] = InByte;
  FInPoi = Next(FInPoi);
  return Dropped;
}

bool TFifo::LoadBack(uint8_t InByte) {
  if (Full()) return false;
  // The read end steps back, wrapping 0 to FLength - 1, so this byte is the next one GetByte
  // returns.
  FOutPoi = FOutPoi == 0 ? FLength - 1 : FOutPoi - 1;
  FData[static_cast<size_t>(FOutPoi)] = InByte;
  return true;
}

bool TFifo::GetByte(uint8_t& OutByte) {
  KYR_ASSERT(FInPoi >= 0 && FInPoi < FLength && FOutPoi >= 0 && FOutPoi < FLength,
             "both ends of the queue lie inside the ring");
  // Equal ends mean the queue is empty.
  if (FInPoi == FOutPoi) return false;
  OutByte = FData[static_cast<size_t>(FOutPoi)];
  FOutPoi = Next(FOutPoi);
  return true;
}

bool TFifo::SenseByte(int32_t ix, uint8_t& OutByte) const {
  // Reads the ix-th waiting byte counting from the oldest, without removing it. Example: FOutPoi
  // 6, FLength 8 and ix 3 give position 1.
  if (ix < 0 || ix >= CountBytes()) return false;
  // ix < FLength, so the sum stays far below the 32-bit limit.
  const int64_t Poi = (int64_t{FOutPoi} + ix) % FLength;
  KYR_ASSERT(static_cast<size_t>(Poi) < FData.size(), "the byte sensed lies inside the ring");
  OutByte = FData[static_cast<size_t>(Poi)];
  return true;
}

void TFifo::Clear() {
  FInPoi = 0;
  FOutPoi = 0;
}

}  // namespace KYR_dstruct
