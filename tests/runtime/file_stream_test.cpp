#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "Expect.h"
#include "FileSizeLimit.h"
#include "KYR_runtime.h"
#include "LateFifoWriter.h"
#include "TempDir.h"

using namespace KYR_runtime;
using kyr_test::TempDir;
using kyr_test::ThrowsContaining;
using kyr_test::ThrowsWithMessage;

namespace {

std::string RandomBytes(size_t N, uint32_t Seed) {
  std::mt19937 Gen(Seed);
  std::string S(N, '\0');
  for (char& C : S) C = static_cast<char>(Gen() & 0xFF);
  return S;
}

}  // namespace

TEST(FileStream, ByteByByteReadEqualsTheFile) {
  TempDir T;
  const std::string Data = RandomBytes(200000, 1);  // several buffers' worth
  T.Write("data.bin", Data);
  TFileStream S(T.FileS("data.bin"), fmOpenRead | fmShareDenyWrite);
  EXPECT_EQ(S.Size(), static_cast<int64_t>(Data.size()));
  std::string Got;
  char C;
  while (S.Read(&C, 1) == 1) Got += C;
  EXPECT_EQ(Got, Data);
  EXPECT_EQ(S.Position(), static_cast<int64_t>(Data.size()));
  EXPECT_EQ(S.Read(&C, 1), 0);
  EXPECT_EQ(S.Write("x", 1), 0);  // opened for reading only
}

// Random reads, writes and seeks against a plain string as the model.
TEST(FileStream, MixedWriteSeekReadMatchesAModel) {
  TempDir T;
  std::string Model = RandomBytes(100000, 2);
  T.Write("mix.bin", Model);
  std::mt19937 Gen(3);
  {
    TFileStream S(T.FileS("mix.bin"), fmOpenReadWrite);
    int64_t Pos = 0;
    for (int Step = 0; Step < 3000; ++Step) {
      // Mostly small transfers, now and then one larger than the buffer.
      int32_t Len = Gen() % 20 == 0 ? static_cast<int32_t>(Gen() % 150000)
                                    : static_cast<int32_t>(Gen() % 300);
      switch (Gen() % 4) {
        case 0: {  // seek, sometimes past the end
          int64_t To = static_cast<int64_t>(Gen() % (Model.size() + 1000));
          EXPECT_EQ(S.Seek(To, soBeginning), To);
          Pos = To;
          break;
        }
        case 1: {
          std::string Chunk = RandomBytes(static_cast<size_t>(Len), Gen());
          ASSERT_EQ(S.Write(Chunk.data(), Len), Len);
          if (static_cast<size_t>(Pos) > Model.size()) Model.resize(static_cast<size_t>(Pos), '\0');
          Model.replace(static_cast<size_t>(Pos),
                        std::min<size_t>(Chunk.size(), Model.size() - Pos), Chunk);
          Pos += Len;
          break;
        }
        default: {
          std::string Buf(static_cast<size_t>(Len), '\0');
          int32_t N = S.Read(Buf.data(), Len);
          size_t Avail = static_cast<size_t>(Pos) < Model.size() ? Model.size() - Pos : 0;
          ASSERT_EQ(N, static_cast<int32_t>(std::min<size_t>(Avail, Len))) << "step " << Step;
          ASSERT_EQ(Buf.substr(0, N), Model.substr(std::min<size_t>(Pos, Model.size()), N))
              << "step " << Step;
          Pos += N;
          break;
        }
      }
      ASSERT_EQ(S.Position(), Pos) << "step " << Step;
      ASSERT_EQ(S.Size(), static_cast<int64_t>(Model.size())) << "step " << Step;
    }
  }
  EXPECT_EQ(T.Read("mix.bin"), Model);  // the destructor wrote out what was pending
}

TEST(FileStream, ShortReadBufferRaisesAtTheEnd) {
  TempDir T;
  T.Write("short.bin", "abc");
  TFileStream S(T.FileS("short.bin"), fmOpenRead);
  char Buf[4];
  S.ReadBuffer(Buf, 2);
  EXPECT_THROW(S.ReadBuffer(Buf, 2), EReadError);
}

TEST(FileStream, CreateTruncateAndResize) {
  TempDir T;
  T.Write("c.bin", "old contents");
  {
    TFileStream S(T.FileS("c.bin"), fmCreate);
    EXPECT_EQ(S.Size(), 0);
    S.WriteBuffer("0123456789", 10);
    EXPECT_EQ(S.Size(), 10);  // still in the buffer
    S.SetSize(4);
    EXPECT_EQ(S.Position(), 4);
    S.SetPosition(1);
    char C;
    S.ReadBuffer(&C, 1);
    EXPECT_EQ(C, '1');
    S.Seek(0, soEnd);
    S.WriteBuffer("!", 1);
  }
  EXPECT_EQ(T.Read("c.bin"), "0123!");
}

TEST(FileStream, OpenFailuresNameTheFileAndReason) {
  TempDir T;
  mkdir(T.File("dir").c_str(), 0755);
  struct Case {
    std::string Name;
    uint16_t Mode;
    const char16_t* Prefix;
    const char16_t* Reason;
  } Cases[] = {
      {T.File("missing"), fmOpenRead, u"Cannot open file \"", u"No such file or directory"},
      {T.File("dir"), fmOpenRead, u"Cannot open file \"", u"Is a directory"},
      {T.File("nodir/x"), fmCreate, u"Cannot create file \"", u"No such file or directory"},
      {T.File("dir"), fmCreate, u"Cannot create file \"", u"Is a directory"},
  };
  for (const Case& C : Cases) {
    String Name = Utf8ToString(C.Name);
    String Want = C.Prefix + Name + u"\". " + C.Reason;
    try {
      TFileStream S(Name, C.Mode);
      ADD_FAILURE() << C.Name << " opened";
    } catch (const EFCreateError& E) {
      EXPECT_EQ(C.Mode, fmCreate);
      EXPECT_EQ(E.Message(), Want);
    } catch (const EFOpenError& E) {
      EXPECT_NE(C.Mode, fmCreate);
      EXPECT_EQ(E.Message(), Want);
    }
  }
}

// A large read that bypasses the buffer must not leave the old read-ahead looking valid
// for a later seek back.
TEST(FileStream, SeekBackAfterALargeDirectReadReadsTheFile) {
  TempDir T;
  const std::string Data = RandomBytes(200000, 4);
  T.Write("big.bin", Data);
  TFileStream S(T.FileS("big.bin"), fmOpenRead);
  std::string Buf(70000, '\0');
  S.ReadBuffer(Buf.data(), 100);    // fills the read-ahead
  S.ReadBuffer(Buf.data(), 65436);  // uses it up exactly
  S.ReadBuffer(Buf.data(), 70000);  // goes straight to the caller
  EXPECT_EQ(S.Seek(-10, soCurrent), 135526);
  S.ReadBuffer(Buf.data(), 10);
  EXPECT_EQ(Buf.substr(0, 10), Data.substr(135526, 10));
  // A position the system refuses raises; the position stays.
  EXPECT_THROW(S.Seek(std::numeric_limits<int64_t>::max(), soCurrent), EStreamError);
  EXPECT_EQ(S.Position(), 135536);
}

TEST(FileStream, FailedSetSizeKeepsThePosition) {
  TempDir T;
  T.Write("ro.bin", "0123456789");
  TFileStream S(T.FileS("ro.bin"), fmOpenRead);  // no write access: truncation fails
  char C;
  S.ReadBuffer(&C, 1);
  EXPECT_TRUE(ThrowsWithMessage<EStreamError>(
      [&] { S.SetSize(5); }, u"Cannot set the size of file \"" + T.FileS("ro.bin") +
                                 u"\". The file is open for reading only"));
  EXPECT_EQ(S.Position(), 1);
  S.ReadBuffer(&C, 1);
  EXPECT_EQ(C, '1');
}

// Every way of saving reports what the system refuses, naming the file and the reason:
// a full device, and a file-size limit reached by one large write, by a stream copy or
// by small buffered writes.
TEST(FileStream, SavingReportsWhatTheSystemRefuses) {
  TMemoryStream Small;
  Small.WriteBuffer("hello", 5);
  EXPECT_TRUE(ThrowsWithMessage<EWriteError>(
      [&] { Small.SaveToFile(u"/dev/full"); },
      u"Cannot write to file \"/dev/full\". " + kyr_test::SystemReason(ENOSPC)));

  TempDir T;
  const std::string Data = RandomBytes(150000, 5);
  TMemoryStream Big;
  Big.WriteBuffer(Data.data(), static_cast<int32_t>(Data.size()));
  kyr_test::FileSizeLimit Limit(100000);
  const String Name = T.FileS("big.bin");
  const String TooLarge =
      u"Cannot write to file \"" + Name + u"\". " + kyr_test::SystemReason(EFBIG);
  EXPECT_TRUE(ThrowsWithMessage<EWriteError>([&] { Big.SaveToFile(Name); }, TooLarge));
  {
    TFileStream S(Name, fmCreate);
    EXPECT_TRUE(ThrowsWithMessage<EWriteError>(
        [&] { S.WriteBuffer(Data.data(), static_cast<int32_t>(Data.size())); }, TooLarge));
  }
  {
    TFileStream S(Name, fmCreate);
    EXPECT_TRUE(ThrowsWithMessage<EWriteError>([&] { Big.SaveToStream(S); }, TooLarge));
  }
  {
    TFileStream S(Name, fmCreate);
    auto WriteAll = [&] {
      for (size_t I = 0; I < Data.size(); I += 1000) S.WriteBuffer(Data.data() + I, 1000);
      S.Flush();
    };
    EXPECT_TRUE(ThrowsWithMessage<EWriteError>(WriteAll, TooLarge));
  }
  EXPECT_EQ(IOResult(), 0);  // every loss was raised; none was left for a destructor
}

// A seek the system refuses raises; the position and the file stay as they were, so the
// next write lands where the stream says it is.
TEST(FileStream, RefusedSeekRaisesAndChangesNothing) {
  TempDir T;
  T.Write("h.txt", "HELLO WORLD");
  {
    TFileStream S(T.FileS("h.txt"), fmOpenReadWrite);
    S.WriteBuffer("ab", 2);  // pending
    bool Raised = false;
    try {
      S.SetPosition(int64_t{1} << 62);
    } catch (const EStreamError& E) {
      Raised = true;
      EXPECT_NE(E.Message().find(T.FileS("h.txt")), String::npos);
    }
    if (!Raised) GTEST_SKIP() << "this file system accepts the position 2^62";
    EXPECT_EQ(S.Position(), 2);
    S.SetPosition(6);
    S.WriteBuffer("xyz", 3);
  }
  EXPECT_EQ(T.Read("h.txt"), "abLLO xyzLD");
}

// Reading a FIFO waits for its writer, as cat does: every way of opening a named file for
// reading gets the data a writer sends after the open, not an empty file. Opening one for
// writing does not wait for a reader: without one it fails and says why.
TEST(Fifo, ReadingWaitsForTheWriter) {
  const std::string Data = "line one\r\nline two\r\n";
  const struct {
    const char* What;
    std::function<std::string(const String&)> ReadAll;
  } Readers[] = {
      {"TFileStream",
       [](const String& Name) {
         TFileStream S(Name, fmOpenRead);
         std::string Got(64, '\0');
         Got.resize(static_cast<size_t>(S.Read(Got.data(), 64)));
         return Got;
       }},
      {"TMemoryStream::LoadFromFile",
       [](const String& Name) {
         TMemoryStream M;
         M.LoadFromFile(Name);
         return std::string(reinterpret_cast<const char*>(M.Memory()),
                            static_cast<size_t>(M.Size()));
       }},
      {"TextFile",
       [](const String& Name) {
         TextFile F;
         AssignFile(F, Name);
         Reset(F);
         std::string Got;
         while (!Eof(F)) Got += StringToUtf8(ReadLn(F)) + "\r\n";
         CloseFile(F);
         return Got;
       }},
      {"UntypedFile",
       [](const String& Name) {
         FileModeScope ReadOnly(0);
         UntypedFile F;
         AssignFile(F, Name);
         Reset(F, 1);
         std::string Got(64, '\0');
         int32_t N = 0;
         BlockRead(F, Got.data(), 64, N);
         CloseFile(F);
         Got.resize(static_cast<size_t>(N));
         return Got;
       }},
      {"FileOpen",
       [](const String& Name) {
         const THandle H = FileOpen(Name, fmOpenRead);
         if (H == INVALID_HANDLE_VALUE) return std::string("(not opened)");
         std::string Got(64, '\0');
         const int32_t N = FileRead(H, Got.data(), 64);
         FileClose(H);
         Got.resize(static_cast<size_t>(std::max(N, 0)));
         return Got;
       }},
  };
  for (const auto& R : Readers) {
    SCOPED_TRACE(R.What);
    TempDir T;
    std::string Got;
    {
      kyr_test::LateFifoWriter Writer(T.File("fifo"), Data);
      ASSERT_TRUE(Writer.Made());
      Got = R.ReadAll(T.FileS("fifo"));
    }
    EXPECT_EQ(Got, Data);
  }
}

TEST(Fifo, WritingWithoutAReaderFailsAndSaysWhy) {
  TempDir T;
  ASSERT_EQ(mkfifo(T.File("fifo").c_str(), 0600), 0);
  const String Why = u"no process reads it";
  EXPECT_TRUE(
      ThrowsContaining<EFOpenError>([&] { TFileStream S(T.FileS("fifo"), fmOpenWrite); }, Why));
  EXPECT_TRUE(ThrowsContaining<EFCreateError>([&] { TAtomicFileStream S(T.FileS("fifo")); }, Why));
  TextFile F;
  AssignFile(F, T.FileS("fifo"));
  EXPECT_TRUE(ThrowsContaining<EInOutError>([&] { Append(F); }, Why));
  EXPECT_TRUE(ThrowsContaining<EInOutError>([&] { RewriteAtomic(F); }, Why));
}
