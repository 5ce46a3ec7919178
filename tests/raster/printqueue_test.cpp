// The print queues against a real CUPS server that the tests start themselves
// (tests/support/CupsServer.h): listing, the default queue, PDF and PNG jobs that arrive
// unchanged in the queue's output file, and the errors for a missing server, queue or
// default queue.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CupsServer.h"
#include "Expect.h"
#include "KYR_kyrbase_bitmap.h"
#include "KYR_kyrbase_printqueue.h"
#include "TempDir.h"
#include "runtime/sys/sys_faults.h"

using namespace KYR_runtime;
using namespace KYR_kyrbase;
using kyr_test::CupsServer;
using kyr_test::TempDir;

namespace {

// A one-inch PDF page, white, with a black block from (18, 18) to (54, 36) points
// measured from the bottom left: at 72 dpi the pixels x 18..53, y 36..53 from the top.
const std::string BlockPdf = KYR_TEST_DATA_DIR "/print-block.pdf";

std::string ReadFile(const std::string& Path) {
  FILE* F = std::fopen(Path.c_str(), "rb");
  if (F == nullptr) return {};
  std::string Bytes;
  char Buffer[4096];
  for (size_t N; (N = std::fread(Buffer, 1, sizeof Buffer, F)) > 0;) Bytes.append(Buffer, N);
  std::fclose(F);
  return Bytes;
}

// A grey image decoded with libpng: Width x Height bytes, top row first.
struct GreyImage {
  uint32_t Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;
  [[nodiscard]] int At(uint32_t X, uint32_t Y) const { return Pixels[Y * Width + X]; }
};

GreyImage ReadPngGrey(const std::string& Path) {
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  GreyImage Out;
  if (png_image_begin_read_from_file(&Image, Path.c_str()) == 0) return Out;
  Image.format = PNG_FORMAT_GRAY;
  Out.Pixels.resize(PNG_IMAGE_SIZE(Image));
  if (png_image_finish_read(&Image, nullptr, Out.Pixels.data(), 0, nullptr) == 0) return {};
  Out.Width = Image.width;
  Out.Height = Image.height;
  return Out;
}

// The message of the EKYRError that Call raises; fails the test when it raises none.
template <class F>
std::string ErrorOf(F Call) {
  return kyr_test::MessageOf<EKYRError>(Call);
}

// One server for the suite, with the default queue "testq" and a second queue.
class PrintQueue : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Server = std::make_unique<CupsServer>();
    if (!Server->Error().empty()) return;
    SetupError = Server->AddQueue("testq", Server->Dir().File("out-testq"), true);
    if (SetupError.empty())
      SetupError = Server->AddQueue("second", Server->Dir().File("out-second"), false,
                                    "Second queue, for PNG");
  }
  static void TearDownTestSuite() { Server.reset(); }

  void SetUp() override {
    ASSERT_EQ(Server->Error(), "");
    ASSERT_EQ(SetupError, "");
  }

  // Waits for the job and returns what its queue's device received.
  static std::string Printed(int32_t JobId, const std::string& Queue) {
    const auto State = Server->WaitForJob(JobId);
    EXPECT_EQ(State, IPP_JSTATE_COMPLETED) << Server->LogTail();
    return ReadFile(Server->Dir().File("out-" + Queue));
  }

  static inline std::unique_ptr<CupsServer> Server;
  static inline std::string SetupError;
};

TEST_F(PrintQueue, ListsTheQueuesWithTheDefaultOneMarked) {
  const std::vector<TPrintQueue> Queues = PrintQueues();
  ASSERT_EQ(Queues.size(), 2u);
  // CUPS lists its queues sorted by name, and describes a queue by its name when no
  // description was given.
  EXPECT_EQ(Queues[0].Name, u"second");
  EXPECT_FALSE(Queues[0].IsDefault);
  EXPECT_EQ(Queues[0].Description, u"Second queue, for PNG");
  EXPECT_EQ(Queues[0].State, u"idle");
  EXPECT_EQ(Queues[1].Name, u"testq");
  EXPECT_TRUE(Queues[1].IsDefault);
  EXPECT_EQ(Queues[1].Description, u"testq");
  EXPECT_EQ(DefaultPrintQueue(), u"testq");
}

TEST_F(PrintQueue, APdfArrivesUnchangedOnTheDefaultQueueAndRenders) {
  const int32_t Job = SubmitPrintFile(Utf8ToString(BlockPdf));
  ASSERT_GT(Job, 0);
  const std::string Out = Printed(Job, "testq");
  ASSERT_EQ(Out, ReadFile(BlockPdf));

  const std::string Prefix = Server->Dir().File("rendered");
  const std::string Command =
      "pdftoppm -png -r 72 -singlefile '" + Server->Dir().File("out-testq") + "' '" + Prefix + "'";
  ASSERT_EQ(std::system(Command.c_str()), 0) << Command;
  const GreyImage Page = ReadPngGrey(Prefix + ".png");
  ASSERT_EQ(Page.Width, 72u);
  ASSERT_EQ(Page.Height, 72u);
  const struct {
    uint32_t X, Y;
    bool Black;
  } Probes[] = {{18, 36, true},  {53, 53, true},  {35, 45, true},  {17, 45, false},
                {54, 45, false}, {35, 35, false}, {35, 54, false}, {5, 5, false}};
  for (const auto& P : Probes) EXPECT_EQ(Page.At(P.X, P.Y), P.Black ? 0 : 255) << P.X << "," << P.Y;
}

TEST_F(PrintQueue, APngArrivesUnchangedOnTheQueueNamed) {
  TBitmap Image;
  Image.SetSize(12, 7);
  Image.Canvas().SetPixels(3, 2, 0x0000FF);
  TempDir D;
  // A name that does not say PNG: the format comes from the file's first bytes.
  const std::string Png = D.Write("image.dat", Image.SaveToPng());
  const int32_t Job = SubmitPrintFile(Utf8ToString(Png), u"second", u"A small image");
  ASSERT_GT(Job, 0);
  EXPECT_EQ(Printed(Job, "second"), ReadFile(Png));
}

TEST_F(PrintQueue, ErrorsNameTheMissingQueueOrTheFile) {
  TempDir D;
  const std::string Text = D.Write("notes.txt", "%PD no PDF\n");
  const std::string Short = D.Write("short.pdf", "%PD");
  struct Case {
    String File, Queue;
    std::vector<std::string> Parts;
  } Cases[] = {
      {Utf8ToString(BlockPdf),
       u"nosuchq",
       {"Print queue \"nosuchq\" does not exist on print server \"" + Server->Socket() + "\": "}},
      {Utf8ToString(Text), u"", {"\"" + Text + "\": not a PDF file or PNG image"}},
      {Utf8ToString(Short), u"testq", {"\"" + Short + "\": not a PDF file or PNG image"}},
  };
  for (const Case& C : Cases) {
    const std::string Message = ErrorOf([&] { (void)SubmitPrintFile(C.File, C.Queue); });
    for (const std::string& Part : C.Parts)
      EXPECT_NE(Message.find(Part), std::string::npos) << Message;
  }
  EXPECT_THROW((void)SubmitPrintFile(D.FileS("missing.pdf")), EFOpenError);
}

// A queue that refuses jobs, and a file that fails while it is sent: the error says
// what refused it, and the job is cancelled rather than printed half.
TEST_F(PrintQueue, RefusedJobsAndReadErrorsAreErrors) {
  ASSERT_EQ(Server->AddQueue("closed", Server->Dir().File("out-closed")), "");
  ASSERT_EQ(Server->RejectJobs("closed"), "");
  const std::string Refused =
      ErrorOf([] { (void)SubmitPrintFile(Utf8ToString(BlockPdf), u"closed"); });
  EXPECT_EQ(Refused.rfind("Printing \"" + BlockPdf + "\" on print queue \"closed\" failed: ", 0),
            0u)
      << Refused;
  EXPECT_NE(Refused.find("not accepting jobs"), std::string::npos) << Refused;

  using namespace KYR_runtime::detail::sys;
  TFaultPlan Plan;
  // The first read tells the file's format; the next one belongs to the job.
  Plan.Fail(TSysOp::Read, EIO, TFaultPlan::Every, 1);
  std::string Failed;
  {
    const TFaultScope Scope(Plan);
    Failed = ErrorOf([] { (void)SubmitPrintFile(Utf8ToString(BlockPdf), u"testq"); });
  }
  EXPECT_EQ(Failed,
            "Printing \"" + BlockPdf + "\" on print queue \"testq\" failed: Input/output error");
  EXPECT_EQ(Plan.Injected(TSysOp::Read), 1);
  // The job created for it was cancelled, not printed half: it is the one before the next.
  const int32_t Job = SubmitPrintFile(Utf8ToString(BlockPdf), u"testq");
  EXPECT_EQ(Server->WaitForJob(Job - 1), IPP_JSTATE_CANCELED);
  EXPECT_EQ(Printed(Job, "testq"), ReadFile(BlockPdf));
}

// The server's socket is missing, or the connection fails: every call names the server.
TEST(PrintQueueServer, NoServerIsAnErrorNamingTheServer) {
  TempDir D;
  const std::string Socket = D.File("no-cupsd.sock");
  const char* Old = std::getenv("CUPS_SERVER");
  const std::string Saved = Old != nullptr ? Old : "";
  ::setenv("CUPS_SERVER", Socket.c_str(), 1);
  cupsSetServer(nullptr);
  const std::string Expected = "Print server \"" + Socket + "\" cannot be reached: ";
  for (const std::string& M :
       {ErrorOf([] { (void)PrintQueues(); }), ErrorOf([] { (void)DefaultPrintQueue(); }),
        ErrorOf([] { (void)SubmitPrintFile(Utf8ToString(BlockPdf)); })})
    EXPECT_EQ(M, Expected + "No such file or directory");

  using namespace KYR_runtime::detail::sys;
  TFaultPlan Plan;
  Plan.Fail(TSysOp::Print, ECONNREFUSED);
  const TFaultScope Scope(Plan);
  EXPECT_EQ(ErrorOf([] { (void)PrintQueues(); }), Expected + "Connection refused");
  EXPECT_EQ(Plan.Injected(TSysOp::Print), 1);

  if (Old != nullptr)
    ::setenv("CUPS_SERVER", Saved.c_str(), 1);
  else
    ::unsetenv("CUPS_SERVER");
  cupsSetServer(nullptr);
}

TEST(PrintQueueServer, NoDefaultQueueIsAnErrorSayingSo) {
  CupsServer Server;
  ASSERT_EQ(Server.Error(), "");
  ASSERT_EQ(Server.AddQueue("only", Server.Dir().File("out-only")), "");
  const std::string Expected =
      "No default print queue is set on print server \"" + Server.Socket() + "\": ";
  EXPECT_EQ(ErrorOf([] { (void)DefaultPrintQueue(); }).rfind(Expected, 0), 0u);
  EXPECT_EQ(ErrorOf([] { (void)SubmitPrintFile(Utf8ToString(BlockPdf)); }).rfind(Expected, 0), 0u);
  // The queue itself still takes jobs by name.
  const std::vector<TPrintQueue> Queues = PrintQueues();
  ASSERT_EQ(Queues.size(), 1u);
  EXPECT_FALSE(Queues[0].IsDefault);
  const int32_t Job = SubmitPrintFile(Utf8ToString(BlockPdf), u"only");
  EXPECT_EQ(Server.WaitForJob(Job), IPP_JSTATE_COMPLETED);
}

}  // namespace
