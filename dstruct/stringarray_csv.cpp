// TStringArray: the CSV form (described in KYR_dstruct_stringarray.h).
//
// Loading parses the text twice: the first pass finds the dimensions and any error, so
// that nothing is built for a text that is refused; the second stores the fields into a
// scratch table, which replaces the contents only when it is complete.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KYR_dstruct_stringarray.h"
#include "internal/stringarray_pool.h"
#include "stringl/internal/lanes.h"

namespace KYR_dstruct {

namespace {

using KYR_runtime::Char;

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
// The most records and columns a table can take (a row count must stay below INT32_MAX).
constexpr size_t MaxRecords = static_cast<size_t>(INT32_MAX) - 1;
constexpr size_t MaxColumns = static_cast<size_t>(INT32_MAX);
// Every this many records the reader reports progress.
constexpr size_t ProgressEvery = 0x10000;
// Output collects this many bytes before it is written to the stream.
constexpr size_t WriteChunk = size_t{1} << 20;

// The first comma, CR or LF in Text at or after I, or Text.size() when there is none;
// sixteen bytes at a time where the processor has vectors.
size_t FieldStop(std::string_view Text, size_t I) {
  const char* const T = Text.data();
  const char* const E = T + Text.size();
  const char* P = T + I;
#if defined(__SSE2__)
  using V = KYR_stringl::detail::TLanes<char>;
  const __m128i Comma = V::Splat(u','), Cr = V::Splat(u'\r'), Lf = V::Splat(u'\n');
  const char* Hit = KYR_stringl::detail::FindInSpan(T, P, E, [&](const char* At) {
    const __m128i X = V::Load(At);
    return V::Mask(
        _mm_or_si128(_mm_or_si128(V::Equal(X, Comma), V::Equal(X, Cr)), V::Equal(X, Lf)));
  });
  if (Hit != nullptr) return static_cast<size_t>(Hit - T);
#endif
  while (P < E && *P != ',' && *P != '\r' && *P != '\n') ++P;
  return static_cast<size_t>(P - T);
}

// Parses RFC 4180 records (the rules are in the header). OnField(Row, Column, Text,
// Offset) receives every field, rows and columns counted from 0, with the offset in Text
// where the field starts. A quoted field without its closing quote raises
// EKYRDStructError naming the line it starts on. Returns the number of records.
template <class F>
size_t ParseCsv(std::string_view Text, F&& OnField) {
  auto NextStop = [&](size_t I) { return FieldStop(Text, I); };
  auto Breaks = [&](size_t From, size_t To) {
    int64_t N = 0;
    for (size_t I = From; I < To; ++I)
      N += Text[I] == '\n' || (Text[I] == '\r' && (I + 1 >= To || Text[I + 1] != '\n'));
    return N;
  };
  if (Text.empty()) return 0;
  std::string Quoted;
  size_t Row = 0, Col = 0, I = 0;
  int64_t Line = 1;
  for (;;) {
    std::string_view Field;
    const size_t Start = I;
    if (I < Text.size() && Text[I] == '"') {
      const int64_t StartLine = Line;
      Quoted.clear();
      for (++I;;) {
        const void* Q = std::memchr(Text.data() + I, '"', Text.size() - I);
        if (Q == nullptr)
          throw EKYRDStructError(u"line " + KYR_runtime::IntToStr(StartLine) +
                                 u": quoted field without its closing quote");
        const size_t At = static_cast<size_t>(static_cast<const char*>(Q) - Text.data());
        Line += Breaks(I, At);
        Quoted.append(Text.substr(I, At - I));
        I = At + 1;
        if (I >= Text.size() || Text[I] != '"') break;
        Quoted += '"';
        ++I;
      }
      const size_t End = NextStop(I);
      Quoted.append(Text.substr(I, End - I));
      I = End;
      Field = Quoted;
    } else {
      const size_t End = NextStop(I);
      Field = Text.substr(I, End - I);
      I = End;
    }
    OnField(Row, Col, Field, Start);
    if (I >= Text.size()) return Row + 1;
    if (Text[I] == ',') {
      ++I;
      ++Col;
      continue;
    }
    I += Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n' ? 2 : 1;
    ++Line;
    ++Row;
    Col = 0;
    if (I >= Text.size()) return Row;
  }
}

bool IsAscii(std::string_view Bytes) {
  return std::all_of(Bytes.begin(), Bytes.end(),
                     [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

// What a byte asks of a CSV field on output: quotes around the field, or conversion.
enum : uint8_t { kQuote = 1, kNonAscii = 2 };
constexpr auto FieldByteClass = [] {
  std::array<uint8_t, 256> T{};
  T[','] = T['"'] = T['\r'] = T['\n'] = kQuote;
  for (size_t B = 0x80; B < 0x100; ++B) T[B] = kNonAscii;
  return T;
}();

// The kQuote and kNonAscii bits of the bytes of S (cells are short: one table lookup per
// byte beats a search for each special byte).
uint8_t FieldClass(std::string_view S) {
  uint8_t Class = 0;
  for (char C : S) Class |= FieldByteClass[static_cast<unsigned char>(C)];
  return Class;
}

// Appends S as a CSV field; Class is FieldClass(S).
void AppendCsvField(std::string& Out, std::string_view S, uint8_t Class) {
  if ((Class & kQuote) == 0) {
    Out.append(S);
    return;
  }
  Out += '"';
  for (char C : S) {
    if (C == '"') Out += '"';
    Out += C;
  }
  Out += '"';
}

void AppendCsvField(std::string& Out, std::string_view S) {
  AppendCsvField(Out, S, FieldClass(S));
}

// Ends the record that starts at From in Out; a record of one empty field is "".
void EndCsvRecord(std::string& Out, size_t From) {
  if (Out.size() == From) Out += "\"\"";
  Out += '\n';
}

// Windows-1252 bytes as UTF-8 (every character lies in the Basic Multilingual Plane).
void AppendAnsiAsUtf8(std::string& Out, std::string_view Bytes) {
  for (char B : Bytes) {
    const Char C = KYR_runtime::AnsiCharToChar(static_cast<uint8_t>(B));
    if (C < 0x80) {
      Out += static_cast<char>(C);
    } else if (C < 0x800) {
      Out += static_cast<char>(0xC0 | (C >> 6));
      Out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
      Out += static_cast<char>(0xE0 | (C >> 12));
      Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
      Out += static_cast<char>(0x80 | (C & 0x3F));
    }
  }
}

void WriteOut(TStream& Stream, std::string& Out) {
  Stream.WriteBuffer(Out.data(), static_cast<int32_t>(Out.size()));
  Out.clear();
}

}  // namespace

double TStringArray::CSVMemoryNeed(size_t Columns, size_t Rows, size_t SpanningColumns) {
  return 6.0 * static_cast<double>(SpanningColumns) * static_cast<double>(Rows) +
         50.0 * static_cast<double>(Columns) + 5.0 * static_cast<double>(Rows);
}

TCSVInfo TStringArray::LoadFromCSV(std::string_view Text, const TCSVReadOptions& Options) {
  CheckNotSorting();
  const bool Utf8 = ChooseTextEncoding(Text, Options.Encoding) == KYR_runtime::teUtf8;
  const size_t Skip = Utf8 && Text.starts_with(Utf8Bom) ? Utf8Bom.size() : 0;
  Text.remove_prefix(Skip);
  const size_t HeaderRows = Options.Header ? 1 : 0;
  TCSVInfo Info;

  // First pass: dimensions, and per column whether texts lie in 0, 1 or more data rows.
  size_t Columns = 0;
  std::vector<uint8_t> Texts;
  const size_t Records = ParseCsv(Text, [&](size_t r, size_t c, std::string_view F, size_t) {
    Columns = std::max(Columns, c + 1);
    if (r < HeaderRows) {
      Info.Header.emplace_back(F);
      return;
    }
    if (F.empty()) return;
    if (Texts.size() <= c) Texts.resize(c + 1);
    Texts[c] = static_cast<uint8_t>(std::min(Texts[c] + 1, 2));
  });
  const size_t Rows = Records > HeaderRows ? Records - HeaderRows : 0;
  if (Rows > MaxRecords || Columns > MaxColumns)
    throw EKYRDStructError(u"too many rows or columns");
  const double Need =
      CSVMemoryNeed(Columns, Rows, static_cast<size_t>(std::count(Texts.begin(), Texts.end(), 2)));
  if (Need > CSVMemoryFloor + CSVMemoryPerByte * static_cast<double>(Text.size()))
    throw EKYRDStructError(
        u"a string table of " + KYR_runtime::IntToStr(static_cast<int64_t>(Columns)) +
        u" columns x " + KYR_runtime::IntToStr(static_cast<int64_t>(Rows)) + u" rows would take " +
        KYR_runtime::IntToStr(static_cast<int64_t>(Need / (1 << 20))) + u" MiB for " +
        KYR_runtime::IntToStr(static_cast<int64_t>(Text.size())) +
        u" bytes of CSV (a column with texts in two rows has a cell in every row between them, "
        u"and sorting may move them apart)");
  Info.Columns = static_cast<int32_t>(Columns);
  Info.Rows = static_cast<int32_t>(Rows);

  TStringArray Scratch;
  Scratch.FAllocRowsBy = FAllocRowsBy;
  const int32_t NewCols = Rows == 0 ? 1 : Info.Columns;
  if (!Scratch.Resize(NewCols, std::max(Info.Rows, 1))) RaiseOutOfMemory();
  if (Rows > 0) {
    size_t LastRow = 0;
    ParseCsv(Text, [&](size_t r, size_t c, std::string_view F, size_t Offset) {
      if (r < HeaderRows) return;
      if (r != LastRow && r % ProgressEvery == 0 && Options.OnProgress)
        Options.OnProgress(Skip + Offset);
      LastRow = r;
      const auto Row = static_cast<int32_t>(r - HeaderRows + 1);
      const auto Col = static_cast<int32_t>(c + 1);
      if (!Utf8 || IsAscii(F)) {
        Info.CutCells += F.size() > 255;
        if (!F.empty()) Scratch.StoreText(Col, Row, F.substr(0, 255));
        return;
      }
      const String Cell = KYR_runtime::Utf8ToString(F);
      Info.CutCells += Cell.size() > 255;
      const ShortString Stored(Cell);
      Info.ReplacedChars += std::count(Stored.Bytes().begin(), Stored.Bytes().end(), '?') -
                            std::count(Cell.begin(), Cell.end(), u'?');
      Scratch.StoreText(Col, Row, Stored.Bytes());
    });
  }
  SwapContents(Scratch);
  Changed();
  return Info;
}

TCSVInfo TStringArray::LoadFromCSVStream(TStream& Stream, const TCSVReadOptions& Options) {
  std::string Text;
  std::array<char, 65536> Buffer;
  for (;;) {
    const int32_t Got = Stream.Read(Buffer.data(), static_cast<int32_t>(Buffer.size()));
    if (Got <= 0) break;
    Text.append(Buffer.data(), static_cast<size_t>(Got));
  }
  return LoadFromCSV(Text, Options);
}

TCSVInfo TStringArray::LoadFromCSVFile(const String& FName, const TCSVReadOptions& Options) {
  KYR_runtime::TFileStream File(FName, KYR_runtime::fmOpenRead);
  try {
    return LoadFromCSVStream(File, Options);
  } catch (const EKYRDStructError& E) {
    throw EKYRDStructError(FName + u": " + E.Message());
  }
}

void TStringArray::AppendCSVFields(std::string& Out, const std::vector<std::string>& Fields) {
  const size_t From = Out.size();
  for (size_t c = 0; c < Fields.size(); ++c) {
    if (c > 0) Out += ',';
    AppendCsvField(Out, Fields[c]);
  }
  EndCsvRecord(Out, From);
}

void TStringArray::AppendCSVRecord(std::string& Out, int32_t r, TTextEncoding Encoding) const {
  const size_t From = Out.size();
  const int32_t P = PhysRow(r);
  for (int32_t c = 1; c <= FNCol; ++c) {
    if (c > 1) Out += ',';
    const std::string_view Stored = P == 0 ? std::string_view() : CellBytes(c, P);
    const uint8_t Class = FieldClass(Stored);
    if (Encoding == KYR_runtime::teCp1252 || (Class & kNonAscii) == 0) {
      AppendCsvField(Out, Stored, Class);
      continue;
    }
    std::string Cell;
    AppendAnsiAsUtf8(Cell, Stored);
    AppendCsvField(Out, Cell, Class);
  }
  EndCsvRecord(Out, From);
}

void TStringArray::SaveToCSVStream(TStream& Stream, TTextEncoding Encoding,
                                   const std::vector<std::string>& Header) const {
  std::string Out;
  if (!Header.empty()) AppendCSVFields(Out, Header);
  for (int32_t r = 1; r <= FNRow; ++r) {
    AppendCSVRecord(Out, r, Encoding);
    if (Out.size() >= WriteChunk) WriteOut(Stream, Out);
  }
  WriteOut(Stream, Out);
  Stream.Flush();
}

void TStringArray::SaveAsCSVFile(const String& FName, TTextEncoding Encoding,
                                 const std::vector<std::string>& Header) const {
  // The old file is replaced only by a complete new one: any failure leaves it intact.
  KYR_runtime::TAtomicFileStream File(FName);
  SaveToCSVStream(File, Encoding, Header);
  File.Commit();
}

}  // namespace KYR_dstruct
