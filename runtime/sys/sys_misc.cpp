// The system layer's time conversion, locale-bound conversions, memory hints and maps,
// and the terminal test.
#include "sys.h"

#include <locale.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <cwctype>

namespace KYR_runtime::detail::sys {

// --- Time --------------------------------------------------------------------------------

int32_t DosDateTimeFromTime(int64_t Time) {
  const time_t T = static_cast<time_t>(Time);
  struct tm Tm;
  // Times before 1980, or ones localtime_r cannot convert, give the earliest DOS value, 1980-01-01
  // 00:00:00: year offset 0, month 1 at bit 21 and day 1 at bit 16.
  if (::localtime_r(&T, &Tm) == nullptr || Tm.tm_year < 80) return (1 << 21) | (1 << 16);
  if (Tm.tm_year > 207) return static_cast<int32_t>(0xFF9FBF7Du);  // 2107-12-31 23:59:58
  // The year offset takes bits 25 to 31, month 21 to 24, day 16 to 20, hour 11 to 15 and minute 5
  // to 10. Seconds are halved into bits 0 to 4, with a leap second clamped to 59 first. For
  // example, 10:30:45 stores second 22, which reads back as 44.
  uint32_t Packed =
      (static_cast<uint32_t>(Tm.tm_year - 80) << 25) |
      (static_cast<uint32_t>(Tm.tm_mon + 1) << 21) | (static_cast<uint32_t>(Tm.tm_mday) << 16) |
      (static_cast<uint32_t>(Tm.tm_hour) << 11) | (static_cast<uint32_t>(Tm.tm_min) << 5) |
      static_cast<uint32_t>(std::min(Tm.tm_sec, 59) / 2);
  return static_cast<int32_t>(Packed);
}

bool TimeFromDosDateTime(int32_t Packed, int64_t& Time) {
  auto P = static_cast<uint32_t>(Packed);
  struct tm Tm = {};
  // The 5-bit seconds field doubles to at most 62, and the 5-bit hour field reaches 31, so the
  // range test below is needed.
  Tm.tm_sec = static_cast<int>(P & 0x1F) * 2;
  Tm.tm_min = static_cast<int>((P >> 5) & 0x3F);
  Tm.tm_hour = static_cast<int>((P >> 11) & 0x1F);
  Tm.tm_mday = static_cast<int>((P >> 16) & 0x1F);
  Tm.tm_mon = static_cast<int>((P >> 21) & 0x0F) - 1;
  Tm.tm_year = static_cast<int>(P >> 25) + 80;
  // The packed value carries no daylight-saving flag, so mktime decides it from the local rules.
  Tm.tm_isdst = -1;
  if (Tm.tm_sec > 59 || Tm.tm_min > 59 || Tm.tm_hour > 23 || Tm.tm_mday < 1 || Tm.tm_mon < 0 ||
      Tm.tm_mon > 11)
    return false;
  // The day is saved because mktime rewrites Tm in place.
  int Day = Tm.tm_mday;
  const time_t T = ::mktime(&Tm);
  // mktime normalises 31 February into March; such a date is invalid.
  if (T == static_cast<time_t>(-1) || Tm.tm_mday != Day) return false;
  Time = T;
  return true;
}

// --- Locale ------------------------------------------------------------------------------

namespace {

// The C.UTF-8 locale, created once; wide-character case mapping of glibc.
locale_t Utf8Locale() {
  static const locale_t L = [] {
    locale_t Loc = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    // The fallback is the plain C locale, used when C.UTF-8 cannot be created.
    return Loc != nullptr ? Loc : ::newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  }();
  return L;
}

// The "C" locale for number conversions, whatever locale the application has set.
locale_t CLocale() {
  static const locale_t L = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return L;
}

}  // namespace

char32_t UpperWide(char32_t C) {
  return static_cast<char32_t>(::towupper_l(static_cast<wint_t>(C), Utf8Locale()));
}

char32_t LowerWide(char32_t C) {
  return static_cast<char32_t>(::towlower_l(static_cast<wint_t>(C), Utf8Locale()));
}

long double StrToLongDoubleC(const char* Text) {
  return ::strtold_l(Text, nullptr, CLocale());
}

// --- Memory ------------------------------------------------------------------------------

void AdviseHugePages(void* Begin, size_t Bytes) {
#if defined(MADV_HUGEPAGE)
  constexpr uintptr_t Huge = uintptr_t{2} << 20;
  const auto Start = reinterpret_cast<uintptr_t>(Begin);
  // Only whole 2 MiB pages inside the range are advised. For example, Start 0x1000 and Bytes 5 MiB
  // give First 0x200000 and Last 0x400000, so one huge page.
  const uintptr_t First = (Start + Huge - 1) & ~(Huge - 1);
  const uintptr_t Last = (Start + Bytes) & ~(Huge - 1);
  if (Last > First) ::madvise(reinterpret_cast<void*>(First), Last - First, MADV_HUGEPAGE);
#else
  (void)Begin;
  (void)Bytes;
#endif
}

int MapReadOnly(int Fd, size_t Size, const void*& Map) {
  void* P = ::mmap(nullptr, Size, PROT_READ, MAP_PRIVATE, Fd, 0);
  if (P == MAP_FAILED) return -errno;
  ::madvise(P, Size, MADV_SEQUENTIAL);
  Map = P;
  return 0;
}

void Unmap(const void* Map, size_t Size) {
  ::munmap(const_cast<void*>(Map), Size);
}

void DropPages(const void* Begin, size_t Bytes) {
  const auto Page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto Start = reinterpret_cast<uintptr_t>(Begin);
  // Partly covered pages at either edge are left alone, so bytes outside the range are never
  // dropped.
  const uintptr_t First = (Start + Page - 1) / Page * Page;
  const uintptr_t Last = (Start + Bytes) / Page * Page;
  if (Last > First) ::madvise(reinterpret_cast<void*>(First), Last - First, MADV_DONTNEED);
}

bool IsTerminal(int Fd) {
  return ::isatty(Fd) == 1;
}

}  // namespace KYR_runtime::detail::sys
