// The byte-level literal scan that lets callers skip text before handing lines to TGrep.
#include "internal/grep_scan.h"

#include <cstring>
#include <utility>

#include "runtime/internal/ascii.h"

using namespace KYR_runtime;

namespace KYR_stringl {
namespace {

using KYR_runtime::detail::AsciiLower;
using KYR_runtime::detail::AsciiUpper;

// Whether the N bytes at T equal Needle, letters in either case when IgnoreCase. Needles
// are short and most candidates fail early: a plain loop beats a library call.
bool EqualAt(const unsigned char* T, const unsigned char* Needle, size_t N, bool IgnoreCase) {
  for (size_t I = 0; I < N; ++I) {
    const bool Equal = IgnoreCase ? AsciiLower(T[I]) == AsciiLower(Needle[I]) : T[I] == Needle[I];
    if (!Equal) return false;
  }
  return true;
}

}  // namespace

size_t FindLiteralBytes(std::string_view Text, size_t From, std::string_view Needle,
                        bool IgnoreCase) {
  const size_t N = Needle.size(), Size = Text.size();
  if (From > Size || Size - From < N) return std::string_view::npos;
  if (N == 0) return From;
  const auto* T = reinterpret_cast<const unsigned char*>(Text.data());
  const auto* Nd = reinterpret_cast<const unsigned char*>(Needle.data());
  // A needle byte in both cases when case is ignored and it is a letter, else itself twice.
  auto Cases = [&](unsigned char C) -> std::pair<Char, Char> {
    if (!IgnoreCase) return {C, C};
    return {AsciiLower(C), AsciiUpper(C)};
  };
  const auto [F1, F2] = Cases(Nd[0]);
  if (N == 1 && F1 == F2) {
    const void* Hit = std::memchr(T + From, Nd[0], Size - From);
    return Hit ? static_cast<size_t>(static_cast<const unsigned char*>(Hit) - T)
               : std::string_view::npos;
  }
  // Candidates hold the needle's first and last byte (the vector scans of the matcher,
  // whose positions count from 1); the bytes between are compared then.
  const auto [L1, L2] = Cases(Nd[N - 1]);
  const int64_t Last = static_cast<int64_t>(Size - N) + 1;  // the last start that fits
  for (int64_t P = static_cast<int64_t>(From) + 1; P <= Last; ++P) {
    P = N == 1 ? detail::FindChar(T, P, Last, F1, F2)
               : detail::FindPair(T, P, Last, F1, F2, L1, L2, static_cast<int64_t>(N) - 1);
    if (P > Last) break;
    if (EqualAt(T + P - 1, Nd, N, IgnoreCase)) return static_cast<size_t>(P - 1);
  }
  return std::string_view::npos;
}

}  // namespace KYR_stringl
