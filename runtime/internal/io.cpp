// The per-thread I/O checking switch, IOResult and the pending error, and the error
// helpers of the Pascal-style file operations.
#include "internal/io.h"

#include <cerrno>
#include <system_error>

#include "KYR_runtime_numbers.h"
#include "KYR_runtime_textfile.h"
#include "sys/sys.h"

namespace KYR_runtime {

namespace {
// When true, IOFail raises at once; when false, the error is only recorded for IOResult to read.
thread_local bool tIOChecking = true;
// The pending I/O code of this thread; 0 means none.
thread_local int32_t tInOutRes = 0;
// The message of the pending code, raised with it when checking is on again.
thread_local String tInOutMessage;
}  // namespace

bool IOChecking() {
  return tIOChecking;
}

void SetIOChecking(bool On) {
  tIOChecking = On;
}

// Reading the code also clears it and its message, so a second call with no new failure yields 0.
int32_t IOResult() {
  int32_t Code = tInOutRes;
  tInOutRes = 0;
  tInOutMessage.clear();
  return Code;
}

// Saves the thread's switch, code and message, then starts the scope with checking off and nothing
// pending; the destructor puts all three back, so an error recorded inside the scope is lost
// unless IOResult reads it first.
LocalIOResult::LocalIOResult()
    : FPrevious(tIOChecking), FSavedCode(tInOutRes), FSavedMessage(std::move(tInOutMessage)) {
  tIOChecking = false;
  tInOutRes = 0;
  tInOutMessage.clear();
}

LocalIOResult::~LocalIOResult() {
  tIOChecking = FPrevious;
  tInOutRes = FSavedCode;
  tInOutMessage = std::move(FSavedMessage);
}

namespace detail {

// Err is a positive errno value; its text comes from the generic category.
String SystemReason(int Err) {
  String Text = Utf8ToString(std::error_code(Err, std::generic_category()).message());
  // Opening a FIFO for writing fails with ENXIO while no process reads it (the library
  // does not wait for a reader); the system's text does not tell.
  if (Err == ENXIO)
    Text += u" (for a FIFO: no process reads it, and writing does not wait for one)";
  return Text;
}

String IOErrorMessage(int32_t Code, const String& FileName, int Err) {
  String Text;
  switch (Code) {
    case ioFileNotFound:
      Text = u"File not found";
      break;
    case ioPathNotFound:
      Text = u"Path not found";
      break;
    case ioTooManyOpenFiles:
      Text = u"Too many open files";
      break;
    case ioAccessDenied:
      Text = u"Access denied";
      break;
    case ioFileExists:
      Text = u"File exists";
      break;
    case ioDiskReadError:
      // Err 0 means the data ran out rather than the system failing, so the message tells the two
      // apart.
      Text = Err ? u"Disk read error" : u"Read beyond end of file";
      break;
    case ioDiskWriteError:
      Text = u"Disk write error";
      break;
    case ioFileNotAssigned:
      Text = u"File not assigned";
      break;
    case ioFileNotOpen:
      Text = u"File not open";
      break;
    case ioFileNotOpenForInput:
      Text = u"File not open for input";
      break;
    case ioFileNotOpenForOutput:
      Text = u"File not open for output";
      break;
    case ioInvalidNumericFormat:
      Text = u"Invalid numeric format";
      break;
    default:
      Text = u"I/O error " + IntToStr(Code);
      break;
  }
  if (!FileName.empty()) Text += u": " + FileName;
  if (Err != 0) Text += u" (" + SystemReason(Err) + u")";
  return Text;
}

// With nothing pending the operation may go ahead. With checking off it is skipped (false) and the
// error stays pending; with checking on it is raised, and IOResult clears it first, so the next
// call proceeds.
bool IOBegin() {
  if (tInOutRes == 0) return true;
  if (!tIOChecking) return false;
  String Message = u"Earlier I/O error left pending: " +
                   (tInOutMessage.empty() ? IOErrorMessage(tInOutRes, String()) : tInOutMessage);
  int32_t Code = IOResult();
  throw EInOutError(Code, std::move(Message));
}

void IOFail(int32_t Code, const String& FileName, int Err) {
  // With checking off, the new code and message replace any earlier pending ones.
  if (tIOChecking) throw EInOutError(Code, IOErrorMessage(Code, FileName, Err));
  tInOutMessage = IOErrorMessage(Code, FileName, Err);
  tInOutRes = Code;
}

// Records whatever the switch says and never raises, so a destructor can call it; only building
// the message can fail.
void IORecord(int32_t Code, const String& FileName, int Err) noexcept {
  tInOutRes = Code;
  try {
    tInOutMessage = IOErrorMessage(Code, FileName, Err);
  } catch (...) {
    tInOutMessage.clear();  // out of memory: the code alone still tells
  }
}

// Err is a positive errno; any value not listed gives Fallback.
int32_t ErrnoToIOCode(int Err, int32_t Fallback) {
  switch (Err) {
    case ENOENT:
      return ioFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return ioPathNotFound;
    case EMFILE:
    case ENFILE:
      return ioTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EBADF:  // a descriptor opened without the access the operation needs
    case ETXTBSY:
      return ioAccessDenied;
    case EEXIST:
      return ioFileExists;
    default:
      return Fallback;
  }
}

int32_t OpenErrorCode(int Err, const std::string& Native, int32_t Fallback) {
  // ENOENT is split by whether the parent directory exists: "/a/b/c" with "/a/b" missing gives
  // ioPathNotFound, and with it present, ioFileNotFound.
  if (Err != ENOENT) return ErrnoToIOCode(Err, Fallback);
  size_t Slash = Native.rfind('/');
  // A name without a slash, or directly under the root, has no parent to check.
  if (Slash == std::string::npos || Slash == 0) return ioFileNotFound;
  sys::TFileStatus St;
  return sys::Stat(Native.substr(0, Slash), St) == 0 && St.Kind == sys::TFileKind::Directory
             ? ioFileNotFound
             : ioPathNotFound;
}

int OpenPascalFile(const String& FileName, uint32_t Flags, int32_t Fallback) {
  std::string Native = sys::NativeName(FileName);
  // Only with ofCreate may the file be made; otherwise it must already exist.
  int Fd = (Flags & sys::ofCreate) ? sys::Open(Native, Flags) : sys::OpenExisting(Native, Flags);
  if (Fd < 0) {
    IOFail(OpenErrorCode(-Fd, Native, Fallback), FileName, -Fd);
    // Reached only with checking off, since IOFail raises otherwise.
    return -1;
  }
  return Fd;
}

void EraseNamed(const String& FileName) {
  std::string Native = sys::NativeName(FileName);
  sys::TFileStatus St;
  // A read-only file is refused before unlinking, with ioAccessDenied and no system code.
  if (sys::LStat(Native, St) == 0 && sys::IsReadOnlyFile(St)) {
    IOFail(ioAccessDenied, FileName);
    return;
  }
  if (int Rc = sys::Unlink(Native); Rc != 0)
    IOFail(ErrnoToIOCode(-Rc, ioAccessDenied), FileName, -Rc);
}

}  // namespace detail

}  // namespace KYR_runtime
