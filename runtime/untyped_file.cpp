// Untyped files of fixed-size records and the process-wide file-open mode.
#include "KYR_runtime_textfile.h"

#include <cerrno>

#include "internal/io.h"
#include "sys/sys.h"

namespace KYR_runtime {

using namespace detail;

// Selects the access Reset opens with, through its low two bits: 0 reads, 1 writes, 2 and 3 read
// and write.
uint8_t FileMode = 2;

// An untyped file is open exactly while Fd is not negative; Name and Assigned survive closing, so
// the file can be reopened.
struct UntypedFile::State {
  String Name;
  bool Assigned = false;
  int Fd = -1;
  // Replaced at each Reset or Rewrite; the default only stands before the first open.
  int32_t RecSize = 128;
  // The errno that stopped the last block transfer short (0 when none).
  int LastError = 0;

  // Closes the descriptor: 0 or the errno of a failed close.
  int Close() {
    if (Fd < 0) return 0;
    // sys::Close returns a negated errno, so negating Rc gives the caller a positive errno or 0;
    // Fd is cleared even when the close fails.
    int Rc = sys::Close(Fd);
    Fd = -1;
    return -Rc;
  }
};

UntypedFile::UntypedFile() : FState(std::make_unique<State>()) {}
UntypedFile::~UntypedFile() {
  // Writes are not buffered: nothing can be lost here.
  FState->Close();
}

namespace {

// Opens the assigned file with Flags and RecSize; false when I/O checking stops the call, the file
// is unassigned or the open fails.
bool OpenUntyped(UntypedFile& F, uint32_t Flags, int32_t RecSize, int32_t Fallback) {
  if (!IOBegin()) return false;
  auto& S = F.Impl();
  if (!S.Assigned) {
    IOFail(ioFileNotAssigned, String());
    return false;
  }
  // Reopening an open file closes it first, and the result of that close is dropped.
  S.Close();
  int Fd = OpenPascalFile(S.Name, Flags, Fallback);
  if (Fd < 0) return false;
  S.Fd = Fd;
  // A record size below 1 would make every count meaningless; it is taken as 1.
  S.RecSize = RecSize < 1 ? 1 : RecSize;
  return true;
}

// The state of an open file; null (reported as error 103) otherwise.
UntypedFile::State* Opened(UntypedFile& F) {
  if (!IOBegin()) return nullptr;
  auto& S = F.Impl();
  if (S.Fd >= 0) return &S;
  IOFail(ioFileNotOpen, S.Name);
  return nullptr;
}

// Name operations need an assigned file; false (reported) otherwise.
bool AssignedName(UntypedFile& F) {
  if (!IOBegin()) return false;
  if (F.Impl().Assigned) return true;
  IOFail(ioFileNotAssigned, String());
  return false;
}

// Reports a failed query of an open file.
void QueryFailed(UntypedFile::State& S, int64_t Rc) {
  // Rc is a negated errno from the failed system call.
  IOFail(ErrnoToIOCode(static_cast<int>(-Rc), ioDiskReadError), S.Name, static_cast<int>(-Rc));
}

}  // namespace

void AssignFile(UntypedFile& F, const String& FileName) {
  auto& S = F.Impl();
  S.Close();
  S.Name = FileName;
  S.Assigned = true;
}

void Reset(UntypedFile& F, int32_t RecSize) {
  static constexpr uint32_t Access[] = {sys::ofRead, sys::ofWrite, sys::ofReadWrite,
                                        sys::ofReadWrite};
  // With the default FileMode of 2, Reset opens read-write, so a read-only file may fail to open.
  OpenUntyped(F, Access[FileMode & 3], RecSize, ioDiskReadError);
}

void Rewrite(UntypedFile& F, int32_t RecSize) {
  // Rewrite ignores FileMode: it always opens read-write, creating or truncating the file.
  OpenUntyped(F, sys::ofReadWrite | sys::ofCreate | sys::ofTruncate, RecSize, ioDiskWriteError);
}

void CloseFile(UntypedFile& F) {
  auto* S = Opened(F);
  if (S == nullptr) return;
  if (int Err = S->Close(); Err != 0) IOFail(ErrnoToIOCode(Err, ioDiskWriteError), S->Name, Err);
}

void BlockRead(UntypedFile& F, void* Buf, int32_t Count, int32_t& AmtTransferred) {
  AmtTransferred = 0;
  auto* S = Opened(F);
  if (S == nullptr || Count <= 0) return;
  // The byte count is computed in 64 bits: 2147483647 records of 128 bytes would overflow an
  // int32_t.
  sys::TTransfer T = sys::ReadFull(S->Fd, Buf, static_cast<int64_t>(Count) * S->RecSize);
  S->LastError = T.Error;
  // Only whole records count: 300 bytes with RecSize 128 give 2, and the last 44 bytes are not
  // reported.
  AmtTransferred = static_cast<int32_t>(T.Done / S->RecSize);
  if (T.Error != 0) IOFail(ErrnoToIOCode(T.Error, ioDiskReadError), S->Name, T.Error);
}

void BlockRead(UntypedFile& F, void* Buf, int32_t Count) {
  int32_t Done = 0;
  BlockRead(F, Buf, Count, Done);
  // Without a count to return, a short read is an error; LastError is 0 when the file simply ended
  // early rather than failing.
  if (Done < Count && IOBegin()) IOFail(ioDiskReadError, F.Impl().Name, F.Impl().LastError);
}

void BlockWrite(UntypedFile& F, const void* Buf, int32_t Count, int32_t& AmtTransferred) {
  AmtTransferred = 0;
  auto* S = Opened(F);
  if (S == nullptr || Count <= 0) return;
  sys::TTransfer T = sys::WriteFull(S->Fd, Buf, static_cast<int64_t>(Count) * S->RecSize);
  S->LastError = T.Error;
  AmtTransferred = static_cast<int32_t>(T.Done / S->RecSize);
  if (T.Error != 0) IOFail(ErrnoToIOCode(T.Error, ioDiskWriteError), S->Name, T.Error);
}

void BlockWrite(UntypedFile& F, const void* Buf, int32_t Count) {
  int32_t Done = 0;
  BlockWrite(F, Buf, Count, Done);
  if (Done < Count && IOBegin()) IOFail(ioDiskWriteError, F.Impl().Name, F.Impl().LastError);
}

int64_t FileSize(UntypedFile& F) {
  auto* S = Opened(F);
  if (S == nullptr) return 0;
  sys::TFileStatus St;
  if (int Rc = sys::FStat(S->Fd, St); Rc != 0) {
    QueryFailed(*S, Rc);
    return 0;
  }
  // The size in whole records: 1000 bytes with RecSize 128 give 7.
  return St.Size / S->RecSize;
}

int64_t FilePos(UntypedFile& F) {
  auto* S = Opened(F);
  if (S == nullptr) return 0;
  int64_t Pos = sys::Seek(S->Fd, 0, sys::SeekCur);
  if (Pos < 0) {
    QueryFailed(*S, Pos);
    return 0;
  }
  return Pos / S->RecSize;
}

void Seek(UntypedFile& F, int64_t RecNo) {
  auto* S = Opened(F);
  if (S == nullptr) return;
  int64_t Offset = 0;
  // A negative record number or an offset beyond int64_t is refused with EINVAL before any seek.
  if (RecNo < 0 || __builtin_mul_overflow(RecNo, int64_t{S->RecSize}, &Offset)) {
    IOFail(ioDiskReadError, S->Name, EINVAL);
    return;
  }
  if (int64_t Rc = sys::Seek(S->Fd, Offset, sys::SeekSet); Rc < 0)
    IOFail(ioDiskReadError, S->Name, static_cast<int>(-Rc));
}

bool Eof(UntypedFile& F) {
  auto* S = Opened(F);
  if (S == nullptr) return true;
  sys::TFileStatus St;
  int64_t Pos = sys::Seek(S->Fd, 0, sys::SeekCur);
  // A failed seek skips FStat, so Rc holds whichever call failed first.
  int64_t Rc = Pos < 0 ? Pos : sys::FStat(S->Fd, St);
  if (Rc < 0) {
    QueryFailed(*S, Rc);
    return true;
  }
  // A position at or beyond the size counts as the end, including after a Seek past it.
  return Pos >= St.Size;
}

void Rename(UntypedFile& F, const String& NewName) {
  if (!AssignedName(F)) return;
  auto& S = F.Impl();
  // Renaming to the same name does nothing and reports nothing.
  if (NewName == S.Name) return;
  // Never replace an existing file: a rename must not destroy data.
  if (int Rc = sys::RenameNoReplace(sys::NativeName(S.Name), sys::NativeName(NewName)); Rc != 0) {
    // The failure maps to a Pascal code, with access denied where the errno has no closer one.
    IOFail(ErrnoToIOCode(-Rc, ioAccessDenied), S.Name, -Rc);
    return;
  }
  S.Name = NewName;
}

void Erase(UntypedFile& F) {
  // The name is erased whether or not the file is open.
  if (AssignedName(F)) EraseNamed(F.Impl().Name);
}

}  // namespace KYR_runtime
