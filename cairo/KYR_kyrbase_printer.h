// The printer: a canvas whose pages become a PDF at the printer's resolution, sent to a
// CUPS print queue or kept in a file; or, the older way, numbered PNG files in a directory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KYR_kyrbase_bitmap.h"

namespace KYR_kyrbase {

using KYR_runtime::String;
using KYR_runtime::TObject;

class TCairoCanvas;

// A page printer. Between BeginDoc and EndDoc its canvas draws on the current page, an A4
// sheet (210 x 297 mm) of PixelsPerInch pixels to the inch, white at the start; the
// canvas font's PixelsPerInch is the printer's, and one canvas pixel is one printer pixel.
//
// What a document becomes is chosen when BeginDoc starts it:
// - OutputDirectory empty (the default): the pages are drawn through the Cairo canvas
//   into one PDF (vector shapes, a pattern pixel a filled square of one printer pixel).
//   EndDoc keeps it in the file PrintToFile when that is set, and sends nothing;
//   otherwise it sends it to the CUPS queue PrintQueue (empty: the default queue) and
//   JobId tells the job. The PDF's pixels cannot be read back: Canvas().Pixels answers
//   clBlack.
// - OutputDirectory set: the pages are bitmaps, as the printer always drew them, and
//   EndDoc writes them as page-0001.png, page-0002.png, ... into OutputDirectory (as it
//   is then); nothing is sent. Applications that read their pages back rely on this.
// Abort, or destroying the printer, drops the document: no file, no job.
class TPrinter : public TObject {
 public:
  TPrinter();
  ~TPrinter() override;

  // The canvas of the current page: the same object for every page of a document. A PDF
  // document draws on a canvas of its own from BeginDoc to EndDoc (take Canvas() anew
  // after BeginDoc); its pen, brush and font come from the printer's canvas of the moment
  // before and go back to it at the end, so they carry over from one document to the next.
  [[nodiscard]] TCanvas& Canvas();
  // Resolution, 300 by default; changed only while no document is open (values below 1
  // are taken as 1).
  [[nodiscard]] int32_t PixelsPerInch() const { return FPixelsPerInch; }
  // Sets the resolution (see PixelsPerInch).
  void SetPixelsPerInch(int32_t Value);
  // The width of an A4 page in printer pixels at PixelsPerInch.
  [[nodiscard]] int32_t PageWidth() const;
  // The height of an A4 page in printer pixels at PixelsPerInch.
  [[nodiscard]] int32_t PageHeight() const;
  // Set, a document is PNG pages written into this directory (see above).
  [[nodiscard]] const String& OutputDirectory() const { return FOutputDirectory; }
  void SetOutputDirectory(const String& Value) { FOutputDirectory = Value; }
  // The CUPS queue a PDF document is sent to (see KYR_kyrbase_printqueue.h); empty: the
  // default queue.
  [[nodiscard]] const String& PrintQueue() const { return FPrintQueue; }
  void SetPrintQueue(const String& Value) { FPrintQueue = Value; }
  // Set, a PDF document is kept in this file (replaced as a whole) instead of being sent.
  [[nodiscard]] const String& PrintToFile() const { return FPrintToFile; }
  void SetPrintToFile(const String& Value) { FPrintToFile = Value; }
  // The name of the print job in the queue; empty: the name of the PDF file.
  [[nodiscard]] const String& Title() const { return FTitle; }
  // Sets the job's name (see Title).
  void SetTitle(const String& Value) { FTitle = Value; }
  // True between BeginDoc and EndDoc or Abort.
  [[nodiscard]] bool Printing() const { return FPrinting; }
  // The number of the current page, from 1; 0 when no document is open.
  [[nodiscard]] int32_t PageNumber() const { return FPrinting ? FPageNumber : 0; }
  // The CUPS job id of the last document sent; 0 before the first and after a document
  // that was not sent.
  [[nodiscard]] int32_t JobId() const { return FJobId; }
  // The PDF file of the last document when it was kept: PrintToFile, or the temporary
  // file kept after sending it failed; empty otherwise.
  [[nodiscard]] const String& KeptFile() const { return FKeptFile; }

  // Starts a document on a blank first page; raises EKYRError while one is open. A PDF
  // document creates its file here: the runtime's file errors when that cannot be made.
  void BeginDoc();
  // Keeps the current page and starts a blank one.
  void NewPage();
  // Ends the document and returns the files kept: the PNG pages, or the PDF kept in
  // PrintToFile; nothing when the PDF was sent (its temporary file is removed).
  // Files are replaced as a whole or not at all. PNG pages: an empty OutputDirectory
  // raises EKYRError, the files written before an error stay, file errors raise the
  // runtime's stream errors. PDF: a file that cannot be finished raises EKYRError with
  // Cairo's reason (no file is left); when the document cannot be sent (no print server,
  // no such queue, no default queue, a queue that refuses it) the PDF is kept in a
  // temporary file, and EKYRError names what is missing and where the PDF is kept.
  std::vector<String> EndDoc();
  // Ends the document without writing or sending anything.
  void Abort();

 private:
  void BlankPage();
  void StartPdf();
  std::vector<String> EndPngDoc();
  std::vector<String> EndPdfDoc();
  // Drops the PDF canvas and its temporary files; the pen, brush and font go back.
  void DropPdf();

  int32_t FPixelsPerInch = 300;
  String FOutputDirectory;
  String FPrintQueue;
  String FPrintToFile;
  String FTitle;
  bool FPrinting = false;
  int32_t FPageNumber = 0;
  int32_t FJobId = 0;
  String FKeptFile;
  TBitmap FPage;                        // the PNG document's page; its canvas between documents
  std::vector<std::string> FDonePages;  // PNG bytes of the pages before the current one
  std::unique_ptr<TCairoCanvas> FPdf;   // the PDF document's canvas
  String FPdfFile;                      // the file it writes
  String FReserved;  // the empty file that reserves a temporary PDF's name, if any
};

// The application's printer, created on first use.
[[nodiscard]] TPrinter& Printer();
// True when Canvas draws a printer's pages (Canvas.IsPrinter()).
[[nodiscard]] bool IsPrinterCanvas(const TCanvas& Canvas);

// Copies Bitmap onto the printer's current page with its top-left corner at (X, Y),
// one bitmap pixel to one printer pixel. The caller has started the document.
void PrintBitmap(const TBitmap& Bitmap, int32_t X, int32_t Y);

}  // namespace KYR_kyrbase
