// File handles, attributes and time stamps.
#include "KYR_runtime_files.h"

#include <cerrno>

#include "KYR_runtime_streams.h"
#include "KYR_runtime_textfile.h"
#include "internal/io.h"
#include "sys/sys.h"

namespace KYR_runtime {

using namespace detail;

namespace {

// Windows' ERROR_INVALID_PARAMETER: a packed date-time that names no real moment.
constexpr int32_t ErrorInvalidParameter = 87;

// Only the two low bits of Mode count, and 3 opens read-write like 2; e.g. Mode 6 gives index 2.
uint32_t AccessFlags(uint32_t Mode) {
  static constexpr uint32_t Access[] = {sys::ofRead, sys::ofWrite, sys::ofReadWrite,
                                        sys::ofReadWrite};
  return Access[Mode & 3];
}

// 0, or the I/O code of a failed call's result Rc (-errno).
int32_t CodeOf(int Rc) {
  return Rc == 0 ? 0 : ErrnoToIOCode(-Rc, ioAccessDenied);
}

}  // namespace

THandle FileOpen(const String& FileName, uint32_t Mode) {
  // Any failure gives INVALID_HANDLE_VALUE; on success the descriptor itself is the handle.
  int Fd = sys::OpenExisting(sys::NativeName(FileName), AccessFlags(Mode));
  return Fd < 0 ? INVALID_HANDLE_VALUE : Fd;
}

THandle FileCreate(const String& FileName) {
  // Opens read-write, creating the file or truncating an existing one.
  int Fd = sys::Open(sys::NativeName(FileName), sys::ofReadWrite | sys::ofCreate | sys::ofTruncate);
  return Fd < 0 ? INVALID_HANDLE_VALUE : Fd;
}

int32_t FileRead(THandle Handle, void* Buffer, int32_t Count) {
  // A negative Count gives -1 without a system call; otherwise the result is the bytes read, which
  // may be fewer than Count.
  if (Count < 0) return -1;
  int64_t N = sys::Read(Handle, Buffer, Count);
  return N < 0 ? -1 : static_cast<int32_t>(N);
}

int32_t FileWrite(THandle Handle, const void* Buffer, int32_t Count) {
  if (Count < 0) return -1;
  sys::TTransfer T = sys::WriteFull(Handle, Buffer, Count);
  // WriteFull completes short writes; -1 comes only when an error stopped it before any byte,
  // while a failure after some progress returns the bytes written.
  return T.Error != 0 && T.Done == 0 ? -1 : static_cast<int32_t>(T.Done);
}

int64_t FileSeek(THandle Handle, int64_t Offset, int32_t Origin) {
  int64_t Pos = sys::Seek(Handle, Offset, Origin);
  return Pos < 0 ? -1 : Pos;
}

void FileClose(THandle Handle) {
  // A negative handle is ignored.
  if (Handle >= 0) sys::Close(Handle);
}

int32_t FileGetDate(THandle Handle) {
  sys::TFileStatus St;
  // -1 when the handle cannot be queried; otherwise the modification time packed as a DOS
  // date-time.
  if (sys::FStat(Handle, St) != 0) return -1;
  return sys::DosDateTimeFromTime(St.MTime);
}

int32_t FileSetDate(THandle Handle, int32_t Age) {
  // Returns 0 or an error code, never -1: a negative handle maps as EBADF, and an Age that names
  // no real moment gives 87 before the file is touched.
  if (Handle < 0) return ErrnoToIOCode(EBADF, ioAccessDenied);
  int64_t T = 0;
  if (!sys::TimeFromDosDateTime(Age, T)) return ErrorInvalidParameter;
  return CodeOf(sys::SetModTime(Handle, T));
}

int32_t FileSetDate(const String& FileName, int32_t Age) {
  int64_t T = 0;
  if (!sys::TimeFromDosDateTime(Age, T)) return ErrorInvalidParameter;
  return CodeOf(sys::SetModTime(sys::NativeName(FileName), T));
}

int32_t FileAge(const String& FileName) {
  sys::TFileStatus St;
  // A directory gives -1, as a missing file does.
  if (sys::Stat(sys::NativeName(FileName), St) != 0 || St.Kind == sys::TFileKind::Directory)
    return -1;
  return sys::DosDateTimeFromTime(St.MTime);
}

int32_t FileGetAttr(const String& FileName) {
  sys::TEntryInfo Info;
  if (sys::StatEntry(sys::NativeName(FileName), ExtractFileName(FileName), Info) != 0) return -1;
  return Info.Attr;
}

int32_t FileSetAttr(const String& FileName, int32_t Attr) {
  std::string Native = sys::NativeName(FileName);
  sys::TFileStatus St;
  if (int Rc = sys::Stat(Native, St); Rc != 0) return CodeOf(Rc);
  constexpr uint32_t OwnerWrite = 0200;
  constexpr uint32_t AnyWrite = 0222;
  // Only faReadOnly counts: it clears all write bits, otherwise owner write is added when missing;
  // e.g. 0644 with faReadOnly becomes 0444, and 0444 without it becomes 0644.
  uint32_t NewMode = (Attr & faReadOnly)      ? St.Mode & ~AnyWrite
                     : (St.Mode & OwnerWrite) ? St.Mode
                                              : St.Mode | OwnerWrite;
  // An unchanged mode skips the chmod and reports success.
  if (NewMode == St.Mode) return 0;
  return CodeOf(sys::Chmod(Native, NewMode));
}

}  // namespace KYR_runtime
