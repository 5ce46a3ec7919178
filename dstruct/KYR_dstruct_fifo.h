// TFifo: a byte queue in a ring buffer of fixed size, with a forced write that drops the
// oldest byte, a put-back at the read end and peeking at any queued byte.
//
// The queue is empty when the write and read positions meet and full one byte earlier:
// a ring of Size bytes holds at most Size - 1 bytes. Every operation takes constant
// time and none allocates; only construction and SetSize do.
#pragma once

#include <cstdint>
#include <vector>

#include "KYR_dstruct_error.h"

namespace KYR_dstruct {

using KYR_runtime::TComponent;

// A byte queue in a ring buffer of fixed size (see the top of this header).
class TFifo : public TComponent {
 public:
  // An empty ring of 256 bytes. Raises EKYRDStructError when it cannot be allocated.
  explicit TFifo(TComponent* AOwner = nullptr);

  // The length of the ring in bytes; the queue holds at most Size - 1 bytes.
  [[nodiscard]] int32_t Size() const { return FLength; }
  // Ignored for n <= 0 and for the current size. Otherwise the ring becomes n bytes long
  // and the queue is emptied. Raises EKYRDStructError (queue unchanged) without memory.
  void SetSize(int32_t n);

  // Appends InByte; false (nothing stored) when the queue is full.
  [[nodiscard]] bool PutByte(uint8_t InByte);
  // Appends InByte, dropping the oldest byte when the queue is full; true when a byte
  // was dropped.
  bool ForceByte(uint8_t InByte);
  // Puts InByte back at the read end, so that GetByte returns it next; false (nothing
  // stored) when the queue is full.
  [[nodiscard]] bool LoadBack(uint8_t InByte);
  // Takes the oldest byte; false (OutByte untouched) when the queue is empty.
  [[nodiscard]] bool GetByte(uint8_t& OutByte);
  // The byte ix places behind the read position (0 = the one GetByte returns next),
  // without removing it; false (OutByte untouched) when ix is outside 0..CountBytes-1.
  [[nodiscard]] bool SenseByte(int32_t ix, uint8_t& OutByte) const;
  // The number of queued bytes.
  [[nodiscard]] int32_t CountBytes() const;
  // Empties the queue (the stored bytes are not erased).
  void Clear();

 private:
  [[nodiscard]] int32_t Next(int32_t Poi) const { return Poi + 1 == FLength ? 0 : Poi + 1; }
  [[nodiscard]] bool Full() const { return CountBytes() == FLength - 1; }

  int32_t FInPoi = 0;
  int32_t FOutPoi = 0;
  int32_t FLength = 256;
  std::vector<uint8_t> FData;
};

}  // namespace KYR_dstruct
