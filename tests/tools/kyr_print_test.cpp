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
  EnvVar(const char* Name, const std::string& Value) : FName(Name) {
    if (const char* Old = std::getenv(Name)) FOld = Old;
    ::setenv(Name, Value.c_str(), 1);
  }
  ~EnvVar() {
    if (FOld)
      ::setenv(FName.c_str(), FOld->c_str(), 1);
    else
      ::unsetenv(FName.c_str());
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  std::string FName;
  std::optional<std::string> FOld;
};

TEST(KyrPrint, HelpAndBadArguments) {
  TempDir D;
  for (const char* Cmd : {"printers", "print"}) {
    const RunResult Help = Kyr(D, std::string(Cmd) + " --help");
    EXPECT_EQ(Help.Status, 0) << Cmd;
    EXPECT_EQ(Help.Out.rfind(std::string("usage: kyr ") + Cmd, 0), 0u) << Help.Out;
  }
  EXPECT_NE(Kyr(D, "print --help").Out.find("Label files (.xml) cannot be printed yet"),
            std::string::npos);
  const struct {
    std::string Args, ErrPart;
  } Cases[] = {
      {"printers extra", "kyr printers: printers takes no arguments"},
      {"print", "kyr print: print takes one FILE"},
      {"print a.pdf b.pdf", "kyr print: print takes one FILE"},
      {"print a.pdf --printer", "--printer"},
      {"print a.pdf --copies 2", "--copies"},
  };
  for (const auto& C : Cases) ExpectRun(D, {C.Args, 2, "", C.ErrPart});
}

TEST(KyrPrint, NoServerIsAnErrorNamingIt) {
  TempDir D;
  D.Write("page.pdf", ReadFile(BlockPdf));
  const EnvVar NoServer("CUPS_SERVER", D.File("none.sock"));
  const std::string Server =
      "Print server \"" + D.File("none.sock") + "\" cannot be reached: No such file or directory\n";
  ExpectRun(D, {"printers", 2, "", "kyr printers: " + Server});
  ExpectRun(D, {"print page.pdf", 2, "", "kyr print: page.pdf: " + Server});
  ExpectRun(D, {"print page.pdf --printer q", 2, "", "kyr print: page.pdf: " + Server});
}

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
    const int Id = std::atoi(JobText.c_str() + Queue.size() + 1);
    EXPECT_EQ(Server.WaitForJob(Id), IPP_JSTATE_COMPLETED) << Server.LogTail();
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
  EXPECT_EQ(Printed(Pdf.Out.substr(0, Pdf.Out.find('\n')), "testq"), ReadFile(BlockPdf));

  D.Write("dot.png", OnePixelPng);
  const RunResult Png = Kyr(D, "print dot.png --printer second --title 'One dot'");
  ASSERT_EQ(Png.Status, 0) << Png.Err;
  EXPECT_EQ(Printed(Png.Out.substr(0, Png.Out.find('\n')), "second"), OnePixelPng);
}

TEST_F(KyrPrintServer, ErrorsNameTheFileAndWhatIsMissing) {
  D.Write("page.pdf", ReadFile(BlockPdf));
  D.Write("label.xml", "<custtextlbl>\n");
  const std::string Socket = Server.Socket();
  const kyr_test::ToolCase Cases[] = {
      {"print page.pdf --printer nosuchq", 2, "",
       "kyr print: page.pdf: Print queue \"nosuchq\" does not exist on print server \"" + Socket +
           "\": "},
      {"print label.xml", 2, "", "kyr print: label.xml: not a PDF file or PNG image\n"},
      {"print missing.pdf", 2, "", "kyr print: missing.pdf: Cannot open file"},
  };
  for (const auto& C : Cases) ExpectRun(D, C);
}

}  // namespace
