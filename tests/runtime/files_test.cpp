/*
 * Checks the runtime's file-name helpers, directory search, attributes, deleting, renaming, handle
 * I/O, mapped files and native-name handling against real files in a temporary directory. Found
 * and FindOne wrap the FindFirst, FindNext, FindClose sequence that the search tests depend on,
 * and always close the search before returning. The FileSearch fixture builds a fresh tree before
 * each of its tests, including hidden entries and three kinds of symlink. The last test runs the
 * same checks twice: once with real permissions, and once with stat failures injected through a
 * fault plan whose scope lasts to the end of the test.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KYR_runtime.h"
#include "TempDir.h"
#include "runtime/sys/sys_faults.h"

using namespace KYR_runtime;
using kyr_test::TempDir;

namespace {

// Lets the case tables be written as plain UTF-8 literals and converted at the point of
// comparison.
String S(const char* Utf8) {
  return Utf8ToString(Utf8);
}

// Every name FindFirst/FindNext deliver, sorted, with the search closed at the end.
std::vector<std::string> Found(const String& Path, int32_t Attr, int32_t* FirstCode = nullptr) {
  std::vector<std::string> Names;
  TSearchRec R;
  // The first code goes to FirstCode before the loop, so a caller can tell an empty match
  // (ERROR_NO_MORE_FILES) from an unreachable directory (3) even though both return no names.
  int32_t Code = FindFirst(Path, Attr, R);
  if (FirstCode != nullptr) *FirstCode = Code;
  while (Code == 0) {
    Names.push_back(StringToUtf8(R.Name));
    Code = FindNext(R);
  }
  // The ending code is checked only after at least one hit; a search that found nothing may end
  // with a different code, such as 3.
  if (!Names.empty()) {
    EXPECT_EQ(Code, ERROR_NO_MORE_FILES);
  }
  FindClose(R);
  // Sorting removes any dependence on directory order; byte order puts uppercase first, so "B.TXT"
  // precedes "a.txt" in the expected lists.
  std::sort(Names.begin(), Names.end());
  return Names;
}

// The record is closed before it is returned; callers read only Name, Attr, Size and Time, which
// FindFirst filled in.
TSearchRec FindOne(const String& Path) {
  TSearchRec R;
  EXPECT_EQ(FindFirst(Path, faAnyFile, R), 0) << StringToUtf8(Path);
  FindClose(R);
  return R;
}

}  // namespace

// Path keeps the trailing delimiter and Dir drops it, except at a root such as "C:\\" or "/". The
// extension starts at the last dot of the name part, so "a.b/c" has none and ".bashrc" is its own
// extension.
TEST(FileNames, SplitWindowsAndLinuxPaths) {
  struct Case {
    const char *Name, *Path, *Dir, *File, *Ext;
  } Cases[] = {
      {"C:\\dir\\file.txt", "C:\\dir\\", "C:\\dir", "file.txt", ".txt"},
      {"C:\\file", "C:\\", "C:\\", "file", ""},
      {"C:file.txt", "C:", "C:", "file.txt", ".txt"},
      {"\\\\server\\share\\a.b.c", "\\\\server\\share\\", "\\\\server\\share", "a.b.c", ".c"},
      {"/home/u/archive.tar.gz", "/home/u/", "/home/u", "archive.tar.gz", ".gz"},
      {"/file", "/", "/", "file", ""},
      {"/", "/", "/", "", ""},
      {"dir/", "dir/", "dir", "", ""},
      {"mixed/dir\\x.y", "mixed/dir\\", "mixed/dir", "x.y", ".y"},
      {"a.b/c", "a.b/", "a.b", "c", ""},
      {".bashrc", "", "", ".bashrc", ".bashrc"},
      {"ab:c.txt", "", "", "ab:c.txt", ".txt"},  // a colon elsewhere is part of the name
      {"1:x", "", "", "1:x", ""},
      {"name.", "", "", "name.", "."},
      {"", "", "", "", ""},
  };
  for (const Case& C : Cases) {
    String N = S(C.Name);
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(ExtractFilePath(N), S(C.Path));
    EXPECT_EQ(ExtractFileDir(N), S(C.Dir));
    EXPECT_EQ(ExtractFileName(N), S(C.File));
    EXPECT_EQ(ExtractFileExt(N), S(C.Ext));
  }
}

// Only the name part's last extension is replaced: "x.tar.gz" with "" becomes "x.tar", and the dot
// in "a.b/c" is left alone.
TEST(FileNames, ChangeAndDelimiters) {
  struct Case {
    const char *Name, *Ext, *Want;
  } Cases[] = {
      {"a/b.txt", ".dat", "a/b.dat"},       {"a.b/c", ".x", "a.b/c.x"},
      {"C:\\d.e\\f", ".g", "C:\\d.e\\f.g"}, {"x.tar.gz", "", "x.tar"},
      {"noext", ".txt", "noext.txt"},
  };
  for (const Case& C : Cases) EXPECT_EQ(ChangeFileExt(S(C.Name), S(C.Ext)), S(C.Want)) << C.Name;

  EXPECT_EQ(IncludeTrailingPathDelimiter(u"/a"), u"/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"/a/"), u"/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"C:\\a\\"), u"C:\\a\\");
  EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/a/"), u"/a");
  // The root keeps its delimiter, because removing it would leave an empty path.
  EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/"), u"/");
}

// "." and doubled delimiters are dropped and ".." removes one level; ".." at the root stays at
// "/", and a trailing delimiter is kept.
TEST(FileNames, ExpandFileName) {
  struct Case {
    const char *Name, *Want;
  } Cases[] = {
      {"/a/./b/../c", "/a/c"}, {"/../x", "/x"}, {"//a//b/", "/a/b/"},
      {"/a/b/..", "/a"},       {"/a/..", "/"},  {"", ""},
  };
  for (const Case& C : Cases) EXPECT_EQ(ExpandFileName(S(C.Name)), S(C.Want)) << C.Name;
  // A relative name is resolved against the current directory.
  EXPECT_EQ(ExpandFileName(u"x/./y"), GetCurrentDir() + u"/x/y");
}

// Matching ignores case, also outside ASCII ("Ärger" with "ä*"). "*.*" matches a name without a
// dot, an empty mask matches nothing, and "*a*a*a*b" needs the matcher to backtrack.
TEST(FileNames, MatchesMask) {
  struct Case {
    const char *Name, *Mask;
    bool Want;
  } Cases[] = {
      {"readme", "*.*", true},
      {"a.TXT", "*.txt", true},
      {"a.txt.bak", "*.txt", false},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"abc", "*", true},
      {"", "*", true},
      {"aXbXc", "a*b*c", true},
      {"abcb", "*b", true},
      {"abca", "*b", false},
      {"Ärger.txt", "ä*", true},
      {"x", "", false},
      {"aaaaaaaaab", "*a*a*a*b", true},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(MatchesMask(S(C.Name), S(C.Mask)), C.Want) << C.Name << " / " << C.Mask;
}

class FileSearch : public ::testing::Test {
 protected:
  // Runs before every test in the fixture, so each test can delete or chmod entries freely.
  void SetUp() override {
    T.Write("a.txt", "12345");
    T.Write("B.TXT", "");
    T.Write("c.dat", "");
    T.Write(".hidden", "");
    mkdir(T.File("sub").c_str(), 0755);
    mkdir(T.File(".hiddendir").c_str(), 0755);
    T.Write("sub/inner.txt", "");
    // Three links: one to a directory, one to a file, and one to a target that never exists.
    symlink(T.File("sub").c_str(), T.File("dirlink").c_str());
    symlink(T.File("a.txt").c_str(), T.File("filelink.txt").c_str());
    symlink(T.File("gone").c_str(), T.File("dangling").c_str());
  }
  // Turns a name or mask relative to the temporary directory into a full String path.
  String Dir(const char* Mask) const { return Utf8ToString(T.File(Mask)); }

  TempDir T;
};

// faArchive alone gives regular files and the file link. faDirectory adds the directory and its
// link. Dot entries need faHidden, and only faAnyFile returns the dangling link. "?.txt" excludes
// "filelink.txt" because "?" stands for exactly one character.
TEST_F(FileSearch, MasksAndAttributes) {
  using V = std::vector<std::string>;
  struct Case {
    const char* Mask;
    int32_t Attr;
    V Want;
  } Cases[] = {
      {"*.*", faArchive, {"B.TXT", "a.txt", "c.dat", "filelink.txt"}},
      {"*.txt", faArchive, {"B.TXT", "a.txt", "filelink.txt"}},
      {"*.TxT", faArchive, {"B.TXT", "a.txt", "filelink.txt"}},
      {"?.txt", faArchive, {"B.TXT", "a.txt"}},
      {"*", faDirectory, {"B.TXT", "a.txt", "c.dat", "dirlink", "filelink.txt", "sub"}},
      {"*",
       faDirectory | faHidden,
       {".hidden", ".hiddendir", "B.TXT", "a.txt", "c.dat", "dirlink", "filelink.txt", "sub"}},
      {"*",
       faAnyFile,
       {".hidden", ".hiddendir", "B.TXT", "a.txt", "c.dat", "dangling", "dirlink", "filelink.txt",
        "sub"}},
      {"A.TXT", faArchive, {"a.txt"}},
  };
  for (const Case& C : Cases) EXPECT_EQ(Found(Dir(C.Mask), C.Attr), C.Want) << C.Mask;

  // Starts at -1 so the check proves Found actually stored the first code.
  int32_t Code = -1;
  EXPECT_TRUE(Found(Dir("*.none"), faAnyFile, &Code).empty());
  EXPECT_EQ(Code, ERROR_NO_MORE_FILES);
  // A missing directory and a regular file used as a directory both give 3, not
  // ERROR_NO_MORE_FILES.
  EXPECT_TRUE(Found(Dir("missing/*.*"), faAnyFile, &Code).empty());
  EXPECT_EQ(Code, 3);
  EXPECT_TRUE(Found(Dir("a.txt/*"), faAnyFile, &Code).empty());
  EXPECT_EQ(Code, 3);
}

TEST_F(FileSearch, EntryDetails) {
  // Mode 0444 removes write permission, which the search reports as faReadOnly.
  chmod(T.File("c.dat").c_str(), 0444);
  TSearchRec A = FindOne(Dir("a.txt"));
  EXPECT_EQ(A.Attr, faArchive);
  EXPECT_EQ(A.Size, 5);
  // Time carries the same packed value that FileAge returns.
  EXPECT_EQ(A.Time, FileAge(Dir("a.txt")));
  EXPECT_EQ(FindOne(Dir("c.dat")).Attr, faArchive | faReadOnly);
  EXPECT_EQ(FindOne(Dir("sub")).Attr, faDirectory);
  EXPECT_EQ(FindOne(Dir(".hiddendir")).Attr, faDirectory | faHidden);
  // Links: a file link looks like its file; a directory link is a directory entry marked
  // as a link, which a walker does not descend into; a dangling one is a special entry.
  EXPECT_EQ(FindOne(Dir("filelink.txt")).Size, 5);
  EXPECT_EQ(FindOne(Dir("dirlink")).Attr, faDirectory | faSymLink);
  EXPECT_EQ(FindOne(Dir("dangling")).Attr, faSysFile);
  EXPECT_EQ(FileGetAttr(Dir("dirlink")), faDirectory | faSymLink);
  EXPECT_EQ(FileGetAttr(Dir(".hidden")), faArchive | faHidden);
  // -1 marks a name that does not exist.
  EXPECT_EQ(FileGetAttr(Dir("none")), -1);
}

// Closing a record that was never started, closing twice and closing a copy must all be harmless;
// after a close, FindNext reports that nothing is left.
TEST_F(FileSearch, CloseIsAlwaysSafe) {
  TSearchRec R;
  FindClose(R);  // never started
  ASSERT_EQ(FindFirst(Dir("*"), faAnyFile, R), 0);
  TSearchRec Copy = R;
  FindClose(R);
  FindClose(R);
  EXPECT_EQ(FindNext(R), ERROR_NO_MORE_FILES);
  FindClose(Copy);
  EXPECT_EQ(FindFirst(Dir("nothing*"), faAnyFile, R), ERROR_NO_MORE_FILES);
  FindClose(R);
  // A record reused for a new search starts over.
  ASSERT_EQ(FindFirst(Dir("*.dat"), faAnyFile, R), 0);
  // The second FindFirst comes with no FindClose in between; the record must restart on "sub"
  // instead of continuing the "*.dat" search.
  ASSERT_EQ(FindFirst(Dir("sub"), faAnyFile, R), 0);
  EXPECT_EQ(R.Name, u"sub");
  EXPECT_EQ(FindNext(R), ERROR_NO_MORE_FILES);
  FindClose(R);
}

TEST_F(FileSearch, DeletingNeverGoesThroughLinksOrReadOnlyFiles) {
  // A real directory is refused, but a link to one is removed as a link, leaving the target and
  // its contents.
  EXPECT_FALSE(DeleteFile(Dir("sub")));
  EXPECT_TRUE(DeleteFile(Dir("dirlink")));
  EXPECT_TRUE(DirectoryExists(Dir("sub")));
  EXPECT_TRUE(FileExists(Dir("sub/inner.txt")));
  EXPECT_TRUE(DeleteFile(Dir("filelink.txt")));
  EXPECT_TRUE(FileExists(Dir("a.txt")));

  // While the read-only bit is set, DeleteFile refuses; clearing the bit lets the delete succeed.
  EXPECT_EQ(FileSetAttr(Dir("a.txt"), faReadOnly | faArchive), 0);
  EXPECT_EQ(FileGetAttr(Dir("a.txt")), faReadOnly | faArchive);
  EXPECT_FALSE(DeleteFile(Dir("a.txt")));
  EXPECT_EQ(FileSetAttr(Dir("a.txt"), faArchive), 0);
  EXPECT_TRUE(DeleteFile(Dir("a.txt")));
  EXPECT_FALSE(FileExists(Dir("a.txt")));
  // 2 is the code for a missing file, the same one FileSetDate returns later.
  EXPECT_EQ(FileSetAttr(Dir("a.txt"), 0), 2);
}

TEST(FileOps, DirectoriesAndRenaming) {
  TempDir T;
  String Deep = Utf8ToString(T.File("x/y/z"));
  // Every missing level is created; a trailing delimiter is accepted, and an existing directory
  // counts as success.
  EXPECT_TRUE(ForceDirectories(Deep + u"/"));
  EXPECT_TRUE(DirectoryExists(Deep));
  EXPECT_TRUE(ForceDirectories(Deep));
  EXPECT_FALSE(ForceDirectories(u""));
  T.Write("file", "f");
  EXPECT_FALSE(ForceDirectories(T.FileS("file/sub")));

  symlink(T.File("x").c_str(), T.File("xlink").c_str());
  EXPECT_TRUE(DirectoryExists(T.FileS("xlink")));
  // With false, the link is not followed, so it is not counted as a directory.
  EXPECT_FALSE(DirectoryExists(T.FileS("xlink"), false));

  // RmDir raises EInOutError with ioAccessDenied for a non-empty directory, whereas CreateDir and
  // RemoveDir report through their return value.
  try {
    RmDir(T.FileS("x"));
    FAIL() << "a directory with contents was removed";
  } catch (const EInOutError& E) {
    EXPECT_EQ(E.ErrorCode(), ioAccessDenied);
  }
  RmDir(Deep);
  EXPECT_FALSE(DirectoryExists(Deep));
  EXPECT_TRUE(CreateDir(Deep));
  EXPECT_FALSE(CreateDir(Deep));
  EXPECT_TRUE(RemoveDir(Deep));

  T.Write("other", "o");
  // Renaming onto an existing file fails and leaves the target's contents.
  EXPECT_FALSE(RenameFile(T.FileS("file"), T.FileS("other")));
  EXPECT_EQ(T.Read("other"), "o");
  EXPECT_TRUE(RenameFile(T.FileS("file"), T.FileS("moved")));
  EXPECT_EQ(T.Read("moved"), "f");
  EXPECT_FALSE(FileExists(T.FileS("file")));
}

TEST(FileHandles, ReadWriteSeekAndDates) {
  TempDir T;
  THandle H = FileCreate(T.FileS("h.bin"));
  ASSERT_NE(H, INVALID_HANDLE_VALUE);
  EXPECT_EQ(FileWrite(H, "hello world", 11), 11);
  // Origin 0 counts from the start and 2 from the end; the unknown origin 7 gives -1.
  EXPECT_EQ(FileSeek(H, 6, 0), 6);
  char Buf[16] = {};
  EXPECT_EQ(FileRead(H, Buf, 16), 5);
  EXPECT_EQ(std::string(Buf), "world");
  EXPECT_EQ(FileSeek(H, -5, 2), 6);
  EXPECT_EQ(FileSeek(H, 0, 7), -1);

  // 2001-02-03 04:05:06 as a packed DOS date-time.
  const int32_t Age = (21 << 25) | (2 << 21) | (3 << 16) | (4 << 11) | (5 << 5) | 3;
  // The year field counts from 1980 (21 means 2001) and the seconds field holds half the seconds
  // (3 means 06), so Age + 2 is four seconds later.
  EXPECT_EQ(FileSetDate(H, Age), 0);
  EXPECT_EQ(FileGetDate(H), Age);
  // An impossible date returns 87 and leaves the stored date unchanged, as the FileAge check after
  // closing shows.
  EXPECT_EQ(FileSetDate(H, (21 << 25) | (2 << 21) | (31 << 16)), 87);  // 31 February
  FileClose(H);
  EXPECT_EQ(FileAge(T.FileS("h.bin")), Age);
  EXPECT_EQ(FileSetDate(T.FileS("h.bin"), Age + 2), 0);
  EXPECT_EQ(FileAge(T.FileS("h.bin")), Age + 2);
  EXPECT_EQ(FileAge(Utf8ToString(T.Path())), -1);  // a directory has no file age
  EXPECT_EQ(FileSetDate(T.FileS("none"), Age), 2);

  H = FileOpen(T.FileS("h.bin"), fmOpenRead | fmShareDenyWrite);
  ASSERT_NE(H, INVALID_HANDLE_VALUE);
  // A handle opened for reading rejects writes with -1.
  EXPECT_EQ(FileWrite(H, "x", 1), -1);
  FileClose(H);
  EXPECT_EQ(FileOpen(T.FileS("none"), fmOpenRead), INVALID_HANDLE_VALUE);
  EXPECT_EQ(FileOpen(Utf8ToString(T.Path()), fmOpenRead), INVALID_HANDLE_VALUE);
  EXPECT_EQ(FileCreate(T.FileS("none/x")), INVALID_HANDLE_VALUE);
}

// Whole files as bytes: a regular file mapped, a pipe read to its end, failures as the
// system's error numbers; giving pages back leaves the content readable.
TEST(MappedFile, MapsFilesReadsPipesAndReportsErrors) {
  TempDir T;
  // The file spans more than three 4096-byte pages, with a marker at 5000, so content past the
  // first page is compared.
  std::string Big(3 * 4096 + 100, 'x');
  Big[5000] = 'y';
  T.Write("big.bin", Big);
  T.Write("empty.bin", "");
  TMappedFile F;
  ASSERT_EQ(F.Open(T.FileS("big.bin")), 0);
  ASSERT_EQ(F.Size(), Big.size());
  // Releasing every page must still leave Data readable with the same bytes.
  F.Release(0, F.Size());
  EXPECT_EQ(std::string(F.Data(), F.Size()), Big);
  // Opening again replaces the earlier file; failures return the system error number and leave the
  // size at 0.
  EXPECT_EQ(F.Open(T.FileS("empty.bin")), 0);
  EXPECT_EQ(F.Size(), 0u);
  EXPECT_EQ(F.Open(T.FileS("none")), ENOENT);
  EXPECT_EQ(F.Size(), 0u);
  EXPECT_EQ(F.Open(Utf8ToString(T.Path())), EISDIR);

  int Pipe[2];
  ASSERT_EQ(pipe(Pipe), 0);
  ASSERT_EQ(write(Pipe[1], "piped\n", 6), 6);
  // Closing the write end lets the read stop at end of input instead of blocking.
  close(Pipe[1]);
  EXPECT_FALSE(IsTerminal(Pipe[0]));
  ASSERT_EQ(F.OpenHandle(Pipe[0]), 0);
  EXPECT_EQ(std::string(F.Data(), F.Size()), "piped\n");
  close(Pipe[0]);
  F.Close();
  EXPECT_EQ(F.Size(), 0u);

  // A handle that has been read from gives the rest, and is left at the end.
  const int Fd = open(T.File("big.bin").c_str(), O_RDONLY);
  ASSERT_GE(Fd, 0);
  // One start in the middle and one exactly at the end, where the remaining content is empty.
  for (const off_t At : {off_t{5000}, static_cast<off_t>(Big.size())}) {
    ASSERT_EQ(lseek(Fd, At, SEEK_SET), At);
    ASSERT_EQ(F.OpenHandle(Fd), 0);
    EXPECT_TRUE(std::string(F.Data(), F.Size()) == Big.substr(static_cast<size_t>(At)));
    F.Release(0, F.Size());
    // OpenHandle leaves the descriptor's offset at the end of the file.
    EXPECT_EQ(lseek(Fd, 0, SEEK_CUR), static_cast<off_t>(Big.size()));
  }
  close(Fd);
}

// Names that are not valid UTF-8 keep their identity: a search returns two names for two
// files, and each name opens, dates and deletes its own file.
TEST(NativeNames, EveryFileFunctionReachesTheFileItWasGiven) {
  TempDir T;
  // The first name contains the invalid UTF-8 byte 0xFF; the second contains the valid encoding of
  // U+FFFD.
  T.Write("x\xff.txt", "stray byte");
  T.Write("x\xef\xbf\xbd.txt", "replacement character");
  const String Dir = Utf8ToString(T.Path()) + u"/";
  std::vector<String> Names;
  TSearchRec R;
  for (int32_t Code = FindFirst(Dir + u"x*.txt", faAnyFile, R); Code == 0; Code = FindNext(R))
    Names.push_back(R.Name);
  FindClose(R);
  std::sort(Names.begin(), Names.end());
  // The invalid byte comes back as the lone surrogate U+DCFF, which sorts before U+FFFD, so
  // Names[0] is the stray-byte file.
  ASSERT_EQ(Names, (std::vector<String>{u"x\xDCFF.txt", u"x\uFFFD.txt"}));

  const String Stray = Dir + Names[0];
  EXPECT_TRUE(FileExists(Stray));
  EXPECT_NE(FileAge(Stray), -1);
  TextFile F;
  AssignFile(F, Stray);
  Reset(F);
  EXPECT_EQ(ReadLn(F), u"stray byte");
  CloseFile(F);
  EXPECT_TRUE(RenameFile(Stray, Stray + u"2"));
  EXPECT_TRUE(DeleteFile(Stray + u"2"));
  EXPECT_EQ(T.Read("x\xef\xbf\xbd.txt"), "replacement character");
  EXPECT_TRUE(FileExists(Dir + Names[1]));

  // Names no native name can hold reach no file: not the one before a U+0000, not the
  // one a lone surrogate would become as U+FFFD, not the bytes escapes would spell.
  T.Write("a", "a");
  T.Write("\xc3\xa9", "e acute");
  // Each name must neither match nor delete an existing file, and creating it must raise.
  for (const String& Name : {String(u"a\0b", 3), String(u"x\xD800.txt"), String(u"\xDCC3\xDCA9")}) {
    EXPECT_FALSE(FileExists(Dir + Name));
    EXPECT_FALSE(DeleteFile(Dir + Name));
    EXPECT_THROW(TFileStream(Dir + Name, fmCreate), EFCreateError);
  }
  EXPECT_EQ(T.Read("a"), "a");
  EXPECT_EQ(T.Read("x\xef\xbf\xbd.txt"), "replacement character");
  EXPECT_EQ(T.Read("\xc3\xa9"), "e acute");
}

// A directory that can be listed but not entered: its entries cannot be examined, but
// they are found, with what the listing tells, instead of being skipped as deleted.
TEST(FileSearchLocked, EntriesWhoseStatusCannotBeReadAreFound) {
  TempDir T;
  mkdir(T.File("locked").c_str(), 0755);
  T.Write("locked/a.txt", "12345");
  T.Write("locked/.hidden", "");
  mkdir(T.File("locked/sub").c_str(), 0755);
  // Without execute permission the directory's entries can be listed, but their status cannot be
  // read.
  chmod(T.File("locked").c_str(), 0600);
  const String Mask = T.FileS("locked/*");
  auto Check = [&] {
    // With no status available, hidden comes from the leading dot and directory from the listing's
    // entry type; Size and Time fall back to 0.
    EXPECT_EQ(Found(Mask, faAnyFile), (std::vector<std::string>{".hidden", "a.txt", "sub"}));
    EXPECT_EQ(Found(Mask, faArchive), (std::vector<std::string>{"a.txt"}));
    TSearchRec R;
    ASSERT_EQ(FindFirst(T.FileS("locked/a.txt"), faAnyFile, R), 0);
    EXPECT_EQ(R.Attr, faArchive);
    EXPECT_EQ(R.Size, 0);  // unknown
    EXPECT_EQ(R.Time, 0);
    ASSERT_EQ(FindFirst(T.FileS("locked/sub"), faAnyFile, R), 0);
    EXPECT_EQ(R.Attr, faDirectory);
    FindClose(R);
  };
  // Root may enter any directory; the fault plan refuses the status the way the
  // permissions do for everyone else.
  if (geteuid() != 0) Check();
  using KYR_runtime::detail::sys::TSysOp;
  KYR_runtime::detail::sys::TFaultPlan Plan;
  // Every stat fails with EACCES while Scope is alive, which lasts until the end of the test.
  Plan.Fail(TSysOp::Stat, EACCES, KYR_runtime::detail::sys::TFaultPlan::Every);
  KYR_runtime::detail::sys::TFaultScope Scope(Plan);
  Check();
  // Proves the second Check really ran against injected failures rather than readable entries.
  EXPECT_GT(Plan.Injected(TSysOp::Stat), 0);
}
