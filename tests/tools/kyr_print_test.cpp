// kyr printers and kyr print against a CUPS server the test starts itself
// (tests/support/CupsServer.h), and their errors without one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "CupsServer.h"
#include "TempDir.h"
#include "kyr_run.h"

namespace {

using kyr_test::CupsServer;
using kyr_test::ExpectRun;
using kyr_test::Kyr;
using kyr_test::RunResult;
using kyr_test::TempDir;

const std::string BlockPdf = KYR_TEST_DATA_DIR "/print-block.pdf";

std::string ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream Bytes;
  Bytes << In.rdbuf();
  return Bytes.str();
}

// A PNG image of one white grey pixel: signature, IHDR, IDAT and IEND chunks, the CRCs
// as zlib computes them.
const std::string OnePixelPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01"
    "\x00\x00\x00\x01\x08\x00\x00\x00\x00\x3a\x7e\x9b\x55\x00\x00\x00\x0a\x49\x44\x41"
    "\x54\x78\x9c\x63\xf8\x0f\x00\x01\x01\x01\x00\xb1\x38\xf6\x14\x00\x00\x00\x00\x49"
    "\x45\x4e\x44\xae\x42\x60\x82",
    67);

// Sets an environment variable for the commands run in its scope.
class EnvVar {
 public:
  // Keeps the old value before overwriting, so the destructor can put back exactly what was there;
  // the commands started by Kyr through std::system inherit this process's environment.
  EnvVar(const char* Name, const std::string& Value) : FName(Name) {
    if (const char* Old = std::getenv(Name)) FOld = Old;
    ::setenv(Name, Value.c_str(), 1);
  }
  // Restores the saved value, or removes the variable if it was unset before, so later tests in
  // the same process see the environment they started with.
  ~EnvVar() {
    if (FOld)
      ::setenv(FName.c_str(), FOld->c_str(), 1);
    else
      ::unsetenv(FName.c_str());
  }
  // Copying is deleted because each copy would restore or unset the variable again when it is
  // destroyed.
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  std::string FName;
  // Empty when the variable was unset at construction.
  std::optional<std::string> FOld;
};

TEST(KyrPrint, HelpAndBadArguments) {
  TempDir D;
  for (const char* Cmd : {"printers", "print"}) {
    const RunResult Help = Kyr(D, std::string(Cmd) + " --help");
    EXPECT_EQ(Help.Status, 0) << Cmd;
    EXPECT_EQ(Help.Out.rfind(std::string("usage: kyr ") + Cmd, 0), 0u) << Help.Out;
  }
  EXPECT_NE(Kyr(D, "print --help").Out.find("A label file (.xml"), std::string::npos);
  const struct {
    std::string Args, ErrPart;
  } Cases[] = {
      {"printers extra", "kyr printers: printers takes no arguments"},
      {"print", "kyr print: print takes one FILE"},
      {"print a.pdf b.pdf", "kyr print: print takes one FILE"},
      {"print a.pdf --printer", "--printer"},
      {"print a.pdf --copies 2", "--copies"},
  };
  // Each bad argument must exit with status 2 and leave standard output empty.
  for (const auto& C : Cases) ExpectRun(D, {C.Args, 2, "", C.ErrPart});
}

TEST(KyrPrint, NoServerIsAnErrorNamingIt) {
  TempDir D;
  D.Write("page.pdf", ReadFile(BlockPdf));
  // The socket path lies in the fresh temporary folder and is never created, so connecting fails
  // with "No such file or directory", and that message names the path.
  const EnvVar NoServer("CUPS_SERVER", D.File("none.sock"));
  const std::string Server =
      "Print server \"" + D.File("none.sock") + "\" cannot be reached: No such file or directory\n";
  ExpectRun(D, {"printers", 2, "", "kyr printers: " + Server});
  // print puts the file name before the server message, which printers does not.
  ExpectRun(D, {"print page.pdf", 2, "", "kyr print: page.pdf: " + Server});
  ExpectRun(D, {"print page.pdf --printer q", 2, "", "kyr print: page.pdf: " + Server});
}

// The server is started by constructing the member, so SetUp only checks that it came up and adds
// two queues, each writing to its own device file in the server's folder. The expected printers
// listing marks testq, the queue added with true, with "*".
class KyrPrintServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Server.Error(), "");
    ASSERT_EQ(Server.AddQueue("testq", Server.Dir().File("out-testq"), true), "");
    ASSERT_EQ(Server.AddQueue("second", Server.Dir().File("out-second"), false, "Second queue"),
              "");
  }

  // Waits for the job that `kyr print` reported as QUEUE-N and returns what the queue's
  // device received.
  std::string Printed(const std::string& JobText, const std::string& Queue) {
    EXPECT_EQ(JobText.rfind(Queue + "-", 0), 0u) << JobText;
    // atoi reads the digits after "QUEUE-" and stops at the first non-digit, so "testq-7 ..."
    // gives 7.
    const int Id = std::atoi(JobText.c_str() + Queue.size() + 1);
    EXPECT_EQ(Server.WaitForJob(Id), IPP_JSTATE_COMPLETED) << Server.LogTail();
    // Read only after the job is completed, so the whole file is there.
    return ReadFile(Server.Dir().File("out-" + Queue));
  }

  CupsServer Server;
  TempDir D;
};

TEST_F(KyrPrintServer, ListsTheQueuesAndPrintsPdfAndPngFiles) {
  ExpectRun(D, {"printers", 0, "  second  idle  Second queue\n* testq   idle  testq\n", ""});

  D.Write("page.pdf", ReadFile(BlockPdf));
  const RunResult Pdf = Kyr(D, "print page.pdf");
  ASSERT_EQ(Pdf.Status, 0) << Pdf.Err;
  EXPECT_EQ(Pdf.Err, "");
  // The first line of standard output holds the job text; the device must receive the PDF byte for
  // byte.
  EXPECT_EQ(Printed(Pdf.Out.substr(0, Pdf.Out.find('\n')), "testq"), ReadFile(BlockPdf));

  D.Write("dot.png", OnePixelPng);
  const RunResult Png = Kyr(D, "print dot.png --printer second --title 'One dot'");
  ASSERT_EQ(Png.Status, 0) << Png.Err;
  EXPECT_EQ(Printed(Png.Out.substr(0, Png.Out.find('\n')), "second"), OnePixelPng);
}

// A label file goes through the printer: a PDF arrives whose page shows the label's box
// half an inch (36 points) from the top-left corner, and nothing is left behind.
TEST_F(KyrPrintServer, PrintsALabelFile) {
  ASSERT_EQ(Kyr(D, "label write peak.xml --caption 'Peak A' --mode tlBox").Status, 0);
  TempDir Tmp;
  // A private TMPDIR lets the test check that printing a label leaves no temporary file behind.
  const EnvVar TmpDir("TMPDIR", Tmp.Path());
  const RunResult R = Kyr(D, "print peak.xml --printer second");
  ASSERT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(R.Err, "");
  const std::string Pdf = Printed(R.Out.substr(0, R.Out.find('\n')), "second");
  EXPECT_EQ(Pdf.substr(0, 5), "%PDF-");
  EXPECT_TRUE(Tmp.Names().empty());
  // Rendered at 96 dpi, one pixel a printer pixel: the box's border starts at (48, 48).
  const std::string Page = D.File("page");
  // 36 points is half an inch, 48 pixels at 96 dpi; the crop takes a 20 by 20 pixel square whose
  // corner is at (40, 40), so it covers the corner of the box.
  const std::string Command =
      "pdftoppm -gray -r 96 -aa no -aaVector no -singlefile -x 40 -y 40 "
      "-W 20 -H 20 '" +
      Server.Dir().File("out-second") + "' '" + Page + "'";
  ASSERT_EQ(std::system(Command.c_str()), 0);
  const std::string Pgm = ReadFile(Page + ".pgm");
  // The P5 header is 13 bytes, and one byte per pixel follows row by row.
  ASSERT_EQ(Pgm.substr(0, 13), "P5\n20 20\n255\n");
  auto Grey = [&](int X, int Y) {
    // Pixel (X, Y) lies at 13 + 20 * (Y - 40) + (X - 40); for example Grey(48, 50) reads byte 13 +
    // 200 + 8 = 221.
    return static_cast<unsigned char>(Pgm[13 + 20 * (Y - 40) + X - 40]);
  };
  // The pixels at 47 lie just outside the border and must be white.
  EXPECT_EQ(Grey(47, 50), 255);
  EXPECT_EQ(Grey(50, 47), 255);
  EXPECT_EQ(Grey(48, 50), 0);  // the border, black
  EXPECT_EQ(Grey(50, 48), 0);
}

TEST_F(KyrPrintServer, ErrorsNameTheFileAndWhatIsMissing) {
  D.Write("page.pdf", ReadFile(BlockPdf));
  D.Write("label.xml", "<custtextlbl>\n");
  D.Write("notes.txt", "<custtextlbl>\n");
  const std::string Socket = Server.Socket();
  // label.xml and notes.txt hold the same bytes yet must fail with different messages, so only the
  // .xml name leads to label handling.
  const kyr_test::ToolCase Cases[] = {
      {"print page.pdf --printer nosuchq", 2, "",
       "kyr print: page.pdf: Print queue \"nosuchq\" does not exist on print server \"" + Socket +
           "\": "},
      {"print label.xml", 2, "", "kyr print: label.xml: no complete label in the file\n"},
      {"print notes.txt", 2, "", "kyr print: notes.txt: not a PDF file or PNG image\n"},
      {"print missing.pdf", 2, "", "kyr print: missing.pdf: Cannot open file"},
  };
  for (const auto& C : Cases) ExpectRun(D, C);
}

}  // namespace
