// The printer: a canvas that renders each page as a raster at the printer's resolution;
// the pages of a document are written as numbered PNG files into a directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KYR_kyrbase_bitmap.h"

namespace KYR_kyrbase {

using KYR_runtime::String;
using KYR_runtime::TObject;

// A page printer. Between BeginDoc and EndDoc its canvas draws on the current page, an A4
// sheet (210 x 297 mm) at PixelsPerInch, white at the start; the canvas font's
// PixelsPerInch is the printer's. NewPage starts the next page. EndDoc writes the pages
// as page-0001.png, page-0002.png, ... into OutputDirectory, which the application may
// choose up to that moment; Abort drops them.
class TPrinter : public TObject {
 public:
  TPrinter();
  ~TPrinter() override;

  // The canvas of the current page (the same object for every page and document).
  [[nodiscard]] TCanvas& Canvas() { return FPage.Canvas(); }
  // Resolution, 300 by default; changed only while no document is open (values below 1
  // are taken as 1).
  [[nodiscard]] int32_t PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int32_t Value);
  [[nodiscard]] int32_t PageWidth() const;
  [[nodiscard]] int32_t PageHeight() const;
  [[nodiscard]] const String& OutputDirectory() const { return FOutputDirectory; }
  void SetOutputDirectory(const String& Value) { FOutputDirectory = Value; }
  // Where a document goes: the CUPS print queue PrintQueue (empty: the default queue,
  // see KYR_kyrbase_printqueue.h), or, with PrintToFile, only the files in
  // OutputDirectory. For now EndDoc writes the PNG files only, whatever is chosen; the
  // pages are to become one PDF that EndDoc keeps and sends with SubmitPrintFile.
  [[nodiscard]] const String& PrintQueue() const { return FPrintQueue; }
  void SetPrintQueue(const String& Value) { FPrintQueue = Value; }
  [[nodiscard]] bool PrintToFile() const { return FPrintToFile; }
  void SetPrintToFile(bool Value) { FPrintToFile = Value; }
  [[nodiscard]] bool Printing() const { return FPrinting; }
  // The number of the current page, from 1; 0 when no document is open.
  [[nodiscard]] int32_t PageNumber() const { return FPrinting ? FPageNumber : 0; }

  // Starts a document on a blank first page; raises EKYRError while one is open.
  void BeginDoc();
  // Keeps the current page and starts a blank one.
  void NewPage();
  // Ends the document and writes its pages, each replacing an existing page file as a
  // whole or not at all; the files written before an error stay. An empty
  // OutputDirectory raises EKYRError; file errors raise the runtime's stream errors.
  // Returns the files written.
  std::vector<String> EndDoc();
  // Ends the document without writing anything.
  void Abort();

 private:
  void BlankPage();
  int32_t FPixelsPerInch = 300;
  String FOutputDirectory;
  String FPrintQueue;
  bool FPrintToFile = true;
  bool FPrinting = false;
  int32_t FPageNumber = 0;
  TBitmap FPage;
  std::vector<std::string> FDonePages;  // PNG bytes of the pages before the current one
};

// The application's printer, created on first use.
[[nodiscard]] TPrinter& Printer();
// True when Canvas draws a printer's pages (Canvas.IsPrinter()).
[[nodiscard]] bool IsPrinterCanvas(const TCanvas& Canvas);

// Copies Bitmap onto the printer's current page with its top-left corner at (X, Y),
// one bitmap pixel to one printer pixel. The caller has started the document.
void PrintBitmap(const TBitmap& Bitmap, int32_t X, int32_t Y);

}  // namespace KYR_kyrbase
