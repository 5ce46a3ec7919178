// TAssocArray: string keys mapped to Variant values.
//
// Entries stand in insertion order in two parallel arrays (keys, values) and are found by
// linear search. With IgnoreCase (the default) keys compare after ASCII folding to lower
// case, and Add stores the folded key; without it keys compare exactly. Removing an entry
// moves the last entry into its place. The arrays grow in steps of Granularity entries:
// when an added entry does not fit, both take NumEntries + Granularity entries (a
// Granularity below 0 acts as 0, so an entry always fits). Positions in the interface are
// 1-based; out-of-range positions never raise: reads give "" (Keys) or a Variant holding
// "" (Values), writes are ignored. Nothing raises on its own account except growth
// without memory ("Component \"Name\": not enough memory", EKYRDStructError), which
// leaves the array as it was. The array has no change notification.
//
// XML form (WriteToXMLStream, ReadFromXMLStream). Plain ASCII, one element per line,
// lines ended by CR LF:
//
//   <?xml version="1.0" encoding="US-ASCII"?>          only when a header is requested
//   <assocarray id="DataID">
//    <numentries>3</numentries>                        NumEntries
//    <assoc key="alpha" type="ustring">some text</assoc>
//    <assoc key="n" type="int64">-9007199254740993</assoc>
//    <assoc key="x" type="double">0.1</assoc>
//   </assocarray>
//
// Entries are written in their order, keys as stored. The type names are empty, null,
// smallint, integer, single, double, currency, boolean, shortint, byte, word, longword,
// int64 and ustring (the Variant kinds, see KYR_runtime_variant.h). Values are written
// so that they read back exactly: integers in decimal, single, double and currency in
// the shortest text that reads back to the same binary value ("inf", "-inf" and "nan"
// included), booleans as True or False, empty and null with no content. Keys, texts and
// the identifier are escaped: "<", ">", "&" and the double quote as &lt; &gt; &amp;
// &quot;, every other character outside the printable ASCII range 32..126 as a decimal
// reference &#N; to its Unicode code point (a surrogate pair as one reference, a lone
// surrogate as its own code); blanks stay as they are, also at both ends. A reader also
// accepts &apos;, hexadecimal references &#xH;, blanks around numbers, and unescaped
// characters other than "<" and "&" (bytes 128..255 read as Windows-1252).
//
// Several arrays may follow each other on one stream; the identifier (compared exactly)
// selects one. Unknown elements inside an array are skipped. Reading gives false and
// leaves the array unchanged when the stream holds no complete array with the
// identifier, or when that array is damaged: numentries missing, repeated, after an entry
// or not equal to the number of entries; an entry without key or type, with an unknown
// type, a malformed reference, or a value that is no number of its type or out of its
// range; or two keys that compare equal under the array's current IgnoreCase. Keys are
// read as written (not folded), so an array reads back exactly as it was written. The
// declared count is only checked, never used to reserve memory: what a read takes follows
// what the stream holds.
#pragma once

#include <cstdint>
#include <vector>

#include "KYR_dstruct_error.h"
#include "KYR_kyrbase_core.h"

namespace KYR_dstruct {

using KYR_runtime::String;
using KYR_runtime::TComponent;
using KYR_runtime::TStream;
using KYR_runtime::Variant;

// String keys mapped to Variant values (see the top of this header).
class TAssocArray : public TComponent {
 public:
  // The Granularity of a new array.
  static constexpr int32_t DefaultGranularity = 1024;

  // An empty array with room for 1024 entries, Granularity 1024, IgnoreCase true and an
  // empty DataID. Raises EKYRDStructError when the arrays cannot be allocated.
  explicit TAssocArray(TComponent* AOwner = nullptr);
  ~TAssocArray() override;

  // --- Entries ---------------------------------------------------------------------

  // Replaces the value of the entry whose key equals Key; without one appends a new
  // entry (key folded when IgnoreCase is true).
  void Add(const String& Key, const Variant& Value);
  // Removes the entry whose key equals Key; the last entry takes its place. False when
  // there is none.
  [[nodiscard]] bool Remove(const String& Key);
  // Removes all entries; both arrays take Granularity entries (none when it is below 1).
  void Clear();

  // A copy of the value of the entry whose key equals Key, or Null.
  [[nodiscard]] Variant Resolve(const String& Key) const;
  // The value as text (Variant::ToString), or "" when there is no entry. A value with no
  // text form raises the Variant's conversion error.
  [[nodiscard]] String ResolveAsString(const String& Key) const;
  // The value as a number: numeric kinds converted, texts read from their start by the
  // floating-point text scanner (blanks first, "." or "," as separator, exponents, the
  // rest ignored, no number = 0, clamped to +-uc_MaxDouble); 0.0 for no entry and for
  // every other kind (Boolean, empty, null).
  [[nodiscard]] double ResolveAsNumber(const String& Key) const;

  // --- Positional access (ix 1..NumEntries) ------------------------------------------

  // The key of entry ix; "" out of range.
  [[nodiscard]] String GetKeys(int32_t ix) const;
  // Same as GetKeys.
  [[nodiscard]] String Keys(int32_t ix) const { return GetKeys(ix); }
  // Stores v as key of entry ix unchanged: no folding, no uniqueness check.
  void SetKeys(int32_t ix, const String& v);
  // The value of entry ix; a Variant holding "" out of range.
  [[nodiscard]] Variant GetValues(int32_t ix) const;
  // Same as GetValues.
  [[nodiscard]] Variant Values(int32_t ix) const { return GetValues(ix); }
  // Stores v as value of entry ix; ignored out of range.
  void SetValues(int32_t ix, const Variant& v);

  // The number of entries.
  [[nodiscard]] int32_t NumEntries() const { return FNEntries; }
  // The length of both arrays (entries in use and room for more).
  [[nodiscard]] int32_t Capacity() const { return static_cast<int32_t>(FKeyArray.size()); }

  // --- Settings ----------------------------------------------------------------------

  // The number of entries the arrays grow by.
  [[nodiscard]] int32_t Granularity() const { return FGranularity; }
  // Stored as given; see the top of this header for values below 1.
  void SetGranularity(int32_t Value) { FGranularity = Value; }
  // Whether keys compare without regard to ASCII case.
  [[nodiscard]] bool IgnoreCase() const { return FIgnoreCase; }
  // Affects later comparisons only; stored keys stay as they are.
  void SetIgnoreCase(bool Value) { FIgnoreCase = Value; }
  // The identifier the XML form uses when no other is given.
  [[nodiscard]] const String& DataID() const { return FDataID; }
  void SetDataID(const String& Value) { FDataID = Value; }

  // --- XML form (format: see the top of this header) ---------------------------------

  // Reads the first array with identifier DataID (the DataID property when the argument
  // is empty) from the current position of InStream and replaces all entries with it.
  // True on success, the stream left behind its closing tag; false (array unchanged)
  // when there is no such complete array or it is damaged. Errors of the stream raise.
  [[nodiscard]] bool ReadFromXMLStream(TStream& InStream, const String& DataID);
  // Writes all entries at the current position of OutStream under DataID (the DataID
  // property when the argument is empty), with the XML declaration line first when
  // CreateHeader is true. Errors of the stream raise (EWriteError).
  void WriteToXMLStream(TStream& OutStream, bool CreateHeader, const String& DataID) const;
  // Adds one entry per attribute of an attribute text (name=value pairs, the syntax of
  // the KYR_streams tag reader): the name is the key, the value becomes a text Variant
  // with references (&quot;, &#N; ...) resolved. Returns the number of attributes added,
  // or -1 (nothing added) when the text is malformed: a quote before "=", a second "=",
  // an "=" in a plain value, an empty name or a bad reference. An empty text gives 0.
  [[nodiscard]] int32_t AddXMLAttributes(const String& Attributes);

 private:
  // Key folded as the comparison in use needs it.
  [[nodiscard]] String Folded(const String& Key) const;
  // 0-based index of the entry whose key equals FoldedKey (already folded), or -1.
  [[nodiscard]] int32_t IndexOf(const String& FoldedKey) const;
  // Appends an entry without looking for its key, growing the arrays as Add does.
  void Append(String Key, Variant Value);
  // Gives both arrays NewLength entries; raises "not enough memory" and changes nothing
  // when that fails.
  void SetLength(int64_t NewLength);
  [[noreturn]] void RaiseOutOfMemory() const;
  void SwapEntries(TAssocArray& Other) noexcept;

  int32_t FNEntries = 0;
  std::vector<Variant> FDataArray;
  std::vector<String> FKeyArray;
  int32_t FGranularity = DefaultGranularity;
  bool FIgnoreCase = true;
  String FDataID;
};

}  // namespace KYR_dstruct
