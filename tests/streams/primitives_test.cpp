#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "KYR_streams.h"
#include "TempDir.h"
#include "stream_kinds.h"

using namespace KYR_runtime;

namespace {

using namespace KYR_streams;
using streams_test::AllKinds;
using streams_test::BytesOf;
using streams_test::KindName;
using streams_test::Latin1;
using streams_test::MakeStream;

TEST(WriteStringStream, StoresLowEightBitsAndCrLf) {
  String Long(10000, u'\u0141');  // every character cut to 0x41
  struct Case {
    String Text;
    bool Line;
    std::string Bytes;
  } Cases[] = {
      {u"\u0141", false, "A"},
      {u"", false, ""},
      {u"", true, "\r\n"},
      {u"a\u00e9\u20ac", true, "a\xe9\xac\r\n"},
      {Long, true, std::string(10000, 'A') + "\r\n"},
  };
  for (const Case& C : Cases) {
    TMemoryStream M;
    if (C.Line)
      WriteLnStream(M, C.Text);
    else
      WriteStringStream(M, C.Text);
    EXPECT_EQ(BytesOf(M), C.Bytes);
  }
}

TEST(WriteStringStream, ToAFileAndFailures) {
  kyr_test::TempDir Dir;
  {
    TFileStream F(Dir.FileS("out.txt"), fmCreate);
    WriteLnStream(F, u"one");
    WriteStringStream(F, String(5000, u'x'));
  }
  EXPECT_EQ(Dir.Read("out.txt"), "one\r\n" + std::string(5000, 'x'));

  // A stream that takes nothing: the write error reaches the caller, but an empty
  // string writes nothing and so cannot fail.
  streams_test::TTrickleStream ReadOnly("");
  EXPECT_THROW(WriteStringStream(ReadOnly, u"x"), EWriteError);
  EXPECT_NO_THROW(WriteStringStream(ReadOnly, u""));
}

TEST(ReadLnStream, LineBreakModes) {
  struct Line {
    std::string Text;
    bool End;
    int64_t Position;
  };
  struct Case {
    std::string Bytes;
    int32_t Mode;
    std::vector<Line> Lines;
  } Cases[] = {
      {"ab\r\ncd", 4, {{"ab", false, 4}, {"cd", true, 6}, {"", true, 6}}},
      {"a\r\nb", 2, {{"a", false, 2}, {"", false, 3}, {"b", true, 4}}},
      // Tab kept, BEL dropped, CR dropped in mode 0.
      {"a\tb\x07"
       "c\r\nd",
       0,
       {{"a\tbc", false, 7}, {"d", true, 8}}},
      {"x\ny\rz", 1, {{"xy", false, 4}, {"z", true, 5}}},
      {"a\n\rb\rc", 3, {{"a", false, 3}, {"bc", true, 6}}},
      // Mode 4 needs the CR right before the LF.
      {"a\rx\nb\r\r\nc", 4, {{"axb", false, 8}, {"c", true, 9}}},
      {"a\r\nb\nc", 9, {{"abc", true, 6}}},
      // NUL dropped, bytes above 127 kept with their codes.
      {std::string("\xe9\0\xff\n", 4), 0, {{"\xe9\xff", false, 4}}},
      {"", 0, {{"", true, 0}}},
  };
  kyr_test::TempDir Dir;
  for (const Case& C : Cases) {
    for (auto Kind : AllKinds) {
      SCOPED_TRACE(::testing::Message() << KindName(Kind) << " mode " << C.Mode << " "
                                        << ::testing::PrintToString(C.Bytes));
      auto S = MakeStream(Kind, C.Bytes, Dir);
      for (const Line& L : C.Lines) {
        bool End = !L.End;
        EXPECT_EQ(ReadLnStream(*S, End, C.Mode), Latin1(L.Text));
        EXPECT_EQ(End, L.End);
        EXPECT_EQ(S->Position(), L.Position);
      }
    }
  }
}

TEST(ReadLnStream, LongLinesAcrossChunks) {
  std::string Bytes = std::string(100000, 'x') + "\n" + std::string(300, 'y') + "\r\n" + "z";
  kyr_test::TempDir Dir;
  for (auto Kind : AllKinds) {
    SCOPED_TRACE(KindName(Kind));
    auto S = MakeStream(Kind, Bytes, Dir);
    bool End = true;
    EXPECT_EQ(ReadLnStream(*S, End, 0), String(100000, u'x'));
    EXPECT_FALSE(End);
    EXPECT_EQ(S->Position(), 100001);
    EXPECT_EQ(ReadLnStream(*S, End, 0), String(300, u'y'));
    EXPECT_EQ(S->Position(), 100303);
    EXPECT_EQ(ReadLnStream(*S, End, 0), u"z");
    EXPECT_TRUE(End);

    // Reading into one reused buffer gives the same lines; the buffer is cleared first.
    auto Again = MakeStream(Kind, Bytes, Dir);
    String Line = u"stale";
    ReadLnStream(*Again, Line, End, 0);
    EXPECT_EQ(Line, String(100000, u'x'));
    ReadLnStream(*Again, Line, End, 0);
    EXPECT_EQ(Line, String(300, u'y'));
    EXPECT_EQ(Again->Position(), 100303);
    ReadLnStream(*Again, Line, End, 0);
    EXPECT_EQ(Line, u"z");
    EXPECT_TRUE(End);
  }
}

TEST(ReadLnStream, UnknownStreamIsReadOneBytePerCall) {
  // A stream of a class the library does not know may not be able to seek back: it is
  // read one byte at a time and never past the line.
  streams_test::TTrickleStream S("ab\ncd");
  bool End;
  EXPECT_EQ(ReadLnStream(S, End, 0), u"ab");
  EXPECT_EQ(S.Reads(), 3);
  EXPECT_EQ(S.Position(), 3);
}

// Lines in an encoding: the line breaks and dropped control bytes are those of the
// byte form; the kept bytes are then decoded, UTF-8 without loss. The UTF-8 sequence
// after 70,000 bytes lies across the readers' chunks.
TEST(ReadLnStream, DecodesTheEncodingAsked) {
  const std::string Long(70000, 'x');
  struct Case {
    std::string Bytes;
    TTextEncoding Encoding;
    std::vector<String> Lines;
  } Cases[] = {
      {"caf\xC3\xA9\r\n\xE2\x82\xAC\x07\xF0\x9F\x98\x80",
       teUtf8,
       {u"caf\u00E9", u"\u20AC\U0001F600"}},
      {"\xEF\xBB\xBFsig\n\xC3\x07\xA9", teUtf8, {u"sig", u"\u00E9"}},  // BEL dropped first
      {"a\xE9\xC3\n\xC3", teUtf8, {u"a\xDCE9\xDCC3", u"\xDCC3"}},
      {"caf\xE9\n\x80\n\xC3\xA9", teAuto, {u"caf\u00E9", u"\u20AC", u"\u00E9"}},
      {"\x80\x9F\n\xC3\xA9", teCp1252, {u"\u20AC\u0178", u"\u00C3\u00A9"}},
      {Long + "\xE2\x82\xAC\n", teUtf8, {Utf8ToString(Long) + u"\u20AC"}},
  };
  kyr_test::TempDir Dir;
  for (const Case& C : Cases) {
    for (auto Kind : AllKinds) {
      SCOPED_TRACE(::testing::Message()
                   << KindName(Kind) << " " << ::testing::PrintToString(C.Bytes.substr(0, 30)));
      auto S = MakeStream(Kind, C.Bytes, Dir);
      std::vector<String> Lines;
      for (bool End = false; !End;) {
        String Line;
        ReadLnStream(*S, Line, End, 0, C.Encoding);
        if (!End || !Line.empty()) Lines.push_back(Line);
      }
      EXPECT_TRUE(Lines == C.Lines);
      EXPECT_EQ(S->Position(), static_cast<int64_t>(C.Bytes.size()));
    }
  }
}

// Text written in an encoding and read back in it is unchanged, stray bytes included;
// StreamAsString decodes the rest of a stream the same way.
TEST(StreamAsString, EncodedTextComesBack) {
  const String Text = u"caf\u00E9 \u20AC\U0001F600 \xDCFF";
  TMemoryStream M;
  WriteLnStream(M, Text, teUtf8);
  WriteStringStream(M, Text, teCp1252);
  const std::string Written(reinterpret_cast<const char*>(M.Memory()),
                            static_cast<size_t>(M.Size()));
  EXPECT_EQ(Written, "caf\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80 \xFF\r\ncaf\xE9 \x80?? ?");
  M.SetPosition(0);
  bool End = false;
  EXPECT_EQ(ReadLnStream(M, End, 0, teUtf8), Text);
  EXPECT_EQ(StreamAsString(M, teCp1252), u"caf\u00E9 \u20AC?? ?");
  M.SetPosition(0);
  EXPECT_EQ(StreamAsString(M, teUtf8), Text + u"\r\ncaf\xDCE9 \xDC80?? ?");
}

// --- Binary numbers ------------------------------------------------------------------

TEST(BinaryNumbers, LongintLayoutAndRoundTrip) {
  const int32_t Values[] = {0,
                            1,
                            -1,
                            0x12345678,
                            std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max()};
  TMemoryStream M;
  for (int32_t V : Values) WriteLongintToStream(M, V);
  EXPECT_EQ(BytesOf(M).substr(12, 4), "\x78\x56\x34\x12");
  M.SetPosition(0);
  for (int32_t V : Values) {
    bool Error = true;
    EXPECT_EQ(ReadLongintFromStream(M, Error), V);
    EXPECT_FALSE(Error);
  }
}

TEST(BinaryNumbers, ExtendedLayout) {
  using Bytes = std::vector<uint8_t>;
  struct Case {
    Extended Value;
    Bytes Expected;
  } Cases[] = {
      {1.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
      {-2.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}},
      {0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {-0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x80}},
      {3.0L, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0x40}},
      {std::numeric_limits<Extended>::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
      {-std::numeric_limits<Extended>::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF}},
  };
  for (const Case& C : Cases) {
    TMemoryStream M;
    WriteExtendedToStream(M, C.Value);
    ASSERT_EQ(M.Size(), 10);
    EXPECT_EQ(Bytes(M.Memory(), M.Memory() + 10), C.Expected) << static_cast<double>(C.Value);
  }
}

TEST(BinaryNumbers, ExtendedRoundTripMatchesTheMachineFormat) {
  std::vector<Extended> Values = {3.14159265358979323846L,
                                  -1e-300L,
                                  1e4000L,
                                  -1e-4940L,
                                  std::numeric_limits<Extended>::min(),
                                  std::numeric_limits<Extended>::denorm_min(),
                                  std::numeric_limits<Extended>::max(),
                                  0.1L,
                                  12345.678L};
  for (Extended V : Values) {
    TMemoryStream M;
    WriteExtendedToStream(M, V);
    if constexpr (LDBL_MANT_DIG == 64) {
      // On x87 the bytes are exactly the machine's own.
      uint8_t Native[sizeof(Extended)] = {};
      std::memcpy(Native, &V, sizeof V);
      EXPECT_EQ(std::memcmp(Native, M.Memory(), 10), 0) << static_cast<double>(V);
    }
    M.SetPosition(0);
    bool Error = true;
    EXPECT_EQ(ReadExtendedFromStream(M, Error), V);
    EXPECT_FALSE(Error);
  }
  TMemoryStream M;
  WriteExtendedToStream(M, std::numeric_limits<Extended>::quiet_NaN());
  M.SetPosition(0);
  bool Error = true;
  EXPECT_TRUE(std::isnan(ReadExtendedFromStream(M, Error)));
}

TEST(BinaryNumbers, DoubleAndShortStreams) {
  // 1.5 little-endian, then a stream that ends inside each kind of number.
  TMemoryStream M;
  const uint8_t OnePointFive[] = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
  M.WriteBuffer(OnePointFive, 8);
  M.SetPosition(0);
  bool Error = true;
  EXPECT_EQ(ReadDoubleFromStream(M, Error), 1.5);
  EXPECT_FALSE(Error);

  kyr_test::TempDir Dir;
  for (auto Kind : AllKinds) {
    SCOPED_TRACE(KindName(Kind));
    // Two bytes left: the low bytes count, the missing ones are zero.
    auto S = MakeStream(Kind, "\x34\x12", Dir);
    Error = false;
    EXPECT_EQ(ReadLongintFromStream(*S, Error), 0x1234);
    EXPECT_TRUE(Error);
    // Nothing left: 0 and the error flag, never an exception.
    Error = false;
    EXPECT_EQ(ReadLongintFromStream(*S, Error), 0);
    EXPECT_TRUE(Error);
    Error = false;
    EXPECT_EQ(ReadDoubleFromStream(*S, Error), 0.0);
    EXPECT_TRUE(Error);
    Error = false;
    EXPECT_EQ(ReadExtendedFromStream(*S, Error), 0.0L);
    EXPECT_TRUE(Error);
  }
}

// --- Reading text ----------------------------------------------------------------------

TEST(StreamAsString, RestOfTheStream) {
  std::string Bytes = std::string("\0\x01\xff\xe9\n", 5);
  for (int I = 0; I < 70000; ++I) Bytes.push_back(static_cast<char>(I * 7));
  kyr_test::TempDir Dir;
  for (auto Kind : AllKinds) {
    SCOPED_TRACE(KindName(Kind));
    auto S = MakeStream(Kind, Bytes, Dir);
    streams_test::Skip(*S, 1);
    EXPECT_EQ(StreamAsString(*S), Latin1(Bytes.substr(1)));
    EXPECT_EQ(S->Position(), static_cast<int64_t>(Bytes.size()));
    EXPECT_EQ(StreamAsString(*S), u"");
  }
}

// Every byte equal is the worst case of the counter: more than 255 blocks of sixteen
// matches each, which byte-wide lane counters cannot hold without being emptied. The
// offset start and odd sizes leave a tail outside the blocks; 0xFF and 0x80 are bytes
// that signed comparisons get wrong.
TEST(CountByteInBuffer, CountsEveryOccurrence) {
  const std::string Same(16 * 255 * 3 + 21, '\n');
  std::string Mixed;
  for (int I = 0; I < 10000; ++I)
    Mixed += static_cast<char>(I % 7 == 0 ? 0xFF : I % 5 == 0 ? 0x80 : 'x');
  struct Case {
    std::string_view Buffer;
    uint8_t Value;
    size_t Count;
  };
  const Case Cases[] = {
      {"", '\n', 0},
      {"a\nb\n", '\n', 2},
      {Same, '\n', Same.size()},
      {std::string_view(Same).substr(3, 4099), '\n', 4099},
      {Same, '\r', 0},
      {Mixed, 0xFF, 1429},  // multiples of 7 below 10000: 0, 7, ..., 9996
      {Mixed, 0x80, 1714},  // multiples of 5 that are not of 7: 2000 - 286
      {std::string_view(Mixed).substr(1), 0xFF, 1428},
  };
  for (const Case& C : Cases) EXPECT_EQ(CountByteInBuffer(C.Buffer, C.Value), C.Count);
}

TEST(CountLinesInStream, CountsLineFeedsFromThePosition) {
  std::string Big;
  for (int I = 0; I < 200000; ++I) Big.push_back(I % 37 == 0 ? '\n' : static_cast<char>(I));
  const auto BigCount = static_cast<int32_t>(std::count(Big.begin(), Big.end(), '\n'));
  struct Case {
    std::string Bytes;
    int64_t From;
    int32_t Lines;
  } Cases[] = {
      {"a\nb", 0, 1},   {"a\rb", 0, 0},     {"", 0, 0},         {"\n\n\n", 0, 3},
      {"\n\n\n", 2, 1}, {"\r\n\r\n", 0, 2}, {Big, 0, BigCount}, {Big, 1, BigCount - 1},
  };
  kyr_test::TempDir Dir;
  for (const Case& C : Cases) {
    for (auto Kind : AllKinds) {
      SCOPED_TRACE(::testing::Message() << KindName(Kind) << " size " << C.Bytes.size());
      auto S = MakeStream(Kind, C.Bytes, Dir);
      streams_test::Skip(*S, C.From);
      EXPECT_EQ(CountLinesInStream(*S), C.Lines);
      EXPECT_EQ(S->Position(), static_cast<int64_t>(C.Bytes.size()));
    }
  }
}

TEST(FindInStream, StopsRightAfterTheByte) {
  std::string Bytes = std::string(1000, 'a') + "X" + std::string(70000, 'b') + "X" + "tail";
  kyr_test::TempDir Dir;
  for (auto Kind : AllKinds) {
    SCOPED_TRACE(KindName(Kind));
    auto S = MakeStream(Kind, Bytes, Dir);
    EXPECT_TRUE(FindInStream(*S, 'X'));
    EXPECT_EQ(S->Position(), 1001);
    EXPECT_TRUE(FindInStream(*S, 'X'));
    EXPECT_EQ(S->Position(), 71002);
    EXPECT_FALSE(FindInStream(*S, 'X'));
    EXPECT_EQ(S->Position(), static_cast<int64_t>(Bytes.size()));
    auto Again = MakeStream(Kind, Bytes, Dir);
    EXPECT_FALSE(FindInStream(*Again, 0));
    EXPECT_EQ(Again->Position(), static_cast<int64_t>(Bytes.size()));
  }
}

TEST(ReadStreamUntil, MatchFoundOrNot) {
  const std::string Long = std::string(254, 'a') + "MaRk" + std::string(1000, 'z');
  struct Case {
    std::string Bytes;
    String Search;
    int32_t Status;
    std::string Text;
    int64_t Position;
  } Cases[] = {
      {"abcEndxyz", u"END", 0, "abcEnd", 6},
      {"aaab", u"aab", 0, "aaab", 4},
      // A match across the first 256-byte block.
      {Long, u"mark", 0, Long.substr(0, 258), 258},
      // Letters fold, other bytes do not.
      {"x\xc9y\xe9z", u"\u00e9Z", 0, "x\xc9y\xe9z", 5},
      // Not found, empty search, a search character no byte can be: the rest is read.
      {"abc", u"x", -1, "abc", 3},
      {"abc", u"", -1, "abc", 3},
      {"a\x41"
       "b",
       u"\u0141", -1, "aAb", 3},
      {"", u"x", -1, "", 0},
  };
  kyr_test::TempDir Dir;
  for (const Case& C : Cases) {
    for (auto Kind : AllKinds) {
      SCOPED_TRACE(::testing::Message() << KindName(Kind) << " " << C.Text);
      auto S = MakeStream(Kind, C.Bytes, Dir);
      int32_t Status = 5;
      EXPECT_EQ(ReadStreamUntil(*S, C.Search, Status), Latin1(C.Text));
      EXPECT_EQ(Status, C.Status);
      EXPECT_EQ(S->Position(), C.Position);
    }
  }
}

TEST(ReadStreamUntil, RepeatedCallsWalkTheStream) {
  std::string Bytes;
  for (int I = 0; I < 2000; ++I) Bytes += "item" + std::to_string(I) + ";";
  kyr_test::TempDir Dir;
  for (auto Kind : AllKinds) {
    SCOPED_TRACE(KindName(Kind));
    auto S = MakeStream(Kind, Bytes, Dir);
    int32_t Status = 0;
    for (int I = 0; I < 2000; ++I)
      ASSERT_EQ(ReadStreamUntil(*S, u";", Status), Latin1("item" + std::to_string(I) + ";"));
    EXPECT_EQ(ReadStreamUntil(*S, u";", Status), u"");
    EXPECT_EQ(Status, -1);
  }
}

// A position past the end of the data reads nothing and stays where it is, whatever the
// kind of stream that can be positioned there.
TEST(Readers, StartedPastTheEnd) {
  kyr_test::TempDir Dir;
  for (auto Kind : streams_test::SeekableKinds) {
    SCOPED_TRACE(KindName(Kind));
    auto S = MakeStream(Kind, "12\n", Dir);
    S->SetPosition(5);
    bool End = false;
    EXPECT_EQ(ReadLnStream(*S, End, 0), u"");
    EXPECT_TRUE(End);
    EXPECT_FALSE(FindInStream(*S, '\n'));
    EXPECT_EQ(StreamAsString(*S), u"");
    EXPECT_EQ(CountLinesInStream(*S), 0);
    int32_t Status = 0;
    EXPECT_EQ(ReadStreamUntil(*S, u"2", Status), u"");
    EXPECT_EQ(Status, -1);
    EXPECT_EQ(ScanStreamDecimal(*S), 0);
    EXPECT_EQ(ScanStreamFPNum(*S, true, dsFullStop), 0);
    String Attributes, Content;
    EXPECT_EQ(ReadNextTagInStream(*S, {u"", u"dummy"}, Attributes, Content), 0);
    EXPECT_EQ(S->Position(), 5);
  }
}

}  // namespace
