// Failure injection for tests: a fault plan makes chosen system calls of the layer in
// sys.h fail with a chosen errno, or makes reads and writes short, so that tests can show
// how the runtime reacts to a full disk, an I/O error or an interrupted call.
//
// A plan takes effect while a TFaultScope holds it, and only in the thread that made the
// scope: other threads' calls are untouched. Scopes nest; the inner plan rules. With no
// plan installed every call costs one thread-local load and one predictable branch.
//
// An injected fault replaces the real call (nothing is opened, read, written, renamed);
// only Close still closes the descriptor before it reports the fault, as Linux does. An
// injected EINTR is retried by the layer like a real one, so it is never seen above it.
//
// Not installed; internal to the library.
#pragma once

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace KYR_runtime::detail::sys {

// The calls a plan can act on.
enum class TSysOp : uint8_t {
  Open,  // also the temporary file of a replacement
  Read,
  Write,
  Seek,
  Truncate,
  Fsync,
  Close,
  Rename,
  Unlink,
  Stat,  // stat, lstat, fstat and the status of directory entries
  OpenDir,
  ReadDir,
  Sync,       // syncfs
  Link,       // giving an unnamed file its name
  Trash,      // moving a file to the trash (GIO)
  MimeQuery,  // content type and default application lookups (GIO)
  Print,      // connecting to the print server (libcups)
  Count
};

class TFaultPlan {
 public:
  static constexpr int32_t Every = -1;

  // Makes calls of Op fail with Error: Times calls (Every: all of them) after the next
  // Skip calls, counted from now.
  TFaultPlan& Fail(TSysOp Op, int Error, int32_t Times = 1, int32_t Skip = 0);
  // Makes reads or writes (Op is Read or Write) move at most MaxBytes (at least 1) bytes
  // per call, for Times calls after the next Skip ones.
  TFaultPlan& Short(TSysOp Op, int64_t MaxBytes, int32_t Times = Every, int32_t Skip = 0);

  // Calls of Op that reached the layer while the plan was installed, retries included.
  [[nodiscard]] int32_t Calls(TSysOp Op) const;
  // The faults injected into calls of Op (failures and shortened transfers).
  [[nodiscard]] int32_t Injected(TSysOp Op) const;

  // For the layer: counts a call of Op and decides it. Returns the errno to fail with,
  // or 0 to make the real call, with *Count cut down for a short transfer.
  int Decide(TSysOp Op, int64_t* Count);

 private:
  struct TRule {
    TSysOp Op;
    int Error;         // 0 for a short transfer
    int64_t MaxBytes;  // short transfers only
    int32_t First;     // index of the first call of Op it acts on
    int32_t Times;     // Every for all further calls
  };
  static constexpr size_t OpCount = static_cast<size_t>(TSysOp::Count);

  std::vector<TRule> FRules;
  std::array<int32_t, OpCount> FCalls{};
  std::array<int32_t, OpCount> FInjected{};
};

// Installs a plan for the calling thread for the scope's lifetime.
class TFaultScope {
 public:
  explicit TFaultScope(TFaultPlan& Plan);
  ~TFaultScope();
  TFaultScope(const TFaultScope&) = delete;
  TFaultScope& operator=(const TFaultScope&) = delete;

 private:
  TFaultPlan* FPrevious;
};

// The plan of the calling thread; null when none is installed.
extern constinit thread_local TFaultPlan* tFaultPlan [[gnu::tls_model("initial-exec")]];

// For the layer: 0 to make the real call of Op, or the errno of an injected fault.
inline int InjectedFault(TSysOp Op, int64_t* Count = nullptr) {
  TFaultPlan* Plan = tFaultPlan;
  if (Plan == nullptr) [[likely]]
    return 0;
  return Plan->Decide(Op, Count);
}

// For the layer: true when a path cannot be handed to the system (it holds a NUL byte,
// which would cut it short); such calls fail with -EILSEQ.
inline bool BadPath(const std::string& Path) {
  return Path.find('\0') != std::string::npos;
}

// For the layer: runs Call (a system call returning -1 with errno on failure) until it
// is not interrupted, the plan deciding each attempt first. The call's result or -errno.
template <class F>
int64_t Retry(TSysOp Op, int64_t* Count, F Call) {
  for (;;) {
    if (int Err = InjectedFault(Op, Count); Err != 0) {
      if (Err == EINTR) continue;
      return -Err;
    }
    const int64_t Result = Call();
    if (Result >= 0) return Result;
    if (errno != EINTR) return -errno;
  }
}

// For the layer: Retry for a call on the entry or path Name, which fails with -EILSEQ
// when Name holds a NUL byte.
template <class F>
int RetryAt(TSysOp Op, const std::string& Name, F Call) {
  if (BadPath(Name)) return -EILSEQ;
  return static_cast<int>(Retry(Op, nullptr, Call));
}

}  // namespace KYR_runtime::detail::sys
