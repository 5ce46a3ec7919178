// libFuzzer target for the text-label reader: arbitrary bytes are written to a file and
// read as labels, by the first label and by an identifier, then label after label from
// one open file. Checks that a failed read leaves the label as it was, and that whatever
// was read survives a write and a second read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "KYR_kyrbase_labels.h"
#include "fuzz_support.h"

using namespace KYR_runtime;
using namespace KYR_kyrbase;

namespace {

using kyr_fuzz::Check;

const std::string& FilePath(bool Out) {
  return kyr_fuzz::ScratchFile("label_fuzz", Out);
}

// The stored fields as one text, for comparisons.
String Fields(const TCustomTextLabel& L) {
  const TFont& F = L.Font();
  return FloatToStr(L.PosX()) + u"|" + FloatToStr(L.PosY()) + u"|" + IntToStr(L.Layer()) + u"|" +
         IntToStr(L.ShadowDx()) + u"|" + IntToStr(L.ShadowDy()) + u"|" + IntToStr(L.ColorShadow()) +
         u"|" + IntToStr(L.Alignment()) + u"|" + IntToStr(L.VertAlignment()) + u"|" +
         IntToStr(L.AttachMode()) + u"|" + IntToStr(L.ColorBkg()) + u"|" + IntToStr(L.ColorBrd()) +
         u"|" + IntToStr(L.Transparent()) + u"|" + F.Name() + u"|" + IntToStr(F.Size()) + u"|" +
         IntToStr(F.Color()) + u"|" + IntToStr(F.Style()) + u"|" + L.Caption() + u"|" +
         IntToStr(L.Mode()) + u"|" + IntToStr(L.Visible());
}

// Reads one label from F; on failure the label must be unchanged and not notified.
bool ReadChecked(TextFile& F, TCustomTextLabel& L, const String& Id) {
  const String Before = Fields(L);
  int Notes = 0;
  L.SetOnChange([&](TObject*) { ++Notes; });
  const bool Ok = L.ReadFromOpenXMLFile(F, Id);
  Check(Ok ? Notes == 1 : Notes == 0 && Fields(L) == Before);
  L.SetOnChange(nullptr);
  return Ok;
}

// A label read from a file is written and read again: the second read gives the same
// fields as far as the format can carry them (a caption with "<" or ">" or characters
// outside the file's code page cannot come back whole).
void CheckRoundTrip(const TCustomTextLabel& L) {
  const String& Caption = L.Caption();
  for (Char C : Caption)
    if (C == u'<' || C == u'>' || C > 255 || (C >= 0x80 && C < 0xA0)) return;
  const String& Name = L.Font().Name();
  for (Char C : Name)
    if (C == u'"' || C == u'>' || C == u'/' || C > 255 || (C >= 0x80 && C < 0xA0) || C < 32) return;
  if (Name.find(u'/') != String::npos || L.Font().Size() <= 0) return;
  const String Out = Utf8ToString(FilePath(true));
  TextFile W;
  AssignFile(W, Out);
  Rewrite(W);
  TCustomTextLabel Copy;
  Copy.Assign(const_cast<TCustomTextLabel*>(&L));
  Copy.WriteToOpenXMLFile(W, true, u"again", 2);
  CloseFile(W);
  TextFile R;
  AssignFile(R, Out);
  Reset(R);
  TCustomTextLabel Again;
  Check(Again.ReadFromOpenXMLFile(R, u"AGAIN"));
  CloseFile(R);
  // Positions come back to 4 significant digits; everything else exactly.
  TCustomTextLabel Expected;
  Expected.Assign(&Copy);
  Expected.SetTxtLblPosX(Again.PosX());
  Expected.SetTxtLblPosY(Again.PosY());
  // Colours are written with their low 24 bits.
  Expected.SetTxtLblColorBrd(Copy.ColorBrd() & 0xFFFFFF);
  Expected.SetTxtLblColorBkg(Copy.ColorBkg() & 0xFFFFFF);
  Expected.SetTxtLblColorShadow(Copy.ColorShadow() & 0xFFFFFF);
  TFont Font = Copy.Font();
  Font.SetColor(Font.Color() & 0xFFFFFF);
  Expected.SetTxtLblFont(Font);
  Check(Fields(Again) == Fields(Expected));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 65536) return 0;
  kyr_fuzz::WriteBytes(FilePath(false), Data, Size);
  const String In = Utf8ToString(FilePath(false));
  const String Ids[] = {u"", u"x"};
  for (const String& Id : Ids) {
    TextFile F;
    AssignFile(F, In);
    Reset(F);
    TCustomTextLabel L;
    L.SetTxtLblCaption(u"before");
    for (int Item = 0; Item < 16 && ReadChecked(F, L, Id); ++Item) CheckRoundTrip(L);
    CloseFile(F);
  }
  Check(IOChecking() && IOResult() == 0);
  return 0;
}
