// File names that are not valid UTF-8, and FIFOs: every command that takes a file name
// reaches the file of exactly that name, and reading a FIFO waits for its writer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "LateFifoWriter.h"
#include "TempDir.h"
#include "kyr_run.h"

namespace {

using kyr_test::Kyr;
using kyr_test::RunResult;
using kyr_test::TempDir;

// The byte FF is no UTF-8; a conversion that replaces it gives U+FFFD, whose UTF-8 bytes
// name another file.
const std::string Odd = "\xFF";
const std::string Replaced = "\xEF\xBF\xBD";
const std::string Decoy = "IMPORTANT\n";

std::string Quoted(const std::string& Name) {
  return "'" + Name + "'";
}

// Replaces each NAME in Args with the quoted odd name + Ext.
std::string WithName(std::string Args, const std::string& Ext) {
  for (size_t At; (At = Args.find("NAME")) != std::string::npos;)
    Args.replace(At, 4, Quoted(Odd + Ext));
  return Args;
}

bool Contains(const std::string& Text, const std::string& Part) {
  return Text.find(Part) != std::string::npos;
}

// Beside every file or folder FF + Ext lies the decoy EF BF BD + Ext. A reading command
// must show what the FF file holds; a writing command must write the FF file; neither may
// touch the decoy.
struct NameCase {
  std::string Ext;
  std::string Contents;       // of the FF file before the run; "" when the command makes it
  std::string Args;           // NAME stands for the FF file
  std::string OutPart;        // a part of standard output
  std::string File = {};      // a file to check after the run (NAME: the FF file), or ""
  std::string FilePart = {};  // a part of it
};

// A label file as kyr label write makes it, with the caption Caption.
std::string LabelFile(const std::string& Caption) {
  TempDir D;
  EXPECT_EQ(Kyr(D, "label write l.xml --caption '" + Caption + "'").Status, 0);
  return D.Read("l.xml");
}

TEST(KyrNames, EveryCommandReachesTheFileOfExactlyThatName) {
  const std::string Label = LabelFile("right one");
  const NameCase Cases[] = {
      // Reading.
      {".bin", "abc", "sha1 NAME", "a9993e364706816aba3e25717850c26c9cd0d89d  \\xFF.bin\n"},
      {".bin", "123456789", "crc32 NAME", "cbf43926  \\xFF.bin\n"},
      {".bin", "123456789", "crc16 NAME", "31c3  \\xFF.bin\n"},
      {".txt", "\xEF\xBB\xBFu8", "texttype NAME", "utf-8"},
      {".txt", "one\ntwo\nthree\n", "lines NAME", "3"},
      {".txt", "needle in here\n", "grep needle NAME", "needle in here"},
      {".tpl", "<p>right <#v></p>", "html NAME v=one", "<p>right one</p>"},
      {".csv", "right,1\n", "table NAME", "right"},
      {".asc", "right comment\n1\n2\nTRUE TRUE TRUE\n", "ascheader NAME", "right comment"},
      {".xml", Label, "label read NAME", "caption:     right one\n"},
      {".txt", "right", "find . NAME", "\\xFF.txt"},
      {".txt", "right", "ls NAME", "\\xFF.txt"},
      {".txt", "right", "copy NAME copied.txt", "", "copied.txt", "right"},
      // Writing.
      {".xml", "", "label write NAME --caption hi", "", "NAME", "<caption>hi</caption>"},
      {".png", "", "marks NAME --scale 1", "\\xFF.png", "NAME", "\x89PNG"},
      {".xml", "", "table --xml NAME < in.csv", "", "NAME", "right"},
      {".txt", "", "colorscale -o NAME --size 2 0000FF", "", "NAME", "0000FF"},
      {".txt", "", "copy in.csv NAME", "", "NAME", "right,1"},
  };
  for (const NameCase& C : Cases) {
    const std::string Args = WithName(C.Args, C.Ext);
    SCOPED_TRACE(C.Args);
    TempDir D;
    D.Write(Replaced + C.Ext, Decoy);
    D.Write("in.csv", "right,1\n");
    if (!C.Contents.empty()) D.Write(Odd + C.Ext, C.Contents);
    const RunResult R = Kyr(D, Args);
    EXPECT_EQ(R.Status, 0) << R.Err;
    EXPECT_TRUE(Contains(R.Out, C.OutPart)) << R.Out;
    EXPECT_EQ(D.Read(Replaced + C.Ext), Decoy);
    if (!C.File.empty()) {
      const std::string Got = D.Read(C.File == "NAME" ? Odd + C.Ext : C.File);
      EXPECT_TRUE(Contains(Got, C.FilePart)) << Got;
    }
  }
}

// The folder commands: the FF folder is copied, listed, counted and removed; the decoy
// folder stays.
TEST(KyrNames, FolderCommandsReachTheFolderOfExactlyThatName) {
  const struct {
    std::string Args;
    std::string OutPart;
    bool OddFolderStays;
  } Cases[] = {
      {"copytree NAME copied", "", true},
      {"ls NAME/'*'", "\\xFF.d/f", true},
      {"count NAME/'*'", "1\n", true},
      {"deltree NAME", "", false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Args);
    TempDir D;
    D.MakeDir(Odd + ".d");
    D.MakeDir(Replaced + ".d");
    D.Write(Odd + ".d/f", "right");
    D.Write(Replaced + ".d/f", Decoy);
    D.Write(Replaced + ".d/g", Decoy);
    const RunResult R = Kyr(D, WithName(C.Args, ".d"));
    EXPECT_EQ(R.Status, 0) << R.Err;
    EXPECT_TRUE(Contains(R.Out, C.OutPart)) << R.Out;
    EXPECT_EQ(D.Read(Replaced + ".d/f"), Decoy);
    EXPECT_EQ(D.Read(Odd + ".d/f"), C.OddFolderStays ? "right" : "");
    if (C.Args.starts_with("copytree")) {
      EXPECT_EQ(D.Names("copied"), std::set<std::string>{"f"});
      EXPECT_EQ(D.Read("copied/f"), "right");
    }
  }
}

// Reading a FIFO waits for its writer, as cat does, whichever command reads it; the
// writer comes after the command has started.
TEST(KyrNames, ReadingAFifoWaitsForItsWriter) {
  const struct {
    std::string Args;
    std::string Data;
    std::string Out;  // the beginning of standard output
  } Cases[] = {
      {"sha1 fifo", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d  fifo\n"},
      {"crc32 fifo", "123456789", "cbf43926  fifo\n"},
      {"crc16 fifo", "123456789", "31c3  fifo\n"},
      {"texttype fifo", "{\\rtf1", "rtf\n"},
      {"copy fifo out", "through the pipe", ""},
      {"label read fifo", LabelFile("piped"), "caption:     piped\n"},
      {"grep -n needle fifo", "hay\r\nneedle\n", "2:1-6: needle\n"},
      {"grep -c needle < fifo", "needle\nhay\nneedle", "2\n"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Args);
    TempDir D;
    RunResult R;
    {
      kyr_test::LateFifoWriter Writer(D.File("fifo"), C.Data);
      ASSERT_TRUE(Writer.Made());
      R = Kyr(D, C.Args);
      EXPECT_TRUE(Writer.Delivered());
    }
    EXPECT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(R.Out.substr(0, C.Out.size()), C.Out);
    if (C.Args.starts_with("copy")) {
      EXPECT_EQ(D.Read("out"), C.Data);
    }
  }
}

// The commands that write a whole file replace it only once the new contents are
// complete: when the disk runs full (here a file-size limit, with SIGXFSZ ignored) the
// old file stays as it was and the command fails.
TEST(KyrAtomicSaves, AFailedWriteKeepsTheOldFile) {
  const std::string LongCaption(20000, 'c');
  const struct {
    std::string File;
    std::string Args;
  } Cases[] = {
      {"l.xml", "label write l.xml --caption " + LongCaption},
      {"m.png", "marks m.png --scale 16"},
      {"t.xml", "table --xml t.xml < big.csv"},
      {"c.txt", "colorscale -o c.txt --size 100000 0000FF FF0000"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.File);
    TempDir D;
    D.Write(C.File, "the good old file");
    std::string Rows;
    for (int I = 0; I < 200; ++I) Rows += std::string(100, 'x') + "\n";
    D.Write("big.csv", Rows);
    const std::string Command = "cd '" + D.Path() + "' && trap '' XFSZ && ulimit -f 8 && '" +
                                KYR_TOOL_PATH + "' " + C.Args + " >out 2>err";
    const int Raw = std::system(Command.c_str());
    EXPECT_NE(WEXITSTATUS(Raw), 0) << D.Read("err");
    EXPECT_EQ(D.Read(C.File), "the good old file");
    EXPECT_EQ(D.Names(), (std::set<std::string>{C.File, "big.csv", "out", "err"}));
  }
}

}  // namespace
