/*
 * Answers drive, directory, environment and file-association queries by mapping them onto the
 * host: one drive letter stands for the root file system, and the other answers come from the
 * runtime's sys layer. InventPassword builds a pronounceable word from consonant-vowel pairs plus
 * a two-digit number; its three-argument form then randomly upper-cases letters or swaps in
 * specials and digits.
 */
#include "KYR_filesys_sysinfo.h"

#include <algorithm>
#include <string_view>

#include "runtime/sys/sys.h"
#include "runtime/sys/sys_gio.h"

namespace KYR_filesys {

using namespace KYR_runtime;
namespace sys = KYR_runtime::detail::sys;

namespace {

// Drive 2 (C:) is the root file system, the only drive.
constexpr uint8_t RootDrive = 2;
// Drive numbers count from 0 for A: to 25 for Z:; GetDiskDriveType reports DriveUnknown above
// this.
constexpr uint8_t LastDrive = 25;

constexpr int32_t DriveUnknown = 0;
constexpr int32_t DriveNoRootDir = 1;
constexpr int32_t DriveFixed = 3;

constexpr std::u16string_view Vowels = u"aeiouy";
constexpr std::u16string_view Consonants = u"bcdfghjklmnpqrstvwxz";
constexpr std::u16string_view Specials = u"_!$%#=";

Char RandomOf(std::u16string_view Set) {
  return Set[static_cast<size_t>(Random(static_cast<int32_t>(Set.size())))];
}

}  // namespace

void BuildDriveList(TStringList& List) {
  List.Clear();
  List.Add(String(1, static_cast<Char>(u'A' + RootDrive)) + u":");
}

int32_t GetDiskDriveType(uint8_t Drive) {
  if (Drive > LastDrive) return DriveUnknown;
  return Drive == RootDrive ? DriveFixed : DriveNoRootDir;
}

double DiskFreeExtended(uint8_t Drive) {
  // Only the root drive reports space; any other drive, or a failed query, gives -1.
  if (Drive != RootDrive) return -1;
  const int64_t Free = sys::FreeBytes("/");
  return Free < 0 ? -1 : static_cast<double>(Free);
}

String GetEnviroVar(const String& Name) {
  const std::string Block = sys::EnvironmentBlock();
  const size_t n = Name.size();
  String Result;
  // Each entry ends with a NUL; the empty entry at the end stops the walk.
  for (size_t At = 0, End; (End = Block.find('\0', At)) != At; At = End + 1) {
    const String Entry = NativeToString(std::string_view(Block).substr(At, End - At));
    // The name must be followed directly by '=' and is compared without case; a later matching
    // entry overwrites an earlier one, so the last one wins.
    if (Entry.size() > n && Entry[n] == u'=' && AnsiSameText(Entry.substr(0, n), Name))
      Result = Entry.substr(n + 1);
  }
  return Result;
}

String GetSystemDir() {
  // Where the C library came from is where the system's shared libraries live: the
  // multiarch directory on Debian, /usr/lib64 or /usr/lib elsewhere.
  const std::string Dir = sys::SharedLibraryDir();
  return Dir.empty() ? String(u"/usr/lib") : NativeToString(Dir);
}

String GetTempDir() {
  std::string Dir;
  if (!sys::EnvironmentValue("TMPDIR", Dir) || Dir.empty()) Dir = "/tmp";
  return IncludeTrailingPathDelimiter(NativeToString(Dir));
}

String GetWindowsDir() {
  return u"/usr";
}

String GetProgAssoc(const String& Ext) {
  // Ext becomes part of a file name ("x." plus Ext) whose content type is guessed, so a slash or
  // NUL is refused outright.
  if (Ext.find_first_of(String(u"/\0", 2)) != String::npos) return {};
  const std::string Type = sys::ContentTypeOfName("x." + StringToNative(Ext));
  if (Type.empty()) return {};
  const std::string Command = sys::DefaultCommandLine(Type);
  // Without a default command, the content type itself is returned.
  return NativeToString(Command.empty() ? Type : Command);
}

String InventPassword(int32_t Len) {
  // Example: Len 7 gives one vowel, then 7/2-1 = 2 pairs (5 letters), plus 2 digits, 7 in all; Len
  // 8 gives 3 pairs plus 2 digits.
  Len = std::clamp(Len, 4, 14);
  String Word;
  if (Len % 2 != 0) Word += RandomOf(Vowels);
  for (int32_t Pair = 0; Pair < Len / 2 - 1; ++Pair) {
    Word += RandomOf(Consonants);
    Word += RandomOf(Vowels);
  }
  const int32_t Number = Random(100);
  const Char Digits[2] = {static_cast<Char>(u'0' + Number / 10),
                          static_cast<Char>(u'0' + Number % 10)};
  // Before the seventh character, or at the end of a shorter word.
  Word.insert(std::min<size_t>(6, Word.size()), Digits, 2);
  return Word;
}

String InventPassword(int32_t Len, bool MixedCase, bool SpecialChars) {
  String Password = InventPassword(Len);
  if (MixedCase) {
    for (Char& C : Password)
      if (Random() > 0.5) C = UpCase(C);
  }
  if (SpecialChars) {
    for (Char& C : Password) {
      // About one character in five is replaced.
      if (Random() <= 0.8) continue;
      const int32_t k = Random(16) + 1;
      // k of 1 to 6 picks a special, 7 to 16 a digit 0 to 9.
      C = k <= 6 ? Specials[static_cast<size_t>(k - 1)] : static_cast<Char>(u'0' + k - 7);
    }
  }
  return Password;
}

}  // namespace KYR_filesys
