// System and disk information on Linux: the root file system as drive C:, the process's
// real environment, the desktop's MIME associations through GIO in a private XDG home,
// and the structure of invented passwords under a seeded generator.
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "KYR_filesys.h"
#include "TempDir.h"
#include "mime_desktop.h"
#include "runtime/sys/sys_faults.h"

using namespace KYR_runtime;

namespace {

using namespace KYR_filesys;
using KYR_runtime::NativeToString;
using KYR_runtime::RandSeed;
using KYR_runtime::Utf8ToString;
using kyr_test::ScopedEnv;

// --- Drives ---------------------------------------------------------------------------

TEST(Drives, RootFileSystemIsTheOnlyDrive) {
  KYR_runtime::TStringList List{u"stale", u"A:"};
  BuildDriveList(List);
  ASSERT_EQ(List.Count(), 1);
  EXPECT_EQ(List[0], u"C:");

  const struct {
    uint8_t Drive;
    int32_t Type;
    double Free;  // only the sign is checked for drive 2
  } Cases[] = {{0, 1, -1},  {1, 1, -1},  {2, 3, 0},   {3, 1, -1},
               {25, 1, -1}, {26, 0, -1}, {255, 0, -1}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(int(C.Drive));
    EXPECT_EQ(GetDiskDriveType(C.Drive), C.Type);
    if (C.Drive == 2) {
      EXPECT_GE(DiskFreeExtended(C.Drive), 0);
    } else {
      EXPECT_EQ(DiskFreeExtended(C.Drive), -1);
    }
  }
}

TEST(Drives, FreeSpaceIsWhatUsersMayFillOnTheRoot) {
  struct statvfs Info;
  ASSERT_EQ(::statvfs("/", &Info), 0);
  const double Expected = double(Info.f_bavail) * double(Info.f_frsize);
  const double Free = DiskFreeExtended(2);
  EXPECT_EQ(Free, std::floor(Free));
  // Other work on the machine writes and deletes files meanwhile.
  EXPECT_NEAR(Free, Expected, 256.0 * 1024 * 1024);

  using namespace KYR_runtime::detail::sys;
  TFaultPlan Plan;
  Plan.Fail(TSysOp::Stat, EIO).Fail(TSysOp::Stat, EINTR, 1, 1);
  {
    TFaultScope Scope(Plan);
    EXPECT_EQ(DiskFreeExtended(2), -1);  // the failure, not an empty disk
    EXPECT_GE(DiskFreeExtended(2), 0);   // an interrupted call is retried
  }
  EXPECT_EQ(Plan.Injected(TSysOp::Stat), 2);
}

// --- Environment and directories --------------------------------------------------------

TEST(Environment, NamesMatchWithoutCaseAndTheLastWins) {
  ScopedEnv First("KyrSysinfoVar", "first");
  ScopedEnv Second("KYRSYSINFOVAR", "second");  // a later entry of the same name, to Windows
  ScopedEnv Umlaut("KYR_\xC3\x84RGER",
                   "gr\xC3\xBC\xC3\x9F"
                   "e");
  ScopedEnv Raw("KYR_SYSINFO_RAW",
                "a\xFF"
                "b");
  ScopedEnv Empty("KYR_SYSINFO_EMPTY", "");
  ScopedEnv Unset("KYR_SYSINFO_UNSET", std::nullopt);
  const struct {
    const char* Name;
    KYR_runtime::String Value;
  } Cases[] = {
      {"kyrsysinfovar", u"second"},
      {"KyrSysinfoVar", u"second"},
      {"KyrSysinfoVa", u""},    // only the beginning of a name
      {"KyrSysinfoVarX", u""},  // longer than every name
      {"kyr_\xC3\xA4rger", u"gr\u00FC\u00DFe"},
      {"KYR_SYSINFO_RAW", NativeToString("a\xFF"
                                         "b")},
      {"KYR_SYSINFO_EMPTY", u""},
      {"KYR_SYSINFO_UNSET", u""},
      {"", u""},  // no entry begins with "="
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(GetEnviroVar(Utf8ToString(C.Name)), C.Value);
  }
}

TEST(Environment, EmptyNameFindsEntriesBeginningWithEquals) {
  static char Entry[] = "=C:=C:\\work";
  ASSERT_EQ(::putenv(Entry), 0);
  EXPECT_EQ(GetEnviroVar(u""), u"C:=C:\\work");
  ::unsetenv("");  // glibc refuses the empty name; take the entry out by hand
  for (char** E = environ; *E != nullptr; ++E) {
    if (*E != Entry) continue;
    do E[0] = E[1];
    while (*E++ != nullptr);
    break;
  }
  EXPECT_EQ(GetEnviroVar(u""), u"");
}

TEST(Directories, TempDirFollowsTmpdirWithATrailingDelimiter) {
  kyr_test::TempDir D;
  const struct {
    std::optional<std::string> Tmpdir;
    std::string Expected;
  } Cases[] = {
      {D.Path(), D.Path() + "/"},
      {D.Path() + "/", D.Path() + "/"},
      {"", "/tmp/"},
      {std::nullopt, "/tmp/"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Tmpdir.value_or("(unset)"));
    ScopedEnv Tmpdir("TMPDIR", C.Tmpdir);
    EXPECT_EQ(GetTempDir(), Utf8ToString(C.Expected));
  }
}

TEST(Directories, SystemDirectoriesExistWithoutTrailingDelimiter) {
  for (const KYR_runtime::String& Dir : {GetSystemDir(), GetWindowsDir()}) {
    SCOPED_TRACE(KYR_runtime::StringToUtf8(Dir));
    EXPECT_TRUE(KYR_runtime::DirectoryExists(Dir));
    EXPECT_NE(Dir.back(), u'/');
  }
  // The system directory lies in the Windows directory, as on Windows (with a merged /usr).
  EXPECT_EQ(GetSystemDir().rfind(GetWindowsDir() + u"/", 0), 0u);
}

// The directory of the C library mapped into this process, read from /proc/self/maps,
// links resolved.
std::string MappedLibcDir() {
  std::ifstream Maps("/proc/self/maps");
  for (std::string Line; std::getline(Maps, Line);) {
    const size_t Path = Line.find('/');
    if (Path == std::string::npos) continue;
    const std::filesystem::path File(Line.substr(Path));
    if (File.filename().string().starts_with("libc.so"))
      return std::filesystem::canonical(File.parent_path()).string();
  }
  return {};
}

TEST(Directories, SystemDirIsWhereTheCLibraryLives) {
  const std::string Expected = MappedLibcDir();
  ASSERT_FALSE(Expected.empty());
  EXPECT_EQ(KYR_runtime::StringToUtf8(GetSystemDir()), Expected);
#if defined(__x86_64__) && defined(__linux__) && defined(__GLIBC__)
  // Debian keeps its libraries in the multiarch directory.
  if (std::filesystem::exists("/etc/debian_version")) {
    EXPECT_EQ(GetSystemDir(), u"/usr/lib/x86_64-linux-gnu");
  }
#endif
}

// --- Associations -------------------------------------------------------------------------

// The private desktop, with the XDG variables pointing at it for the whole process: GIO
// reads them once, at its first lookup.
const kyr_test::MimeDesktop& Desktop() {
  static const kyr_test::MimeDesktop D;
  static const bool Pointed = [] {
    ::setenv("XDG_DATA_HOME", D.DataHome().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", D.ConfigHome().c_str(), 1);
    return true;
  }();
  (void)Pointed;
  return D;
}

TEST(Associations, DefaultApplicationOrContentType) {
  if (!Desktop().Ready()) GTEST_SKIP() << "update-mime-database (shared-mime-info) is missing";
  // No session bus is needed: GIO reads the MIME database and mimeapps.list itself.
  ScopedEnv NoBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kyr-test-bus");
  const struct {
    KYR_runtime::String Ext, Expected;
  } Cases[] = {
      {u"kyrtest", Utf8ToString(kyr_test::MimeDesktop::Command)},
      {u"KYRTEST", Utf8ToString(kyr_test::MimeDesktop::Command)},  // globs ignore case
      {u"kyrnoapp", u"application/x-kyrnoapp"},  // no application: the type stands in
      {u"kyr-no-such-extension", u""},
      {u"", u""},
      {u"dir/x.kyrtest", u""},  // a path, no extension
      {KYR_runtime::String(u"kyrtest\0.kyrtest", 16), u""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(KYR_runtime::StringToUtf8(C.Ext));
    EXPECT_EQ(GetProgAssoc(C.Ext), C.Expected);
  }
}

// --- Passwords ------------------------------------------------------------------------------

constexpr std::u16string_view Vowels = u"aeiouy";
constexpr std::u16string_view Consonants = u"bcdfghjklmnpqrstvwxz";
constexpr std::u16string_view Specials = u"_!$%#=";

bool In(std::u16string_view Set, char16_t C) {
  return Set.find(C) != std::u16string_view::npos;
}

// Whether P has the shape Pattern: V a vowel, C a consonant, D a digit.
bool HasShape(const KYR_runtime::String& P, std::string_view Pattern) {
  if (P.size() != Pattern.size()) return false;
  for (size_t I = 0; I < P.size(); ++I) {
    const bool Fits = Pattern[I] == 'V'   ? In(Vowels, P[I])
                      : Pattern[I] == 'C' ? In(Consonants, P[I])
                                          : P[I] >= u'0' && P[I] <= u'9';
    if (!Fits) return false;
  }
  return true;
}

// The generator's state after Steps draws from Seed.
uint32_t SeedAfter(uint32_t Seed, int Steps) {
  while (Steps-- > 0) Seed = Seed * 134775813u + 1;
  return Seed;
}

TEST(Passwords, ConsonantVowelPairsWithTwoDigitsBeforeTheSeventhLetter) {
  const struct {
    int32_t Len;
    std::string_view Shape;
  } Cases[] = {
      {-5, "CVDD"},
      {0, "CVDD"},
      {2, "CVDD"},
      {4, "CVDD"},
      {5, "VCVDD"},
      {6, "CVCVDD"},
      {7, "VCVCVDD"},
      {8, "CVCVCVDD"},
      {9, "VCVCVCDDV"},
      {10, "CVCVCVDDCV"},
      {13, "VCVCVCDDVCVCV"},
      {14, "CVCVCVDDCVCVCV"},
      {15, "CVCVCVDDCVCVCV"},
      {30, "CVCVCVDDCVCVCV"},
      {INT32_MAX, "CVCVCVDDCVCVCV"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Len);
    for (uint32_t Seed = 1; Seed <= 200; ++Seed) {
      RandSeed = Seed * 2654435761u;
      const KYR_runtime::String P = InventPassword(C.Len);
      ASSERT_TRUE(HasShape(P, C.Shape)) << KYR_runtime::StringToUtf8(P);
      // One draw per letter and one for the number: nothing else touches the generator.
      const int Letters = int(C.Shape.size()) - 2;
      EXPECT_EQ(RandSeed, SeedAfter(Seed * 2654435761u, Letters + 1));
    }
  }
}

TEST(Passwords, EveryLetterAndNumberTurnsUp) {
  RandSeed = 4711;
  std::set<char16_t> Letters;
  std::set<KYR_runtime::String> Numbers;
  for (int I = 0; I < 3000; ++I) {
    const KYR_runtime::String P = InventPassword(8);
    Letters.insert(P.begin(), P.begin() + 6);
    Numbers.insert(P.substr(6));
  }
  EXPECT_EQ(Letters.size(), Vowels.size() + Consonants.size());
  EXPECT_EQ(Numbers.size(), 100u);  // 00 to 99, with the leading zero
  EXPECT_TRUE(Numbers.count(u"07"));
}

TEST(Passwords, MixedCaseAndSpecialCharactersAlterTheSamePassword) {
  int Upper = 0, Replaced = 0;
  for (uint32_t Seed = 1; Seed <= 300; ++Seed) {
    SCOPED_TRACE(Seed);
    RandSeed = Seed;
    const KYR_runtime::String Plain = InventPassword(11);
    const uint32_t AfterPlain = RandSeed;

    RandSeed = Seed;
    EXPECT_EQ(InventPassword(11, false, false), Plain);
    EXPECT_EQ(RandSeed, AfterPlain);

    RandSeed = Seed;
    const KYR_runtime::String Mixed = InventPassword(30, true, false);  // clamped to 14
    ASSERT_EQ(Mixed.size(), 14u);
    RandSeed = Seed;
    const KYR_runtime::String Plain14 = InventPassword(14);
    EXPECT_EQ(KYR_runtime::LowerCase(Mixed), Plain14);
    for (char16_t C : Mixed) Upper += C >= u'A' && C <= u'Z';

    RandSeed = Seed;
    const KYR_runtime::String Special = InventPassword(11, false, true);
    ASSERT_EQ(Special.size(), Plain.size());
    for (size_t I = 0; I < Special.size(); ++I) {
      if (Special[I] == Plain[I]) continue;
      ++Replaced;
      EXPECT_TRUE(In(Specials, Special[I]) || (Special[I] >= u'0' && Special[I] <= u'9'));
    }

    RandSeed = Seed;
    const KYR_runtime::String Both = InventPassword(2, true, true);
    ASSERT_EQ(Both.size(), 4u);
  }
  // About half the 12 letters of each password, a fifth of its 11 characters.
  EXPECT_GT(Upper, 300 * 12 * 4 / 10);
  EXPECT_LT(Upper, 300 * 12 * 6 / 10);
  EXPECT_GT(Replaced, 300 * 11 * 12 / 100);
  EXPECT_LT(Replaced, 300 * 11 * 25 / 100);
}

}  // namespace
