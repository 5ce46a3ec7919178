#include "internal/bytesource.h"

#include <algorithm>
#include <typeinfo>

using namespace KYR_runtime;

namespace KYR_streams::detail {

namespace {

constexpr int32_t MaxChunk = 64 * 1024;

enum class TStreamClass { Memory, File, Other };

// The exact class (a subclass may give Read a meaning of its own). Comparing type_info
// addresses settles the usual case; names are compared only when no address matches.
TStreamClass ClassOf(const TStream& Stream) {
  const std::type_info& T = typeid(Stream);
  if (&T == &typeid(TFileStream)) return TStreamClass::File;
  if (&T == &typeid(TMemoryStream) || &T == &typeid(TStringStream)) return TStreamClass::Memory;
  if (T == typeid(TFileStream)) return TStreamClass::File;
  if (T == typeid(TMemoryStream) || T == typeid(TStringStream)) return TStreamClass::Memory;
  return TStreamClass::Other;
}

}  // namespace

TByteSource::TByteSource(TStream& Stream, TReadAhead Mode, int32_t InitialChunk)
    : FStream(Stream), FChunk(std::clamp(InitialChunk, 1, MaxChunk)) {
  switch (ClassOf(Stream)) {
    case TStreamClass::Memory: {
      FKind = TKind::Memory;
      auto& M = static_cast<TMemoryStream&>(Stream);
      FStart = M.Position();
      int64_t Size = M.Size();
      if (FStart < Size) {
        FCur = M.Memory() + FStart;
        FEnd = M.Memory() + Size;
        FFetched = Size - FStart;
      }
      return;
    }
    case TStreamClass::File:
      // Chunks that stay within the stream's buffer can always be given back, also on a
      // pipe; a reader that consumes everything needs no such care.
      FKind = TKind::Chunked;
      FFile = Mode == TReadAhead::ToEnd ? nullptr : static_cast<TFileStream*>(&Stream);
      break;
    case TStreamClass::Other:
      FKind = Mode == TReadAhead::Seeking ? TKind::Chunked : TKind::Bytewise;
      break;
  }
  if (FKind == TKind::Bytewise) FChunk = 1;
}

TByteSource::~TByteSource() {
  if (FFinished) return;
  // Reached only when the caller is left by an exception: put the read-ahead back as
  // far as possible, without raising from a destructor.
  try {
    Finish();
  } catch (...) {
  }
}

bool TByteSource::Refill() {
  if (FKind == TKind::Memory) return false;
  uint8_t* Buffer = FSmall.data();
  if (static_cast<size_t>(FChunk) > FSmall.size()) {
    if (FBuffer.size() < static_cast<size_t>(FChunk)) FBuffer.resize(static_cast<size_t>(FChunk));
    Buffer = FBuffer.data();
  }
  int32_t N = FFile ? FFile->ReadBuffered(Buffer, FChunk) : FStream.Read(Buffer, FChunk);
  if (N <= 0) {
    FCur = FEnd = Buffer;
    return false;
  }
  FFetched += N;
  FCur = Buffer;
  FEnd = FCur + N;
  if (FKind == TKind::Chunked) FChunk = std::min(FChunk * 2, MaxChunk);
  return true;
}

int64_t TByteSource::RemainingHint() {
  switch (FKind) {
    case TKind::Memory:
      return FEnd - FCur;
    case TKind::Chunked:
      if (ClassOf(FStream) == TStreamClass::File)
        return std::max<int64_t>(0, FStream.Size() - FStream.Position()) + (FEnd - FCur);
      return 0;
    case TKind::Bytewise:
      return 0;
  }
  return 0;
}

void TByteSource::FinishAt(int64_t Offset) {
  KYR_ASSERT(Offset >= 0 && Offset <= Consumed(), "the end lies within what was consumed");
  FFinished = true;
  if (FKind == TKind::Memory) {
    // Nothing consumed leaves even a position beyond the end untouched.
    if (Offset > 0) FStream.SetPosition(FStart + Offset);
    return;
  }
  const int64_t Back = FFetched - Offset;
  if (Back <= 0) return;
  const int64_t Here = FStream.Position();
  if (FStream.Seek(-Back, soCurrent) != Here - Back)
    throw EStreamError(u"The stream cannot seek back over the " + IntToStr(Back) +
                       u" bytes read ahead of the reader");
}

}  // namespace KYR_streams::detail
