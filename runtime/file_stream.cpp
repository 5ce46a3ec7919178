// TFileStream: a stream on a named file with one buffer that serves either as read-ahead
// or as pending writes, so that small reads and writes cost few system calls; and
// TAtomicFileStream, which replaces a file as a whole.
#include "KYR_runtime_streams.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "KYR_runtime_numbers.h"
#include "KYR_runtime_textfile.h"
#include "internal/assert.h"
#include "internal/io.h"
#include "sys/sys.h"

namespace KYR_runtime {

using namespace detail;

namespace {

constexpr int32_t StreamBufferSize = 64 * 1024;

// The file part of every message: "\"name\". ", followed by the reason.
String Quoted(const String& FileName) {
  return u"\"" + FileName + u"\". ";
}

// Opens FileName for a TFileStream; raises EFCreateError or EFOpenError.
int32_t OpenStream(const String& FileName, uint16_t Mode, bool& CanRead, bool& CanWrite) {
  std::string Native = sys::NativeName(FileName);
  if ((Mode & fmCreate) == fmCreate) {
    int Fd = sys::Open(Native, sys::ofReadWrite | sys::ofCreate | sys::ofTruncate);
    if (Fd < 0) throw EFCreateError(u"Cannot create file " + Quoted(FileName) + SystemReason(-Fd));
    CanRead = CanWrite = true;
    return Fd;
  }
  const uint32_t Access = (Mode & 3) == fmOpenRead    ? sys::ofRead
                          : (Mode & 3) == fmOpenWrite ? sys::ofWrite
                                                      : sys::ofReadWrite;
  int Fd = sys::OpenExisting(Native, Access);
  if (Fd < 0) throw EFOpenError(u"Cannot open file " + Quoted(FileName) + SystemReason(-Fd));
  CanRead = Access != sys::ofWrite;
  CanWrite = Access != sys::ofRead;
  return Fd;
}

}  // namespace

// --- TFileStream ---------------------------------------------------------------------

TFileStream::TFileStream(const String& FileName, uint16_t Mode) : FFileName(FileName) {
  FBuffer.resize(StreamBufferSize);
  FHandle = OpenStream(FileName, Mode, FCanRead, FCanWrite);
}

TFileStream::TFileStream(const String& FileName, int32_t Handle, bool CanRead)
    : FFileName(FileName), FBuffer(StreamBufferSize), FCanRead(CanRead), FCanWrite(true) {
  FHandle = Handle;
}

TFileStream::~TFileStream() {
  if (FHandle < 0) return;
  int Err = 0;
  if (FDirty > 0) Err = sys::WriteFull(FHandle, FBuffer.data(), FDirty).Error;
  int Rc = sys::Close(FHandle);
  if (Err == 0 && FCanWrite) Err = -Rc;  // a failed close may have lost written data
  // Nothing may be raised here: the loss becomes the thread's pending I/O error.
  if (Err != 0) IORecord(ErrnoToIOCode(Err, ioDiskWriteError), FFileName, Err);
}

int32_t TFileStream::ReleaseHandle() {
  FDirty = 0;
  FBufPos = FBufLen = 0;
  FCanRead = FCanWrite = false;
  int32_t Handle = FHandle;
  FHandle = -1;
  return Handle;
}

int64_t TFileStream::LogicalPosition() const {
  return FDirty > 0 ? FFilePos + FDirty : FFilePos - FBufLen + FBufPos;
}

void TFileStream::WriteFailed(int Err) {
  if (FWriteFailure == 0) FWriteFailure = Err;
  throw EWriteError(u"Cannot write to file " + Quoted(FFileName) + SystemReason(Err));
}

void TFileStream::CheckOpen() const {
  if (FHandle < 0)
    throw EStreamError(u"Cannot use file " + Quoted(FFileName) + u"The stream is closed");
}

void TFileStream::SeekHandle(int64_t Target) {
  int64_t Rc = sys::Seek(FHandle, Target, sys::SeekSet);
  if (Rc < 0)
    throw EStreamError(u"Cannot seek to position " + IntToStr(Target) + u" in file " +
                       Quoted(FFileName) + SystemReason(static_cast<int>(-Rc)));
  FFilePos = Target;
}

void TFileStream::Flush() {
  if (FDirty == 0) return;
  sys::TTransfer T = sys::WriteFull(FHandle, FBuffer.data(), FDirty);
  FFilePos += T.Done;
  FDirty = 0;
  if (T.Error != 0) WriteFailed(T.Error);
}

void TFileStream::DropReadAhead() {
  if (FBufLen == 0) return;
  int64_t Pos = LogicalPosition();
  // On failure the read-ahead stays, and with it the position.
  if (Pos != FFilePos) SeekHandle(Pos);
  FBufPos = FBufLen = 0;
}

int32_t TFileStream::Read(void* Buffer, int32_t Count) {
  CheckOpen();
  if (Count <= 0 || !FCanRead) return 0;
  Flush();
  auto* Out = static_cast<uint8_t*>(Buffer);
  int32_t Done = 0;
  while (Done < Count) {
    if (FBufPos < FBufLen) {
      int32_t Take = std::min(Count - Done, FBufLen - FBufPos);
      std::memcpy(Out + Done, FBuffer.data() + FBufPos, static_cast<size_t>(Take));
      FBufPos += Take;
      Done += Take;
      continue;
    }
    // The read-ahead is used up, so the descriptor stands at the stream's position.
    FBufPos = FBufLen = 0;
    int32_t Left = Count - Done;
    // Large reads go straight to the caller's memory.
    const bool Direct = Left >= StreamBufferSize;
    int64_t N = Direct ? sys::Read(FHandle, Out + Done, Left)
                       : sys::Read(FHandle, FBuffer.data(), StreamBufferSize);
    if (N < 0) {
      // What was read so far is delivered; the error comes again with the next read.
      if (Done > 0) break;
      throw EReadError(u"Cannot read from file " + Quoted(FFileName) +
                       SystemReason(static_cast<int>(-N)));
    }
    if (N == 0) break;
    FFilePos += N;
    if (Direct) {
      Done += static_cast<int32_t>(N);
    } else {
      FBufLen = static_cast<int32_t>(N);
    }
  }
  return Done;
}

int32_t TFileStream::ReadBuffered(void* Buffer, int32_t Count) {
  CheckOpen();
  if (Count <= 0 || !FCanRead) return 0;
  Flush();
  if (FBufPos == FBufLen) {
    FBufPos = FBufLen = 0;
    const int64_t N = sys::Read(FHandle, FBuffer.data(), StreamBufferSize);
    if (N < 0)
      throw EReadError(u"Cannot read from file " + Quoted(FFileName) +
                       SystemReason(static_cast<int>(-N)));
    if (N == 0) return 0;
    FFilePos += N;
    FBufLen = static_cast<int32_t>(N);
  }
  const int32_t Take = std::min(Count, FBufLen - FBufPos);
  KYR_ASSERT(FBufPos >= 0 && Take >= 0 && FBufLen <= static_cast<int32_t>(FBuffer.size()),
             "the bytes read ahead lie inside the buffer");
  std::memcpy(Buffer, FBuffer.data() + FBufPos, static_cast<size_t>(Take));
  FBufPos += Take;
  return Take;
}

int32_t TFileStream::Write(const void* Buffer, int32_t Count) {
  CheckOpen();
  if (Count <= 0 || !FCanWrite) return 0;
  DropReadAhead();
  if (int64_t{FDirty} + Count > StreamBufferSize) {
    Flush();
    if (Count >= StreamBufferSize) {
      sys::TTransfer T = sys::WriteFull(FHandle, Buffer, Count);
      FFilePos += T.Done;
      if (T.Error != 0) WriteFailed(T.Error);
      return Count;
    }
  }
  KYR_ASSERT(int64_t{FDirty} + Count <= static_cast<int64_t>(FBuffer.size()),
             "a buffered write fits the buffer");
  std::memcpy(FBuffer.data() + FDirty, Buffer, static_cast<size_t>(Count));
  FDirty += Count;
  return Count;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t Here = LogicalPosition();
  int64_t Base = Origin == soBeginning ? 0 : Origin == soCurrent ? Here : Size();
  // As in the memory stream, a position before the start is clamped to 0.
  int64_t Target = 0;
  if (__builtin_add_overflow(Base, Offset, &Target))
    Target = Offset < 0 ? 0 : std::numeric_limits<int64_t>::max();
  Target = std::max<int64_t>(0, Target);
  if (Target == Here) return Target;
  if (FDirty == 0 && FBufLen > 0 && Target >= FFilePos - FBufLen && Target <= FFilePos) {
    FBufPos = static_cast<int32_t>(Target - (FFilePos - FBufLen));
    return Target;
  }
  Flush();
  // A refused seek raises; the descriptor, the read-ahead and so the position stay.
  SeekHandle(Target);
  FBufPos = FBufLen = 0;
  return Target;
}

int64_t TFileStream::Size() {
  sys::TFileStatus St;
  if (int Rc = sys::FStat(FHandle, St); Rc != 0)
    throw EStreamError(u"Cannot get the size of file " + Quoted(FFileName) + SystemReason(-Rc));
  return FDirty > 0 ? std::max(St.Size, FFilePos + FDirty) : St.Size;
}

void TFileStream::SetSize(int64_t NewSize) {
  CheckOpen();
  if (!FCanWrite)
    throw EStreamError(u"Cannot set the size of file " + Quoted(FFileName) +
                       u"The file is open for reading only");
  Flush();
  int64_t Pos = LogicalPosition();
  NewSize = std::max<int64_t>(NewSize, 0);
  // On failure the read-ahead stays, and with it the position.
  if (int Rc = sys::Truncate(FHandle, NewSize); Rc != 0)
    throw EStreamError(u"Cannot set the size of file " + Quoted(FFileName) + SystemReason(-Rc));
  FBufPos = FBufLen = 0;
  // As in the memory stream, a position beyond the new end moves to the end.
  SeekHandle(std::min(Pos, NewSize));
}

// --- TAtomicFileStream ------------------------------------------------------------------

struct TAtomicFileStream::Replacement {
  sys::TReplacement Target;
  int Fd = -1;  // owned here until the stream has taken it

  Replacement() = default;
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  ~Replacement() {
    if (Fd >= 0) Target.Discard(Fd);
  }
};

namespace {

std::unique_ptr<TAtomicFileStream::Replacement> BeginReplacement(const String& FileName) {
  auto R = std::make_unique<TAtomicFileStream::Replacement>();
  int Fd = R->Target.Begin(sys::NativeName(FileName));
  if (Fd < 0) throw EFCreateError(u"Cannot create file " + Quoted(FileName) + SystemReason(-Fd));
  R->Fd = Fd;
  return R;
}

}  // namespace

TAtomicFileStream::TAtomicFileStream(const String& FileName)
    : TAtomicFileStream(FileName, BeginReplacement(FileName)) {}

TAtomicFileStream::TAtomicFileStream(const String& FileName, std::unique_ptr<Replacement> R)
    : TFileStream(FileName, R->Fd, !R->Target.InPlace()), FReplacement(std::move(R)) {
  FReplacement->Fd = -1;  // the stream owns the descriptor now
}

TAtomicFileStream::~TAtomicFileStream() {
  if (!FCommitted) FReplacement->Target.Discard(ReleaseHandle());
}

void TAtomicFileStream::Commit() {
  if (FCommitted) return;
  auto Fail = [&](const String& Reason) {
    FReplacement->Target.Discard(ReleaseHandle());
    throw EWriteError(u"Cannot replace file " + Quoted(FileName()) + Reason);
  };
  if (Handle() < 0) Fail(u"The new contents were discarded after an earlier failure");
  if (int Err = WriteFailure(); Err != 0) Fail(u"An earlier write failed: " + SystemReason(Err));
  try {
    Flush();
  } catch (const EWriteError&) {
    FReplacement->Target.Discard(ReleaseHandle());
    throw;
  }
  if (int Rc = FReplacement->Target.Commit(ReleaseHandle()); Rc != 0) Fail(SystemReason(-Rc));
  FCommitted = true;
}

}  // namespace KYR_runtime
