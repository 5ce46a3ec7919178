// TStringArray: construction, the string pool, the row capacity, Resize, Clear,
// compaction and copying.
#include "KYR_dstruct_stringarray.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "internal/stringarray_pool.h"
#include "internal/stringarray_text.h"

namespace KYR_dstruct {

using namespace KYR_runtime;

namespace detail {

// Built once, on first use, as a function-local static; the stored byte is the index and the
// character it stands for is the value, so converting or comparing cell bytes needs a table lookup
// rather than a conversion call per byte.
const std::array<Char, 256>& AnsiChars() {
  static const std::array<Char, 256> Table = [] {
    std::array<Char, 256> T{};
    for (int B = 0; B < 256; ++B) T[B] = AnsiCharToChar(static_cast<uint8_t>(B));
    return T;
  }();
  return Table;
}

// Copies AnsiChars and lower-cases every entry. The sort, the stable sort's text ranks and the
// case-insensitive searches all read bytes through this table.
const std::array<Char, 256>& FoldedAnsiChars() {
  static const std::array<Char, 256> Table = [] {
    std::array<Char, 256> T = AnsiChars();
    for (Char& C : T) C = LoCase(C);
    return T;
  }();
  return Table;
}

}  // namespace detail

namespace {

// Makes room for N elements; grows geometrically so that row-by-row growth stays
// linear. Throws std::bad_alloc and then leaves V as it was.
template <class T>
void ReserveFor(std::vector<T>& V, size_t N) {
  if (N <= V.capacity()) return;
  // Grows by at least half the current capacity. For example, capacity 100 and N 101 reserve 150,
  // so a later row-by-row growth does not reallocate again.
  V.reserve(std::max(N, V.capacity() + V.capacity() / 2));
}

// Shrinks to N elements and gives memory back when most of it is unused.
template <class T>
void ShrinkTo(std::vector<T>& V, size_t N) {
  V.resize(N);
  // The 64 spare elements stop small vectors from being reallocated on every shrink. With capacity
  // 300 and N 100, 300 > 264 gives memory back; with capacity 200, 200 ≤ 264 keeps it.
  if (V.capacity() > 2 * N + 64) V.shrink_to_fit();
}

}  // namespace

TStringArray::TStringArray(TComponent* AOwner) : TComponent(AOwner) {
  try {
    bool Ok = true;
    // The table starts with one row. Rows come in steps of FAllocRowsBy, so the row capacity can
    // exceed the row count.
    FRAllocated = CapacityFor(1, Ok);
    // One window per column, counting column 0, so the array holds FNCol + 1 windows while
    // FColAttrib holds only FNCol entries.
    FPoiArray.resize(FNCol + 1);
    FColAttrib.assign(FNCol, 0);
    FRowAttrib.assign(FRAllocated, 0);
    FSortIx.resize(FRAllocated);
    for (int32_t I = 0; I < FRAllocated; ++I) FSortIx[I] = I + 1;
    FStgPool.push_back(std::make_unique<TStringPool>());
    // Pool offsets are 1-based, so a fresh block's first free offset is 1.
    FFirstFree.push_back(1);
    FNumPoolAddr = 1;
  } catch (const std::bad_alloc&) {
    throw EKYRDStructError(u"Class TStringArray: failed to initialize (out of memory)");
  }
}

TStringArray::~TStringArray() = default;

void TStringArray::RaiseOutOfMemory() {
  throw EKYRDStructError(u"Class TStringArray: not enough memory");
}

void TStringArray::NotifyTimes(int64_t Count) {
  // Without a handler nothing runs, so the large counts InsertRow and RemoveRow pass cost nothing.
  if (!FOnChange) return;
  for (int64_t I = 0; I < Count; ++I) Changed();
}

int64_t TStringArray::AllocatedBytes() const {
  // Counts capacities rather than sizes, and every pool block at its full PoolBlockSize.
  int64_t Bytes = static_cast<int64_t>(FStgPool.size()) * PoolBlockSize;
  Bytes += FStgPool.capacity() * sizeof(FStgPool[0]);
  Bytes += FFirstFree.capacity() * sizeof(int32_t);
  Bytes += FPoiArray.capacity() * sizeof(TColumnRefs);
  for (const TColumnRefs& Col : FPoiArray) Bytes += Col.Refs.capacity() * sizeof(uint32_t);
  Bytes += FSortIx.capacity() * sizeof(int32_t);
  Bytes += FRowAttrib.capacity() + FColAttrib.capacity();
  return Bytes;
}

int64_t TStringArray::PoolBytesUsed() const {
  int64_t Used = 0;
  // Offsets are 1-based, so F - 1 bytes are taken in each block. The count includes dead texts
  // left behind by overwrites until GarbageCollection.
  for (int32_t F : FFirstFree) Used += F - 1;
  return Used;
}

// --- Pool ---------------------------------------------------------------------------

uint32_t TStringArray::PlaceText(std::string_view Text) {
  const int32_t L = static_cast<int32_t>(Text.size());
  // FFitFrom[L] starts the search at the block that last took a text of length L. First-free
  // offsets only grow between resets of the hints, so the blocks in front of it cannot have room
  // for L either.
  for (int32_t B = FFitFrom[L]; B < FNumPoolAddr; ++B) {
    const int32_t F = FFirstFree[B];
    if (F + L >= PoolBlockSize) continue;
    uint8_t* P = FStgPool[B]->data() + (F - 1);
    P[0] = static_cast<uint8_t>(L);
    if (L > 0) std::memmove(P + 1, Text.data(), L);
    FFirstFree[B] = F + L + 1;
    FFitFrom[L] = B;
    // Each text is stored as a length byte followed by its bytes. A reference is (block index + 1)
    // << 16 | offset; block 2, offset 5 gives 0x00030005. A reference is therefore never 0, which
    // leaves 0 to mean a cell with no text.
    return (static_cast<uint32_t>(B + 1) << 16) | static_cast<uint32_t>(F);
  }
  if (FNumPoolAddr >= FMaxPoolBlocks)
    throw EKYRDStructError(u"Class TStringArray: the string pool is full (" +
                           IntToStr(FMaxPoolBlocks) + u" blocks of " + IntToStr(PoolBlockSize) +
                           u" bytes)");
  try {
    auto Block = std::make_unique<TStringPool>();
    // The new block holds the text at offsets 1..L+1, so the next free offset is L + 2.
    FFirstFree.push_back(L + 2);
    try {
      FStgPool.push_back(std::move(Block));
    } catch (...) {
      // Undoing the push keeps FFirstFree and FStgPool the same length when the block cannot be
      // added.
      FFirstFree.pop_back();
      throw;
    }
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
  // FNumPoolAddr only counts the block once both vectors hold it.
  const int32_t B = FNumPoolAddr++;
  uint8_t* P = FStgPool[B]->data();
  P[0] = static_cast<uint8_t>(L);
  if (L > 0) std::memmove(P + 1, Text.data(), L);
  FFitFrom[L] = B;
  return static_cast<uint32_t>(B + 1) << 16 | 1u;
}

uint32_t& TStringArray::CoveredRef(int32_t c, int32_t p) {
  TColumnRefs& Col = FPoiArray[c];
  std::vector<uint32_t>& Refs = Col.Refs;
  const int32_t Row = p - 1;  // 0-based
  // An empty window starts at the requested row.
  if (Refs.empty()) Col.Lo = Row;
  const auto Size = static_cast<int32_t>(Refs.size());
  // Filling a column row by row: the next row, with room reserved.
  if (Row == Col.Lo + Size && Refs.size() < Refs.capacity()) return Refs.emplace_back(0);
  try {
    if (Row >= Col.Lo + Size) {
      // Behind the window: grow at the back; the capacity never exceeds the row capacity.
      const size_t Need = static_cast<size_t>(Row - Col.Lo) + 1;
      if (Need > Refs.capacity()) {
        // Capping the reservation at FRAllocated - Lo keeps the window within the row capacity.
        const size_t Most = static_cast<size_t>(FRAllocated - Col.Lo);
        Refs.reserve(
            std::min(Most, std::max({Need, Refs.capacity() + Refs.capacity() / 2, size_t{4}})));
      }
      Refs.resize(Need, 0);
    } else if (Row < Col.Lo) {
      // In front of the window: grow at the front by at least half the window.
      const int32_t Extra = std::min(Col.Lo, std::max(Col.Lo - Row, Size / 2));
      // Building the wider window separately leaves the old window unchanged if allocation fails.
      std::vector<uint32_t> Wider;
      Wider.reserve(static_cast<size_t>(Size) + Extra);
      Wider.assign(static_cast<size_t>(Extra), 0);
      Wider.insert(Wider.end(), Refs.begin(), Refs.end());
      Refs.swap(Wider);
      Col.Lo -= Extra;
    }
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
  // The reference is only valid until the next call that can widen this column's window.
  return Refs[static_cast<size_t>(Row - Col.Lo)];
}

void TStringArray::TruncateColumn(TColumnRefs& Col, int32_t Rows) {
  if (Col.Refs.empty()) return;
  // Rows is the number of rows kept. A window that starts at or after that row is dropped whole;
  // with Lo 5, 10 references and Rows 8, three references remain.
  if (Col.Lo >= Rows) {
    Col = TColumnRefs();
    return;
  }
  if (Col.Lo + static_cast<int64_t>(Col.Refs.size()) > Rows)
    ShrinkTo(Col.Refs, static_cast<size_t>(Rows - Col.Lo));
}

void TStringArray::StoreText(int32_t c, int32_t p, std::string_view Text) {
  uint32_t& Cell = CoveredRef(c, p);
  // A new text that fits in the old place overwrites it. The bytes it leaves unused stay dead
  // until GarbageCollection, and a longer text gets a new place instead.
  if (Cell != 0 && RefBytes(Cell).size() >= Text.size()) {
    uint8_t* P = FStgPool[(Cell >> 16) - 1]->data() + ((Cell & 0xFFFF) - 1);
    P[0] = static_cast<uint8_t>(Text.size());
    if (!Text.empty()) std::memmove(P + 1, Text.data(), Text.size());
    return;
  }
  Cell = PlaceText(Text);
}

// --- Rows and capacity ---------------------------------------------------------------

int32_t TStringArray::CapacityFor(int64_t Nr, bool& Ok) const {
  const int64_t Step = std::max<int32_t>(FAllocRowsBy, 1);
  // Rounds up to a multiple of the step: with a step of 100, 250 rows need 300 and 300 rows need
  // 300. Ok turns false when the result would not fit in int32_t.
  const int64_t Cap = Step * ((Nr - 1) / Step + 1);
  Ok = Cap <= std::numeric_limits<int32_t>::max();
  return Ok ? static_cast<int32_t>(Cap) : 0;
}

void TStringArray::ReserveRows(int64_t NewCap) {
  // Only reserves memory, which may throw. CommitRows then resizes within the reserved room, so
  // InsertRow can fail before anything changes.
  ReserveFor(FSortIx, NewCap);
  ReserveFor(FRowAttrib, NewCap);
}

void TStringArray::CommitRows(int32_t NewCap) {
  // The columns' windows lie within the rows, which the new capacity holds.
  const int32_t Old = FRAllocated;
  if (NewCap >= Old) {
    FRowAttrib.resize(NewCap, 0);
    FSortIx.resize(NewCap);
    // New entries get the identity, which ResetSortIndex relies on when it skips its pass.
    for (int32_t I = Old; I < NewCap; ++I) FSortIx[I] = I + 1;
  } else {
    ShrinkTo(FRowAttrib, NewCap);
    ShrinkTo(FSortIx, NewCap);
  }
  FRAllocated = NewCap;
}

// Entries added by CommitRows are already the identity, so an index that is known to be
// the identity needs no pass (AddRow in a loop stays linear).
void TStringArray::ResetSortIndex() {
  if (!FSortIdentity)
    for (int32_t I = 0; I < static_cast<int32_t>(FSortIx.size()); ++I) FSortIx[I] = I + 1;
  FSortIdentity = true;
}

bool TStringArray::Resize(int32_t Nc, int32_t Nr) {
  CheckNotSorting();
  if (Nc == FNCol && Nr == FNRow) return true;
  // A non-positive size leaves the table unchanged and sends no notification.
  if (Nc <= 0 || Nr <= 0) return false;

  bool Ok = true;
  if (Nc != FNCol || Nr > FRAllocated) {
    // Reallocation: reserve everything first so that a failure changes nothing.
    const int32_t NewCap = CapacityFor(Nr, Ok);
    if (Ok) {
      try {
        FPoiArray.reserve(static_cast<size_t>(Nc) + 1);
        FColAttrib.reserve(Nc);
        ReserveFor(FSortIx, NewCap);
        ReserveFor(FRowAttrib, NewCap);
      } catch (const std::bad_alloc&) {
        // After a failed reservation the table stays as it was, but Changed still runs and false
        // is returned. AddRow reads the unchanged row count as the failure.
        Ok = false;
      }
    }
    if (Ok) {
      const int32_t KeptRows = std::min(FNRow, Nr);
      FPoiArray.resize(static_cast<size_t>(Nc) + 1);
      for (TColumnRefs& Col : FPoiArray) TruncateColumn(Col, KeptRows);
      // Clears the attributes of the rows that are dropped, while FNRow is still the old count.
      std::fill(FRowAttrib.begin() + KeptRows, FRowAttrib.begin() + FNRow, 0);
      CommitRows(NewCap);
      FColAttrib.resize(Nc, 0);
      FNCol = Nc;
      FNRow = Nr;
      ResetSortIndex();
    }
  } else {
    // Same columns, rows within the capacity: in place.
    const int32_t Lo = std::min(FNRow, Nr);
    const int32_t Hi = std::max(FNRow, Nr);
    // Rows beyond the old row count hold no text already.
    for (TColumnRefs& Col : FPoiArray) TruncateColumn(Col, Lo);
    // Covers both directions: rows being dropped when shrinking, and rows coming into use when
    // growing.
    std::fill(FRowAttrib.begin() + Lo, FRowAttrib.begin() + Hi, 0);
    FNRow = Nr;
    ResetSortIndex();
  }
  Changed();
  return Ok;
}

void TStringArray::SetNrCols(int32_t Value) {
  (void)Resize(Value, FNRow);
}

void TStringArray::SetNrRows(int32_t Value) {
  (void)Resize(FNCol, Value);
}

void TStringArray::Clear() {
  CheckNotSorting();
  // Every text goes, so one pool block is reused with offset 1, and the fit hints are reset
  // because the offsets went back.
  for (TColumnRefs& Col : FPoiArray) Col = TColumnRefs();
  std::fill(FRowAttrib.begin(), FRowAttrib.end(), 0);
  std::fill(FColAttrib.begin(), FColAttrib.end(), 0);
  ResetSortIndex();
  FStgPool.resize(1);
  FFirstFree.resize(1);
  FFirstFree[0] = 1;
  FNumPoolAddr = 1;
  ResetFitHints();
}

void TStringArray::GarbageCollection() {
  CheckNotSorting();
  std::unique_ptr<TStringPool> Scratch;
  try {
    // The scratch block is made before anything changes, so running out of memory leaves the pool
    // intact.
    Scratch = std::make_unique<TStringPool>();
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
  // Texts never change block, so only the offsets in the references change. Each pass scans every
  // reference, so the cost is blocks times references.
  for (int32_t B = 1; B <= FNumPoolAddr; ++B) {
    uint8_t* Image = Scratch->data();
    int32_t F = 1;
    for (TColumnRefs& Col : FPoiArray) {
      for (uint32_t& Ref : Col.Refs) {
        if (static_cast<int32_t>(Ref >> 16) != B) continue;
        const std::string_view Text = RefBytes(Ref);
        Image[F - 1] = static_cast<uint8_t>(Text.size());
        if (!Text.empty()) std::memcpy(Image + F, Text.data(), Text.size());
        Ref = static_cast<uint32_t>(B) << 16 | static_cast<uint32_t>(F);
        F += static_cast<int32_t>(Text.size()) + 1;
      }
    }
    // The old block becomes the scratch image for the next block.
    std::swap(FStgPool[B - 1], Scratch);
    FFirstFree[B - 1] = F;
  }
  // First-free offsets dropped, so the hints from before the compaction no longer hold.
  ResetFitHints();
}

// --- Copying -------------------------------------------------------------------------

void TStringArray::SwapContents(TStringArray& Other) noexcept {
  // Swaps the contents but not the event handlers or FSorting, which stay with each object.
  std::swap(FNCol, Other.FNCol);
  std::swap(FNRow, Other.FNRow);
  std::swap(FAllocRowsBy, Other.FAllocRowsBy);
  std::swap(FRAllocated, Other.FRAllocated);
  std::swap(FNumPoolAddr, Other.FNumPoolAddr);
  FFirstFree.swap(Other.FFirstFree);
  FPoiArray.swap(Other.FPoiArray);
  FSortIx.swap(Other.FSortIx);
  FStgPool.swap(Other.FStgPool);
  FRowAttrib.swap(Other.FRowAttrib);
  FColAttrib.swap(Other.FColAttrib);
  std::swap(FFitFrom, Other.FFitFrom);
  std::swap(FSortIdentity, Other.FSortIdentity);
}

void TStringArray::Assign(TPersistent* Source) {
  auto* Src = dynamic_cast<TStringArray*>(Source);
  if (Src == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  if (Src == this) return;
  CheckNotSorting();
  // The copy is built completely before the swap, so running out of memory leaves this table
  // unchanged. The old contents are freed with Copy.
  TStringArray Copy;
  try {
    Copy.FNCol = Src->FNCol;
    Copy.FNRow = Src->FNRow;
    Copy.FAllocRowsBy = Src->FAllocRowsBy;
    Copy.FRAllocated = Src->FRAllocated;
    Copy.FFirstFree = Src->FFirstFree;
    Copy.FPoiArray = Src->FPoiArray;
    Copy.FSortIx = Src->FSortIx;
    Copy.FRowAttrib = Src->FRowAttrib;
    Copy.FColAttrib = Src->FColAttrib;
    // Drops the block the temporary made for itself, so the copied references index the copied
    // blocks in the same order.
    Copy.FStgPool.clear();
    Copy.FStgPool.reserve(Src->FStgPool.size());
    for (const auto& Block : Src->FStgPool)
      Copy.FStgPool.push_back(std::make_unique<TStringPool>(*Block));
    Copy.FNumPoolAddr = Src->FNumPoolAddr;
    Copy.FFitFrom = Src->FFitFrom;
    Copy.FSortIdentity = Src->FSortIdentity;
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
  SwapContents(Copy);
}

void TStringArray::AssignTo(TPersistent* Dest) {
  // Falls back to the TPersistent behaviour when AssignToKindOf returns false.
  if (!KYR_kyrbase::AssignToKindOf(this, Dest)) TPersistent::AssignTo(Dest);
}

}  // namespace KYR_dstruct
