// Whole files as read-only bytes, and the terminal test.
#include <algorithm>
#include <cerrno>

#include "KYR_runtime_files.h"
#include "sys/sys.h"

namespace KYR_runtime {

using namespace detail;

bool IsTerminal(THandle Handle) {
  return sys::IsTerminal(Handle);
}

TMappedFile::~TMappedFile() {
  Close();
}

void TMappedFile::Close() {
  if (FMap != nullptr) sys::Unmap(FMap, FMapSize);
  FMap = nullptr;
  FMapSize = 0;
  std::string().swap(FRead);
  FData = "";
  FSize = 0;
}

int32_t TMappedFile::Open(const String& FileName) {
  Close();
  // A plain open: a FIFO is waited for until a writer comes, as any reader waits.
  const int Fd = sys::Open(sys::NativeName(FileName), sys::ofRead);
  if (Fd < 0) return -Fd;
  const int32_t Error = OpenHandle(Fd);
  sys::Close(Fd);
  return Error;
}

int32_t TMappedFile::OpenHandle(THandle Handle) {
  Close();
  sys::TFileStatus St;
  if (const int Rc = sys::FStat(Handle, St); Rc < 0) return -Rc;
  if (St.Kind == sys::TFileKind::Directory) return EISDIR;
  // A regular file is taken from where the handle stands (a caller may have read part of
  // it already) to its end, and the handle is left at the end, as reading would leave it.
  const int64_t Pos = St.Kind == sys::TFileKind::Regular
                          ? std::max<int64_t>(sys::Seek(Handle, 0, sys::SeekCur), 0)
                          : 0;
  if (St.Kind == sys::TFileKind::Regular && St.Size > Pos) {
    const void* Map = nullptr;
    if (sys::MapReadOnly(Handle, static_cast<size_t>(St.Size), Map) == 0) {
      FMap = Map;
      FMapSize = static_cast<size_t>(St.Size);
      FData = static_cast<const char*>(Map) + Pos;
      FSize = static_cast<size_t>(St.Size - Pos);
      (void)sys::Seek(Handle, 0, sys::SeekEnd);
      return 0;
    }
  }
  // Pipes, devices and files that cannot be mapped are read to their end.
  constexpr int64_t Chunk = 1 << 16;
  for (;;) {
    const size_t Used = FRead.size();
    FRead.resize(Used + Chunk);
    const int64_t N = sys::Read(Handle, FRead.data() + Used, Chunk);
    FRead.resize(Used + static_cast<size_t>(std::max<int64_t>(N, 0)));
    if (N == 0) break;
    if (N < 0) {
      std::string().swap(FRead);
      return static_cast<int32_t>(-N);
    }
  }
  FData = FRead.data();
  FSize = FRead.size();
  return 0;
}

void TMappedFile::Release(size_t From, size_t To) const {
  if (FMap == nullptr || From >= std::min(To, FSize)) return;
  sys::DropPages(FData + From, std::min(To, FSize) - From);
}

}  // namespace KYR_runtime
