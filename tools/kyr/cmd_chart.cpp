// `kyr marks` and `kyr label`: the chart elements' plot marks on a sheet (PNG, PDF, SVG),
// and text labels written to and read from their XML form and drawn.
#include <cairo.h>

#include <iostream>
#include <string>
#include <vector>

#include "KYR_kyrbase.h"
#include "kyr_tool.h"

// fontconfig keeps a few blocks of its configuration to the end of the process; a build
// with LeakSanitizer is told to ignore them.
using namespace KYR_runtime;

// extern "C" keeps the unmangled name that the sanitizer runtime looks up. Each line of the
// returned text is one suppression, here any leak reported in frames of libfontconfig.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
// ... and says nothing about them, so that a command's standard error stays its own.
extern "C" const char* __lsan_default_options() {
  // This is looked up the same way as the suppressions, but its text is a list of sanitizer
  // options.
  return "print_suppressions=0";
}

namespace kyr_tool {
namespace {

using namespace KYR_kyrbase;

int32_t IntOption(const Options& Opts, const std::string& Name, int32_t Default, int32_t Lo,
                  int32_t Hi) {
  if (!Opts.Has(Name)) return Default;
  const std::string Text = Opts.Value(Name);
  int32_t Value = 0;
  if (!TryStrToInt(Utf8ToString(Text), Value) || Value < Lo || Value > Hi)
    throw UsageError(Name + " wants a whole number from " + std::to_string(Lo) + " to " +
                     std::to_string(Hi) + ", not '" + Text + "'");
  return Value;
}

double FloatOption(const Options& Opts, const std::string& Name, double Default) {
  if (!Opts.Has(Name)) return Default;
  const std::string Text = Opts.Value(Name);
  double Value = 0;
  int32_t Code = 0;
  // Val reports failure by a nonzero Code. No range is checked, so any number that parses is
  // accepted.
  Val(Utf8ToString(Text), Value, Code);
  if (Code != 0) throw UsageError(Name + " wants a number, not '" + Text + "'");
  return Value;
}

// --- kyr marks --------------------------------------------------------------------------

// The marks of the sheet: every geometric mark, then a few character marks.
std::vector<uint8_t> SheetCodes() {
  std::vector<uint8_t> Codes;
  // Codes 0 to 51 plus seven character codes make 59 marks, which the sheet lays out as 6 rows of
  // 10.
  for (int Code = 0; Code <= 51; ++Code) Codes.push_back(static_cast<uint8_t>(Code));
  for (int Code : {65, 97, 200, 205, 209, 169, 233}) Codes.push_back(static_cast<uint8_t>(Code));
  return Codes;
}

// DrawSheet and RunMarks each compute the cell size from these constants. A change to one formula
// must be made in both, or the picture size and the cells stop matching.
constexpr int32_t SheetMargin = 8, SheetColumns = 10, SheetTitleHeight = 28, SheetLabelHeight = 18;

// Copies Source onto Dest at (X, Y), each pixel as a Scale x Scale block.
void BlitScaled(const TBitmap& Source, TBitmap& Dest, int32_t X, int32_t Y, int32_t Scale) {
  TCanvas& C = Dest.Canvas();
  // The pen is cleared so each rectangle is filled with its pixel colour and has no outline, then
  // restored to solid. The brush is left solid with the last colour. At scale 4, source pixel (2,
  // 1) fills X+8..X+12 by Y+4..Y+8.
  C.Pen().SetStyle(psClear);
  C.Brush().SetStyle(bsSolid);
  for (int32_t Row = 0; Row < Source.Height(); ++Row)
    for (int32_t Col = 0; Col < Source.Width(); ++Col) {
      C.Brush().SetColor(Source.ScanLine(Row)[Col]);
      C.Rectangle(X + Col * Scale, Y + Row * Scale, X + (Col + 1) * Scale, Y + (Row + 1) * Scale);
    }
  C.Pen().SetStyle(psSolid);
}

// The sheet's layout: a title, then a grid of framed cells, each a mark enlarged Scale
// times above its code. DrawMark draws mark Code enlarged with its top-left corner at
// (X, Y).
template <class F>
void DrawSheet(TCanvas& C, int32_t Scale, const std::vector<uint8_t>& Codes, F&& DrawMark) {
  // At scale 4 a mark takes Side = 23 x 4 = 92 pixels, and a cell is 100 wide and 118 high; the
  // title takes the 28 pixels above the first row.
  const int32_t Side = (2 * SheetMargin + 7) * Scale;
  const int32_t CellW = Side + 8, CellH = Side + SheetLabelHeight + 8;
  C.Font().SetSize(11);
  C.Font().SetStyle(FontStyleBit(fsBold));
  C.Brush().SetStyle(bsClear);
  C.TextOut(8, 6, u"KYR marks 0 to 51 and character marks (scale " + IntToStr(Scale) + u")");
  C.Font().SetStyle(0);
  C.Font().SetSize(9);
  for (size_t I = 0; I < Codes.size(); ++I) {
    // Cells fill rows of SheetColumns from the left, so the 11th code starts the second row. Each
    // frame stops 4 short of the next cell, the mark sits 2 inside the frame, and its code is
    // centred under the mark.
    const int32_t X = 4 + static_cast<int32_t>(I % SheetColumns) * CellW;
    const int32_t Y = SheetTitleHeight + static_cast<int32_t>(I / SheetColumns) * CellH;
    DrawFrame(C, fsSimple, X, Y, X + CellW - 4, Y + CellH - 4, 0, 0, 0, 0, clSilver);
    DrawMark(Codes[I], X + 2, Y + 2);
    const String Label = IntToStr(Codes[I]);
    // Colour and brush are set again for every label because DrawMark may have changed them.
    // BlitScaled leaves a solid brush, which would otherwise fill the label's background.
    C.Font().SetColor(clBlack);
    C.Brush().SetStyle(bsClear);
    C.TextOut(X + (CellW - 4 - C.TextWidth(Label)) / 2, Y + Side + 3, Label);
  }
}

// The format of an output file by its extension; other names are refused.
TCairoFileFormat OutputFormat(const std::string& Name) {
  TCairoFileFormat Format = cfPng;
  // The name alone decides the format. A failure here is a usage error, raised before anything is
  // drawn or written.
  if (!CairoFileFormatOf(NativeToString(Name), Format))
    throw UsageError("'" + PrintableText(Name) +
                     "': give a name ending in .png, .pdf or .svg (the format written)");
  return Format;
}

int RunMarks(const Args& Rest) {
  const Options Opts(Rest, {{"--scale", true}});
  if (Opts.Positional().size() != 1) throw UsageError("marks needs one output file");
  const String Out = NativeToString(Opts.Positional()[0]);
  // The format is checked before any drawing, so an unknown extension leaves no file behind.
  const TCairoFileFormat Format = OutputFormat(Opts.Positional()[0]);
  const int32_t Scale = IntOption(Opts, "--scale", 4, 1, 16);
  const int32_t Side = (2 * SheetMargin + 7) * Scale;
  const int32_t CellW = Side + 8, CellH = Side + SheetLabelHeight + 8;
  const std::vector<uint8_t> Codes = SheetCodes();
  // Rows round up: 59 codes in 10 columns give 6 rows. At scale 4 the sheet is therefore 10 x 100
  // + 8 = 1008 wide by 28 + 6 x 118 + 8 = 744 high.
  const int32_t Rows = (static_cast<int32_t>(Codes.size()) + SheetColumns - 1) / SheetColumns;
  const int32_t Width = SheetColumns * CellW + 8, Height = SheetTitleHeight + Rows * CellH + 8;
  if (Format == cfPng) {
    // Each mark drawn into its own bitmap, its pixels enlarged.
    TBitmap Sheet(Width, Height);
    DrawSheet(Sheet.Canvas(), Scale, Codes, [&](uint8_t Code, int32_t X, int32_t Y) {
      // CreateMarkAsBitmap returns an owned bitmap, which is released at the end of each call once
      // its pixels are copied.
      const std::unique_ptr<TBitmap> Mark = CreateMarkAsBitmap(Code, clNavy, clWhite, SheetMargin);
      BlitScaled(*Mark, Sheet, X, Y, Scale);
    });
    Sheet.SaveToFile(Out);
  } else {
    // Each mark drawn as shapes on the page, enlarged by Cairo: crisp at any zoom.
    TCairoCanvas Sheet(Out, Format, Width, Height);
    DrawSheet(Sheet, Scale, Codes, [&](uint8_t Code, int32_t X, int32_t Y) {
      // The save/restore pair keeps this mark's translation and scale from reaching the frames and
      // labels drawn after it.
      Sheet.Flush();
      cairo_t* Cr = Sheet.Context();
      cairo_save(Cr);
      cairo_translate(Cr, X, Y);
      cairo_scale(Cr, Scale, Scale);
      {
        TCairoCanvas Mark(Cr);
        Mark.Pen().SetColor(clNavy);
        DrawMarkOnCanvas(Mark, Code, SheetMargin + 3, SheetMargin + 3);
      }
      cairo_restore(Cr);
    });
    Sheet.Finish();
  }
  std::cout << "wrote " << Codes.size() << " marks to " << PrintableText(Opts.Positional()[0])
            << " (" << Width << " x " << Height << ")\n";
  return 0;
}

// --- kyr label ----------------------------------------------------------------------------

template <size_t N>
int32_t NameOption(const Options& Opts, const std::string& Name, const TXmlNames<N>& Table,
                   int32_t Default) {
  if (!Opts.Has(Name)) return Default;
  // XmlNameIndex gives 0 for a name not in Table and otherwise a position counted from 1, so the
  // result is made zero-based. The error lists every name in Table. Default is returned as it is
  // and must already be zero-based.
  const int32_t Index = XmlNameIndex(Table, Utf8ToString(Opts.Value(Name)));
  if (Index == 0) {
    std::string Names;
    for (std::u16string_view S : Table) Names.append(" ").append(StringToUtf8(String(S)));
    throw UsageError(Name + " wants one of" + Names);
  }
  return Index - 1;
}

int RunLabelWrite(const Args& Rest) {
  // Entries marked true are read below with Value, the others only with Has. Position, mode and
  // font size default to what a new TCustomTextLabel holds, layer defaults to 1 and attach mode to
  // index 0.
  const Options Opts(Rest, {{"--caption", true},
                            {"--id", true},
                            {"--x", true},
                            {"--y", true},
                            {"--layer", true},
                            {"--indent", true},
                            {"--font", true},
                            {"--size", true},
                            {"--mode", true},
                            {"--attach", true},
                            {"--transparent"},
                            {"--hidden"},
                            {"--xml-decl"},
                            {"--append"}});
  if (Opts.Positional().size() != 1) throw UsageError("label write needs one file");
  const String File = NativeToString(Opts.Positional()[0]);
  TCustomTextLabel L;
  L.SetTxtLblCaption(Utf8ToString(Opts.Value("--caption")));
  L.SetTxtLblPosX(FloatOption(Opts, "--x", L.PosX()));
  L.SetTxtLblPosY(FloatOption(Opts, "--y", L.PosY()));
  L.SetTxtLblLayer(IntOption(Opts, "--layer", 1, 1, 16));
  L.SetTxtLblMode(static_cast<TTxtLblMode>(NameOption(Opts, "--mode", xmlTxtLblMode, L.Mode())));
  L.SetTxtLblScreenPos(
      static_cast<TTxtLblAttachMode>(NameOption(Opts, "--attach", xmlTxtLblAttachMode, 0)));
  L.SetTxtLblTranspar(Opts.Has("--transparent"));
  L.SetTxtLblVisible(!Opts.Has("--hidden"));
  // The font is copied, changed, and then set back whole through SetTxtLblFont.
  TFont F = L.Font();
  if (Opts.Has("--font")) F.SetName(Utf8ToString(Opts.Value("--font")));
  F.SetSize(IntOption(Opts, "--size", F.Size(), 1, 1000));
  L.SetTxtLblFont(F);
  const String Id = Utf8ToString(Opts.Value("--id", "label"));
  TextFile T;
  AssignFile(T, File);
  // A new file replaces the old one only once it is complete.
  if (Opts.Has("--append"))
    Append(T);
  else
    RewriteAtomic(T);
  // --indent may be negative, from -1000 to 1000. It is passed on together with the id (default
  // label) and the XML declaration flag.
  L.WriteToOpenXMLFile(T, Opts.Has("--xml-decl"), Id, IntOption(Opts, "--indent", 2, -1000, 1000));
  CloseFile(T);
  return 0;
}

std::string Hex(TColor C) {
  // Only the low 24 bits are shown, as $ and six hex digits, so 0x01FF0000 prints $FF0000.
  return std::string("$").append(StringToUtf8(IntToHex(static_cast<uint32_t>(C & 0xFFFFFF), 6)));
}

// Reads the first label of File, or the one whose id is Id; false (after saying so) when
// there is none.
bool ReadLabel(const std::string& File, const std::string& Id, TCustomTextLabel& L) {
  const bool Found = ReadLabelFile(File, Id, L);
  // An empty Id leaves "with id" out of the message.
  if (!Found)
    std::cerr << "kyr label: no complete label" << (Id.empty() ? "" : " with id " + Id) << " in "
              << PrintableText(File) << "\n";
  return Found;
}

int RunLabelRead(const Args& Rest) {
  const Options Opts(Rest, {});
  const Args& P = Opts.Positional();
  // One or two positionals are allowed: the file and an optional id. The id is empty when absent,
  // which selects the first label.
  if (P.empty() || P.size() > 2) throw UsageError("label read needs a file and maybe an id");
  TCustomTextLabel L;
  if (!ReadLabel(P[0], P.size() > 1 ? P[1] : std::string(), L)) return 1;
  const TFont& F = L.Font();
  std::string Styles;
  // Styles collects the name of each style bit set in the font, from fsBold through fsStrikeOut,
  // each preceded by a blank.
  for (uint8_t S = fsBold; S <= fsStrikeOut; ++S)
    if (F.Style() & FontStyleBit(static_cast<TFontStyle>(S)))
      Styles.append(" ").append(StringToUtf8(String(xmlFontStyle[S])));
  // The xml name tables are indexed directly by the label's enum values.
  std::cout << "caption:     " << StringToUtf8(L.Caption()) << "\n"
            << "position:    " << StringToUtf8(FloatToStr(L.PosX())) << " "
            << StringToUtf8(FloatToStr(L.PosY())) << "\n"
            << "layer:       " << L.Layer() << "\n"
            << "shadow:      " << L.ShadowDx() << " " << L.ShadowDy() << "\n"
            << "colours:     border " << Hex(L.ColorBrd()) << ", background " << Hex(L.ColorBkg())
            << ", shadow " << Hex(L.ColorShadow()) << "\n"
            << "transparent: " << (L.Transparent() ? "yes" : "no") << "\n"
            << "visible:     " << (L.Visible() ? "yes" : "no") << "\n"
            << "alignment:   " << StringToUtf8(String(xmlAlignment[L.Alignment()])) << " "
            << StringToUtf8(String(xmlVerticalAlignment[L.VertAlignment()])) << "\n"
            << "attach mode: " << StringToUtf8(String(xmlTxtLblAttachMode[L.AttachMode()])) << "\n"
            << "font:        \"" << StringToUtf8(F.Name()) << "\" " << F.Size() << " pt "
            << Hex(F.Color()) << Styles << "\n"
            << "mode:        " << StringToUtf8(String(xmlTxtLblMode[L.Mode()])) << "\n";
  return 0;
}

int RunLabelRender(const Args& Rest) {
  const Options Opts(Rest, {{"--margin", true}});
  const Args& P = Opts.Positional();
  if (P.size() < 2 || P.size() > 3)
    throw UsageError("label render needs a label file, an output file and maybe an id");
  const TCairoFileFormat Format = OutputFormat(P[1]);
  const int32_t Margin = IntOption(Opts, "--margin", 8, 0, 1000);
  TCustomTextLabel L;
  // Exit status 1 comes only after the output format and margin have already been checked.
  if (!ReadLabel(P[0], P.size() > 2 ? P[2] : std::string(), L)) return 1;
  // Text measures the same on every canvas: a bitmap of one pixel measures the label.
  TBitmap Measure(1, 1);
  // The box is measured as if the label were drawn at (0, 0); its Left and Top may be nonzero, so
  // the drawing is shifted by Margin minus them. With a box from -5, -3 to 95, 27 and margin 8,
  // the picture is 116 x 46 and the label is drawn at (13, 11).
  const TTextLabelBox Box = TextLabelBox(Measure.Canvas(), L, 0, 0);
  const int32_t Width = Box.Right - Box.Left + 2 * Margin,
                Height = Box.Bottom - Box.Top + 2 * Margin;
  TCairoCanvas Out(NativeToString(P[1]), Format, Width, Height);
  DrawTextLabel(Out, L, Margin - Box.Left, Margin - Box.Top);
  Out.Finish();
  std::cout << "wrote the label to " << PrintableText(P[1]) << " (" << Width << " x " << Height
            << ")\n";
  return 0;
}

int RunLabel(const Args& Rest) {
  if (Rest.empty()) throw UsageError("label needs 'write', 'read' or 'render'");
  // The first word picks the subcommand, and the rest, possibly empty, goes to it.
  const Args Sub(Rest.begin() + 1, Rest.end());
  if (Rest[0] == "write") return RunLabelWrite(Sub);
  if (Rest[0] == "read") return RunLabelRead(Sub);
  if (Rest[0] == "render") return RunLabelRender(Sub);
  throw UsageError("label needs 'write', 'read' or 'render', not '" + Rest[0] + "'");
}

}  // namespace

// Has external linkage, unlike the helpers above. The file is opened with Reset and searched for
// the label whose id matches Id after UTF-8 conversion, then closed before the result is returned.
bool ReadLabelFile(const std::string& File, const std::string& Id, TCustomTextLabel& L) {
  TextFile T;
  AssignFile(T, NativeToString(File));
  Reset(T);
  const bool Found = L.ReadFromOpenXMLFile(T, Utf8ToString(Id));
  CloseFile(T);
  return Found;
}

// Each command maps to its usage line, a one-line summary, its handler and its long help.
// Registration happens during static initialisation, as for the call tables.
[[maybe_unused]] const bool Registered = RegisterCommands({
    {"marks",
     {"marks OUT.png|OUT.pdf|OUT.svg [--scale N]",
      "draw the plot marks 0 to 51 and some character marks on a labelled sheet", RunMarks,
      "Each mark is enlarged N times (1 to 16, default 4) and labelled with its code.\n"
      "The extension of OUT (in any case) chooses the format: .png draws each mark into\n"
      "its own bitmap (CreateMarkAsBitmap) and enlarges its pixels; .pdf and .svg draw\n"
      "the marks as shapes through the Cairo canvas, a pattern pixel a square, so they\n"
      "stay sharp at any zoom (one sheet pixel is one point). Another name is refused\n"
      "and nothing is written (exit status 2); a file is replaced whole or not at all.\n\n"
      "example: kyr marks /tmp/marks.pdf --scale 6"}},
    {"label",
     {"label write FILE [--caption TEXT ...] | label read FILE [ID] | label render FILE OUT [ID]",
      "write a text label as XML, read one back and print its fields, or draw it", RunLabel,
      "write options: --caption TEXT, --id ID (default label), --x X, --y Y, --layer 1-16,\n"
      "  --indent N (default 2), --font NAME, --size PT, --mode tlOff|tlsimple|tlBox|\n"
      "  tlUnderline|tlShadow, --attach tlamNone|tlamXOnly|tlamYOnly|tlamBoth,\n"
      "  --transparent, --hidden, --xml-decl, --append (add to the file's end)\n"
      "read: the first label, or the one whose id is ID (case and blanks ignored);\n"
      "  exit status 1 when there is none.\n"
      "render: draws that label (DrawTextLabel: its mode, colours, font, alignment and\n"
      "  shadow) through the Cairo canvas on a picture just large enough, with\n"
      "  --margin N pixels (default 8) around it, as PNG, PDF or SVG by the extension of\n"
      "  OUT; exit status 1 when there is no such label.\n\n"
      "example: kyr label write l.xml --caption 'Peak A' --id peak && kyr label read l.xml peak\n"
      "         kyr label render l.xml peak.svg peak --margin 4"}},
});

}  // namespace kyr_tool
