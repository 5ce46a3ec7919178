// The page printer.
#include "KYR_kyrbase_printer.h"

#include <cstdio>

#include "internal/rasterizer.h"

using namespace KYR_runtime;

namespace KYR_kyrbase {

namespace {

// A4: 210 x 297 mm.
constexpr int32_t PageMillimetresX = 210, PageMillimetresY = 297;

int32_t MillimetresToPixels(int32_t Millimetres, int32_t PixelsPerInch) {
  // 210 mm at 96 pixels per inch gives 210 * 960 / 254, about 794 pixels.
  return MulDiv(Millimetres, PixelsPerInch * 10, 254);
}

}  // namespace

TPrinter::TPrinter() {
  // The page's canvas is taken to be the raster canvas; the flag is what makes IsPrinterCanvas
  // true for it.
  static_cast<detail::TRasterCanvas&>(FPage.Canvas()).FIsPrinter = true;
}

TPrinter::~TPrinter() = default;

void TPrinter::SetPixelsPerInch(int32_t Value) {
  // The resolution is frozen while a document is open, so every page keeps the size and font scale
  // set at BeginDoc; values below 1 become 1.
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
  // Going through 0 x 0 first means the resize to the page size is never a same-size call.
  FPage.SetSize(0, 0);
  FPage.SetSize(PageWidth(), PageHeight());
}

void TPrinter::BeginDoc() {
  if (FPrinting) throw EKYRError(u"Printer: a document is already being printed");
  FDonePages.clear();
  BlankPage();
  FPage.Canvas().Font().SetPixelsPerInch(FPixelsPerInch);
  FPageNumber = 1;
  FPrinting = true;
}

void TPrinter::NewPage() {
  if (!FPrinting) throw EKYRError(u"Printer: no document is being printed");
  // Finished pages are kept as PNG bytes in memory; nothing is written until EndDoc.
  FDonePages.push_back(FPage.SaveToPng());
  BlankPage();
  ++FPageNumber;
}

std::vector<String> TPrinter::EndDoc() {
  if (!FPrinting) throw EKYRError(u"Printer: no document is being printed");
  // This check comes before any state changes, so the document stays open and EndDoc can be called
  // again once a directory is set.
  if (FOutputDirectory.empty()) throw EKYRError(u"Printer: no output directory chosen");
  FDonePages.push_back(FPage.SaveToPng());
  std::vector<std::string> Pages = std::move(FDonePages);
  FDonePages.clear();
  // Printing ends before any file is written, so an error thrown by WritePngFile leaves no
  // document open.
  FPrinting = false;
  FPage.SetSize(0, 0);
  std::vector<String> Files;
  String Dir = FOutputDirectory;
  if (Dir.back() != u'/') Dir += u'/';
  for (size_t I = 0; I < Pages.size(); ++I) {
    char Name[32];
    // Pages are numbered from 1 with four digits: page-0001.png, page-0002.png and so on.
    std::snprintf(Name, sizeof Name, "page-%04zu.png", I + 1);
    const String File = Dir + Utf8ToString(Name);
    detail::WritePngFile(File, Pages[I]);
    Files.push_back(File);
  }
  return Files;
}

void TPrinter::Abort() {
  // The kept pages are dropped without writing anything; unlike EndDoc, this does not throw when
  // no document is open.
  FDonePages.clear();
  FPrinting = false;
  FPage.SetSize(0, 0);
}

TPrinter& Printer() {
  // The printer is built on the first call and then shared by every caller.
  static TPrinter ThePrinter;
  return ThePrinter;
}

bool IsPrinterCanvas(const TCanvas& Canvas) {
  return Canvas.IsPrinter();
}

}  // namespace KYR_kyrbase
