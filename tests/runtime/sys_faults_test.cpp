// The runtime's files under injected system failures: interrupted calls, short transfers,
// I/O errors and a full disk. No failure may pass for success, short transfers must be
// completed and interruptions must stay invisible.
#include "runtime/sys/sys_faults.h"

#include <cerrno>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "Expect.h"
#include "KYR_runtime.h"
#include "TempDir.h"

using namespace KYR_runtime;
using KYR_runtime::detail::sys::TFaultPlan;
using KYR_runtime::detail::sys::TFaultScope;
using KYR_runtime::detail::sys::TSysOp;
using kyr_test::TempDir;
using kyr_test::ThrowsContaining;

namespace {

std::string RandomBytes(size_t N, uint32_t Seed) {
  std::mt19937 Gen(Seed);
  std::string S(N, '\0');
  for (char& C : S) C = static_cast<char>(Gen() & 0xFF);
  return S;
}

// Writes Lines to Name as a text file and reads them back.
std::vector<String> TextRoundTrip(const String& Name, const std::vector<String>& Lines) {
  TextFile F;
  AssignFile(F, Name);
  Rewrite(F);
  for (const String& L : Lines) WriteLn(F, L);
  CloseFile(F);
  Reset(F);
  std::vector<String> Back;
  while (!Eof(F)) Back.push_back(ReadLn(F));
  CloseFile(F);
  return Back;
}

std::vector<String> NumberedLines(int N) {
  std::vector<String> Lines;
  for (int I = 0; I < N; ++I) Lines.push_back(u"line " + IntToStr(I));
  return Lines;
}

// The code of the EInOutError Fn raises (0 when none), and its message.
template <class F>
int32_t RaisedCode(F&& Fn, String* Message = nullptr) {
  try {
    Fn();
  } catch (const EInOutError& E) {
    if (Message != nullptr) *Message = E.Message();
    return E.ErrorCode();
  }
  return 0;
}

constexpr TSysOp AllOps[] = {TSysOp::Open,  TSysOp::Read,     TSysOp::Write,
                             TSysOp::Seek,  TSysOp::Truncate, TSysOp::Fsync,
                             TSysOp::Close, TSysOp::Rename,   TSysOp::Stat};

}  // namespace

TEST(SysFaults, InterruptedCallsAreRetriedAndNeverSeen) {
  TempDir T;
  TFaultPlan Plan;
  for (TSysOp Op : AllOps) Plan.Fail(Op, EINTR, 2);
  TFaultScope Scope(Plan);

  const std::vector<String> Lines = NumberedLines(50);
  EXPECT_EQ(TextRoundTrip(T.FileS("t.txt"), Lines), Lines);
  {
    TFileStream S(T.FileS("s.bin"), fmCreate);
    S.WriteBuffer("hello world", 11);
    S.SetPosition(6);
    char Buf[5];
    S.ReadBuffer(Buf, 5);
    EXPECT_EQ(std::string(Buf, 5), "world");
    S.SetSize(8);
    EXPECT_EQ(S.Size(), 8);
  }
  TAtomicFileStream A(T.FileS("t.txt"));
  A.WriteBuffer("new", 3);
  A.Commit();

  EXPECT_EQ(T.Read("s.bin"), "hello wo");
  EXPECT_EQ(T.Read("t.txt"), "new");
  for (TSysOp Op : AllOps) EXPECT_EQ(Plan.Injected(Op), 2) << "op " << int(Op);
  EXPECT_EQ(IOResult(), 0);
}

TEST(SysFaults, ShortReadsAndWritesAreCompleted) {
  TempDir T;
  TFaultPlan Plan;
  Plan.Short(TSysOp::Read, 7).Short(TSysOp::Write, 5);
  TFaultScope Scope(Plan);

  const std::vector<String> Lines = NumberedLines(3000);  // more than one buffer
  EXPECT_EQ(TextRoundTrip(T.FileS("t.txt"), Lines), Lines);

  // Small writes go through the buffer, large ones straight to the file.
  const std::string Data = RandomBytes(200000, 1);
  {
    TFileStream S(T.FileS("s.bin"), fmCreate);
    S.WriteBuffer(Data.data(), 10);
    S.WriteBuffer(Data.data() + 10, 150000);
    S.WriteBuffer(Data.data() + 150010, 49990);
    S.Flush();
    S.SetPosition(0);
    std::string Back(Data.size(), '\0');
    S.ReadBuffer(Back.data(), 3);
    S.ReadBuffer(Back.data() + 3, static_cast<int32_t>(Data.size()) - 3);
    EXPECT_TRUE(Back == Data);
  }

  UntypedFile U;
  AssignFile(U, T.FileS("u.bin"));
  Rewrite(U, 4);
  int32_t Done = 0;
  BlockWrite(U, Data.data(), 1000, Done);
  EXPECT_EQ(Done, 1000);
  Seek(U, 0);
  std::string Back(4000, '\0');
  BlockRead(U, Back.data(), 1000, Done);
  EXPECT_EQ(Done, 1000);
  EXPECT_EQ(Back, Data.substr(0, 4000));
  CloseFile(U);

  THandle H = FileOpen(T.FileS("u.bin"), fmOpenWrite);
  EXPECT_EQ(FileWrite(H, Data.data(), 1000), 1000);
  FileClose(H);

  EXPECT_GT(Plan.Injected(TSysOp::Read), 1000);
  EXPECT_GT(Plan.Injected(TSysOp::Write), 1000);
}

// A text file whose writes, close, reads or open fail: with checking on the failure
// raises, naming the file and the system's reason; with it off IOResult reports it. The
// data of a failed write is never reported as written.
TEST(SysFaults, TextFileFailuresAreReported) {
  TempDir T;
  const String Name = T.FileS("t.txt");
  const String Long(70000, u'x');  // more than the buffer: WriteLn itself writes
  struct Case {
    const char* What;
    TSysOp Op;
    int Err;
    int32_t Code;
  } Cases[] = {
      {"write at close", TSysOp::Write, ENOSPC, ioDiskWriteError},
      {"write at close", TSysOp::Write, EIO, ioDiskWriteError},
      {"close", TSysOp::Close, EIO, ioDiskWriteError},
      {"write of a long line", TSysOp::Write, ENOSPC, ioDiskWriteError},
      {"read", TSysOp::Read, EIO, ioDiskReadError},
      {"open", TSysOp::Open, EACCES, ioAccessDenied},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.What) + " " + std::to_string(C.Err));
    const bool Reading = C.Op == TSysOp::Read || C.Op == TSysOp::Open;
    const bool LongLine = std::string(C.What) == "write of a long line";
    T.Write("t.txt", "old\r\n");
    for (bool Checking : {true, false}) {
      TextFile F;
      AssignFile(F, Name);
      if (!Reading) {
        Rewrite(F);
        WriteLn(F, u"short");
      }
      TFaultPlan Plan;
      Plan.Fail(C.Op, C.Err, TFaultPlan::Every);
      TFaultScope Scope(Plan);
      auto Run = [&] {
        if (Reading) {
          Reset(F);
          static_cast<void>(ReadLn(F));
        } else {
          if (LongLine) WriteLn(F, Long);
          CloseFile(F);
        }
      };
      if (Checking) {
        String Message;
        EXPECT_EQ(RaisedCode(Run, &Message), C.Code);
        EXPECT_NE(Message.find(Name), String::npos) << StringToUtf8(Message);
        EXPECT_NE(Message.find(kyr_test::SystemReason(C.Err)), String::npos)
            << StringToUtf8(Message);
      } else {
        IOCheckingOff Off;
        Run();
        EXPECT_TRUE(Eof(F));  // a pending code ends reading loops
        EXPECT_EQ(IOResult(), C.Code);
      }
      EXPECT_EQ(Plan.Injected(C.Op) > 0, true);
    }
  }
}

TEST(SysFaults, FileStreamFailuresRaiseWithNameAndReason) {
  TempDir T;
  const String Name = T.FileS("s.bin");
  const std::string Big = RandomBytes(100000, 2);
  for (int Err : {EIO, ENOSPC}) {
    SCOPED_TRACE(Err);
    T.Write("s.bin", "HELLO WORLD");
    TFileStream S(Name, fmOpenReadWrite);
    TFaultPlan Plan;
    TFaultScope Scope(Plan);
    const String WriteError =
        u"Cannot write to file \"" + Name + u"\". " + kyr_test::SystemReason(Err);

    Plan.Fail(TSysOp::Write, Err);
    S.WriteBuffer("abc", 3);  // buffered
    EXPECT_TRUE(kyr_test::ThrowsWithMessage<EWriteError>([&] { S.Flush(); }, WriteError));
    Plan.Fail(TSysOp::Write, Err);
    EXPECT_TRUE(kyr_test::ThrowsWithMessage<EWriteError>(
        [&] { S.WriteBuffer(Big.data(), static_cast<int32_t>(Big.size())); }, WriteError));

    Plan.Fail(TSysOp::Read, Err);
    S.SetPosition(0);
    char Buf[4];
    EXPECT_TRUE(
        ThrowsContaining<EReadError>([&] { S.ReadBuffer(Buf, 4); }, kyr_test::SystemReason(Err)));
    S.ReadBuffer(Buf, 4);  // the failure passed; the position did not move
    EXPECT_EQ(std::string(Buf, 4), "HELL");

    Plan.Fail(TSysOp::Seek, Err);
    EXPECT_TRUE(
        ThrowsContaining<EStreamError>([&] { S.SetPosition(100); }, kyr_test::SystemReason(Err)));
    EXPECT_EQ(S.Position(), 4);

    Plan.Fail(TSysOp::Stat, Err);
    EXPECT_TRUE(ThrowsContaining<EStreamError>([&] { static_cast<void>(S.Size()); }, Name));
    Plan.Fail(TSysOp::Truncate, Err);
    EXPECT_TRUE(ThrowsContaining<EStreamError>([&] { S.SetSize(2); }, kyr_test::SystemReason(Err)));
    EXPECT_EQ(S.Position(), 4);
  }
}

// A stream destroyed with writes it cannot pass on cannot raise: the loss becomes the
// thread's pending I/O error, which the next checked file operation raises.
TEST(SysFaults, LossInAFileStreamDestructorIsReportedLater) {
  TempDir T;
  T.Write("other.txt", "x\r\n");
  {
    TFaultPlan Plan;
    Plan.Fail(TSysOp::Write, ENOSPC, TFaultPlan::Every);
    TFaultScope Scope(Plan);
    TFileStream S(T.FileS("s.bin"), fmCreate);
    S.WriteBuffer("lost", 4);
  }
  {
    IOCheckingOff Off;
    EXPECT_EQ(IOResult(), ioDiskWriteError);
  }
  {
    TFaultPlan Plan;
    Plan.Fail(TSysOp::Write, EIO, TFaultPlan::Every);
    TFaultScope Scope(Plan);
    TextFile F;
    AssignFile(F, T.FileS("t.txt"));
    Rewrite(F);
    WriteLn(F, u"lost too");
  }  // the text file's destructor
  TextFile F;
  AssignFile(F, T.FileS("other.txt"));
  String Message;
  EXPECT_EQ(RaisedCode([&] { Reset(F); }, &Message), ioDiskWriteError);
  EXPECT_NE(Message.find(T.FileS("t.txt")), String::npos) << StringToUtf8(Message);
  EXPECT_NE(Message.find(kyr_test::SystemReason(EIO)), String::npos);
  Reset(F);  // raised once, then gone
  EXPECT_EQ(ReadLn(F), u"x");
}
