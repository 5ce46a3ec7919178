// The page printer: PDF documents through the Cairo canvas, sent with CUPS or kept in a
// file, and PNG pages in a directory.
#include "KYR_kyrbase_printer.h"

#include <cstdio>

#include "KYR_kyrbase_cairo.h"
#include "KYR_kyrbase_printqueue.h"
#include "raster/internal/rasterizer.h"
#include "runtime/sys/sys.h"

using namespace KYR_runtime;

namespace KYR_kyrbase {

namespace {

// A4: 210 x 297 mm.
constexpr int32_t PageMillimetresX = 210, PageMillimetresY = 297;

int32_t MillimetresToPixels(int32_t Millimetres, int32_t PixelsPerInch) {
  return MulDiv(Millimetres, PixelsPerInch * 10, 254);
}

// The directory for temporary files: $TMPDIR when set, else /tmp (as filesys' GetTempDir,
// which stands above this module).
String TempDirectory() {
  std::string Dir;
  if (!KYR_runtime::detail::sys::EnvironmentValue("TMPDIR", Dir) || Dir.empty()) Dir = "/tmp";
  if (Dir.back() != '/') Dir += '/';
  return NativeToString(Dir);
}

// Pen, brush and font of one canvas onto another.
void CopyTools(const TCanvas& From, TCanvas& To) {
  To.Pen() = From.Pen();
  To.Brush() = From.Brush();
  To.Font() = From.Font();
}

// A blank page of the PDF: the sheet painted white, so that an empty page is a page too.
void PaintWhite(TCanvas& C, int32_t Width, int32_t Height) {
  const TPen Pen = C.Pen();
  const TBrush Brush = C.Brush();
  C.Pen().SetStyle(psClear);
  C.Brush().SetStyle(bsSolid);
  C.Brush().SetColor(clWhite);
  C.Rectangle(0, 0, Width + 1, Height + 1);
  C.Pen() = Pen;
  C.Brush() = Brush;
}

}  // namespace

TPrinter::TPrinter() {
  static_cast<detail::TRasterCanvas&>(FPage.Canvas()).FIsPrinter = true;
}

TPrinter::~TPrinter() {
  DropPdf();
}

TCanvas& TPrinter::Canvas() {
  if (FPdf) return *FPdf;
  return FPage.Canvas();
}

void TPrinter::SetPixelsPerInch(int32_t Value) {
  if (FPrinting) return;
  FPixelsPerInch = std::max(Value, 1);
}

int32_t TPrinter::PageWidth() const {
  return MillimetresToPixels(PageMillimetresX, FPixelsPerInch);
}

int32_t TPrinter::PageHeight() const {
  return MillimetresToPixels(PageMillimetresY, FPixelsPerInch);
}

void TPrinter::BlankPage() {
  if (FPdf) {
    PaintWhite(*FPdf, PageWidth(), PageHeight());
    return;
  }
  FPage.SetSize(0, 0);
  FPage.SetSize(PageWidth(), PageHeight());
}

// The PDF goes to PrintToFile, or to a temporary file: an empty file reserves a unique
// name, and the PDF beside it takes that name with ".pdf" added.
void TPrinter::StartPdf() {
  FPdfFile = FPrintToFile;
  if (FPdfFile.empty()) {
    FReserved = CreateTempFile(TempDirectory(), u"kyr-print-");
    if (FReserved.empty())
      throw EKYRError(u"Printer: no temporary file can be created in \"" + TempDirectory() + u"\"");
    FPdfFile = FReserved + u".pdf";
  }
  TCairoCanvasOptions Options;
  Options.Scale = 72.0 / FPixelsPerInch;
  Options.IsPrinter = true;
  try {
    FPdf = std::make_unique<TCairoCanvas>(FPdfFile, cfPdf, PageWidth(), PageHeight(), Options);
  } catch (...) {
    DropPdf();
    throw;
  }
  CopyTools(FPage.Canvas(), *FPdf);
}

void TPrinter::DropPdf() {
  if (FPdf) CopyTools(*FPdf, FPage.Canvas());
  FPdf.reset();
  if (!FReserved.empty()) (void)DeleteFile(FReserved);
  FReserved.clear();
}

void TPrinter::BeginDoc() {
  if (FPrinting) throw EKYRError(u"Printer: a document is already being printed");
  FDonePages.clear();
  FKeptFile.clear();
  FJobId = 0;
  FPage.SetSize(0, 0);
  if (FOutputDirectory.empty()) StartPdf();
  Canvas().Font().SetPixelsPerInch(FPixelsPerInch);
  BlankPage();
  FPageNumber = 1;
  FPrinting = true;
}

void TPrinter::NewPage() {
  if (!FPrinting) throw EKYRError(u"Printer: no document is being printed");
  if (FPdf)
    FPdf->NewPage();
  else
    FDonePages.push_back(FPage.SaveToPng());
  BlankPage();
  ++FPageNumber;
}

std::vector<String> TPrinter::EndDoc() {
  if (!FPrinting) throw EKYRError(u"Printer: no document is being printed");
  return FPdf ? EndPdfDoc() : EndPngDoc();
}

std::vector<String> TPrinter::EndPngDoc() {
  if (FOutputDirectory.empty()) throw EKYRError(u"Printer: no output directory chosen");
  FDonePages.push_back(FPage.SaveToPng());
  std::vector<std::string> Pages = std::move(FDonePages);
  FDonePages.clear();
  FPrinting = false;
  FPage.SetSize(0, 0);
  std::vector<String> Files;
  String Dir = FOutputDirectory;
  if (Dir.back() != u'/') Dir += u'/';
  for (size_t I = 0; I < Pages.size(); ++I) {
    char Name[32];
    std::snprintf(Name, sizeof Name, "page-%04zu.png", I + 1);
    const String File = Dir + Utf8ToString(Name);
    detail::WritePngFile(File, Pages[I]);
    Files.push_back(File);
  }
  return Files;
}

std::vector<String> TPrinter::EndPdfDoc() {
  FPrinting = false;
  try {
    FPdf->Finish();
  } catch (...) {
    DropPdf();
    throw;
  }
  const String File = FPdfFile;
  const bool ToFile = FReserved.empty();
  DropPdf();
  if (ToFile) {
    FKeptFile = File;
    return {File};
  }
  try {
    FJobId = SubmitPrintFile(File, FPrintQueue, FTitle);
  } catch (const EKYRError& E) {
    FKeptFile = File;
    throw EKYRError(E.Message() + u" (the document is kept in \"" + File + u"\")");
  }
  (void)DeleteFile(File);
  return {};
}

void TPrinter::Abort() {
  FDonePages.clear();
  FPrinting = false;
  FPage.SetSize(0, 0);
  DropPdf();
}

TPrinter& Printer() {
  static TPrinter ThePrinter;
  return ThePrinter;
}

bool IsPrinterCanvas(const TCanvas& Canvas) {
  return Canvas.IsPrinter();
}

void PrintBitmap(const TBitmap& Bitmap, int32_t X, int32_t Y) {
  TCanvas& Page = Printer().Canvas();
  for (int32_t Row = 0; Row < Bitmap.Height(); ++Row) {
    const TColor* Line = Bitmap.ScanLine(Row);
    for (int32_t Col = 0; Col < Bitmap.Width(); ++Col) Page.SetPixels(X + Col, Y + Row, Line[Col]);
  }
}

}  // namespace KYR_kyrbase
