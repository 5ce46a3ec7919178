// Combinatorics and nearest-value search: stepping through the k-element combinations
// and the permutations of 1..n in a caller-owned array, and finding the array element
// nearest to a value.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace KYR_dstruct {

// Element 0 holds the count (k for a combination, n for a permutation); elements
// 1..count hold the arrangement: k distinct numbers of 1..n in increasing order, or each
// number of 1..n once.
using TCombination = std::array<uint8_t, 256>;

// Replaces the combination in c (k = c[0] numbers of 1..n) by its successor in
// lexicographic order: from 1, 2, ..., k the calls visit every k-subset once and end at
// n - k + 1, ..., n. False, with c unchanged, after the last one, and for an array that
// is no combination of 1..n (k = 0, k > n, n > 255, numbers out of order or range).
[[nodiscard]] bool NextCombination(TCombination& c, int32_t n);
// Replaces the permutation of 1..n (n = a[0]) in a by its successor: from the identity
// the calls visit all n! permutations once, moving 1 a place to the right at each step
// and the next numbers when it has reached the end, and end at n, n - 1, ..., 1. False,
// with a unchanged, after the last one, for n below 2, and for an array that is no
// permutation of 1..n.
[[nodiscard]] bool NextPermutation(TCombination& a);

// The 0-based index of the element nearest to Value (the first of equally near ones);
// -1 for an empty array. Elements at a distance of 1.7e308 or more (and NaN) are never
// chosen.
[[nodiscard]] int32_t IndexOfNearestArrayValue(double Value, std::span<const double> Values);
// The same for integers; the distance is the exact difference, without wrap-around.
[[nodiscard]] int32_t IndexOfNearestArrayValue(int32_t Value, std::span<const int32_t> Values);

}  // namespace KYR_dstruct
