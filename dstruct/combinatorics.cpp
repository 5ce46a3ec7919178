// Combinations, permutations and the nearest array value.
#include "KYR_dstruct_combinatorics.h"

#include <algorithm>
#include <bitset>
#include <cmath>

#include "KYR_univconst.h"

namespace KYR_dstruct {

namespace {

// True when c holds k = c[0] >= 1 strictly increasing numbers of 1..n.
bool IsCombination(const TCombination& c, int32_t n) {
  const int32_t k = c[0];
  if (k == 0 || n > 255 || k > n) return false;
  if (c[1] < 1 || c[k] > n) return false;
  for (int32_t p = 1; p < k; ++p)
    if (c[p] >= c[p + 1]) return false;
  return true;
}

// True when a[1..n] holds each number of 1..n = a[0] once.
bool IsPermutation(const TCombination& a) {
  const int32_t n = a[0];
  std::bitset<256> Seen;
  for (int32_t i = 1; i <= n; ++i) {
    if (a[i] < 1 || a[i] > n || Seen[a[i]]) return false;
    Seen[a[i]] = true;
  }
  return true;
}

}  // namespace

bool NextCombination(TCombination& c, int32_t n) {
  if (!IsCombination(c, n)) return false;
  const int32_t k = c[0];
  for (int32_t p = k; p >= 1; --p) {
    if (c[p] < n - k + p) {
      ++c[p];
      for (int32_t q = p + 1; q <= k; ++q) c[q] = static_cast<uint8_t>(c[q - 1] + 1);
      return true;
    }
  }
  return false;
}

// Level m (from n down) moves the number v = n + 1 - m one place right within a[1..m].
// When v stands at m already, level m - 1 takes the step and v then goes to the front
// of a[1..m]. Levels below 2 have no step left.
bool NextPermutation(TCombination& a) {
  const int32_t n = a[0];
  if (n < 2 || !IsPermutation(a)) return false;
  const auto Begin = a.begin() + 1;
  int32_t m = n;
  for (; m >= 2; --m) {
    const auto v = static_cast<uint8_t>(n + 1 - m);
    const auto i = static_cast<int32_t>(std::find(Begin, Begin + n, v) - Begin) + 1;
    if (i < m) {
      std::swap(a[i], a[i + 1]);
      break;
    }
    if (i > m) return false;  // cannot happen in a permutation; never leave the range
  }
  if (m < 2) return false;
  // Each level above the one that stepped brings its number from position L (the end
  // of its range) to the front.
  for (int32_t L = m + 1; L <= n; ++L) std::rotate(Begin, Begin + (L - 1), Begin + L);
  return true;
}

int32_t IndexOfNearestArrayValue(double Value, std::span<const double> Values) {
  double Best = static_cast<double>(KYR_univconst::uc_MaxDouble);
  int32_t Result = -1;
  for (size_t i = 0; i < Values.size(); ++i) {
    const double d = std::fabs(Values[i] - Value);
    if (d < Best) {
      Best = d;
      Result = static_cast<int32_t>(i);
    }
  }
  return Result;
}

int32_t IndexOfNearestArrayValue(int32_t Value, std::span<const int32_t> Values) {
  double Best = static_cast<double>(KYR_univconst::uc_MaxDouble);
  int32_t Result = -1;
  for (size_t i = 0; i < Values.size(); ++i) {
    const int64_t Diff = int64_t{Values[i]} - Value;
    const double d = static_cast<double>(Diff < 0 ? -Diff : Diff);
    if (d < Best) {
      Best = d;
      Result = static_cast<int32_t>(i);
    }
  }
  return Result;
}

}  // namespace KYR_dstruct
