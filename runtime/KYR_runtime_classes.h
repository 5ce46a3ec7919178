// TStringList: an ordered list of strings.
#pragma once

#include <cstdint>
#include <vector>

#include "KYR_runtime_objects.h"

namespace KYR_runtime {

// An ordered list of strings, indexed from 0.
class TStringList : public TPersistent {
 public:
  TStringList() = default;
  // A list holding Items in order.
  TStringList(std::initializer_list<String> Items) : FItems(Items) {}

  // Appends S and returns its index.
  int32_t Add(const String& S);
  // The number of items.
  [[nodiscard]] int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Raises EListError for an index outside 0..Count-1.
  [[nodiscard]] const String& operator[](int32_t Index) const;
  // Same as operator[].
  [[nodiscard]] const String& Strings(int32_t Index) const { return (*this)[Index]; }
  // Replaces item Index by S; raises EListError for an index outside 0..Count-1.
  void SetStrings(int32_t Index, const String& S);
  // Inserts S before item Index (at the end when Index is Count); raises EListError
  // for an index outside 0..Count.
  void Insert(int32_t Index, const String& S);
  // Removes item Index; raises EListError for an index outside 0..Count-1.
  void Delete(int32_t Index);
  // Removes every item.
  void Clear() { FItems.clear(); }
  // Index of the first item equal to S, ignoring ASCII case; -1 when absent.
  [[nodiscard]] int32_t IndexOf(const String& S) const;
  // Items joined, each followed by CR LF.
  [[nodiscard]] String Text() const;
  // Replaces the items by the lines of S (line breaks CR LF, LF or CR).
  void SetText(const String& S);
  void Assign(TPersistent* Source) override;

  // Iteration over the items, for range-based for.
  [[nodiscard]] std::vector<String>::const_iterator begin() const { return FItems.begin(); }
  // The end of the iteration.
  [[nodiscard]] std::vector<String>::const_iterator end() const { return FItems.end(); }

 private:
  std::vector<String> FItems;
};

}  // namespace KYR_runtime
