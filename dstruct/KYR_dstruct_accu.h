// TStringAccu: counts how often each distinct string was added, keeping the strings in
// the order of their first appearance.
#pragma once

#include <cstdint>
#include <vector>

#include "KYR_dstruct_error.h"

namespace KYR_dstruct {

using KYR_runtime::String;
using KYR_runtime::TComponent;

// Counts how often each distinct string was added (see the top of this header).
class TStringAccu : public TComponent {
 public:
  // An empty accumulator.
  explicit TStringAccu(TComponent* AOwner = nullptr);

  // The number of distinct strings.
  [[nodiscard]] int32_t Size() const { return FSize; }
  // Counts AString once more: an equal string (exact, case-sensitive) found by a linear
  // search from the first entry gets its count raised (it stops at 2147483647),
  // otherwise AString is appended with count 1. Raises EKYRDStructError (accumulator
  // unchanged) without memory.
  void Add(const String& AString);
  // Forgets every string.
  void Clear();

  // Distinct string ix (1..Size); empty when out of range.
  [[nodiscard]] String GetString(int32_t ix) const;
  // Same as GetString.
  [[nodiscard]] String Elem(int32_t ix) const { return GetString(ix); }
  // How often string ix (1..Size) was added; 0 when out of range.
  [[nodiscard]] int32_t GetCount(int32_t ix) const;
  // Same as GetCount.
  [[nodiscard]] int32_t Count(int32_t ix) const { return GetCount(ix); }

 private:
  int32_t FSize = 0;
  std::vector<String> FStrArray;
  std::vector<int32_t> FCntArray;
};

}  // namespace KYR_dstruct
