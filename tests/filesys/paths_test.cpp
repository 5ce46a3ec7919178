#include "KYR_filesys_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Expect.h"
#include "LinkSwapper.h"
#include "TempDir.h"
#include "runtime/sys/sys_faults.h"

using namespace KYR_runtime;
using namespace KYR_filesys;
using KYR_runtime::detail::sys::TFaultPlan;
using KYR_runtime::detail::sys::TFaultScope;
using KYR_runtime::detail::sys::TSysOp;
using kyr_test::TempDir;

namespace {

String S(const std::string& Utf8) {
  return Utf8ToString(Utf8);
}

std::string U(const String& S) {
  return StringToUtf8(S);
}

void MakeLink(const std::string& Target, const std::string& Link) {
  ASSERT_EQ(symlink(Target.c_str(), Link.c_str()), 0) << Link;
}

// The sorted names of a directory, hidden ones included.
std::vector<std::string> Names(const std::string& Dir) {
  std::vector<std::string> Out;
  TSearchRec F;
  for (int32_t Rc = FindFirst(S(Dir + "/*"), faAnyFile, F); Rc == 0; Rc = FindNext(F))
    Out.push_back(U(F.Name));
  FindClose(F);
  std::sort(Out.begin(), Out.end());
  return Out;
}

}  // namespace

// --- Text of a path -------------------------------------------------------------------

TEST(PathText, RewritingFunctions) {
  struct Case {
    const char* Function;
    std::string In, Expected;
  } Cases[] = {
      {"StripExtension", "C:\\old.dir\\file.tar.gz", "C:\\old.dir\\file"},
      {"StripExtension", "C:\\a.b\\name", "C:\\a.b\\name"},
      // Leading dots mark a hidden name (or are "." and ".."), not an extension.
      {"StripExtension", ".profile", ".profile"},
      {"StripExtension", "dir/.bashrc", "dir/.bashrc"},
      {"StripExtension", "/home/u.x/.bashrc", "/home/u.x/.bashrc"},
      {"StripExtension", "C:\\u\\.profile", "C:\\u\\.profile"},
      {"StripExtension", ".config.ini", ".config"},
      {"StripExtension", "dir/.tar.gz.old", "dir/.tar"},
      {"StripExtension", "..", ".."},
      {"StripExtension", "a/.", "a/."},
      {"StripExtension", "name.", "name"},
      {"StripExtension", "/usr/x.d/lib.so.6", "/usr/x.d/lib"},
      {"StripExtension", "C:name.txt", "C:name"},
      {"StripPath", "C:\\dir\\file.txt", "file.txt"},
      {"StripPath", "/a/b", "b"},
      {"StripPath", "C:", ""},
      {"ParentDir", "C:\\dir\\sub\\", "C:\\dir\\"},
      {"ParentDir", "C:\\dir\\sub", "C:\\dir\\"},
      {"ParentDir", "C:\\dir\\", "C:\\"},
      {"ParentDir", "C:\\dir", "C:\\"},
      {"ParentDir", "C:\\", ""},
      {"ParentDir", "dir", ""},
      {"ParentDir", "/usr/lib/", "/usr/"},
      {"ParentDir", "/usr//", "/usr/"},  // only one trailing separator is dropped
      {"ParentDir", "", ""},
  };
  for (const Case& C : Cases) {
    const String In = S(C.In);
    const std::string Function = C.Function;
    const String Got = Function == "StripExtension" ? StripExtension(In)
                       : Function == "StripPath"    ? StripPath(In)
                                                    : ParentDir(In);
    EXPECT_EQ(U(Got), C.Expected) << C.Function << "(" << C.In << ")";
  }
}

TEST(PathText, StripExtensionRemovesAtMost255Characters) {
  const String Rest(300, u'x');
  EXPECT_EQ(StripExtension(u"d.d\\name." + Rest), u"d.d\\name" + String(46, u'x'));
  EXPECT_EQ(StripExtension(u"name." + String(254, u'x')), u"name");
}

TEST(PathText, RootsAndDrives) {
  EXPECT_TRUE(IsRootDir(u"C:\\"));
  EXPECT_TRUE(IsRootDir(u"  d:\\  "));
  EXPECT_FALSE(IsRootDir(u"C:"));
  EXPECT_FALSE(IsRootDir(u"C:\\x"));
  EXPECT_FALSE(IsRootDir(u"C:/"));
  EXPECT_FALSE(IsRootDir(u""));
  // The root of the file system, which C: stands for.
  EXPECT_TRUE(IsRootDir(u"/"));
  EXPECT_TRUE(IsRootDir(u" / "));
  EXPECT_FALSE(IsRootDir(u"/usr"));
  EXPECT_FALSE(IsRootDir(u"/usr/"));
  EXPECT_FALSE(IsRootDir(u"\\"));
  struct Case {
    const char16_t* Path;
    int32_t Drive;
  } Cases[] = {{u"c:\\x", 2}, {u"A:", 0}, {u"z:", 25},  {u"1:\\x", 0}, {u"\\\\server\\share", -1},
               {u"", -1},     {u"C", -1}, {u"/usr", -1}};
  for (const Case& C : Cases) EXPECT_EQ(ExtractDrive(C.Path), C.Drive) << U(C.Path);
}

TEST(PathText, AbridgeFilePath) {
  const String Long = u"C:\\dir1\\dir2\\dir3\\file.txt";
  struct Case {
    String Path;
    int32_t Max;
    String Expected;
  } Cases[] = {
      {u"file.txt", 1, u"file.txt"},
      {Long, 100, Long},
      {Long, 27, Long},
      {Long, 26, u"C:\\..\\dir2\\dir3\\file.txt"},  // exactly the maximum is still shortened
      {Long, 20, u"C:\\..\\..\\..\\file.txt"},
      {Long, 1, u"C:\\..\\..\\..\\file.txt"},
      {u"/home/user/docs/a.txt", 15, u"/../../../a.txt"},
      {u"C:\\\\x\\f", 1, u"C:\\..\\..\\f"},  // an empty component grows into ".."
      {u"C:\\a\\", 1, u"C:\\..\\"},
      {u"a\\b/c\\d", 1, u"a\\..\\d"},  // the backslash wins when there is one
  };
  for (const Case& C : Cases)
    EXPECT_EQ(U(AbridgeFilePath(C.Path, C.Max)), U(C.Expected)) << U(C.Path) << " " << C.Max;
}

TEST(PathText, IsDOS83Path) {
  struct Case {
    String Path;
    bool Expected;
  } Cases[] = {
      {u"C:\\PROGRA~1\\README.TXT", true},
      {u"", true},
      {u"ABCDEFGHI", true},  // nine characters without a dot
      {u"ABCDEFGHI\\X", false},
      {u"ABCDEFGH\\X", true},
      {u"A.B.C.TOOLONGEXT", false},
      {u"A.B.C.EXT456789", true},
      {u"C:\\TEMP\\A B.TXT", false},
      {u"C:\\A+B", false},
      {u"C:/A", false},
      {u"A\x7F", false},
      {u"\u00C4", false},
      {u"!#$%&'()\\-.@^_`{}~", true},
      {u"!#$%&'()-.@", false},  // the first segment runs to the dot: 10 characters
  };
  for (const Case& C : Cases) EXPECT_EQ(IsDOS83Path(C.Path), C.Expected) << U(C.Path);
}

TEST(PathText, ExtensionsInsertedAndEnsured) {
  EXPECT_EQ(InsertBeforeFileExt(u"_old", u"C:\\a\\data.tar.gz"), u"C:\\a\\data_old.tar.gz");
  EXPECT_EQ(InsertBeforeFileExt(u"2", u"C:\\x\\file"), u"C:\\x\\file2");
  EXPECT_EQ(InsertBeforeFileExt(u"_b", u"/a.d/f"), u"/a.d/f_b");
  EXPECT_EQ(InsertBeforeFileExt(u"x", u""), u"x");
  EXPECT_EQ(EnsureDefaultFileExt(u"report", u"txt"), u"report.txt");
  EXPECT_EQ(EnsureDefaultFileExt(u"report", u".txt"), u"report.txt");
  EXPECT_EQ(EnsureDefaultFileExt(u"report.", u"txt"), u"report.");
  EXPECT_EQ(EnsureDefaultFileExt(u"report.csv", u"txt"), u"report.csv");
  EXPECT_EQ(EnsureDefaultFileExt(u"report", u""), u"report");
  EXPECT_EQ(EnsureDefaultFileExt(u"d.d/report", u"txt"), u"d.d/report.txt");
}

// --- Stored names ------------------------------------------------------------------------

TEST(DOSToWinPath, GivesEveryComponentItsStoredSpelling) {
  TempDir T;
  T.MakeDir("Program Files");
  T.MakeDir("Program Files/Common Files");
  T.Write("Program Files/Common Files/ReadMe.TXT", "x");
  const String Base = S(T.Path());
  EXPECT_EQ(U(DOSToWinPath(Base + u"/program files/COMMON FILES/readme.txt")),
            T.Path() + "/Program Files/Common Files/ReadMe.TXT");
  // A path of stored names, with its trailing separator, comes back unchanged.
  EXPECT_EQ(U(DOSToWinPath(Base + u"/Program Files/")), T.Path() + "/Program Files/");
  EXPECT_EQ(DOSToWinPath(u"/"), u"/");
  // "." and ".." are resolved first.
  EXPECT_EQ(U(DOSToWinPath(Base + u"/PROGRAM FILES/./x/../common files")),
            T.Path() + "/Program Files/Common Files");
}

TEST(DOSToWinPath, PrefersTheExactNameAndKeepsLinksAndHiddenEntries) {
  TempDir T;
  T.Write("Data", "upper");
  T.Write("data", "lower");
  T.Write(".Hidden", "");
  MakeLink("Data", T.File("Link"));
  MakeLink("missing", T.File("Dangling"));
  const String Base = S(T.Path());
  EXPECT_EQ(U(DOSToWinPath(Base + u"/data")), T.File("data"));
  EXPECT_EQ(U(DOSToWinPath(Base + u"/Data")), T.File("Data"));
  EXPECT_EQ(U(DOSToWinPath(Base + u"/.hidden")), T.File(".Hidden"));
  EXPECT_EQ(U(DOSToWinPath(Base + u"/LINK")), T.File("Link"));
  EXPECT_EQ(U(DOSToWinPath(Base + u"/dangling")), T.File("Dangling"));
}

TEST(DOSToWinPath, ReturnsTheExpandedInputWhenAComponentIsMissing) {
  TempDir T;
  T.MakeDir("Sub");
  const String Base = S(T.Path());
  EXPECT_EQ(DOSToWinPath(Base + u"/sub/missing/x"), Base + u"/sub/missing/x");
  EXPECT_EQ(DOSToWinPath(Base + u"/sub/../sub/x"), Base + u"/sub/x");
  // A component that cannot be listed, nor found, gives the expanded input too.
  TFaultPlan Plan;
  Plan.Fail(TSysOp::OpenDir, EACCES, TFaultPlan::Every);
  TFaultScope Scope(Plan);
  EXPECT_EQ(DOSToWinPath(Base + u"/sub"), Base + u"/sub");
}

// --- Renaming to one case ---------------------------------------------------------------

TEST(SetAllFilenameCase, RenamesMatchingEntriesAndDescendsIntoPlainDirectories) {
  TempDir T;
  T.MakeDir("Top");
  T.MakeDir("Top/Sub");
  T.MakeDir("Top/.Hide");
  T.Write("Top/File.Txt", "");
  T.Write("Top/Sub/Inner.Txt", "");
  T.Write("Top/.Hide/Deep.Txt", "");
  T.Write("Top/Straße.Txt", "");
  MakeLink(".", T.File("Top/Sub/Loop"));  // a link loop: never entered
  SetAllFilenameCase(S(T.Path() + "/Top/*"), false);
  EXPECT_EQ(Names(T.File("Top")),
            (std::vector<std::string>{".hide", "file.txt", "straße.txt", "sub"}));
  EXPECT_EQ(Names(T.File("Top/sub")), (std::vector<std::string>{"inner.txt", "loop"}));
  // A hidden directory changes case but is not entered.
  EXPECT_EQ(Names(T.File("Top/.hide")), (std::vector<std::string>{"Deep.Txt"}));

  SetAllFilenameCase(S(T.Path() + "/Top/*.TXT"), true);
  EXPECT_EQ(Names(T.File("Top")),
            (std::vector<std::string>{".hide", "FILE.TXT", "STRAßE.TXT", "sub"}));
  EXPECT_EQ(Names(T.File("Top/sub")), (std::vector<std::string>{"inner.txt", "loop"}));
}

TEST(SetAllFilenameCase, RefusesToRenameOntoAnExistingEntry) {
  TempDir T;
  T.MakeDir("d");
  T.Write("d/a.txt", "lower");
  T.Write("d/A.TXT", "upper");
  EXPECT_THROW(SetAllFilenameCase(S(T.File("d/*")), true), EInOutError);
  EXPECT_EQ(T.Read("d/a.txt"), "lower");
  EXPECT_EQ(T.Read("d/A.TXT"), "upper");
  // A missing directory renames nothing.
  EXPECT_NO_THROW(SetAllFilenameCase(S(T.File("none/*")), true));
}

// Links are renamed themselves and never entered, whether they lead out of the tree or
// not; names that are no UTF-8 change only in their ASCII letters.
TEST(SetAllFilenameCase, RenamesLinksButNeverFollowsThem) {
  TempDir T;
  T.MakeDir("Out");
  T.Write("Out/Keep.Txt", "");
  T.MakeDir("Top");
  T.MakeDir("Top/Sub");
  T.Write("Top/Sub/Bad\xff.Txt", "");
  MakeLink(T.File("Out"), T.File("Top/ToOut"));
  MakeLink("Sub", T.File("Top/ToSub"));
  SetAllFilenameCase(S(T.File("Top/*")), false);
  EXPECT_EQ(Names(T.File("Top")), (std::vector<std::string>{"sub", "toout", "tosub"}));
  EXPECT_TRUE(std::filesystem::exists(T.File("Top/sub/bad\xff.txt")));
  EXPECT_EQ(Names(T.File("Out")), (std::vector<std::string>{"Keep.Txt"}));
}

// Another thread keeps swapping the subdirectories of the tree for links to a directory
// outside it, and back, while their names are changed. The walk may rename a link, but
// it never renames anything in the outside directory.
TEST(SetAllFilenameCase, NeverRenamesOutsideTheTreeWhenDirectoriesAreSwappedForLinks) {
  TempDir T;
  T.MakeDir("outside");
  const std::vector<std::string> Kept = {"Keep0", "Keep1", "Keep2", "Keep3"};
  for (const std::string& K : Kept) T.Write("outside/" + K, "k");
  const std::string Outside = T.File("outside");
  constexpr int Subdirs = 8;
  for (int Round = 0; Round < 20; ++Round) {
    std::filesystem::remove_all(T.File("tree"));
    std::filesystem::remove_all(T.File("held"));
    T.MakeDir("tree");
    T.MakeDir("held");
    // lower-case directory names: the walk renames their files only
    kyr_test::MakeSwapTree(T.File("tree"), Subdirs, 16, "F");
    try {
      const kyr_test::LinkSwapper Swapper(T.File("tree"), T.File("held"), Subdirs, Outside);
      SetAllFilenameCase(S(T.File("tree/*")), false);
    } catch (const EInOutError&) {
      // a rename that met a swap: the walk stops, which is allowed
    }
    std::vector<std::string> Expected = Kept;
    ASSERT_EQ(Names(Outside), Expected) << "round " << Round;
  }
}

// --- Directory probes -------------------------------------------------------------------

TEST(DirProbes, DirExistsAndDirEmpty) {
  TempDir T;
  T.MakeDir("empty");
  T.MakeDir("withsub");
  T.MakeDir("withsub/sub");
  T.MakeDir("hidden");
  T.Write("hidden/.dot", "");
  T.Write("file", "");
  MakeLink("withsub", T.File("link"));
  EXPECT_FALSE(DirExists(u""));
  EXPECT_TRUE(DirExists(S(T.File("empty"))));
  EXPECT_TRUE(DirExists(S(T.File("empty/"))));
  EXPECT_TRUE(DirExists(S(T.File("link"))));
  EXPECT_FALSE(DirExists(S(T.File("file"))));
  EXPECT_FALSE(DirExists(S(T.File("missing"))));

  EXPECT_TRUE(DirEmpty(S(T.File("empty"))));
  EXPECT_FALSE(DirEmpty(S(T.File("withsub"))));
  EXPECT_FALSE(DirEmpty(S(T.File("withsub/"))));
  EXPECT_FALSE(DirEmpty(S(T.File("hidden"))));
  EXPECT_FALSE(DirEmpty(S(T.File("link"))));
  EXPECT_TRUE(DirEmpty(S(T.File("missing"))));
  TFaultPlan Plan;
  Plan.Fail(TSysOp::OpenDir, EACCES);
  TFaultScope Scope(Plan);
  EXPECT_TRUE(DirEmpty(S(T.File("withsub"))));  // unreadable counts as empty
}

TEST(DirProbes, DirIsReadOnlyNeverTouchesAnExistingFile) {
  TempDir T;
  T.Write("$%$LO%$.$$$", "keep me");
  EXPECT_FALSE(DirIsReadOnly(S(T.Path())));
  EXPECT_FALSE(DirIsReadOnly(S(T.Path() + "/")));
  EXPECT_EQ(T.Read("$%$LO%$.$$$"), "keep me");
  EXPECT_EQ(Names(T.Path()), std::vector<std::string>{"$%$LO%$.$$$"});
  EXPECT_TRUE(DirIsReadOnly(S(T.File("missing"))));
  {
    TFaultPlan Plan;
    Plan.Fail(TSysOp::Open, EROFS);
    TFaultScope Scope(Plan);
    EXPECT_TRUE(DirIsReadOnly(S(T.Path())));
  }
  {
    // A probe that was created but cannot be deleted is an I/O error.
    TFaultPlan Plan;
    Plan.Fail(TSysOp::Unlink, EIO);
    TFaultScope Scope(Plan);
    EXPECT_THROW((void)DirIsReadOnly(S(T.Path())), EInOutError);
  }
  // An error code the caller left pending survives the probe.
  {
    IOCheckingOff Off;
    TextFile F;
    AssignFile(F, S(T.File("missing")));
    Reset(F);
    EXPECT_FALSE(DirIsReadOnly(S(T.Path())));
    EXPECT_EQ(IOResult(), ioFileNotFound);
  }
}

TEST(DirProbes, DiskIsReadOnlyKnowsOneDriveAndNeverRaises) {
  EXPECT_TRUE(DiskIsReadOnly(0));
  EXPECT_TRUE(DiskIsReadOnly(3));
  EXPECT_TRUE(DiskIsReadOnly(255));
  TFaultPlan Plan;
  Plan.Fail(TSysOp::Open, EROFS);
  TFaultScope Scope(Plan);
  EXPECT_TRUE(DiskIsReadOnly(2));
}

// --- Searching a tree ----------------------------------------------------------------------

TEST(FileDetect, FindsTheFirstMatchDepthFirst) {
  TempDir T;
  T.MakeDir("Data");
  T.MakeDir("Data/Sub");
  T.MakeDir("Data/.hid");
  T.Write("Data/Sub/x.csv", "");
  T.Write("Data/.hid/a.csv", "");
  T.Write("Data/.top.csv", "");
  MakeLink("..", T.File("Data/Sub/up"));
  MakeLink("x.csv", T.File("Data/Sub/zz"));
  const String Mask = S(T.Path() + "/Data/*.CSV");
  EXPECT_EQ(U(FileDetect(Mask)), T.Path() + "/Data/Sub/x.csv");
  // A match in the mask's directory comes first; the name as stored.
  T.Write("Data/Top.Csv", "");
  EXPECT_EQ(U(FileDetect(Mask)), T.Path() + "/Data/Top.Csv");
  EXPECT_EQ(FileDetect(S(T.Path() + "/Data/*.none")), u"");
  EXPECT_EQ(FileDetect(S(T.Path() + "/missing/*.csv")), u"");
  // A link to a file is an ordinary file; a link to a directory is not entered.
  EXPECT_EQ(U(FileDetect(S(T.Path() + "/Data/z?"))), T.Path() + "/Data/Sub/zz");
}

TEST(FileDetect, SkipsDirectoriesItCannotRead) {
  TempDir T;
  T.MakeDir("a");
  T.MakeDir("a/locked");
  T.MakeDir("a/open");
  T.Write("a/locked/f.txt", "");
  T.Write("a/open/f.txt", "");
  TFaultPlan Plan;
  // The listing of a/ and the search for files in it succeed; every deeper listing fails.
  Plan.Fail(TSysOp::OpenDir, EACCES, TFaultPlan::Every, 2);
  TFaultScope Scope(Plan);
  EXPECT_EQ(FileDetect(S(T.File("a/*.txt"))), u"");
}

// --- Sizes ------------------------------------------------------------------------------------

TEST(GetFileSize, LowThirtyTwoBitsOfTheSize) {
  TempDir T;
  T.Write("small", "12345");
  T.MakeDir("dir");
  MakeLink("small", T.File("link"));
  auto Sparse = [&](const std::string& Name, int64_t Size) {
    std::ofstream(T.File(Name)).close();
    EXPECT_EQ(truncate(T.File(Name).c_str(), Size), 0);
  };
  Sparse("two_gb", int64_t{1} << 31);
  Sparse("four_gb_plus_5", (int64_t{1} << 32) + 5);
  EXPECT_EQ(GetFileSize(S(T.File("small"))), 5);
  EXPECT_EQ(GetFileSize(S(T.File("link"))), 5);
  EXPECT_EQ(GetFileSize(S(T.File("two_gb"))), INT32_MIN);
  EXPECT_EQ(GetFileSize(S(T.File("four_gb_plus_5"))), 5);
  EXPECT_EQ(GetFileSize(S(T.File("dir"))), 0);
  EXPECT_EQ(GetFileSize(S(T.File("missing"))), -1);
  EXPECT_EQ(GetFileSize(S(T.File("SMALL"))), -1);  // names are compared as stored
  EXPECT_EQ(GetFileSize(u""), -1);
  EXPECT_EQ(GetFileSize(S(T.Path() + "/")), -1);
}

TEST(GetFileSize, AMaskAnswersItsFirstMatch) {
  TempDir T;
  T.MakeDir("sub");
  T.Write("sub/small", "12345");
  T.Write("sub/.hidden", "123");
  T.MakeDir("sub/dir");
  T.Write("sub/a*b", "1234567");  // a Linux name may hold a wildcard
  T.Write("sub/axb", "12");
  const struct {
    const char* Mask;
    int32_t Size;
  } Cases[] = {
      {"sm*", 5},    {"SM?LL", 5},  // masks match without regard to case
      {"*all", 5},   {".h*", 3},    // hidden entries are searched too
      {"d?r", 0},                   // a directory has size 0
      {"a*b", 7},                   // an entry named as the mask wins over axb
      {"*.txt", -1}, {"z*", -1},   {"../sub/sm*", 5},
  };
  for (const auto& C : Cases) EXPECT_EQ(GetFileSize(S(T.File("sub/") + C.Mask)), C.Size) << C.Mask;
  EXPECT_EQ(GetFileSize(S(T.File("none/*"))), -1);  // no such directory
}

// --- Awkward names ------------------------------------------------------------------------------

TEST(AwkwardNames, NewlinesInvalidUtf8AndOverlongPaths) {
  TempDir T;
  const std::string Newline = "new\nline.Txt";
  const std::string Latin1 = std::string("caf\xE9.TXT");  // not UTF-8
  T.Write(Newline, "abc");
  T.Write(Latin1, "abcd");
  const String Base = S(T.Path());
  const String NewlineName = Base + u"/" + NativeToString(Newline);
  const String Latin1Name = Base + u"/" + NativeToString(Latin1);
  EXPECT_EQ(GetFileSize(NewlineName), 3);
  EXPECT_EQ(GetFileSize(Latin1Name), 4);
  EXPECT_EQ(DOSToWinPath(Base + u"/" + NativeToString("NEW\nLINE.TXT")), NewlineName);
  EXPECT_EQ(DOSToWinPath(Latin1Name), Latin1Name);
  SetAllFilenameCase(Base + u"/*", false);
  EXPECT_EQ(GetFileSize(Base + u"/" + NativeToString("new\nline.txt")), 3);
  EXPECT_EQ(GetFileSize(Base + u"/" + NativeToString("caf\xE9.txt")), 4);
  EXPECT_FALSE(FileDetect(Base + u"/*.TXT").empty());
  // A name that no native name can express names no file.
  const String Unpaired = Base + u"/x\xD800";
  EXPECT_EQ(GetFileSize(Unpaired), -1);
  EXPECT_FALSE(DirExists(Unpaired));
  EXPECT_TRUE(DirIsReadOnly(Unpaired));

  // Paths longer than the system accepts are reported as missing.
  String Long = Base;
  while (Long.size() < PATH_MAX + 100) Long += u"/" + String(200, u'd');
  EXPECT_EQ(GetFileSize(Long + u"/f"), -1);
  EXPECT_FALSE(DirExists(Long));
  EXPECT_TRUE(DirEmpty(Long));
  EXPECT_TRUE(DirIsReadOnly(Long));
  EXPECT_EQ(FileDetect(Long + u"/*"), u"");
  EXPECT_EQ(DOSToWinPath(Long), Long);
}
