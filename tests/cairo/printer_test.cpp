// The printer: PDF documents kept in a file or sent to a real CUPS server that the tests
// start themselves (tests/support/CupsServer.h), rendered back with poppler's pdftoppm;
// and the PNG pages of an output directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
// GCC 12 reports std::function members inside <regex> as maybe uninitialized when it
// optimises with sanitizers: a known false positive in the library header.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "CommandOutput.h"
#include "CupsServer.h"
#include "Expect.h"
#include "FontconfigLeaks.h"
#include "KYR_kyrbase_labels.h"
#include "KYR_kyrbase_marks.h"
#include "KYR_kyrbase_printer.h"
#include "MarkSheets.h"
#include "TempDir.h"
#include "runtime/sys/sys_faults.h"

using namespace KYR_kyrbase;
using KYR_runtime::String;
using KYR_runtime::StringToUtf8;
using KYR_runtime::Utf8ToString;
using kyr_test::TempDir;
using kyr_test::TSheet;

namespace {

// Marks whose printer form covers whole printer pixels (pattern pixels, filled squares,
// level and upright lines), so that a PDF page rendered without anti-aliasing shows their
// sheets exactly; the slanted crosses are left to the bitmap pages.
constexpr int SquareCodes[] = {0, 1, 2, 3, 7, 8, 9, 10, 11, 12, 18, 37, 38, 48, 49, 51};

// The sheets of the printer's marks: the printer's own, else the screen's.
std::map<int, TSheet> PrinterSheets() {
  std::map<int, TSheet> Sheets;
  for (TSheet& S : kyr_test::ReadSheets("screen.txt")) Sheets[S.Code] = S;
  for (TSheet& S : kyr_test::ReadSheets("printer.txt")) Sheets[S.Code] = S;
  return Sheets;
}

// Where the I-th mark of a row stands: 24 pixels apart, from (40, 40).
TPoint MarkCentre(int I) {
  return {40 + 24 * (I % 16), 40 + 24 * (I / 16)};
}

// The top-left Width x Height printer pixels of the first page of Pdf, printed at
// PixelsPerInch: poppler renders them without anti-aliasing at four times that resolution
// and the centre of each 4 x 4 block is the pixel, whichever way the renderer rounds
// edges. False when pdftoppm fails.
bool RenderTopLeft(const std::string& Pdf, int32_t PixelsPerInch, int32_t Width, int32_t Height,
                   TBitmap& Out) {
  TempDir Dir;
  const std::string Base = Dir.File("page");
  const std::string Command = "pdftoppm -png -aa no -aaVector no -singlefile -f 1 -l 1 -r " +
                              std::to_string(4 * PixelsPerInch) + " -x 0 -y 0 -W " +
                              std::to_string(4 * Width) + " -H " + std::to_string(4 * Height) +
                              " '" + Pdf + "' '" + Base + "' 2>&1";
  if (std::system(Command.c_str()) != 0) return false;
  TBitmap Fine;
  Fine.LoadFromFile(Utf8ToString(Base + ".png"));
  if (Fine.Width() < 4 * Width || Fine.Height() < 4 * Height) return false;
  Out.SetSize(Width, Height);
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width; ++X)
      Out.Canvas().SetPixels(X, Y, Fine.ScanLine(4 * Y + 2)[4 * X + 2]);
  return true;
}

// The message of the EKYRError that Call raises; fails the test when it raises none.
template <class F>
std::string ErrorOf(F Call) {
  return kyr_test::MessageOf<EKYRError>(Call);
}

// An environment variable set for the scope, restored afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* Name, const std::string& Value) : FName(Name) {
    if (const char* Old = std::getenv(Name)) FOld = Old;
    ::setenv(Name, Value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (FOld)
      ::setenv(FName, FOld->c_str(), 1);
    else
      ::unsetenv(FName);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* FName;
  std::optional<std::string> FOld;
};

// The application's printer, set back to its defaults around each test. BeginDoc puts
// temporary PDFs into a directory of the test's own ($TMPDIR only for that call: the
// test's other folders and the print server's stay where they are).
class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    TPrinter& P = Printer();
    if (P.Printing()) P.Abort();
    P.SetOutputDirectory({});
    P.SetPrintToFile({});
    P.SetPrintQueue({});
    P.SetTitle({});
    P.SetPixelsPerInch(300);
  }

  void BeginDoc() {
    ScopedEnv TmpDir("TMPDIR", Temp.Path());
    Printer().BeginDoc();
  }

  TempDir Temp;
};

// --- PDF documents ---------------------------------------------------------------------

// Every mark on the first page, and a second page: kept in PrintToFile, the page is A4 at
// the printer's resolution and each mark paints its printer sheet, pixel for printer pixel.
TEST_F(PrinterTest, PrintToFileKeepsAPdfWhoseMarksPaintTheirSheets) {
  TempDir Dir;
  TPrinter& P = Printer();
  P.SetPixelsPerInch(150);
  P.SetPrintToFile(Dir.FileS("doc.pdf"));
  BeginDoc();
  EXPECT_TRUE(IsPrinterCanvas(P.Canvas()));
  EXPECT_EQ(P.Canvas().Font().PixelsPerInch(), 150);
  const std::map<int, TSheet> Sheets = PrinterSheets();
  for (size_t I = 0; I < std::size(SquareCodes); ++I) {
    P.Canvas().Pen().SetColor(clBlue);
    DrawMarkOnCanvas(P.Canvas(), static_cast<uint8_t>(SquareCodes[I]), MarkCentre(I).X,
                     MarkCentre(I).Y);
  }
  // A bitmap lands one pixel to one printer pixel.
  const std::unique_ptr<TBitmap> M = CreateMarkAsBitmap(9, clRed, clBlue, 1);
  PrintBitmap(*M, 20, 100);
  P.NewPage();
  EXPECT_EQ(P.PageNumber(), 2);
  P.Canvas().SetPixels(5, 5, clRed);
  EXPECT_EQ(P.EndDoc(), std::vector<String>{Dir.FileS("doc.pdf")});
  EXPECT_FALSE(P.Printing());
  EXPECT_EQ(P.JobId(), 0);
  EXPECT_EQ(P.KeptFile(), Dir.FileS("doc.pdf"));
  EXPECT_EQ(Dir.Names(), std::set<std::string>{"doc.pdf"});
  EXPECT_TRUE(Temp.Names().empty());

  const std::string Info = kyr_test::CommandOutput("pdfinfo '" + Dir.File("doc.pdf") + "'");
  EXPECT_TRUE(std::regex_search(Info, std::regex("Pages: +2\n"))) << Info;
  // 1240 x 1754 pixels at 150 dpi: 595.2 x 841.92 points, A4 as near as whole pixels go.
  EXPECT_TRUE(std::regex_search(Info, std::regex("Page size: +595.2 x 841.9"))) << Info;
  TBitmap Page;
  ASSERT_TRUE(RenderTopLeft(Dir.File("doc.pdf"), 150, 440, 120, Page));
  for (size_t I = 0; I < std::size(SquareCodes); ++I)
    kyr_test::ExpectSheet(Page.Canvas(), Sheets.at(SquareCodes[I]), "in the printer's PDF",
                          MarkCentre(I).X, MarkCentre(I).Y);
  for (int32_t Y = 0; Y < 9; ++Y)
    for (int32_t X = 0; X < 9; ++X)
      EXPECT_EQ(Page.Canvas().Pixels(20 + X, 100 + Y), M->ScanLine(Y)[X]) << X << "," << Y;
  EXPECT_EQ(Page.Canvas().Pixels(19, 100), clWhite);
  EXPECT_EQ(Page.Canvas().Pixels(29, 109), clWhite);
}

// Abort leaves nothing: no PDF, no temporary file; the pen, brush and font carry over.
TEST_F(PrinterTest, AbortLeavesNoFileAndToolsCarryOver) {
  TempDir Dir;
  TPrinter& P = Printer();
  P.Canvas().Pen().SetColor(clGreen);
  for (const String& ToFile : {Dir.FileS("a.pdf"), String()}) {
    P.SetPrintToFile(ToFile);
    BeginDoc();
    EXPECT_EQ(P.Canvas().Pen().Color(), clGreen);
    P.Canvas().Rectangle(10, 10, 50, 50);
    P.NewPage();
    P.Abort();
    EXPECT_FALSE(P.Printing());
    EXPECT_EQ(P.Canvas().Pen().Color(), clGreen);
  }
  EXPECT_TRUE(Dir.Names().empty());
  EXPECT_TRUE(Temp.Names().empty());
  EXPECT_THROW(P.EndDoc(), EKYRError);
  // A file that cannot be created fails at the start, and no document is open.
  P.SetPrintToFile(Dir.FileS("no/such/dir/a.pdf"));
  EXPECT_TRUE(kyr_test::ThrowsContaining<EKYRError>([&] { P.BeginDoc(); }, u"no/such/dir/a.pdf"));
  EXPECT_FALSE(P.Printing());
}

// --- Printing through CUPS -------------------------------------------------------------

// A page of marks and a label goes to the default queue of a real print server: the
// queue's device receives a PDF whose page shows them where they were drawn, and the
// temporary PDF is gone.
TEST_F(PrinterTest, APageOfMarksAndALabelArrivesInTheQueue) {
  kyr_test::CupsServer Server;
  ASSERT_EQ(Server.Error(), "");
  const std::string Out = Server.Dir().File("out-labels");
  ASSERT_EQ(Server.AddQueue("labels", Out, true), "");

  TPrinter& P = Printer();
  P.SetPixelsPerInch(150);
  P.SetTitle(u"marks and a label");
  BeginDoc();
  for (size_t I = 0; I < std::size(SquareCodes); ++I) {
    P.Canvas().Pen().SetColor(clBlack);
    DrawMarkOnCanvas(P.Canvas(), static_cast<uint8_t>(SquareCodes[I]), MarkCentre(I).X,
                     MarkCentre(I).Y);
  }
  TCustomTextLabel L;
  L.SetTxtLblCaption(u"Peak 42");
  L.SetTxtLblMode(tlBox);
  L.SetTxtLblColorBkg(clYellow);
  L.SetTxtLblColorBrd(clRed);
  TFont F = L.Font();
  F.SetColor(clBlue);
  F.SetSize(12);
  L.SetTxtLblFont(F);
  const TTextLabelBox Box = TextLabelBox(P.Canvas(), L, 60, 90);
  DrawTextLabel(P.Canvas(), L, 60, 90);
  EXPECT_EQ(P.EndDoc(), std::vector<String>{});
  ASSERT_GT(P.JobId(), 0);
  EXPECT_EQ(Server.WaitForJob(P.JobId()), IPP_JSTATE_COMPLETED) << Server.LogTail();
  EXPECT_EQ(P.KeptFile(), u"");
  EXPECT_TRUE(Temp.Names().empty());
  EXPECT_EQ(Server.Dir().Read("out-labels").substr(0, 5), "%PDF-");

  TBitmap Page;
  ASSERT_TRUE(RenderTopLeft(Out, 150, 440, Box.Bottom + 4, Page));
  const std::map<int, TSheet> Sheets = PrinterSheets();
  for (size_t I = 0; I < std::size(SquareCodes); ++I)
    kyr_test::ExpectSheet(Page.Canvas(), Sheets.at(SquareCodes[I]), "printed", MarkCentre(I).X,
                          MarkCentre(I).Y);
  // The label: a red border around a yellow box with blue text; white around it. At 12
  // points and 150 dpi the text is 25 printer pixels high, so the box is that tall.
  EXPECT_GE(Box.Bottom - Box.Top, 25);
  const int32_t MidY = (Box.Top + Box.Bottom) / 2;
  EXPECT_EQ(Page.Canvas().Pixels(Box.Left, MidY), clRed);
  EXPECT_EQ(Page.Canvas().Pixels(Box.Right - 1, MidY), clRed);
  EXPECT_EQ(Page.Canvas().Pixels(Box.Left + 1, Box.Top + 1), clYellow);
  EXPECT_EQ(Page.Canvas().Pixels(Box.Left - 1, MidY), clWhite);
  EXPECT_EQ(Page.Canvas().Pixels(Box.Right, MidY), clWhite);
  int Text = 0;
  for (int32_t Y = Box.Top + 1; Y < Box.Bottom - 1; ++Y)
    for (int32_t X = Box.Left + 1; X < Box.Right - 1; ++X) {
      const TColor C = Page.Canvas().Pixels(X, Y);
      if (C != clYellow) ++Text;
      EXPECT_NE(C, clWhite) << X << "," << Y;
    }
  EXPECT_GT(Text, 100);
}

// No server, or no such queue: the error names what is missing and where the PDF is
// kept, and the PDF is there, whole.
TEST_F(PrinterTest, NoServerOrNoSuchQueueKeepsThePdf) {
  auto PrintAPage = [&](const String& Queue) {
    TPrinter& P = Printer();
    P.SetPrintQueue(Queue);
    BeginDoc();
    DrawMarkOnCanvas(P.Canvas(), 7, 50, 50);
    return ErrorOf([&] { (void)P.EndDoc(); });
  };
  auto ExpectKept = [&](const std::string& Message) {
    const String Kept = Printer().KeptFile();
    EXPECT_FALSE(Printer().Printing());
    ASSERT_NE(Kept, u"");
    EXPECT_NE(Message.find(" (the document is kept in \"" + StringToUtf8(Kept) + "\")"),
              std::string::npos)
        << Message;
    EXPECT_EQ(StringToUtf8(Kept).rfind(Temp.File("kyr-print-"), 0), 0u);
    const std::string Info = kyr_test::CommandOutput("pdfinfo '" + StringToUtf8(Kept) + "'");
    EXPECT_TRUE(std::regex_search(Info, std::regex("Pages: +1\n"))) << Info;
    EXPECT_EQ(Temp.Names().size(), 1u);
    std::remove(StringToUtf8(Kept).c_str());
  };
  {
    const std::string Socket = Temp.File("no-cupsd.sock");
    ScopedEnv Server("CUPS_SERVER", Socket);
    cupsSetServer(nullptr);
    const std::string Message = PrintAPage(u"");
    EXPECT_EQ(Message.rfind("Print server \"" + Socket + "\" cannot be reached: ", 0), 0u)
        << Message;
    ExpectKept(Message);
  }
  cupsSetServer(nullptr);
  kyr_test::CupsServer Server;
  ASSERT_EQ(Server.Error(), "");
  ASSERT_EQ(Server.AddQueue("only", Server.Dir().File("out-only"), true), "");
  const std::string Message = PrintAPage(u"nosuchq");
  EXPECT_EQ(Message.rfind("Print queue \"nosuchq\" does not exist on print server \"" +
                              Server.Socket() + "\": ",
                          0),
            0u)
      << Message;
  ExpectKept(Message);
}

// --- PNG pages -------------------------------------------------------------------------

// With an output directory the pages are bitmaps, read back while drawing and written as
// numbered PNG files; each mark paints its printer sheet, the slanted crosses too.
TEST_F(PrinterTest, OutputDirectoryGetsNumberedPngPages) {
  TempDir Dir;
  TPrinter& P = Printer();
  P.SetPixelsPerInch(72);
  EXPECT_EQ(P.PageWidth(), 595);
  EXPECT_EQ(P.PageHeight(), 842);
  P.SetOutputDirectory(Utf8ToString(Dir.Path()));
  P.BeginDoc();
  EXPECT_TRUE(IsPrinterCanvas(P.Canvas()));
  TBitmap Other(2, 2);
  EXPECT_FALSE(IsPrinterCanvas(Other.Canvas()));
  EXPECT_EQ(P.Canvas().Font().PixelsPerInch(), 72);
  for (const auto& [Code, Sheet] : PrinterSheets()) {
    TCanvas& C = P.Canvas();
    C.Brush().SetColor(clWhite);
    C.Brush().SetStyle(bsSolid);
    C.Pen().SetColor(clWhite);
    C.Rectangle(0, 0, 24, 24);
    C.Pen().SetColor(clBlue);
    DrawMarkOnCanvas(C, static_cast<uint8_t>(Code), 12, 12);
    kyr_test::ExpectSheet(C, Sheet, "on the printer's bitmap page");
  }
  const std::unique_ptr<TBitmap> M = CreateMarkAsBitmap(9, clRed, clBlue, 1);
  PrintBitmap(*M, 5, 107);
  for (int32_t Y = 0; Y < 9; ++Y)
    for (int32_t X = 0; X < 9; ++X) EXPECT_EQ(P.Canvas().Pixels(5 + X, 107 + Y), M->ScanLine(Y)[X]);
  P.NewPage();
  EXPECT_EQ(P.PageNumber(), 2);
  EXPECT_EQ(P.Canvas().Pixels(10, 110), clWhite);
  P.Canvas().SetPixels(20, 20, clBlue);
  P.SetOutputDirectory({});
  EXPECT_TRUE(kyr_test::ThrowsContaining<EKYRError>([&] { (void)P.EndDoc(); }, u"directory"));
  P.SetOutputDirectory(Utf8ToString(Dir.Path()));
  const std::vector<String> Files = P.EndDoc();
  ASSERT_EQ(Files.size(), 2u);
  EXPECT_FALSE(P.Printing());
  EXPECT_EQ(P.JobId(), 0);
  TBitmap Page;
  Page.LoadFromFile(Dir.FileS("page-0002.png"));
  EXPECT_EQ(Page.Width(), 595);
  EXPECT_EQ(Page.Canvas().Pixels(20, 20), clBlue);
  Page.LoadFromFile(Dir.FileS("page-0001.png"));
  EXPECT_EQ(Page.Canvas().Pixels(5, 107), M->ScanLine(0)[0]);
  EXPECT_EQ(Page.Canvas().Pixels(20, 20), clWhite);
}

// A page that cannot be written (a full disk) leaves the old file as it was, byte for
// byte, with no half-written file beside it.
TEST_F(PrinterTest, FailedPngPageKeepsTheOldFile) {
  using KYR_runtime::EWriteError;
  using KYR_runtime::detail::sys::TFaultPlan;
  using KYR_runtime::detail::sys::TFaultScope;
  using KYR_runtime::detail::sys::TSysOp;
  TempDir Dir;
  const std::string Old = "the old picture";
  Dir.Write("page-0001.png", Old);
  TPrinter& P = Printer();
  P.SetPixelsPerInch(72);
  P.SetOutputDirectory(Utf8ToString(Dir.Path()));
  P.BeginDoc();
  {
    TFaultPlan Plan;
    Plan.Fail(TSysOp::Write, ENOSPC, TFaultPlan::Every);
    TFaultScope Scope(Plan);
    EXPECT_TRUE(kyr_test::ThrowsContaining<EWriteError>([&] { (void)P.EndDoc(); },
                                                        kyr_test::SystemReason(ENOSPC)));
  }
  EXPECT_EQ(Dir.Read("page-0001.png"), Old);
  EXPECT_EQ(Dir.Names(), std::set<std::string>{"page-0001.png"});
}

}  // namespace
