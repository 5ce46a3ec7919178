// TAssocArray: entries, lookup and resolution (the XML form is in assoc_xml.cpp).
#include "KYR_dstruct_assoc.h"

#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include "KYR_streams_textnum.h"
#include "runtime/internal/ascii.h"

using namespace KYR_runtime;

namespace KYR_dstruct {

namespace {

using KYR_runtime::detail::AsciiLower;

// Stored equals Folded (already lower case) once Stored is folded too; no allocation.
bool EqualsFolded(const String& Stored, const String& Folded) {
  // A size mismatch rejects at once. Otherwise each stored character is folded on the fly, because
  // keys set through SetKeys are stored exactly as given.
  if (Stored.size() != Folded.size()) return false;
  for (size_t I = 0; I < Stored.size(); ++I)
    if (AsciiLower(Stored[I]) != Folded[I]) return false;
  return true;
}

// Booleans are not listed, so ResolveAsNumber returns 0.0 for them.
bool IsNumericKind(uint16_t Type) {
  switch (Type) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
      return true;
    default:
      return false;
  }
}

bool IsTextKind(uint16_t Type) {
  return Type == varString || Type == varUString;
}

}  // namespace

TAssocArray::TAssocArray(TComponent* AOwner) : TComponent(AOwner) {
  // Slots are preallocated, and only the first FNEntries of them hold entries.
  SetLength(DefaultGranularity);
}

TAssocArray::~TAssocArray() = default;

void TAssocArray::RaiseOutOfMemory() const {
  throw EKYRDStructError(KYR_kyrbase::ComponentMessage(*this, u"not enough memory"));
}

void TAssocArray::SetLength(int64_t NewLength) {
  // A negative length clamps to 0. A length beyond int32_t raises, since entries are indexed by
  // int32_t.
  if (NewLength < 0) NewLength = 0;
  if (NewLength > std::numeric_limits<int32_t>::max()) RaiseOutOfMemory();
  const size_t Old = FKeyArray.size();
  try {
    FKeyArray.resize(static_cast<size_t>(NewLength));
    FDataArray.resize(static_cast<size_t>(NewLength));
  } catch (const std::bad_alloc&) {
    FKeyArray.resize(Old);  // the values kept their length; shrinking cannot fail
    RaiseOutOfMemory();
  } catch (const std::length_error&) {
    FKeyArray.resize(Old);
    RaiseOutOfMemory();
  }
}

String TAssocArray::Folded(const String& Key) const {
  return FIgnoreCase ? LowerCase(Key) : Key;
}

int32_t TAssocArray::IndexOf(const String& FoldedKey) const {
  // A linear scan over the used slots; FoldedKey must already have gone through Folded.
  for (int32_t I = 0; I < FNEntries; ++I) {
    const String& Stored = FKeyArray[I];
    if (FIgnoreCase ? EqualsFolded(Stored, FoldedKey) : Stored == FoldedKey) return I;
  }
  return -1;
}

void TAssocArray::Append(String Key, Variant Value) {
  // A full array grows to one slot more than needed plus FGranularity. For example, 10 entries in
  // 10 slots with granularity 5 grow to 16 slots. There is no duplicate check here; Add and the
  // XML reader do that first.
  const int64_t Needed = int64_t{FNEntries} + 1;
  if (Needed > static_cast<int64_t>(FKeyArray.size()))
    SetLength(Needed + (FGranularity > 0 ? FGranularity : 0));
  FKeyArray[FNEntries] = std::move(Key);
  FDataArray[FNEntries] = std::move(Value);
  ++FNEntries;
}

void TAssocArray::Add(const String& Key, const Variant& Value) {
  String K = Folded(Key);
  const int32_t At = IndexOf(K);
  // An existing key keeps its stored spelling and only gets the new value.
  if (At >= 0) {
    FDataArray[At] = Value;
    return;
  }
  Append(std::move(K), Value);
}

bool TAssocArray::Remove(const String& Key) {
  const int32_t At = IndexOf(Folded(Key));
  if (At < 0) return false;
  const int32_t Last = FNEntries - 1;
  // The last entry fills the gap, so order is not kept. For example, removing entry 2 of 4 moves
  // entry 4 to position 2.
  if (At != Last) {
    FKeyArray[At] = std::move(FKeyArray[Last]);
    FDataArray[At] = std::move(FDataArray[Last]);
  }
  // The slot left behind releases what it held.
  FKeyArray[Last] = String();
  FDataArray[Last] = Variant();
  --FNEntries;
  return true;
}

void TAssocArray::Clear() {
  // Fresh arrays, so that the memory of removed entries goes back as well.
  const size_t Length = FGranularity > 0 ? static_cast<size_t>(FGranularity) : 0;
  std::vector<String> Keys;
  std::vector<Variant> Data;
  try {
    Keys.resize(Length);
    Data.resize(Length);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  } catch (const std::length_error&) {
    RaiseOutOfMemory();
  }
  FKeyArray.swap(Keys);
  FDataArray.swap(Data);
  FNEntries = 0;
}

Variant TAssocArray::Resolve(const String& Key) const {
  const int32_t At = IndexOf(Folded(Key));
  // A missing key yields Null.
  return At >= 0 ? FDataArray[At] : Variant::Null();
}

String TAssocArray::ResolveAsString(const String& Key) const {
  const Variant V = Resolve(Key);
  return V.IsNull() ? String() : V.ToString();
}

double TAssocArray::ResolveAsNumber(const String& Key) const {
  const Variant V = Resolve(Key);
  // Numeric kinds convert directly and texts are scanned as numbers. Null, empty, booleans and
  // other kinds give 0.0.
  if (IsNumericKind(V.VarType())) return V.ToDouble();
  if (IsTextKind(V.VarType()))
    return KYR_streams::ScanFPText(V.ToString(), true, KYR_kyrbase::dsBoth);
  return 0.0;
}

String TAssocArray::GetKeys(int32_t ix) const {
  return ix >= 1 && ix <= FNEntries ? FKeyArray[ix - 1] : String();
}

void TAssocArray::SetKeys(int32_t ix, const String& v) {
  // The key is stored unfolded and without a duplicate check.
  if (ix >= 1 && ix <= FNEntries) FKeyArray[ix - 1] = v;
}

Variant TAssocArray::GetValues(int32_t ix) const {
  // Out of range yields an empty-string value rather than the Null that Resolve gives.
  return ix >= 1 && ix <= FNEntries ? FDataArray[ix - 1] : Variant(String());
}

void TAssocArray::SetValues(int32_t ix, const Variant& v) {
  if (ix >= 1 && ix <= FNEntries) FDataArray[ix - 1] = v;
}

void TAssocArray::SwapEntries(TAssocArray& Other) noexcept {
  // Only the count and both arrays change places. Granularity and case setting stay with each
  // object, which lets ReadFromXMLStream install a scratch array's entries.
  std::swap(FNEntries, Other.FNEntries);
  FKeyArray.swap(Other.FKeyArray);
  FDataArray.swap(Other.FDataArray);
}

}  // namespace KYR_dstruct
