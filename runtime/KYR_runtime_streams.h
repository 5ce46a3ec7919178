// Byte streams: TStream and the memory, string and file streams.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KYR_runtime_objects.h"

namespace KYR_runtime {

// Where Seek counts the offset from: the start, the position or the end.
enum class TSeekOrigin { soBeginning, soCurrent, soEnd };
using enum TSeekOrigin;

// A sequence of bytes with a position, read and written from there.
class TStream : public TObject {
 public:
  // Reads up to Count bytes; returns the count delivered, 0 at the end.
  [[nodiscard]] virtual int32_t Read(void* Buffer, int32_t Count) = 0;
  // Writes up to Count bytes; returns the count written.
  [[nodiscard]] virtual int32_t Write(const void* Buffer, int32_t Count) = 0;
  // Moves the position and returns the new one.
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
  // The length in bytes; by default found by seeking to the end and back.
  [[nodiscard]] virtual int64_t Size();
  // Raises EStreamError where the stream cannot change its size.
  virtual void SetSize(int64_t NewSize);
  // Passes buffered writes on to where the stream keeps its data, raising on failure.
  // Streams without a buffer of their own do nothing.
  virtual void Flush() {}

  // Reads exactly Count bytes or raises EReadError ("Stream read error").
  void ReadBuffer(void* Buffer, int32_t Count);
  // Writes exactly Count bytes or raises EWriteError ("Stream write error").
  void WriteBuffer(const void* Buffer, int32_t Count);
  // The position in bytes from the start.
  [[nodiscard]] int64_t Position() { return Seek(0, soCurrent); }
  // Moves to Pos bytes from the start.
  void SetPosition(int64_t Pos) { Seek(Pos, soBeginning); }
  // Copies Count bytes from Source (all from its start when Count is 0); returns the count.
  int64_t CopyFrom(TStream& Source, int64_t Count);
};

// A stream in memory that grows on writing. Growing beyond what memory allows (a write
// at an absurd position such as 2^62) raises EStreamError ("Out of memory ...") and
// leaves the stream as it was.
class TMemoryStream : public TStream {
 public:
  [[nodiscard]] int32_t Read(void* Buffer, int32_t Count) override;
  [[nodiscard]] int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  // The number of bytes held.
  [[nodiscard]] int64_t Size() override { return static_cast<int64_t>(FData.size()); }
  void SetSize(int64_t NewSize) override;

  // The bytes, valid until the next write or resize.
  [[nodiscard]] uint8_t* Memory() { return FData.data(); }
  [[nodiscard]] const uint8_t* Memory() const { return FData.data(); }
  // Releases every byte and moves to the start.
  void Clear();
  // Replaces the content with all of Stream, read from its start; moves to the start.
  void LoadFromStream(TStream& Stream);
  // Writes the whole content to Stream and flushes it, so that a failure to store the
  // bytes raises here and not later.
  void SaveToStream(TStream& Stream);
  // Replaces the content with the whole file (read to its end when it shows no size);
  // moves to the start. Raises EFOpenError when the file cannot be opened.
  void LoadFromFile(const String& FileName);
  // Creates or replaces FileName as a whole (as TAtomicFileStream); every failure raises
  // (EFCreateError, or EWriteError naming the file and the system's reason) and leaves
  // an existing file as it was.
  void SaveToFile(const String& FileName);

 protected:
  // The content.
  std::vector<uint8_t> FData;
  // The position in bytes, which may lie past the end.
  int64_t FPosition = 0;

 private:
  // Resizes FData, raising EStreamError when the memory cannot be had.
  void Resize(int64_t NewSize);
};

// A memory stream over the Windows-1252 bytes of a text.
class TStringStream : public TMemoryStream {
 public:
  // A stream holding the Windows-1252 bytes of AString, positioned at the start.
  explicit TStringStream(const String& AString = String());
  // Raw 8-bit bytes, taken as they are.
  [[nodiscard]] static std::unique_ptr<TStringStream> FromBytes(std::string_view Bytes);
  // The whole content decoded from Windows-1252.
  [[nodiscard]] String DataString() const;
  // The whole content as raw bytes.
  [[nodiscard]] std::string Bytes() const;
};

// File-open modes: an access mode combined with a sharing mode, or fmCreate.
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareCompat = 0x0000;
inline constexpr uint16_t fmShareExclusive = 0x0010;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;
inline constexpr uint16_t fmShareDenyRead = 0x0030;
inline constexpr uint16_t fmShareDenyNone = 0x0040;
inline constexpr uint16_t fmCreate = 0xFF00;

// A stream on a named file, buffered so that many small reads or writes cost few system
// calls. Linux has no mandatory sharing modes; the sharing bits are accepted and ignored.
// Size includes pending writes; a stream opened for reading only writes nothing (Write
// returns 0), and one opened for writing only reads nothing.
//
// Failures of the system raise, naming the file and the system's reason: EReadError
// ("Cannot read from file \"name\". reason"), EWriteError ("Cannot write to file ...")
// and EStreamError for seeking and sizing. A failed seek leaves position and file as they
// were. Write never reports a short count: it buffers or writes everything (completing
// short system writes) or raises; bytes that could not be written are dropped then.
//
// Pending writes go out when the buffer fills, before reads, seeks and size changes, and
// with Flush. Call Flush before the stream is destroyed to learn of a failure: the
// destructor writes what is pending too, but it cannot raise, so it records a failure as
// the thread's pending I/O error (KYR_runtime_textfile.h): IOResult returns it, and with
// I/O checking on the thread's next file operation raises it. The library's own
// functions always flush before they return.
class TFileStream : public TStream {
 public:
  // Opens FileName; raises EFOpenError ("Cannot open file \"name\". reason") or, with
  // fmCreate, EFCreateError ("Cannot create file \"name\". reason").
  TFileStream(const String& FileName, uint16_t Mode);
  ~TFileStream() override;

  [[nodiscard]] int32_t Read(void* Buffer, int32_t Count) override;
  [[nodiscard]] int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  // The file's size, pending writes included.
  [[nodiscard]] int64_t Size() override;
  void SetSize(int64_t NewSize) override;
  // Writes the pending bytes out; raises EWriteError when the system refuses them.
  void Flush() override;
  // The name the stream was opened with.
  [[nodiscard]] const String& FileName() const { return FFileName; }
  // The file's handle (descriptor), which the stream owns.
  [[nodiscard]] int32_t Handle() const { return FHandle; }
  // Reads up to Count bytes without going past the read-ahead buffer: the bytes the
  // buffer still holds, or, when it is used up, what one read of the system refills it
  // with. Everything one call delivered can be sought back over within the buffer, also
  // on a file that cannot seek (a pipe, a FIFO, a terminal): the stream readers of
  // KYR_streams read ahead this way. Returns 0 at the end; raises as Read does.
  [[nodiscard]] int32_t ReadBuffered(void* Buffer, int32_t Count);

 protected:
  // A stream on a descriptor a derived class has opened for writing (and for reading
  // when CanRead); the stream owns it from now on.
  TFileStream(const String& FileName, int32_t Handle, bool CanRead);
  // Drops the pending writes and gives up the descriptor; the caller closes it.
  [[nodiscard]] int32_t ReleaseHandle();
  // The errno of the first write that failed since the stream was opened (0 when none).
  [[nodiscard]] int WriteFailure() const { return FWriteFailure; }

 private:
  // Gives up the read-ahead and moves the descriptor to the stream's position.
  void DropReadAhead();
  [[nodiscard]] int64_t LogicalPosition() const;
  // Raises EWriteError for errno Err after a write failure.
  [[noreturn]] void WriteFailed(int Err);
  // Moves the descriptor to Target; raises EStreamError when the system refuses.
  void SeekHandle(int64_t Target);
  // Raises EStreamError once the descriptor has been given up.
  void CheckOpen() const;

  String FFileName;
  int32_t FHandle = -1;
  int64_t FFilePos = 0;  // position of the descriptor
  std::vector<uint8_t> FBuffer;
  int32_t FBufPos = 0;  // next byte to read from the buffer
  int32_t FBufLen = 0;  // bytes of read-ahead in the buffer
  int32_t FDirty = 0;   // bytes of pending writes in the buffer
  bool FCanRead = false;
  bool FCanWrite = false;
  int FWriteFailure = 0;
};

// A file stream that replaces a file as a whole, or not at all: it writes to a new
// temporary file in the same directory (unique name, created exclusively, with the
// permission bits and, where allowed, the owner of the file it replaces), and Commit
// flushes and syncs it and renames it over FileName. Destroying the stream without
// Commit discards the temporary file: FileName stays as it was, byte for byte, also when
// a write failed (a full disk), the program raised on the way, or Commit itself failed.
// Readers of FileName see either the old file or the complete new one.
//
// On success the result is that of fmCreate (create or truncate). As there, a symbolic
// link is followed: the file it leads to is replaced and the link stays; extended
// attributes and ACLs are not carried over. A file the caller may not write is refused
// (EFCreateError, access denied), as fmCreate refuses it.
//
// Two targets are written in place instead, as careful editors do: a file with other hard
// links (a rename would leave them with the old contents), and a writable file in a
// directory without write permission (no temporary file can be made beside it). The new
// contents then collect in an unnamed scratch file ($TMPDIR or /tmp); Commit reserves the
// space they need in the target before it overwrites anything, so a full disk leaves the
// target as it was, and only an I/O error or a crash during that final write can leave it
// part old, part new. The target keeps its inode, owner and links.
//
// A target that exists but is no regular file (a FIFO, a device such as /dev/full) has
// no contents to keep: it is opened and written in place, Commit flushes and closes it,
// and destroying the stream without Commit drops what is still buffered. A FIFO without
// a reader fails to open (ENXIO) rather than block.
class TAtomicFileStream : public TFileStream {
 public:
  // Opens the temporary file; raises EFCreateError ("Cannot create file \"name\".
  // reason") when it cannot be made.
  explicit TAtomicFileStream(const String& FileName);
  ~TAtomicFileStream() override;

  // Puts the new contents in place. Raises EWriteError, with FileName unchanged and the
  // temporary file removed, when a write failed earlier or the flush, sync, close or
  // rename fails. Afterwards the stream is closed: reading or writing raises. A second
  // Commit does nothing.
  void Commit();

  struct Replacement;

 private:
  TAtomicFileStream(const String& FileName, std::unique_ptr<Replacement> R);

  std::unique_ptr<Replacement> FReplacement;
  bool FCommitted = false;
};

}  // namespace KYR_runtime
