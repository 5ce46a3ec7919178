// Setters and copying of the text label, the crosshair and the date/time label.
#include "KYR_kyrbase_labels.h"

using namespace KYR_runtime;

namespace KYR_kyrbase {

// --- TCustomTextLabel --------------------------------------------------------------

void TCustomTextLabel::SetTxtLblPosX(double Value) {
  // Like most setters here, this stores the value without comparing it and always calls Changed,
  // so writing the same value again still notifies.
  FPosX = Value;
  Changed();
}

void TCustomTextLabel::SetTxtLblPosY(double Value) {
  FPosY = Value;
  Changed();
}

void TCustomTextLabel::SetTxtLblLayer(int32_t Value) {
  // Values outside 1..16 are ignored without notifying, so 0 or 17 leaves FLayer and the listeners
  // untouched.
  if (Value < 1 || Value > 16) return;
  FLayer = Value;
  Changed();
}

void TCustomTextLabel::SetTxtLblShadowDx(int32_t Value) {
  FXShadow = Value;
  Changed();
}

void TCustomTextLabel::SetTxtLblShadowDy(int32_t Value) {
  FYShadow = Value;
  Changed();
}

void TCustomTextLabel::SetTxtLblColorShadow(TColor Value) {
  FColorShadow = Value;
  Changed();
}

void TCustomTextLabel::SetTxtLblColorBkg(TColor Value) {
  FColorBkg = Value;
  Changed();
}

void TCustomTextLabel::SetTxtLblColorBrd(TColor Value) {
  FColorBrd = Value;
  Changed();
}

void TCustomTextLabel::SetTxtLblAlignment(TAlignment Value) {
  FAlignment = Value;
  Changed();
}

void TCustomTextLabel::SetTxtLblVertAlignment(TVerticalAlignment Value) {
  FVertAlign = Value;
  Changed();
}

void TCustomTextLabel::SetTxtLblScreenPos(TTxtLblAttachMode Value) {
  FAttachDat = Value;
  Changed();
}

void TCustomTextLabel::SetTxtLblTranspar(bool Value) {
  FTransPar = Value;
  Changed();
}

void TCustomTextLabel::SetTxtLblVisible(bool Value) {
  FVisible = Value;
  Changed();
}

void TCustomTextLabel::SetTxtLblMode(TTxtLblMode Value) {
  FMode = Value;
  Changed();
}

void TCustomTextLabel::SetTxtLblFont(const TFont& Value) {
  FFont.Assign(Value);
  Changed();
}

void TCustomTextLabel::SetTxtLblCaption(const String& Value) {
  // Every character below 32 except line feed becomes a space, so "A\tB\r\nC" turns into "A B
  // \nC". The line feed is kept because drawing splits lines on it.
  String S = Value;
  for (Char& C : S)
    if (C < 32 && C != 10) C = u' ';
  FCaption = std::move(S);
  Changed();
}

// Copies every stored property, including the FOnChange handler, so both labels then call the same
// handler. No Changed is raised, which leaves notification to the caller. A source of another type
// goes to the base class.
void TCustomTextLabel::Assign(TPersistent* Source) {
  auto* L = dynamic_cast<TCustomTextLabel*>(Source);
  if (L == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  // Assigning a label to itself returns before any field is touched.
  if (L == this) return;
  FPosX = L->FPosX;
  FPosY = L->FPosY;
  FLayer = L->FLayer;
  FXShadow = L->FXShadow;
  FYShadow = L->FYShadow;
  FColorShadow = L->FColorShadow;
  FAlignment = L->FAlignment;
  FVertAlign = L->FVertAlign;
  FAttachDat = L->FAttachDat;
  FColorBkg = L->FColorBkg;
  FColorBrd = L->FColorBrd;
  FTransPar = L->FTransPar;
  FFont.Assign(L->FFont);
  FCaption = L->FCaption;
  FMode = L->FMode;
  FVisible = L->FVisible;
  FOnChange = L->FOnChange;
}

// When AssignToKindOf reports false, the destination is handed to TPersistent::AssignTo.
void TCustomTextLabel::AssignTo(TPersistent* Dest) {
  if (!AssignToKindOf(this, Dest)) TPersistent::AssignTo(Dest);
}

// --- TCrossHair --------------------------------------------------------------------

void TCrossHair::SetCrossHPosX(double Value) {
  FPosX = Value;
  Changed();
}

void TCrossHair::SetCrossHPosY(double Value) {
  FPosY = Value;
  Changed();
}

// Unlike the single-axis setters, moving to the current position notifies nobody. Any change to
// either coordinate sets both and calls Changed once.
void TCrossHair::SetPos(double X, double Y) {
  if (X == FPosX && Y == FPosY) return;
  FPosX = X;
  FPosY = Y;
  Changed();
}

void TCrossHair::SetCrossHLayer(int32_t Value) {
  // Out-of-range values are clamped rather than rejected, and Changed is always called: 0 gives 1,
  // and 5 gives 2.
  FLayer = Value < 1 ? 1 : Value > 2 ? 2 : Value;
  Changed();
}

void TCrossHair::SetCrossHColor(TColor Value) {
  FColor = Value;
  Changed();
}

void TCrossHair::SetCrossHMode(TCrossHMode Value) {
  FMode = Value;
  Changed();
}

void TCrossHair::SetCrossHLineType(TPenStyle Value) {
  FLineType = Value;
  Changed();
}

void TCrossHair::SetCrossHLineWid(int32_t Value) {
  FLineWid = Value;
  Changed();
}

// Copies position, look, layer and the FOnChange handler without calling Changed.
void TCrossHair::Assign(TPersistent* Source) {
  auto* C = dynamic_cast<TCrossHair*>(Source);
  if (C == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  FPosX = C->FPosX;
  FPosY = C->FPosY;
  FColor = C->FColor;
  FMode = C->FMode;
  FLineType = C->FLineType;
  FLineWid = C->FLineWid;
  FLayer = C->FLayer;
  FOnChange = C->FOnChange;
}

void TCrossHair::AssignTo(TPersistent* Dest) {
  if (!AssignToKindOf(this, Dest)) TPersistent::AssignTo(Dest);
}

// --- TDTLabel ----------------------------------------------------------------------

void TDTLabel::SetTimeFormat(TTimeFormat Value) {
  FTimeFormat = Value;
  Changed();
}

void TDTLabel::SetDAteOrder(TDateOrder Value) {
  FDateOrder = Value;
  Changed();
}

namespace {
// Stores Value in Field and reports whether it differed.
template <class T>
bool StoreChanged(T& Field, T Value) {
  if (Field == Value) return false;
  Field = Value;
  return true;
}
}  // namespace

// These setters notify only when the stored value actually changes, unlike SetTimeFormat and
// SetDAteOrder above, which always notify.
void TDTLabel::SetDateSeparator(Char Value) {
  if (StoreChanged(FDateSeparator, Value)) Changed();
}

void TDTLabel::SetTimeSeparator(Char Value) {
  if (StoreChanged(FTimeSeparator, Value)) Changed();
}

void TDTLabel::SetYearLength(TYearLength Value) {
  if (StoreChanged(FYearLength, Value)) Changed();
}

void TDTLabel::SetDateForTime(TDateForTime Value) {
  if (StoreChanged(FDateForTime, Value)) Changed();
}

void TDTLabel::SetMonthName(bool Value) {
  if (StoreChanged(FMonthName, Value)) Changed();
}

// Copies the format fields and the handler; no Changed is raised.
void TDTLabel::Assign(TPersistent* Source) {
  auto* D = dynamic_cast<TDTLabel*>(Source);
  if (D == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  FTimeFormat = D->FTimeFormat;
  FDateSeparator = D->FDateSeparator;
  FTimeSeparator = D->FTimeSeparator;
  FYearLength = D->FYearLength;
  FMonthName = D->FMonthName;
  FDateOrder = D->FDateOrder;
  FDateForTime = D->FDateForTime;
  FOnChange = D->FOnChange;
}

void TDTLabel::AssignTo(TPersistent* Dest) {
  if (!AssignToKindOf(this, Dest)) TPersistent::AssignTo(Dest);
}

}  // namespace KYR_kyrbase
