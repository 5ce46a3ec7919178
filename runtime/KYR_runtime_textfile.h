// Pascal text files and untyped files, with I/O checking and IOResult.
//
// I/O checking is a per-thread switch, on by default: a failed operation raises
// EInOutError. With checking off the error code is recorded instead; IOResult returns
// it and clears it, and while a code is pending every further file operation of the
// thread does nothing (as the Pascal runtime's {$I-} mode); Eof then reports true so that
// reading loops end. A code still pending when checking is on again is raised by the next
// file operation, so it is never lost; its message names the file and the reason of the
// original failure and says that it was left pending.
//
// Messages read "<what failed>: <file name> (<the system's reason>)", for example
// "Disk write error: /data/out.txt (No space left on device)". Interrupted system calls
// are retried and never reported.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "KYR_runtime_objects.h"
#include "KYR_runtime_strings.h"

namespace KYR_runtime {

// Error codes reported by IOResult and EInOutError::ErrorCode.
inline constexpr int32_t ioFileNotFound = 2;
// A directory of the path does not exist.
inline constexpr int32_t ioPathNotFound = 3;
// Too many files are open.
inline constexpr int32_t ioTooManyOpenFiles = 4;
// Access denied (also a directory or a read-only file).
inline constexpr int32_t ioAccessDenied = 5;
// The file exists already (Rename onto an existing file).
inline constexpr int32_t ioFileExists = 80;
// Read error, also reading past the end.
inline constexpr int32_t ioDiskReadError = 100;
// Write error (a full disk too).
inline constexpr int32_t ioDiskWriteError = 101;
// No file name assigned.
inline constexpr int32_t ioFileNotAssigned = 102;
// The file is not open.
inline constexpr int32_t ioFileNotOpen = 103;
// The file is not open for reading.
inline constexpr int32_t ioFileNotOpenForInput = 104;
// The file is not open for writing.
inline constexpr int32_t ioFileNotOpenForOutput = 105;
// Text that is no number where one was read.
inline constexpr int32_t ioInvalidNumericFormat = 106;

// I/O checking (on by default): failures raise EInOutError; with it off they are recorded
// for IOResult instead. The switch and the pending code are per thread: each thread has
// its own, starts with checking on, and no thread sees another's setting or code.
[[nodiscard]] bool IOChecking();
// Turns I/O checking of this thread on or off.
void SetIOChecking(bool On);
// Returns the pending error code of this thread (0 when none) and clears it.
[[nodiscard]] int32_t IOResult();

// Turns I/O checking off for its lifetime and restores the previous setting.
class IOCheckingOff {
 public:
  IOCheckingOff() : FPrevious(IOChecking()) { SetIOChecking(false); }
  ~IOCheckingOff() { SetIOChecking(FPrevious); }
  IOCheckingOff(const IOCheckingOff&) = delete;
  IOCheckingOff& operator=(const IOCheckingOff&) = delete;

 private:
  bool FPrevious;
};

// For functions that report file errors through their own result: turns I/O checking off
// for its lifetime and gives the scope a clean IOResult. A code pending when the scope
// begins (left by the caller) is set aside, so it cannot make the scope's operations
// fail, and is pending again when the scope ends; codes the scope leaves pending are
// dropped then (the scope has reported them through its result).
class LocalIOResult {
 public:
  LocalIOResult();
  ~LocalIOResult();
  LocalIOResult(const LocalIOResult&) = delete;
  LocalIOResult& operator=(const LocalIOResult&) = delete;

 private:
  bool FPrevious;
  int32_t FSavedCode;
  String FSavedMessage;
};

// For functions that raise their file errors whatever the caller chose: turns I/O
// checking on for its lifetime, so that a failed file operation raises EInOutError. A
// code the caller left pending is set aside meanwhile (it cannot make the scope's
// operations fail) and is pending again afterwards.
class IOCheckingOn {
 public:
  IOCheckingOn() { SetIOChecking(true); }
  IOCheckingOn(const IOCheckingOn&) = delete;
  IOCheckingOn& operator=(const IOCheckingOn&) = delete;

 private:
  LocalIOResult FAside;  // constructed first: saves, restores at the end
};

// A text file: 8-bit text, Windows-1252 unless another encoding is chosen (below), lines
// written with CR LF; reading accepts CR LF, LF and a lone CR as line breaks. Output is buffered:
// CloseFile or Flush writes it and reports a failure. Closed automatically on destruction, which
// writes what is pending but cannot raise: a failure there is recorded as a pending code (see
// above), so the thread's next file operation raises it or IOResult returns it. A file opened by
// RewriteAtomic is discarded on destruction instead.
class TextFile {
 public:
  TextFile();
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  struct State;
  // The file's internal state, for the library's own use.
  [[nodiscard]] State& Impl() { return *FState; }

 private:
  std::unique_ptr<State> FState;
};

// --- Encodings ----------------------------------------------------------------------
// A text file reads and writes Windows-1252 (teCp1252), UTF-8 (teUtf8) or decides
// (teAuto). Windows-1252 is the default, so stored formats keep their bytes.
// - UTF-8 is read without loss: a byte that is no part of valid UTF-8 becomes
//   U+DC80..U+DCFF, as in file names (NativeToString), and is written back as that byte,
//   so text read and written again keeps its bytes. A character outside the Basic
//   Multilingual Plane is two characters (a surrogate pair), ReadChar delivers both.
// - A UTF-8 signature (EF BB BF) at the start of a file read as UTF-8 or automatically
//   is skipped (TextSignature tells); Rewrite writes one when SetTextSignature asked.
// - teAuto: Reset decides at the first byte that is not ASCII (ASCII reads the same
//   either way): UTF-8 after a signature or when the bytes read from there on (4 to 64
//   KiB) are valid UTF-8, else Windows-1252. Append takes the encoding the start of the
//   file shows; Rewrite writes UTF-8.

// The encoding of text files that have none of their own (initially teCp1252),
// process-wide; it applies when a file is opened.
void SetDefaultTextEncoding(TTextEncoding Encoding);
// The process-wide encoding SetDefaultTextEncoding set (initially teCp1252).
[[nodiscard]] TTextEncoding DefaultTextEncoding();
// F's own encoding, kept across AssignFile; an open file reads and writes in it from
// now on.
void SetTextEncoding(TextFile& F, TTextEncoding Encoding);
// The encoding of an open file (teAuto while an input file has shown only ASCII), or the
// one it will be opened with.
[[nodiscard]] TTextEncoding TextEncoding(TextFile& F);
// Whether Rewrite writes a UTF-8 signature first (when it writes UTF-8).
void SetTextSignature(TextFile& F, bool On);
// After Reset: whether a UTF-8 signature began the file (it was skipped). Otherwise what
// SetTextSignature set.
[[nodiscard]] bool TextSignature(TextFile& F);

// Sets the name of the file F opens; an open F is closed first.
void AssignFile(TextFile& F, const String& FileName);
// Opens for reading; an open file is closed and opened again at its start. A directory
// is error 5.
void Reset(TextFile& F);
// Creates or truncates for writing (an open file is closed first).
void Rewrite(TextFile& F);
// As Rewrite, but the assigned file is replaced only when the new contents are complete:
// they go to a temporary file in the same directory, which CloseFile syncs and renames
// over the assigned file (also a new Reset, Rewrite or Append of F closes it this way).
// If any write, the sync or the rename fails, CloseFile reports the error, removes the
// temporary file and the old file stays as it was, byte for byte; destroying or
// reassigning F before CloseFile discards the new contents. Details (links, permissions,
// FIFOs and devices, directories without write permission) as TAtomicFileStream.
void RewriteAtomic(TextFile& F);
// Opens an existing file for writing at its end; a missing file is an error.
void Append(TextFile& F);
// Writes what is pending and closes the file.
void CloseFile(TextFile& F);
// Writes what is pending of an output file; a closed file is error 103.
void Flush(TextFile& F);
// Deletes the assigned (closed) file; a read-only file is error 5 and stays.
void Erase(TextFile& F);
// True at the end of the file, and for a file open for writing; a closed file is error
// 103.
[[nodiscard]] bool Eof(TextFile& F);
// True at the end of a line or of the file.
[[nodiscard]] bool Eoln(TextFile& F);
// The rest of the current line without its line break; moves to the next line. At the
// end of the file the result is empty and no error.
String ReadLn(TextFile& F);
void ReadLn(TextFile& F, String& S);
// Moves to the next line, as ReadLn does, without keeping the rest of the current line:
// the memory it takes does not grow with the line's length.
void SkipLn(TextFile& F);
// One character, line-break characters included; U+001A at the end of the file.
Char ReadChar(TextFile& F);
// Reads one character into C, as ReadChar.
void Read(TextFile& F, Char& C);
// Skips blanks, tabs and line breaks, converts the following run of non-blank
// characters; anything that is no integer (a run of any length) raises error 106. At the end of the
// file, where no number follows, it is error 100 (read beyond the end) and Value is 0.
void Read(TextFile& F, int32_t& Value);
// Writes S without a line break.
void Write(TextFile& F, const String& S);
// Writes S and a line break (CR LF).
void WriteLn(TextFile& F, const String& S);
// Writes a line break (CR LF).
void WriteLn(TextFile& F);

// The file-open mode of untyped files (0 read, 1 write, 2 read-write), process-wide.
// Only its two low bits count; 3 opens for reading and writing. Not synchronised: change
// it only while no other thread opens an untyped file (Reset reads it).
extern uint8_t FileMode;
// Sets FileMode for its lifetime and restores the previous mode, also on exceptions.
class FileModeScope {
 public:
  // Sets FileMode to Mode.
  explicit FileModeScope(uint8_t Mode) : FSaved(FileMode) { FileMode = Mode; }
  ~FileModeScope() { FileMode = FSaved; }
  FileModeScope(const FileModeScope&) = delete;
  FileModeScope& operator=(const FileModeScope&) = delete;

 private:
  uint8_t FSaved;
};

// An untyped file of fixed-size records. Closed automatically on destruction.
class UntypedFile {
 public:
  UntypedFile();
  ~UntypedFile();
  UntypedFile(const UntypedFile&) = delete;
  UntypedFile& operator=(const UntypedFile&) = delete;
  struct State;
  // The file's internal state, for the library's own use.
  [[nodiscard]] State& Impl() { return *FState; }

 private:
  std::unique_ptr<State> FState;
};

// Sets the name of the file F opens; an open F is closed first.
void AssignFile(UntypedFile& F, const String& FileName);
// Opens an existing file with the access of FileMode.
void Reset(UntypedFile& F, int32_t RecSize = 128);
// Creates or truncates the file for reading and writing.
void Rewrite(UntypedFile& F, int32_t RecSize = 128);
// Closes the file; a closed file is error 103.
void CloseFile(UntypedFile& F);
// Reads up to Count records; AmtTransferred is the count of whole records read (fewer
// than Count at the end of the file). A failing read is reported, with AmtTransferred
// the records read before it.
void BlockRead(UntypedFile& F, void* Buf, int32_t Count, int32_t& AmtTransferred);
// Reads exactly Count records; a short read is error 100 (the bytes read stay in Buf).
void BlockRead(UntypedFile& F, void* Buf, int32_t Count);
// Writes Count records (short system writes are completed). A failing write (a full
// disk too) is reported, with AmtTransferred the whole records written before it.
void BlockWrite(UntypedFile& F, const void* Buf, int32_t Count, int32_t& AmtTransferred);
void BlockWrite(UntypedFile& F, const void* Buf, int32_t Count);
// Size and position in records.
[[nodiscard]] int64_t FileSize(UntypedFile& F);
// Position in records.
[[nodiscard]] int64_t FilePos(UntypedFile& F);
// Moves to record RecNo (from 0); a negative RecNo is error 100.
void Seek(UntypedFile& F, int64_t RecNo);
// True at or past the end of the file, and after an error.
[[nodiscard]] bool Eof(UntypedFile& F);
// Renames the assigned (closed) file; an existing NewName is error 80 and is left alone.
void Rename(UntypedFile& F, const String& NewName);
// Deletes the assigned (closed) file; a read-only file is error 5 and stays.
void Erase(UntypedFile& F);

}  // namespace KYR_runtime
