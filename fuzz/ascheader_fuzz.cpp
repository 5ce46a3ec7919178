// libFuzzer target for the ASC header reader and the text-file inspectors: arbitrary bytes
// are read as an ASC header from a file and from streams (one in memory, one that
// delivers a few bytes per read), and the same file is given to the signature check, the
// line counter, the string searches and the word reader. Checks that every result is one
// the functions document, that nothing reads past the end, and that the two streams agree.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "KYR_filesys_textfiles.h"
#include "fuzz_support.h"
#include "tests/support/TrickleStream.h"

using namespace KYR_runtime;
using namespace KYR_filesys;

namespace {

using kyr_fuzz::Check;
using kyr_test::TTrickleStream;

struct THeader {
  int32_t Result = 0;
  String Comment;
  int32_t First = 0, Second = 0;
  bool Flags[4] = {};

  bool operator==(const THeader& O) const {
    return Result == O.Result && Comment == O.Comment && First == O.First && Second == O.Second &&
           std::equal(Flags, Flags + 4, O.Flags);
  }
};

THeader FromStream(TStream& Stream) {
  THeader H;
  H.Result = ReadHeaderOfASC(Stream, H.Comment, H.First, H.Second, H.Flags[0], H.Flags[1],
                             H.Flags[2], H.Flags[3]);
  return H;
}

void CheckAscHeader(const String& File, std::string_view Bytes, int32_t Step) {
  const auto Size = static_cast<int64_t>(Bytes.size());
  THeader H;
  H.Result = ReadHeaderOfASC(File, H.Comment, H.First, H.Second, H.Flags[0], H.Flags[1], H.Flags[2],
                             H.Flags[3]);
  // Lines end at a line feed, so the comment never holds one.
  Check(H.Result == 0 || H.Result == -1 || H.Result == -2 || H.Result == -3);
  Check(static_cast<int64_t>(H.Comment.size()) <= Size);
  if (H.Result == -1) Check(H.First == 0 && H.Second == 0);
  if (H.Result < 0 && H.Result != -3) Check(!H.Flags[0] && !H.Flags[1] && !H.Flags[2]);

  auto Memory = TStringStream::FromBytes(Bytes);
  const THeader S = FromStream(*Memory);
  Check(S.Result == 0 || S.Result == -3);
  Check(static_cast<int64_t>(S.Comment.size()) <= Size);
  Check(Memory->Position() <= Size);
  TTrickleStream Trickle(Bytes, Step);
  Check(FromStream(Trickle) == S);
  Check(Trickle.Position() == Memory->Position());
}

void CheckInspectors(const String& File, std::string_view Bytes) {
  const auto Size = static_cast<int64_t>(Bytes.size());
  Check(CheckTextFileType(File) == TextFileTypeOfBytes(Bytes.substr(0, 4)));

  const int32_t Lines = CountLinesInTextFile(File);
  Check(Lines >= 0 && Lines <= Size && (Lines == 0) == Bytes.empty());

  // A needle taken from the input itself, so that it is often found.
  const String Needle = AnsiToString(Bytes.substr(Bytes.size() / 2, 3));
  const int32_t At = DetectStringInFile(File, Needle, Bytes.size() % 2 == 0, 1 << 20);
  Check(At >= 0 && At <= Size);
  if (Needle.empty()) Check(At == 0);
  String Line;
  const int32_t InLine = FindFirstMatchInTextFile(File, Needle, Bytes.size() % 3 == 0, Line);
  Check(InLine >= 0 && static_cast<int64_t>(Line.size()) <= Size);
  if (InLine > 0) Check(InLine + Needle.size() - 1 <= Line.size());
  if (InLine == 0) Check(Line.empty());

  TextFile F;
  AssignFile(F, File);
  Reset(F);
  int64_t Characters = 0;
  for (String Word = ReadNextWordInTextFile(F); !Word.empty(); Word = ReadNextWordInTextFile(F)) {
    for (Char C : Word) Check(C > 32);
    Characters += static_cast<int64_t>(Word.size()) + 1;
    Check(Characters <= Size + 1);
  }
  CloseFile(F);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const int32_t Step = Data[0] % 5 + 1;
  const std::string_view Bytes(reinterpret_cast<const char*>(Data + 1), Size - 1);
  const std::string& Path = kyr_fuzz::ScratchFile("ascheader", false);
  kyr_fuzz::WriteBytes(Path, reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
  const String File = NativeToString(Path);
  CheckAscHeader(File, Bytes, Step);
  CheckInspectors(File, Bytes);
  return 0;
}
