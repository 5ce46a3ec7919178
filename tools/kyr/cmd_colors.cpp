// `kyr color` shows a colour in every colour model; `kyr colorscale` writes a colour-array
// file interpolated from key colours. `kyr call` gets the pure colour functions, with
// colours given and shown as hexadecimal text.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <span>
#include <stdexcept>

#include "KYR_kyrcolors.h"
#include "kyr_tool.h"

namespace kyr_tool {
namespace {

using namespace KYR_runtime;
using namespace KYR_kyrcolors;

// Upper bound for --size, one million colours.
constexpr int32_t kMaxScaleSize = 1000000;

// Hexadecimal colour text, strictly: blanks around, then the library's form (an optional
// "$" and 1 to 8 digits, $BBGGRR) or the web's (#RRGGBB, exactly six digits).
TColor ParseColor(const std::string& Text) {
  // Only blanks are trimmed, not tabs. All-blank text becomes empty and is refused below.
  const std::string Trimmed = [&] {
    const size_t B = Text.find_first_not_of(' ');
    if (B == std::string::npos) return std::string();
    return Text.substr(B, Text.find_last_not_of(' ') - B + 1);
  }();
  const bool Web = !Trimmed.empty() && Trimmed[0] == '#';
  // Digits drops a leading "$" or "#", so the checks below see only the hex digits.
  const std::string Digits =
      (!Trimmed.empty() && (Trimmed[0] == '$' || Web)) ? Trimmed.substr(1) : Trimmed;
  const bool AllHex = Digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
  // Example: "#FFF" is refused because the web form needs six digits, while "FFF" is taken as
  // $000FFF.
  if (Digits.empty() || Digits.size() > (Web ? 6 : 8) || (Web && Digits.size() != 6) || !AllHex)
    throw UsageError("'" + PrintableText(Text) +
                     "': not a colour ($BBGGRR or #RRGGBB, e.g. $0000FF or #FF0000 for red)");
  // #RRGGBB names the same colour as $BBGGRR: the byte pairs in the other order.
  if (Web) {
    std::string Swapped = "$";
    // Example: "#FF8000" has the digits FF8000 and becomes "$0080FF".
    Swapped.append(Digits, 4, 2).append(Digits, 2, 2).append(Digits, 0, 2);
    return HexStrToColor(Utf8ToString(Swapped));
  }
  return HexStrToColor(Utf8ToString(Text));
}

// The colour in the library's hexadecimal form, as UTF-8.
std::string Hex(TColor C) {
  return StringToUtf8(ColorToHexStr(C));
}

int RunColor(const Args& Rest) {
  if (Rest.size() != 1) throw UsageError("color needs exactly one colour");
  const TColor C = ParseColor(Rest[0]);
  // Red is the lowest byte, green the next and blue the third, following $BBGGRR. Example: $0080FF
  // gives R 255, G 128, B 0.
  const int32_t R = C & 0xFF, G = (C >> 8) & 0xFF, B = (C >> 16) & 0xFF;

  std::printf("hex   %s\n", Hex(C).c_str());
  if (C >> 24)
    std::printf("      special value (top byte %02X); the models use the low 3 bytes\n", C >> 24);
  std::printf("RGB   %d %d %d\n", R, G, B);
  double H, S, I;
  RGBtoHSI(R, G, B, H, S, I);
  // A negative H is how RGBtoHSI marks a grey with no hue.
  if (H < 0) {
    std::printf("HSI   H undefined (grey)  S %.4f  I %.4f\n", S, I);
  } else {
    std::printf("HSI   H %.4f  S %.4f  I %.4f\n", H, S, I);
  }
  double Cy, M, Y, K;
  RGBtoCMY(static_cast<uint8_t>(R), static_cast<uint8_t>(G), static_cast<uint8_t>(B), Cy, M, Y);
  std::printf("CMY   %.4f %.4f %.4f\n", Cy, M, Y);
  // The CMY line is printed before CMYtoCMYK runs, so it shows the values as RGBtoCMY left them.
  CMYtoCMYK(Cy, M, Y, K);
  std::printf("CMYK  %.4f %.4f %.4f %.4f\n", Cy, M, Y, K);
  std::printf("grey  %d (%s)\n", ColorToGray(C), Hex(ColorToGrayColor(C)).c_str());
  return 0;
}

// The key-colour palettes by name, for colorscale.
const std::map<std::string, std::span<const TColor>>& Palettes() {
  // Built once, on the first call. Keys are matched exactly, and each span views the library's own
  // array.
  static const std::map<std::string, std::span<const TColor>> Table = {
      {"rainbow", ColorArray_Rainbow},   {"geo1", ColorArray_Geo1},
      {"geo2", ColorArray_Geo2},         {"geo3", ColorArray_Geo3},
      {"circle", ColorArray_Circle},     {"morgenstemning", ColorArray_MorgenStemning},
      {"contrast", ColorArray_Contrast},
  };
  return Table;
}

int32_t ParseCount(const Args& Rest, size_t& I, int32_t Lo, int32_t Hi) {
  if (I + 1 >= Rest.size()) throw UsageError(Rest[I] + " needs a number");
  const int32_t V = FromText<int32_t>(Utf8ToString(Rest[++I]));
  if (V < Lo || V > Hi)
    throw UsageError(Rest[I - 1] + " must lie in " + std::to_string(Lo) + ".." +
                     std::to_string(Hi));
  return V;
}

// Writes elements 1..Size to Path, or to standard output when Path is empty.
bool WriteScale(const TColorArray& A, const std::string& Path) {
  // Elements are numbered from 1, so 1..Size stores the whole array.
  if (!Path.empty()) return A.StoreOnFile(1, A.Size(), NativeToString(Path));
  StdOutStream Out;
  // The flush is checked too, so a failure still held in stdio's buffer is caught before reporting
  // success.
  return A.StoreOnStream(1, A.Size(), Out) && std::fflush(stdout) == 0;
}

int RunColorScale(const Args& Rest) {
  // 0 (smooth) unless --levels is given. The option takes any int32 value.
  int32_t Levels = 0;
  int32_t Size = 1000;
  std::string Out;
  std::vector<TColor> Keys;
  // Arguments are taken in order: options may stand between colours, and a palette name adds its
  // key colours at its place in the list. Anything else must parse as a colour, or ParseColor
  // raises a usage error.
  for (size_t I = 0; I < Rest.size(); ++I) {
    const std::string& A = Rest[I];
    if (A == "--levels") {
      Levels = ParseCount(Rest, I, INT32_MIN, INT32_MAX);
    } else if (A == "--size") {
      Size = ParseCount(Rest, I, 1, kMaxScaleSize);
    } else if (A == "-o") {
      if (I + 1 >= Rest.size()) throw UsageError("-o needs a file name");
      Out = Rest[++I];
    } else if (auto P = Palettes().find(A); P != Palettes().end()) {
      Keys.insert(Keys.end(), P->second.begin(), P->second.end());
    } else {
      Keys.push_back(ParseColor(A));
    }
  }
  if (Keys.empty()) throw UsageError("colorscale needs at least one key colour");

  TColorArray Scale;
  (void)Scale.Resize(Size);  // Size is at least 1, which is always taken
  // The array was sized first, so the interpolation fills all Size entries from the keys in the
  // order given.
  Scale.FillByInterpolation(Levels, Keys);
  // A failed write becomes an error naming the file, or standard output when no -o was given.
  if (!WriteScale(Scale, Out))
    throw std::runtime_error(Out.empty() ? std::string("cannot write standard output")
                                         : PrintableText(Out) + ": cannot write the file");
  return 0;
}

// `kyr call` wrappers: colours in and out as hexadecimal text.
String HexOf(TColor C) {
  return ColorToHexStr(C);
}
TColor ColorOf(const String& S) {
  return HexStrToColor(S);
}

// One text serves both the "palettes" help topic and the end of the colorscale help.
const char* const PaletteHelp =
    "Palettes (key colours, usable as COLOR in `kyr colorscale`):\n"
    "  rainbow         11 colours from dark violet through blue, cyan, green, yellow and\n"
    "                  orange to dark red\n"
    "  geo1            11 colours for maps: grey-brown, greens, light cyan, blues\n"
    "  geo2            11 muted colours for maps: greyish blues to sea greens and sand\n"
    "  geo3            11 bright colours for maps: blues, turquoise, greens, yellows\n"
    "  circle          7 colours around the colour circle: red, yellow, green, cyan, blue,\n"
    "                  magenta, red\n"
    "  morgenstemning  7 colours from black through brown, purple and orange to white\n"
    "  contrast        16 distinct colours for telling series apart\n"
    "Palettes and hexadecimal colours may be mixed: kyr colorscale 000000 rainbow FFFFFF";

}  // namespace

[[maybe_unused]] const bool RegisteredTopics = RegisterTopics({{"palettes", PaletteHelp}});

[[maybe_unused]] const bool Registered = RegisterCommands({
    {"color",
     {"color VALUE",
      "show a hexadecimal colour ($BBGGRR or #RRGGBB) as RGB, HSI, CMY, CMYK and grey", RunColor,
      "VALUE is 1 to 8 hexadecimal digits, optionally after a \"$\": blue in the high, red in\n"
      "the low byte of the lowest three bytes (0000FF is red). A set top byte marks a\n"
      "special value; the models use the low three bytes. The web form #RRGGBB (exactly\n"
      "six digits, red first: #FF0000 is red) is read as well. Quote \"$\" and \"#\" in a\n"
      "shell.\n\n"
      "examples: kyr color '$FF8000'   kyr color '#0080FF'"}},
    {"colorscale",
     {"colorscale [--levels N] [--size N] [-o FILE] COLOR...",
      "write a colour-array file interpolated from key colours (hex, #RRGGBB or a palette)",
      RunColorScale,
      std::string("Interpolates --size colours (default 1000, at most 1000000) through the key\n"
                  "colours in the order given and writes them as a colour-array text file to\n"
                  "FILE or standard output. A palette name stands for its key colours.\n\n"
                  "options:\n"
                  "  --levels N   N > 0: N discrete steps (runs of equal colours); 0: smooth\n"
                  "  --size N     the number of colours\n"
                  "  -o FILE      write to FILE instead of standard output\n\n") +
          PaletteHelp + "\n\nexample: kyr colorscale --size 256 rainbow -o rainbow.col"}},
});

void FillColorsCalls(CallTable& Calls) {
  // Each entry pairs a call name with its signature text and a plain function. The unary + turns
  // each captureless lambda into a function pointer.
  Calls["InterpolateColor"] = MakeCall(
      "InterpolateColor(A, B, t)", +[](String A, String B, double t) {
        return HexOf(InterpolateColor(ColorOf(A), ColorOf(B), t));
      });
  Calls["Interpolate3Colors"] = MakeCall(
      "Interpolate3Colors(A, B, C, t)", +[](String A, String B, String C, double t) {
        return HexOf(Interpolate3Colors(ColorOf(A), ColorOf(B), ColorOf(C), t));
      });
  Calls["MeanColor"] = MakeCall(
      "MeanColor(A, B)",
      +[](String A, String B) { return HexOf(MeanColor(ColorOf(A), ColorOf(B))); });
  Calls["ReverseRGBColor"] = MakeCall(
      "ReverseRGBColor(Color)", +[](String C) { return HexOf(ReverseRGBColor(ColorOf(C))); });
  Calls["InvertColor"] = MakeCall(
      "InvertColor(Color)", +[](String C) { return HexOf(InvertColor(ColorOf(C))); });
  Calls["HexStrToColor"] = MakeCall(
      "HexStrToColor(S)", +[](String S) { return HexOf(HexStrToColor(S)); });
  // RGBtoGray takes and returns numbers, so it is passed as it is, with no hex wrapping.
  Calls["RGBtoGray"] = MakeCall("RGBtoGray(R, G, B)", &RGBtoGray);
  Calls["RGBtoGrayColor"] = MakeCall(
      "RGBtoGrayColor(R, G, B)",
      +[](int32_t R, int32_t G, int32_t B) { return HexOf(RGBtoGrayColor(R, G, B)); });
  // The grey level comes back as a number, so this one is not passed through HexOf.
  Calls["ColorToGray"] = MakeCall(
      "ColorToGray(Color)", +[](String C) { return ColorToGray(ColorOf(C)); });
  Calls["RGBColorDistance"] = MakeCall(
      "RGBColorDistance(A, B)",
      +[](String A, String B) { return RGBColorDistance(ColorOf(A), ColorOf(B)); });
  Calls["WavelengthToColor"] = MakeCall(
      "WavelengthToColor(W, Gamma)",
      +[](int32_t W, double Gamma) { return HexOf(WavelengthToColor(W, Gamma)); });
}

// Registers the filler function itself, which receives the call table.
[[maybe_unused]] const bool RegisteredCalls = RegisterCalls(&FillColorsCalls);

}  // namespace kyr_tool
