// The colour-array text file: a header line "first last", then one line of 8
// hexadecimal digits per element.
//
// File errors never escape these functions: they run with I/O checking off and turn
// every pending error code into their Boolean result, so no code is left pending for
// the caller's next file operation.
#include "KYR_kyrcolors_array.h"

#include <algorithm>

#include "internal/color_parts.h"

using namespace KYR_runtime;

namespace KYR_kyrcolors {

namespace {

// True when the last file operations failed; clears the pending code.
bool IOFailed() {
  return IOResult() != 0;
}

// The header line of elements First..Last, ordered and clamped to 1..Size first.
String HeaderLine(int32_t& First, int32_t& Last, int32_t Size) {
  if (First > Last) std::swap(First, Last);
  First = std::max(First, 1);
  Last = std::min(Last, Size);
  return IntToStr(First) + u" " + IntToStr(Last);
}

}  // namespace

bool TColorArray::WriteToOpenTextFile(TextFile& F, int32_t First, int32_t Last) const {
  const String Header = HeaderLine(First, Last, FNColors);
  LocalIOResult NoChecks;
  WriteLn(F, Header);
  if (IOFailed()) return false;
  for (int32_t Ix = First; Ix <= Last; ++Ix) {
    WriteLn(F, ColorToHexStr(FColArray[static_cast<size_t>(Ix - 1)]));
    if (IOFailed()) return false;
  }
  return true;
}

bool TColorArray::StoreOnStream(int32_t First, int32_t Last, KYR_runtime::TStream& Stream) const {
  // The lines as a text file writes them: Windows-1252 bytes (here all ASCII), CR LF.
  constexpr size_t Block = 64 * 1024;
  std::string Bytes = StringToAnsi(HeaderLine(First, Last, FNColors)) + "\r\n";
  auto Put = [&] {
    const auto Size = static_cast<int32_t>(Bytes.size());
    const bool Ok = Stream.Write(Bytes.data(), Size) == Size;
    Bytes.clear();
    return Ok;
  };
  for (int32_t Ix = First; Ix <= Last; ++Ix) {
    Bytes += StringToAnsi(ColorToHexStr(FColArray[static_cast<size_t>(Ix - 1)]));
    Bytes += "\r\n";
    if (Bytes.size() >= Block && !Put()) return false;
  }
  return Bytes.empty() || Put();
}

bool TColorArray::StoreOnFile(int32_t First, int32_t Last, const String& FileName) const {
  // An error code the caller left pending cannot fail the save, and stays pending.
  LocalIOResult NoChecks;
  TextFile F;
  SetTextEncoding(F, teCp1252);  // a stored format: its bytes never follow the default
  AssignFile(F, FileName);
  // The old file is replaced only when all of the new one is written: a failed write,
  // sync or rename leaves it as it was (CloseFile then discards the new contents).
  RewriteAtomic(F);
  if (IOFailed()) return false;
  bool Ok = WriteToOpenTextFile(F, First, Last);
  CloseFile(F);
  if (IOFailed()) Ok = false;
  return Ok;
}

bool TColorArray::ReadFromOpenTextFile(TextFile& F, bool AdjustSize) {
  LocalIOResult NoChecks;
  int32_t First = 0;
  int32_t Last = 0;
  Read(F, First);
  Read(F, Last);
  if (IOFailed()) return false;
  ReadLn(F);  // the rest of the header line
  if (IOFailed()) return false;

  // The size comes from the header alone (a file may hold just part of a scale), so it
  // is capped: a damaged header is not a request for gigabytes.
  if (AdjustSize && Last > MaxFileColors) return false;
  const int32_t NewSize = (AdjustSize && Last >= 1) ? Last : FNColors;
  if (Last > NewSize) {
    Changed();
    return false;
  }
  // Read every announced line before changing anything, so that a file that ends
  // early leaves the array (and its size) as it was. Only lines that land inside the
  // array are kept; the buffer grows with the lines actually present, never with the
  // numbers of a damaged header.
  std::vector<TColor> Values;
  int64_t Lines = 0;
  for (int64_t Ix = First; Ix <= Last; ++Ix, ++Lines) {
    const bool AtEnd = Eof(F);
    if (IOFailed() || AtEnd) return false;
    const String Line = ReadLn(F);
    if (IOFailed()) return false;
    if (Ix >= 1) Values.push_back(detail::ScanHexColor(Line));
  }
  // A file pays with its lines for the colours it makes the array grow to.
  if (NewSize > FNColors && NewSize > std::max<int64_t>(FileColorsFree, FileColorsPerLine * Lines))
    return false;

  if (AdjustSize) (void)Resize(Last);  // a Last below 1 keeps the size (see NewSize)
  int32_t Ix = std::max(First, 1);
  for (TColor Value : Values) SetColorElem(Ix++, Value);
  Changed();
  return true;
}

bool TColorArray::LoadFromFile(const String& FileName, bool AdjustSize) {
  LocalIOResult NoChecks;
  TextFile F;
  SetTextEncoding(F, teCp1252);  // a stored format: its bytes never follow the default
  AssignFile(F, FileName);
  Reset(F);
  if (IOFailed()) return false;
  const bool Ok = ReadFromOpenTextFile(F, AdjustSize);
  CloseFile(F);
  IOFailed();  // a failed close of a file that was only read loses nothing
  return Ok;
}

}  // namespace KYR_kyrcolors
