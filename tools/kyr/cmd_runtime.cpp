// Commands that put the runtime's file services to work.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "kyr_tool.h"

namespace kyr_tool {
namespace {

using namespace KYR_runtime;

// "RHSDA" with "-" for each attribute that is not set.
std::string AttrLetters(int32_t Attr) {
  // Each row pairs one attribute bit with its letter, in output order, so every attribute gives
  // one character: faReadOnly with faDirectory set gives "R--D-".
  static constexpr struct {
    int32_t Bit;
    char Letter;
  } Bits[] = {
      {faReadOnly, 'R'}, {faHidden, 'H'}, {faSysFile, 'S'}, {faDirectory, 'D'}, {faArchive, 'A'}};
  std::string Out;
  for (const auto& B : Bits) Out += (Attr & B.Bit) ? B.Letter : '-';
  return Out;
}

// The packed DOS date-time as "YYYY-MM-DD hh:mm:ss".
std::string DosTimeText(int32_t Packed) {
  // Unsigned, so the right shifts bring in zeros. The fields are the year after 1980 in the top 7
  // bits, then month (4 bits), day (5), hour (5), minute (6), and the seconds halved in the low 5
  // bits; a low field of 7 prints as 14 seconds.
  auto P = static_cast<uint32_t>(Packed);
  char Buf[32];
  std::snprintf(Buf, sizeof Buf, "%04u-%02u-%02u %02u:%02u:%02u", (P >> 25) + 1980,
                (P >> 21) & 0x0F, (P >> 16) & 0x1F, (P >> 11) & 0x1F, (P >> 5) & 0x3F,
                (P & 0x1F) * 2);
  return Buf;
}

int RunFind(const Args& Rest) {
  // Any argument that starts with "--" other than --all is refused. The rest stay in order as DIR
  // and MASK.
  Args Plain;
  bool All = false;
  for (const std::string& A : Rest) {
    if (A == "--all")
      All = true;
    else if (A.rfind("--", 0) == 0)
      throw UsageError("unknown option " + A);
    else
      Plain.push_back(A);
  }
  if (Plain.size() != 2) throw UsageError("find needs a directory and a mask");
  // DIR gets a trailing delimiter before MASK is joined on, so "/var/log" and "*.log" name the
  // same search as "/var/log/" and "*.log".
  String Path = IncludeTrailingPathDelimiter(NativeToString(Plain[0])) + NativeToString(Plain[1]);
  TSearchRec R;
  // faAnyFile also admits the hidden and special entries that the help text reserves for --all.
  int32_t Code = FindFirst(Path, All ? faAnyFile : faDirectory, R);
  if (Code == ioPathNotFound)
    throw InputError(PrintableText(Plain[0]) + ": " + std::strerror(ENOENT));
  // ERROR_NO_MORE_FILES means the directory was searched but nothing matched. The loop then runs
  // zero times and the command ends with status 1 instead of an error.
  if (Code != 0 && Code != ERROR_NO_MORE_FILES)
    throw InputError(PrintableText(Plain[0]) + ": cannot search (error " + std::to_string(Code) +
                     ")");
  int Count = 0;
  // Count goes up after each printed entry, and the loop stops at the first nonzero code from
  // FindFirst or FindNext.
  for (; Code == 0; Code = FindNext(R), ++Count)
    std::printf("%s %12lld %s %s\n", AttrLetters(R.Attr).c_str(), static_cast<long long>(R.Size),
                DosTimeText(R.Time).c_str(), PrintableText(StringToNative(R.Name)).c_str());
  FindClose(R);
  // Standard output is checked before the count is written to standard error.
  CheckStdout();
  std::fprintf(stderr, "%d %s\n", Count, Count == 1 ? "entry" : "entries");
  return Count > 0 ? 0 : 1;
}

}  // namespace

[[maybe_unused]] const bool Registered = RegisterCommands({
    {"find",
     {"find DIR MASK [--all]",
      "list the entries matching MASK (* and ?, case ignored): attributes "
      "RHSDA, size, time, name; --all includes hidden and special entries",
      RunFind,
      "Lists the entries of DIR matching MASK; hidden and special entries only with --all.\n"
      "Attributes: R read-only, H hidden (name starts with a dot), S system,\n"
      "D directory, A archive (a regular file). Times are local, to two seconds. The\n"
      "number of entries goes to standard error.\n\n"
      "exit status: 0 entries found, 1 none, 2 an error (e.g. no such directory).\n\n"
      "example: kyr find /var/log '*.log' --all"}},
});

}  // namespace kyr_tool
