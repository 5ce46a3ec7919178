// TStringArray: the stable sorts with text and numeric keys.
//
// Every row's key is computed once: a number as a 64-bit integer that orders as the
// number, a text as its first eight bytes mapped through a byte table (big-endian, so
// that integer order is text order) with a reference to the full text in the pool. Most
// comparisons are then one integer comparison; ties compare the full texts through the
// same table, then the secondary keys, then the visible row, which makes the order total
// and so the sort stable.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <new>
#include <string_view>
#include <vector>

#include "KYR_dstruct_stringarray.h"
#include "internal/stringarray_pool.h"
#include "internal/stringarray_text.h"

namespace KYR_dstruct {

namespace {

using TByteTable = std::array<uint8_t, 256>;

// The text order of Sort as byte ranks: each byte is replaced by the rank of its
// ASCII-folded character among all of them, so that comparing ranks compares characters.
const TByteTable& TextRanks() {
  static const TByteTable Ranks = [] {
    const auto& Fold = detail::FoldedAnsiChars();
    std::array<KYR_runtime::Char, 256> Sorted = Fold;
    std::sort(Sorted.begin(), Sorted.end());
    const auto End = std::unique(Sorted.begin(), Sorted.end());
    TByteTable R{};
    for (size_t B = 0; B < 256; ++B)
      R[B] = static_cast<uint8_t>(std::lower_bound(Sorted.begin(), End, Fold[B]) - Sorted.begin());
    return R;
  }();
  return Ranks;
}

// Bytes with ASCII upper case folded to lower case, compared as bytes: the order of the
// cells that are no numbers under a numeric key.
const TByteTable& LowerBytes() {
  static const TByteTable Lower = [] {
    TByteTable L{};
    for (size_t B = 0; B < 256; ++B) L[B] = static_cast<uint8_t>(B >= 'A' && B <= 'Z' ? B + 32 : B);
    return L;
  }();
  return Lower;
}

// The first eight bytes of S through T, big-endian, missing bytes as 0.
uint64_t PrefixKey(std::string_view S, const TByteTable& T) {
  uint64_t Key = 0;
  for (size_t I = 0; I < 8; ++I)
    Key = Key << 8 | (I < S.size() ? T[static_cast<uint8_t>(S[I])] : 0u);
  return Key;
}

// Compares two texts through T: negative, 0 or positive; a text that is the start of
// another comes first.
int CompareThrough(std::string_view A, std::string_view B, const TByteTable& T) {
  const size_t N = std::min(A.size(), B.size());
  for (size_t I = 0; I < N; ++I) {
    if (A[I] == B[I]) continue;
    const int D = T[static_cast<uint8_t>(A[I])] - T[static_cast<uint8_t>(B[I])];
    if (D != 0) return D;
  }
  return A.size() < B.size() ? -1 : A.size() > B.size() ? 1 : 0;
}

// The cell as a number under a numeric key: blanks around dropped, a comma read as a
// point, a leading '+' allowed; false for text that is no number and for nan.
bool CellNumber(std::string_view Cell, double& Value) {
  const size_t B = Cell.find_first_not_of(' ');
  if (B == std::string_view::npos) return false;
  Cell = Cell.substr(B, Cell.find_last_not_of(' ') - B + 1);
  char S[256];  // cells hold at most 255 bytes
  const size_t N = std::min(Cell.size(), sizeof S);
  std::replace_copy(Cell.begin(), Cell.begin() + static_cast<std::ptrdiff_t>(N), S, ',', '.');
  const char* First = S + (S[0] == '+' ? 1 : 0);
  const auto [End, Err] = std::from_chars(First, S + N, Value);
  return Err == std::errc() && End == S + N && !std::isnan(Value);
}

// An unsigned integer that orders as the number (which is no nan); -0 and 0 are equal.
uint64_t NumberKey(double Value) {
  const auto Bits = std::bit_cast<uint64_t>(Value == 0 ? 0.0 : Value);
  return Bits >> 63 != 0 ? ~Bits : Bits | (uint64_t{1} << 63);
}

// A row's primary key (Key, and Ref for a text) and its visible row - 1.
struct TEntry {
  uint64_t Key;
  uint32_t Ref;
  uint32_t Row;
};

// A row's secondary key; IsText orders numbers before texts under a numeric key.
struct TSecondary {
  uint64_t Key;
  uint32_t Ref;
  uint32_t IsText;
};

}  // namespace

void TStringArray::StableSort(int32_t Col, int32_t ColSec, bool Ascending, TSortKey Key) {
  CheckNotSorting();
  const int32_t N = FNRow;
  if (N <= 1) return;
  const bool Numeric = Key == TSortKey::Numeric;
  const TByteTable& Table = Numeric ? LowerBytes() : TextRanks();
  auto CellRef = [&](int32_t c, int32_t r) -> uint32_t {
    const int32_t P = PhysRow(r);
    return c < 0 || c > FNCol || P == 0 ? 0 : Ref(c, P);
  };
  // Fills a key from a cell; true when the cell is a number under a numeric key.
  auto MakeKey = [&](uint32_t CellRef, uint64_t& Out) {
    const std::string_view Text = RefBytes(CellRef);
    double Value;
    if (Numeric && CellNumber(Text, Value)) {
      Out = NumberKey(Value);
      return true;
    }
    Out = PrefixKey(Text, Table);
    return false;
  };
  try {
    // Numbers fill the entries from the front, texts from the back (then put back in
    // visible order), so each group is sorted on its own with one kind of key.
    std::vector<TEntry> Entries(static_cast<size_t>(N));
    size_t Numbers = 0, Texts = static_cast<size_t>(N);
    for (int32_t r = 1; r <= N; ++r) {
      TEntry E{0, CellRef(Col, r), static_cast<uint32_t>(r - 1)};
      if (MakeKey(E.Ref, E.Key))
        Entries[Numbers++] = E;
      else
        Entries[--Texts] = E;
    }
    std::reverse(Entries.begin() + static_cast<std::ptrdiff_t>(Texts), Entries.end());
    std::vector<TSecondary> Secondary;
    if (ColSec >= 1) {
      Secondary.resize(static_cast<size_t>(N));
      for (int32_t r = 1; r <= N; ++r) {
        TSecondary& S = Secondary[static_cast<size_t>(r - 1)];
        S.Ref = CellRef(ColSec, r);
        S.IsText = MakeKey(S.Ref, S.Key) ? 0 : 1;
      }
    }
    auto CompareSecondary = [&](uint32_t RowA, uint32_t RowB) {
      const TSecondary& A = Secondary[RowA];
      const TSecondary& B = Secondary[RowB];
      if (A.IsText != B.IsText) return A.IsText < B.IsText ? -1 : 1;
      if (A.Key != B.Key) return A.Key < B.Key ? -1 : 1;
      return A.IsText != 0 ? CompareThrough(RefBytes(A.Ref), RefBytes(B.Ref), Table) : 0;
    };
    auto SortGroup = [&](size_t From, size_t To, bool TextKeys) {
      std::sort(Entries.begin() + static_cast<std::ptrdiff_t>(From),
                Entries.begin() + static_cast<std::ptrdiff_t>(To),
                [&](const TEntry& A, const TEntry& B) {
                  int C = A.Key < B.Key ? -1 : A.Key > B.Key ? 1 : 0;
                  if (C == 0 && TextKeys)
                    C = CompareThrough(RefBytes(A.Ref), RefBytes(B.Ref), Table);
                  if (C == 0 && ColSec >= 1) C = CompareSecondary(A.Row, B.Row);
                  if (C != 0) return Ascending ? C < 0 : C > 0;
                  return A.Row < B.Row;
                });
    };
    SortGroup(0, Numbers, false);
    SortGroup(Numbers, static_cast<size_t>(N), true);
    // Descending: the texts come before the numbers.
    if (!Ascending)
      std::rotate(Entries.begin(), Entries.begin() + static_cast<std::ptrdiff_t>(Numbers),
                  Entries.end());
    std::vector<int32_t> Order(static_cast<size_t>(N));
    for (size_t I = 0; I < Order.size(); ++I) Order[I] = FSortIx[Entries[I].Row];
    if (!std::equal(Order.begin(), Order.end(), FSortIx.begin())) FSortIdentity = false;
    std::copy(Order.begin(), Order.end(), FSortIx.begin());
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
  Changed();
}

}  // namespace KYR_dstruct
