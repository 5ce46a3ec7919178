// TRLEncoder: a run-length encoder and decoder for byte streams that hands its output
// out in blocks of BufLeng bytes.
//
// Byte format: a stream is a sequence of items.
//   literal   one byte v, v <> 165          the byte v once
//   run       165, n, v  (n, v in 0..255)    the byte v repeated n times (n = 0: nothing)
// The lead-in 165 (A5 hex) never stands as a literal: a single 165 is the run 165, 1, 165.
// The encoder writes runs of one or two bytes as literals (except for 165), longer runs
// as run items of at most 255, and Finish always ends the stream with a run item
// (165, 0, 0 for empty input). Example: 1, 2, 2, 3, 3, 3 encodes to 1, 2, 2, 165, 3, 3.
//
// A run: Reset (or a new object); Encode calls, each followed by GetResult while a block
// is ready, then Finish; or Decode calls, each followed by GetResult when it returns
// true, then GetRest for the last, partial block. Encoded and decoded bytes share one
// buffer of 4 * BufLeng bytes, so encoding and decoding are not mixed without Reset.
// The buffer grows when the caller feeds more than it holds (more than BufLeng bytes per
// Encode call, or blocks not collected), so no input length is too long; it never
// shrinks until BufLeng changes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "KYR_dstruct_error.h"

namespace KYR_dstruct {

using KYR_runtime::TComponent;

// The decoder's position in the byte format.
enum TDecodeSt : uint8_t {
  rlData = 0,    // between items
  rlLeadin = 1,  // after a lead-in, expecting the count
  rlCnt = 2,     // after the count, expecting the byte value
};

// A run-length encoder and decoder (see the top of this header).
class TRLEncoder : public TComponent {
 public:
  // The lead-in byte of a run item.
  static constexpr uint8_t LeadIn = 165;

  // BufLeng 256, an empty buffer of 1024 bytes, decoder between items. Raises
  // EKYRDStructError when the buffer cannot be allocated.
  explicit TRLEncoder(TComponent* AOwner = nullptr);

  // The length in bytes of the blocks handed out.
  [[nodiscard]] int32_t BufLeng() const { return FBufLeng; }
  // Ignored for n < 1 and for the current length. Otherwise sets the block length; the
  // bytes not yet handed out stay. Raises EKYRDStructError (nothing changed) without
  // memory.
  void SetBufLeng(int32_t n);

  // Encodes InBuf[0..NumBytes-1] (NumBytes is clamped into 0..InBuf.size()); the last
  // run stays pending for the next call or Finish. True when a block is ready.
  [[nodiscard]] bool Encode(std::span<const uint8_t> InBuf, int32_t NumBytes);
  // Decodes one byte of the format; true when a block is ready.
  [[nodiscard]] bool Decode(uint8_t InByte);
  // When a block is ready, moves it (BufLeng bytes) to OutBuf; otherwise does nothing.
  // An OutBuf shorter than BufLeng receives only its length; the rest stays for later.
  void GetResult(std::span<uint8_t> OutBuf);
  // Ends an encoding: appends the pending run as a run item (also a run of 0, 1 or 2
  // bytes), then moves up to BufLeng bytes (at most OutBuf.size()) to OutBuf and
  // returns their number. A further call appends the empty run 165, 0, last byte.
  [[nodiscard]] int32_t Finish(std::span<uint8_t> OutBuf);
  // Moves up to BufLeng bytes (at most OutBuf.size()) to OutBuf without appending
  // anything and returns their number: the way to collect the last, partial block of
  // a decoding, or whatever is left after Finish.
  [[nodiscard]] int32_t GetRest(std::span<uint8_t> OutBuf);
  // Empties the buffer and starts over: no pending run, decoder between items.
  void Reset();

  // Bytes in the buffer not yet handed out.
  [[nodiscard]] int32_t PendingBytes() const { return FBufPoi; }
  // The decoder's state: anything but rlData after the last byte means the input ended
  // inside a run item.
  [[nodiscard]] TDecodeSt DecodeState() const { return FDecodeSt; }

 private:
  // Makes room for Extra more bytes behind the pending ones.
  void Reserve(size_t Extra) {
    if (FBufStart + static_cast<size_t>(FBufPoi) + Extra > FBuffer.size()) MakeRoom(Extra);
  }
  void MakeRoom(size_t Extra);
  void Put(uint8_t B) { FBuffer[FBufStart + static_cast<size_t>(FBufPoi++)] = B; }
  void PutRun(uint8_t Count, uint8_t Value) {
    Put(LeadIn);
    Put(Count);
    Put(Value);
  }
  // Appends the pending run (FCount bytes FLastB) in its shortest form.
  void FlushRun();
  // Moves min(N, OutBuf.size()) bytes from the front of the buffer to OutBuf.
  [[nodiscard]] int32_t HandOut(std::span<uint8_t> OutBuf, int32_t N);
  [[noreturn]] void RaiseOutOfMemory() const;

  int32_t FBufLeng = 256;
  std::vector<uint8_t> FBuffer;
  int32_t FBufPoi = 0;
  TDecodeSt FDecodeSt = rlData;
  uint8_t FCount = 0;
  uint8_t FLastB = 0;
  // Offset of the first byte not yet handed out; handing out a block only moves it.
  size_t FBufStart = 0;
};

}  // namespace KYR_dstruct
