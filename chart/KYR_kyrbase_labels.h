// Chart element settings that notify a listener and copy themselves: the text label with
// its XML form, the crosshair and the date/time label format. They hold values; packages
// built on the library draw them.
#pragma once

#include <cstdint>

#include "KYR_kyrbase_canvas.h"
#include "KYR_kyrbase_core.h"
#include "KYR_kyrbase_tables.h"

namespace KYR_kyrbase {

using KYR_runtime::Char;
using KYR_runtime::String;
using KYR_runtime::TextFile;
using KYR_runtime::TPersistent;

// A text label placed on a chart: position, layer, shadow, colours, alignment, attach
// mode, font, caption, display mode and visibility. Every setter stores its value and
// then calls Changed, also when the value is unchanged; SetTxtLblLayer ignores values
// outside 1 to 16 without notifying.
class TCustomTextLabel : public TPersistent, public TChangeNotifier<TCustomTextLabel> {
 public:
  // Position (100, 10), layer 1, no shadow offset, grey shadow, centred at the bottom, not
  // attached, silver background, black border, opaque, a new font, empty caption, simple
  // mode, visible.
  TCustomTextLabel() = default;

  [[nodiscard]] double PosX() const { return FPosX; }     // Horizontal position.
  [[nodiscard]] double PosY() const { return FPosY; }     // Vertical position.
  [[nodiscard]] int32_t Layer() const { return FLayer; }  // Chart layer, 1 to 16.
  // Horizontal shadow offset in pixels.
  [[nodiscard]] int32_t ShadowDx() const { return FXShadow; }
  // Vertical shadow offset in pixels.
  [[nodiscard]] int32_t ShadowDy() const { return FYShadow; }
  [[nodiscard]] TColor ColorShadow() const { return FColorShadow; }  // Shadow colour.
  // Horizontal alignment of the text.
  [[nodiscard]] TAlignment Alignment() const { return FAlignment; }
  // Vertical alignment.
  [[nodiscard]] TVerticalAlignment VertAlignment() const { return FVertAlign; }
  // Attach mode, set with SetTxtLblScreenPos.
  [[nodiscard]] TTxtLblAttachMode AttachMode() const { return FAttachDat; }
  [[nodiscard]] TColor ColorBkg() const { return FColorBkg; }  // Background colour.
  [[nodiscard]] TColor ColorBrd() const { return FColorBrd; }  // Border colour.
  // Whether the background is left unfilled.
  [[nodiscard]] bool Transparent() const { return FTransPar; }
  [[nodiscard]] const TFont& Font() const { return FFont; }         // Font of the caption.
  [[nodiscard]] const String& Caption() const { return FCaption; }  // Caption text.
  [[nodiscard]] TTxtLblMode Mode() const { return FMode; }          // Display mode.
  [[nodiscard]] bool Visible() const { return FVisible; }           // Whether the label is drawn.

  void SetTxtLblPosX(double Value);  // Sets PosX.
  void SetTxtLblPosY(double Value);  // Sets PosY.
  // Values 1 to 16 only; others are ignored without notification.
  void SetTxtLblLayer(int32_t Value);
  void SetTxtLblShadowDx(int32_t Value);                  // Sets ShadowDx.
  void SetTxtLblShadowDy(int32_t Value);                  // Sets ShadowDy.
  void SetTxtLblColorShadow(TColor Value);                // Sets ColorShadow.
  void SetTxtLblColorBkg(TColor Value);                   // Sets ColorBkg.
  void SetTxtLblColorBrd(TColor Value);                   // Sets ColorBrd.
  void SetTxtLblAlignment(TAlignment Value);              // Sets Alignment.
  void SetTxtLblVertAlignment(TVerticalAlignment Value);  // Sets VertAlignment.
  // Stores the attach mode.
  void SetTxtLblScreenPos(TTxtLblAttachMode Value);
  void SetTxtLblTranspar(bool Value);     // Sets Transparent.
  void SetTxtLblVisible(bool Value);      // Sets Visible.
  void SetTxtLblMode(TTxtLblMode Value);  // Sets Mode.
  // Copies every attribute of Value into the label's own font.
  void SetTxtLblFont(const TFont& Value);
  // Stores Value with every character below code 32 other than a line feed (a carriage
  // return too) replaced by a blank.
  void SetTxtLblCaption(const String& Value);

  // Copies every field, the font's attributes and the OnChange handler of another text
  // label; does not notify. Anything else is left to the runtime's default.
  void Assign(TPersistent* Source) override;
  void AssignTo(TPersistent* Dest) override;

  // Writes the label as a "custtextlbl" XML element at the file's current position: an
  // optional XML declaration, an empty line, a comment, the opening element with the
  // identifier Id, one line per property and the closing element. Every line but the
  // empty one starts with Indent blanks (Indent clamped into 1 to 255). Id, caption and
  // font name are written unescaped. File errors raise EInOutError.
  void WriteToOpenXMLFile(TextFile& F, bool XmlDeclaration, const String& Id, int32_t Indent);
  // Reads a label from the file's current position: searches line by line for an opening
  // "custtextlbl" element of the Kyrbundle signature whose id equals Id (ASCII case and
  // surrounding blanks ignored; an empty Id takes the first element), then reads its
  // elements up to the closing one, which is consumed together with the text up to the
  // next ">" after it. Returns true, stores what was read and calls Changed once when the
  // closing element was reached. Without a matching element, or when the file ends before
  // the closing element, it returns false and leaves the label as it was, without
  // notification. Unreadable values read as 0 (unknown names keep the field). File errors
  // raise EInOutError and leave the label as it was.
  [[nodiscard]] bool ReadFromOpenXMLFile(TextFile& F, const String& Id);

 private:
  double FPosX = 100.0;
  double FPosY = 10.0;
  int32_t FLayer = 1;
  int32_t FXShadow = 0;
  int32_t FYShadow = 0;
  TColor FColorShadow = 0x808080;
  TAlignment FAlignment = taCenter;
  TVerticalAlignment FVertAlign = vaBottom;
  TTxtLblAttachMode FAttachDat = tlamNone;
  TColor FColorBkg = 0xC0C0C0;
  TColor FColorBrd = 0x000000;
  bool FTransPar = false;
  TFont FFont;
  String FCaption;
  TTxtLblMode FMode = tlsimple;
  bool FVisible = true;

  // Stores one element read from a file into the fields.
  void ApplyElement(int32_t Keyword, const String& Attributes, const String& Content);
};

// The box a text label takes when drawn with DrawTextLabel at (X, Y): Left and Top are
// its first pixels, Right and Bottom the first ones past it; the shadow is included.
struct TTextLabelBox {
  int32_t Left = 0;    // the first column of the box
  int32_t Top = 0;     // the first row of the box
  int32_t Right = 0;   // the column after the box
  int32_t Bottom = 0;  // the row after the box
};

// Where Label stands on Canvas with its anchor at (X, Y), measured in the label's font:
// the caption's lines (split at line feeds) with a padding of 3 pixels in the box and
// shadow modes and 1 pixel otherwise; the anchor is the box's left, middle or right
// (Alignment) and top, middle or bottom (VertAlignment). Canvas' font becomes the
// label's.
[[nodiscard]] TTextLabelBox TextLabelBox(TCanvas& Canvas, const TCustomTextLabel& Label, int32_t X,
                                         int32_t Y);
// Draws Label with its anchor at (X, Y): tlBox a box in the border colour filled with the
// background colour (unfilled when transparent), tlShadow the same over a shadow box in
// the shadow colour moved by the shadow offsets, tlsimple and tlUnderline the background
// (unless transparent) without a border, tlUnderline a line in the border colour along
// the box's bottom; the caption's lines in the font, aligned in the box. tlOff and a
// hidden label draw nothing. The canvas' pen, brush and font are restored afterwards.
void DrawTextLabel(TCanvas& Canvas, const TCustomTextLabel& Label, int32_t X, int32_t Y);

// A crosshair cursor: position, colour, mode, line style and width, layer (1 or 2). Every
// field starts at zero. Setters store and notify; SetPos notifies only on a change.
class TCrossHair : public TPersistent, public TChangeNotifier<TCrossHair> {
 public:
  [[nodiscard]] double PosX() const { return FPosX; }             // Horizontal position.
  [[nodiscard]] double PosY() const { return FPosY; }             // Vertical position.
  [[nodiscard]] TColor Color() const { return FColor; }           // Line colour.
  [[nodiscard]] TCrossHMode Mode() const { return FMode; }        // Display mode.
  [[nodiscard]] TPenStyle LineType() const { return FLineType; }  // Line style.
  [[nodiscard]] int32_t LineWid() const { return FLineWid; }      // Line width.
  [[nodiscard]] int32_t Layer() const { return FLayer; }          // Chart layer, 1 or 2.

  void SetCrossHPosX(double Value);  // Sets PosX.
  void SetCrossHPosY(double Value);  // Sets PosY.
  // Stores both coordinates and notifies once when either differs; otherwise nothing.
  void SetPos(double X, double Y);
  // Values below 1 become 1, above 2 become 2.
  void SetCrossHLayer(int32_t Value);
  void SetCrossHColor(TColor Value);        // Sets Color.
  void SetCrossHMode(TCrossHMode Value);    // Sets Mode.
  void SetCrossHLineType(TPenStyle Value);  // Sets LineType.
  void SetCrossHLineWid(int32_t Value);     // Sets LineWid.

  // Copies every field and the OnChange handler of another crosshair; does not notify.
  void Assign(TPersistent* Source) override;
  void AssignTo(TPersistent* Dest) override;

 private:
  double FPosX = 0;
  double FPosY = 0;
  TColor FColor = 0;
  TCrossHMode FMode = chOff;
  TPenStyle FLineType = psSolid;
  int32_t FLineWid = 0;
  int32_t FLayer = 0;
};

// The format of date and time labels on an axis. Every field starts at zero.
// SetTimeFormat and SetDAteOrder always notify; the other setters notify only when the
// value changes.
class TDTLabel : public TPersistent, public TChangeNotifier<TDTLabel> {
 public:
  [[nodiscard]] TTimeFormat TimeFormat() const { return FTimeFormat; }  // Format of the time part.
  // Character between the date's parts.
  [[nodiscard]] Char DateSeparator() const { return FDateSeparator; }
  // Character between the time's parts.
  [[nodiscard]] Char TimeSeparator() const { return FTimeSeparator; }
  // How many digits of the year are shown.
  [[nodiscard]] TYearLength YearLength() const { return FYearLength; }
  // Whether the month is shown by name.
  [[nodiscard]] bool MonthName() const { return FMonthName; }
  // Order of day, month and year.
  [[nodiscard]] TDateOrder DateOrder() const { return FDateOrder; }
  // Which time ticks also show the date.
  [[nodiscard]] TDateForTime DateForTime() const { return FDateForTime; }

  void SetTimeFormat(TTimeFormat Value);  // Sets TimeFormat; notifies always.
  // The setter of DateOrder.
  void SetDAteOrder(TDateOrder Value);
  void SetDateSeparator(Char Value);        // Sets DateSeparator.
  void SetTimeSeparator(Char Value);        // Sets TimeSeparator.
  void SetYearLength(TYearLength Value);    // Sets YearLength.
  void SetDateForTime(TDateForTime Value);  // Sets DateForTime.
  void SetMonthName(bool Value);            // Sets MonthName.

  // Copies every field and the OnChange handler of another date/time label; does not
  // notify.
  void Assign(TPersistent* Source) override;
  void AssignTo(TPersistent* Dest) override;

 private:
  TTimeFormat FTimeFormat = tfHHMMSS;
  Char FDateSeparator = 0;
  Char FTimeSeparator = 0;
  TYearLength FYearLength = ylNone;
  bool FMonthName = false;
  TDateOrder FDateOrder = doMMDDYY;
  TDateForTime FDateForTime = dtNone;
};

}  // namespace KYR_kyrbase
