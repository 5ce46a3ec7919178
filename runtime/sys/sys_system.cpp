// The system layer's information calls: environment, free space, the directory of the
// shared libraries, processors, the monotonic clock and the scheduling of the calling
// thread.
#include "sys.h"

#include <link.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string_view>

#include "sys_faults.h"

extern char** environ;

namespace KYR_runtime::detail::sys {

// --- Environment -------------------------------------------------------------------------

std::string EnvironmentBlock() {
  std::string Block;
  for (char** Entry = environ; Entry != nullptr && *Entry != nullptr; ++Entry) {
    if (**Entry == '\0') continue;  // an empty entry would end the block early
    Block += *Entry;
    Block += '\0';
  }
  Block += '\0';
  return Block;
}

bool EnvironmentValue(const char* Name, std::string& Value) {
  const char* Found = ::getenv(Name);
  if (Found == nullptr) return false;
  Value = Found;
  return true;
}

// --- File systems ------------------------------------------------------------------------

int64_t FreeBytes(const std::string& Path) {
  if (BadPath(Path)) return -EILSEQ;
  struct statvfs Info;
  const int64_t Rc = Retry(TSysOp::Stat, nullptr, [&] { return ::statvfs(Path.c_str(), &Info); });
  if (Rc < 0) return Rc;
  constexpr uint64_t Max = std::numeric_limits<int64_t>::max();
  const uint64_t Blocks = Info.f_bavail;
  const uint64_t Size = Info.f_frsize != 0 ? Info.f_frsize : Info.f_bsize;
  if (Size != 0 && Blocks > Max / Size) return static_cast<int64_t>(Max);
  return static_cast<int64_t>(Blocks * Size);
}

// --- Shared libraries ----------------------------------------------------------------------

std::string SharedLibraryDir() {
  std::string Loaded;
  // The loader's list of loaded objects names the C library with the path it came from.
  ::dl_iterate_phdr(
      [](dl_phdr_info* Info, size_t, void* Data) {
        const std::string_view Path = Info->dlpi_name != nullptr ? Info->dlpi_name : "";
        const size_t Slash = Path.rfind('/');
        if (Slash == std::string_view::npos || !Path.substr(Slash + 1).starts_with("libc.so"))
          return 0;
        *static_cast<std::string*>(Data) = Path.substr(0, Slash);
        return 1;
      },
      &Loaded);
  // /lib is a link to /usr/lib on merged systems: name the directory itself.
  std::string Resolved;
  if (Loaded.empty() || RealPath(Loaded, Resolved) != 0) return Loaded;
  return Resolved;
}

// --- Processors and time -----------------------------------------------------------------

int32_t ProcessorCount() {
  const long N = ::sysconf(_SC_NPROCESSORS_ONLN);
  return N < 1 ? 1 : static_cast<int32_t>(std::min<long>(N, std::numeric_limits<int32_t>::max()));
}

int64_t MonotonicNanoseconds() {
  struct timespec T;
  ::clock_gettime(CLOCK_MONOTONIC, &T);
  return static_cast<int64_t>(T.tv_sec) * 1'000'000'000 + T.tv_nsec;
}

int64_t WallClockMilliseconds() {
  struct timespec T;
  ::clock_gettime(CLOCK_REALTIME, &T);
  return static_cast<int64_t>(T.tv_sec) * 1000 + T.tv_nsec / 1'000'000;
}

// --- Scheduling ----------------------------------------------------------------------------

namespace {

// The nice value belongs to the thread on Linux; its id addresses it.
bool SetNice(int Nice) {
  return ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), Nice) == 0;
}

bool SetPolicy(int Policy, int Priority) {
  sched_param Param{};
  Param.sched_priority = Priority;
  return ::pthread_setschedparam(::pthread_self(), Policy, &Param) == 0;
}

bool IsRealTime(int Policy) {
  return Policy == SCHED_FIFO || Policy == SCHED_RR;
}

// The soft limit of Resource, or 0 when it cannot be read.
uint64_t SoftLimit(int Resource) {
  struct rlimit Limit;
  if (::getrlimit(Resource, &Limit) != 0) return 0;
  return Limit.rlim_cur;
}

// Tries the highest SCHED_FIFO priority, then the highest RLIMIT_RTPRIO allows, keeping
// a higher real-time priority the thread already has.
bool RaiseToRealTime(const TThreadPriority& Saved) {
  const int Max = ::sched_get_priority_max(SCHED_FIFO);
  const int Have = IsRealTime(Saved.Policy) ? Saved.RtPriority : 0;
  if (Max <= Have) return Max > 0;
  if (SetPolicy(SCHED_FIFO, Max)) return true;
  const int Allowed = static_cast<int>(std::min<uint64_t>(SoftLimit(RLIMIT_RTPRIO), Max));
  return Allowed > Have && SetPolicy(SCHED_FIFO, Allowed);
}

// Lowers the nice value as far as privilege or RLIMIT_NICE (which allows 20 - limit)
// permits.
void LowerNice(int Current) {
  if (Current <= -20 || SetNice(-20)) return;
  const int Lowest = 20 - static_cast<int>(std::min<uint64_t>(SoftLimit(RLIMIT_NICE), 40));
  if (Lowest < Current) (void)SetNice(Lowest);
}

}  // namespace

TThreadPriority CurrentThreadPriority() {
  TThreadPriority P;
  sched_param Param{};
  if (::pthread_getschedparam(::pthread_self(), &P.Policy, &Param) == 0)
    P.RtPriority = Param.sched_priority;
  errno = 0;
  const int Nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
  P.Nice = (Nice == -1 && errno != 0) ? 0 : Nice;
  return P;
}

TThreadPriority RaiseThreadPriority() {
  const TThreadPriority Saved = CurrentThreadPriority();
  if (!RaiseToRealTime(Saved)) LowerNice(Saved.Nice);
  return Saved;
}

void RestoreThreadPriority(const TThreadPriority& Saved) {
  const TThreadPriority Now = CurrentThreadPriority();
  if (Now.Policy != Saved.Policy || Now.RtPriority != Saved.RtPriority)
    (void)SetPolicy(Saved.Policy, Saved.RtPriority);
  if (Now.Nice != Saved.Nice) (void)SetNice(Saved.Nice);
}

}  // namespace KYR_runtime::detail::sys
