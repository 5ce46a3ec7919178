// The stream readers on a file stream over a pipe give the results they give on the same
// bytes in a regular file: nothing read ahead is lost where the stream cannot seek back.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "KYR_streams.h"
#include "TempDir.h"
#include "stream_kinds.h"

using namespace KYR_runtime;

namespace {

using namespace KYR_streams;
using streams_test::MakePipeStream;
using streams_test::MakeStream;
using streams_test::TKind;

// Many lines of varying length, some with CR LF, some longer than a pipe's buffer.
std::string ManyLines(int Count) {
  std::string Bytes;
  for (int I = 0; I < Count; ++I) {
    Bytes += "line " + std::to_string(I) + std::string(static_cast<size_t>(I % 53), 'x');
    if (I % 9973 == 0) Bytes += std::string(70000, 'L');
    Bytes += I % 3 == 0 ? "\r\n" : "\n";
  }
  return Bytes;
}

std::vector<String> AllLines(TStream& S) {
  std::vector<String> Lines;
  bool End = false;
  String Line;
  while (!End) {
    ReadLnStream(S, Line, End, 0);
    Lines.push_back(Line);
  }
  return Lines;
}

TEST(PipeStream, LinesEqualThoseOfARegularFile) {
  const std::string Bytes = ManyLines(100000);
  kyr_test::TempDir Dir;
  auto File = MakeStream(TKind::File, Bytes, Dir);
  const std::vector<String> Expected = AllLines(*File);
  ASSERT_EQ(Expected.size(), 100001u);
  // Pieces of odd sizes put the pipe's boundaries anywhere inside lines.
  for (size_t Piece : {4093u, 65536u, 1u << 20}) {
    SCOPED_TRACE(Piece);
    auto Pipe = MakePipeStream(Bytes, Piece);
    EXPECT_EQ(AllLines(*Pipe), Expected);
    EXPECT_EQ(Pipe->Position(), static_cast<int64_t>(Bytes.size()));
  }
}

TEST(PipeStream, TagsEqualThoseOfARegularFile) {
  std::string Bytes = "<?xml version=\"1.0\"?>\n";
  for (int I = 0; I < 200000; ++I)
    Bytes += "<e n=\"" + std::to_string(I) + "\">" + std::to_string(I * 7) + "</e>\n";
  kyr_test::TempDir Dir;
  auto Read = [](TStream& S) {
    std::vector<String> Seen;
    for (TTagElement E = ReadNextTagElement(S); E.Found; E = ReadNextTagElement(S))
      Seen.push_back(E.Name + u"|" + E.Attributes + u"|" + E.Content);
    return Seen;
  };
  // The declaration holds everything as its content: read the elements after it.
  auto File = MakeStream(TKind::File, Bytes, Dir);
  ASSERT_TRUE(FindInStream(*File, '\n'));
  const std::vector<String> Expected = Read(*File);
  ASSERT_EQ(Expected.size(), 200000u);
  auto Pipe = MakePipeStream(Bytes, 4093);
  ASSERT_TRUE(FindInStream(*Pipe, '\n'));
  EXPECT_EQ(Read(*Pipe), Expected);
}

// Every reader in turn over the same bytes: the values and the positions they leave.
TEST(PipeStream, MixedReadersLeaveTheSamePositions) {
  std::string Bytes;
  for (int I = 0; I < 3000; ++I)
    Bytes += "  -" + std::to_string(I) + "x 2.5e1;ab <t a=\"1\">c</t> END#tail\r\n";
  kyr_test::TempDir Dir;
  auto Walk = [](TStream& S) {
    std::vector<std::string> Log;
    for (;;) {
      const int64_t Before = S.Position();
      const int32_t Decimal = ScanStreamDecimal(S);
      const double Number = ScanStreamFPNum(S, true, dsFullStop);
      int32_t Status = 0;
      const String Until = ReadStreamUntil(S, u"ab", Status);
      String Attributes, Content;
      const int32_t Tag = ReadNextTagInStream(S, {u"t", u"dummy"}, Attributes, Content);
      const bool Hash = FindInStream(S, '#');
      bool End = false;
      const String Rest = ReadLnStream(S, End, 4);
      Log.push_back(std::to_string(Decimal) + " " + std::to_string(Number) + " " +
                    StringToUtf8(Until + Attributes + Content + Rest) + " " + std::to_string(Tag) +
                    " " + std::to_string(Hash) + " " + std::to_string(S.Position()));
      if (End || S.Position() == Before) break;
    }
    return Log;
  };
  auto File = MakeStream(TKind::File, Bytes, Dir);
  const std::vector<std::string> Expected = Walk(*File);
  ASSERT_GE(Expected.size(), 3000u);
  auto Pipe = MakePipeStream(Bytes, 4093);
  EXPECT_EQ(Walk(*Pipe), Expected);
}

// ReadStreamUntilTagList has to give its tag back. On a pipe it can while the tag is
// still in the stream's buffer; when the pipe delivered the tag in two reads, the first
// part is gone and the reader says so instead of losing it.
TEST(PipeStream, GivingATagBackThatLeftTheBufferRaises) {
  int Fds[2];
  ASSERT_EQ(::pipe(Fds), 0);
  auto S = std::make_unique<TFileStream>(Utf8ToString("/proc/self/fd/" + std::to_string(Fds[0])),
                                         fmOpenRead);
  // The writer sends the second part only once the reader has taken the first.
  std::thread Writer([&] {
    auto Send = [&](const std::string& Part) {
      ASSERT_EQ(::write(Fds[1], Part.data(), Part.size()), static_cast<ssize_t>(Part.size()));
    };
    Send("text <b>x</b> <it");
    int Pending = 1;
    while (Pending > 0) {
      ASSERT_EQ(::ioctl(Fds[0], FIONREAD, &Pending), 0);
      std::this_thread::yield();
    }
    Send("em>body</item>");
    ::close(Fds[1]);
  });
  int32_t Index = 0;
  EXPECT_THROW(ReadStreamUntilTagList(*S, {u"item"}, Index), EStreamError);
  Writer.join();
  ::close(Fds[0]);

  // A tag that came in one piece is given back.
  auto Whole = MakePipeStream("text <b>x</b> <item>body</item>");
  EXPECT_EQ(ReadStreamUntilTagList(*Whole, {u"item"}, Index), u"text <b>x</b> ");
  EXPECT_EQ(Index, 0);
  String Attributes, Content;
  EXPECT_EQ(ReadNextTagInStream(*Whole, {u"item", u"dummy"}, Attributes, Content), 0);
  EXPECT_EQ(Content, u"body");
}

}  // namespace
