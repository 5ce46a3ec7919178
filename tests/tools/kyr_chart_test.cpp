// kyr marks and kyr label render: PNG, PDF and SVG by the output's extension.
#include <gtest/gtest.h>

#include <filesystem>
// GCC 12 reports std::function members inside <regex> as maybe uninitialized when it
// optimises with sanitizers: a known false positive in the library header.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#include <set>
#include <string>

#include "kyr_run.h"

namespace {

using kyr_test::Kyr;
using kyr_test::RunResult;
using kyr_test::TempDir;

// The number of pages poppler finds in a PDF file, -1 when it cannot read it.
int PdfPages(const std::string& File) {
  FILE* P = popen(("pdfinfo '" + File + "' 2>/dev/null").c_str(), "r");
  if (P == nullptr) return -1;
  std::string Out;
  char Buf[1024];
  for (size_t N; (N = fread(Buf, 1, sizeof Buf, P)) > 0;) Out.append(Buf, N);
  if (pclose(P) != 0) return -1;
  std::smatch M;
  return std::regex_search(Out, M, std::regex("Pages: +([0-9]+)")) ? std::stoi(M[1]) : -1;
}

// Every case writes into the same TempDir, so the label cases reuse the l.xml that the first
// command writes, and the later page checks read files written inside the loop.
TEST(KyrChart, MarksAndLabelsAreWrittenInTheFormatTheirNameSays) {
  TempDir D;
  // ASSERT stops the test here, because without l.xml each label render case below would fail for
  // the same reason.
  ASSERT_EQ(Kyr(D, "label write l.xml --caption 'Peak A' --id peak --mode tlBox").Status, 0);
  struct TCase {
    std::string Args, File, Head, Out;
  };
  // Out is the expected start of standard output, and label cases fix it only up to "(". Head is
  // the format's leading signature. M.PDF shows that an upper-case extension still picks PDF.
  const TCase Cases[] = {
      {"marks m.png --scale 1", "m.png", "\x89PNG", "wrote 59 marks to m.png (318 x 330)\n"},
      {"marks M.PDF --scale 2", "M.PDF", "%PDF-", "wrote 59 marks to M.PDF (548 x 468)\n"},
      {"marks m.svg", "m.svg", "<?xml", "wrote 59 marks to m.svg (1008 x 744)\n"},
      {"label render l.xml l.png", "l.png", "\x89PNG", "wrote the label to l.png ("},
      {"label render l.xml l.pdf peak --margin 0", "l.pdf", "%PDF-", "wrote the label to l.pdf ("},
      {"label render l.xml l.svg", "l.svg", "<?xml", "wrote the label to l.svg ("},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Args);
    const RunResult R = Kyr(D, C.Args);
    EXPECT_EQ(R.Status, 0) << R.Err;
    // Only a prefix is compared. If the output is shorter, substr returns all of it and the
    // comparison fails.
    EXPECT_EQ(R.Out.substr(0, C.Out.size()), C.Out);
    EXPECT_EQ(D.Read(C.File).substr(0, C.Head.size()), C.Head);
  }
  // Checking the page count shows the PDF can be read through to the end, not only that it starts
  // with "%PDF-". An unreadable file gives -1.
  EXPECT_EQ(PdfPages(D.File("M.PDF")), 1);
  EXPECT_EQ(PdfPages(D.File("l.pdf")), 1);
  EXPECT_NE(D.Read("m.svg").find("</svg>"), std::string::npos);
}

// Before is taken after the label write run, so the .err and .out files that Kyr leaves are
// already in it.
TEST(KyrChart, OutputThatCannotBeWrittenLeavesNothing) {
  TempDir D;
  ASSERT_EQ(Kyr(D, "label write l.xml --caption hi --id a").Status, 0);
  // A directory named like a PDF makes the write itself fail with "Is a directory", after the
  // extension has chosen the format.
  D.MakeDir("dir.pdf");
  const std::set<std::string> Before = D.Names();
  struct TCase {
    std::string Args;
    int Status;
    std::string Err;
  };
  // Write failures and a bad extension give status 2, while a label id absent from l.xml gives 1.
  const TCase Cases[] = {
      {"marks dir.pdf", 2,
       "kyr marks: dir.pdf: Cairo canvas cannot write (error while writing to output stream: Is "
       "a directory)\n"},
      {"label render l.xml dir.pdf", 2,
       "kyr label: dir.pdf: Cairo canvas cannot write (error while writing to output stream: Is "
       "a directory)\n"},
      {"label render l.xml out.svg b", 1, "kyr label: no complete label with id b in l.xml\n"},
      {"label render l.xml out.txt", 2,
       "kyr label: 'out.txt': give a name ending in .png, .pdf or .svg (the format written)\n"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Args);
    const RunResult R = Kyr(D, C.Args);
    EXPECT_EQ(R.Status, C.Status);
    // An empty Err would check only the status.
    if (!C.Err.empty()) {
      EXPECT_EQ(R.Err.substr(0, C.Err.size()), C.Err);
    }
  }
  // The failed writes must not replace the directory with a file. The Names comparison shows that
  // no case left a file behind.
  EXPECT_TRUE(std::filesystem::is_directory(D.File("dir.pdf")));
  EXPECT_EQ(D.Names(), Before);
}

}  // namespace
