// TStream's non-virtual operations, TMemoryStream and TStringStream.
#include "KYR_runtime_streams.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "KYR_runtime_numbers.h"
#include "internal/assert.h"

namespace KYR_runtime {

// --- TStream ------------------------------------------------------------------------

int64_t TStream::Size() {
  // Relies on Seek returning the new position, and restores the position it started from.
  int64_t Here = Seek(0, soCurrent);
  int64_t End = Seek(0, soEnd);
  Seek(Here, soBeginning);
  return End;
}

void TStream::SetSize(int64_t) {
  throw EStreamError(u"Stream size cannot be changed");
}

void TStream::ReadBuffer(void* Buffer, int32_t Count) {
  auto* P = static_cast<uint8_t*>(Buffer);
  int32_t Done = 0;
  // Read may return fewer bytes than asked, so this loops. A return of 0 or less means end or
  // failure, and the bytes already read stay consumed. A Count of 0 or less reads nothing.
  while (Done < Count) {
    int32_t N = Read(P + Done, Count - Done);
    if (N <= 0) throw EReadError(u"Stream read error");
    Done += N;
  }
}

void TStream::WriteBuffer(const void* Buffer, int32_t Count) {
  auto* P = static_cast<const uint8_t*>(Buffer);
  int32_t Done = 0;
  while (Done < Count) {
    int32_t N = Write(P + Done, Count - Done);
    if (N <= 0) throw EWriteError(u"Stream write error");
    Done += N;
  }
}

int64_t TStream::CopyFrom(TStream& Source, int64_t Count) {
  // A Count of 0 copies the whole source from its start. Any other Count copies from the source's
  // current position, and a short source throws EReadError from ReadBuffer.
  if (Count == 0) {
    Source.SetPosition(0);
    Count = Source.Size();
  }
  constexpr int32_t Chunk = 64 * 1024;
  // The buffer holds at least 1 byte and at most one 64 KiB chunk.
  std::vector<uint8_t> Buf(
      static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(Count, 1), Chunk)));
  int64_t Left = Count;
  while (Left > 0) {
    int32_t N = static_cast<int32_t>(std::min<int64_t>(Left, Chunk));
    Source.ReadBuffer(Buf.data(), N);
    WriteBuffer(Buf.data(), N);
    Left -= N;
  }
  return Count;
}

// --- TMemoryStream --------------------------------------------------------------------

namespace {

// No memory stream grows beyond the 128 TiB of user address space that x86-64 Linux
// gives a process; a larger size is refused before any allocation is tried.
constexpr int64_t MaxMemoryStreamSize = int64_t{1} << 47;

[[noreturn]] void OutOfMemory(int64_t Size) {
  throw EStreamError(u"Out of memory while expanding memory stream to " + IntToStr(Size) +
                     u" bytes");
}

}  // namespace

void TMemoryStream::Resize(int64_t NewSize) {
  // A negative NewSize becomes a huge unsigned value and is refused here too. Every failure path
  // raises EStreamError instead of a standard exception.
  if (NewSize > MaxMemoryStreamSize || static_cast<uint64_t>(NewSize) > FData.max_size())
    OutOfMemory(NewSize);
  try {
    // Growing fills the new bytes with zeros.
    FData.resize(static_cast<size_t>(NewSize));
  } catch (const std::bad_alloc&) {
    OutOfMemory(NewSize);
  } catch (const std::length_error&) {
    OutOfMemory(NewSize);
  }
}

int32_t TMemoryStream::Read(void* Buffer, int32_t Count) {
  int64_t Avail = static_cast<int64_t>(FData.size()) - FPosition;
  // A position at or past the end reads nothing.
  if (Count <= 0 || Avail <= 0) return 0;
  int32_t N = static_cast<int32_t>(std::min<int64_t>(Count, Avail));
  std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(N));
  FPosition += N;
  return N;
}

int32_t TMemoryStream::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  // Returning 0 makes WriteBuffer raise EWriteError.
  if (FPosition > std::numeric_limits<int64_t>::max() - Count) return 0;  // no such position
  int64_t End = FPosition + Count;
  // Writing from a position past the end grows the data and zero-fills the gap. For example, with
  // size 10 and position 20, writing 5 bytes leaves bytes 10 to 19 as zeros and the size at 25.
  if (End > static_cast<int64_t>(FData.size())) Resize(End);
  KYR_ASSERT(FPosition >= 0 && End <= static_cast<int64_t>(FData.size()),
             "the bytes written lie inside the data");
  std::memcpy(FData.data() + FPosition, Buffer, static_cast<size_t>(Count));
  FPosition = End;
  return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t Base = Origin == soBeginning ? 0
                 : Origin == soCurrent ? FPosition
                                       : static_cast<int64_t>(FData.size());
  // A position before the start is clamped to 0; past the end is allowed (Read gives 0,
  // Write fills the gap with zeros).
  int64_t Target = 0;
  if (__builtin_add_overflow(Base, Offset, &Target))
    Target = Offset < 0 ? 0 : std::numeric_limits<int64_t>::max();
  FPosition = std::max<int64_t>(0, Target);
  return FPosition;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  Resize(std::max<int64_t>(NewSize, 0));
  // Shrinking pulls the position back to the new end.
  FPosition = std::min<int64_t>(FPosition, static_cast<int64_t>(FData.size()));
}

void TMemoryStream::Clear() {
  FData.clear();
  FData.shrink_to_fit();
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& Stream) {
  Stream.SetPosition(0);
  // The data is read into a temporary and swapped in only at the end, so a failed read leaves the
  // current contents untouched. Chunks stay within INT32_MAX because ReadBuffer takes an int32
  // count.
  std::vector<uint8_t> Data(static_cast<size_t>(std::max<int64_t>(Stream.Size(), 0)));
  for (size_t Done = 0; Done < Data.size();) {
    int32_t N = static_cast<int32_t>(std::min<size_t>(Data.size() - Done, INT32_MAX));
    Stream.ReadBuffer(Data.data() + Done, N);
    Done += static_cast<size_t>(N);
  }
  FData.swap(Data);
  FPosition = 0;
}

void TMemoryStream::SaveToStream(TStream& Stream) {
  for (size_t Done = 0; Done < FData.size();) {
    int32_t N = static_cast<int32_t>(std::min<size_t>(FData.size() - Done, INT32_MAX));
    Stream.WriteBuffer(FData.data() + Done, N);
    Done += static_cast<size_t>(N);
  }
  // The target is asked to flush only after every byte was written.
  Stream.Flush();
}

void TMemoryStream::LoadFromFile(const String& FileName) {
  TFileStream F(FileName, fmOpenRead | fmShareDenyWrite);
  if (F.Size() > 0) return LoadFromStream(F);
  // No size may still hold bytes: a FIFO or a device delivers them until its end.
  std::vector<uint8_t> Data;
  std::vector<uint8_t> Block(64 * 1024);
  for (int32_t N; (N = F.Read(Block.data(), static_cast<int32_t>(Block.size()))) > 0;)
    Data.insert(Data.end(), Block.begin(), Block.begin() + N);
  FData.swap(Data);
  FPosition = 0;
}

void TMemoryStream::SaveToFile(const String& FileName) {
  // The file is replaced as a whole or not at all: a failed save leaves the old one.
  TAtomicFileStream F(FileName);
  SaveToStream(F);
  // Commit is reached only if SaveToStream did not throw.
  F.Commit();
}

// --- TStringStream --------------------------------------------------------------------

TStringStream::TStringStream(const String& AString) {
  // Converted to Windows-1252 bytes, with '?' for characters that have no byte.
  std::string Bytes = StringToAnsi(AString);
  FData.assign(Bytes.begin(), Bytes.end());
}

std::unique_ptr<TStringStream> TStringStream::FromBytes(std::string_view Bytes) {
  // The bytes are stored as given, with no conversion.
  auto S = std::make_unique<TStringStream>();
  S->FData.assign(Bytes.begin(), Bytes.end());
  return S;
}

String TStringStream::DataString() const {
  // Each byte becomes one Char through Windows-1252.
  return AnsiToString(std::string_view(reinterpret_cast<const char*>(FData.data()), FData.size()));
}

std::string TStringStream::Bytes() const {
  return std::string(FData.begin(), FData.end());
}

}  // namespace KYR_runtime
