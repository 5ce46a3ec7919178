// Commands that put KYR_htmlsupport to work: html fills a template's <#name> tags from
// NAME=VALUE arguments; urlencode and urldecode percent-code text.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "KYR_htmlsupport.h"
#include "kyr_tool.h"

namespace kyr_tool {
namespace {

using namespace KYR_runtime;
using namespace KYR_htmlsupport;

// Bytes as characters of the same codes (0 to 255), so that any input passes unchanged.
String FromBytes(std::string_view Bytes) {
  String S(Bytes.size(), u'\0');
  for (size_t I = 0; I < Bytes.size(); ++I) S[I] = static_cast<unsigned char>(Bytes[I]);
  return S;
}

// The low 8 bits of each character: the inverse of FromBytes.
std::string ToBytes(const String& S) {
  std::string Bytes(S.size(), '\0');
  for (size_t I = 0; I < S.size(); ++I) Bytes[I] = static_cast<char>(S[I] & 0xFF);
  return Bytes;
}

// The values of the NAME=VALUE arguments by lower-cased name (tag names arrive
// lower-cased); the last of equal names wins.
std::map<String, String> TagValues(const Args& Pairs, bool Raw) {
  std::map<String, String> Values;
  for (const std::string& Pair : Pairs) {
    const size_t Eq = Pair.find('=');
    if (Eq == std::string::npos || Eq == 0) {
      std::string Message(1, '\'');  // appended: "'" + ... trips GCC 12's -Wrestrict
      Message += PrintableText(Pair);
      Message += "' is no NAME=VALUE";
      throw UsageError(Message);
    }
    const String Value = Utf8ToString(Pair.substr(Eq + 1));
    Values[LowerCase(Utf8ToString(Pair.substr(0, Eq)))] =
        Raw ? Value : MakeStringHTMLCompatible(Value);
  }
  return Values;
}

// Bytes of input handed on at a time: the template and standard input are converted in
// pieces of this size, never as a whole.
constexpr size_t PieceSize = size_t{1} << 20;

// The end of the piece of Bytes that starts at At: PieceSize bytes on, moved back to the
// start of a UTF-8 sequence so that no character is cut. A byte that is no continuation
// byte always begins a sequence of its own, and a continuation byte with three more
// before it belongs to none, so either is a safe place to cut.
size_t PieceEnd(std::string_view Bytes, size_t At, KYR_runtime::TTextEncoding Enc) {
  if (Bytes.size() - At <= PieceSize) return Bytes.size();
  const size_t End = At + PieceSize;
  if (Enc != KYR_runtime::teUtf8) return End;
  for (size_t Back = 0; Back <= 3; ++Back)
    if ((static_cast<unsigned char>(Bytes[End - Back]) & 0xC0) != 0x80) return End - Back;
  return End;
}

// Converts the template in pieces; Write receives the page as it is produced (nothing
// when null). The pages of a mapped template are given back as they are passed.
void ConvertTemplate(THtmlProducer& Producer, const InputBytes& In, KYR_runtime::TTextEncoding Enc,
                     OutputBuffer* Write) {
  const std::string_view Bytes = In.View();
  size_t At = 0;
  Producer.ConvertPieces(
      [&](String& Piece) {
        if (At >= Bytes.size()) return false;
        const size_t End = PieceEnd(Bytes, At, Enc);
        Piece = DecodeText(Bytes.substr(At, End - At), Enc);
        In.Release(0, End);
        At = End;
        return true;
      },
      [&](const String& Text) {
        if (Write != nullptr)
          Write->Append(Enc == KYR_runtime::teUtf8 ? StringToUtf8(Text) : StringToAnsi(Text));
      });
}

int RunHtml(const Args& Rest) {
  const Options Opts(Rest, {{"--raw"}, {"--strict"}, {"--encoding", true}});
  const Args& P = Opts.Positional();
  if (P.empty()) throw UsageError("html needs a template file (- for standard input)");
  const std::map<String, String> Values =
      TagValues(Args(P.begin() + 1, P.end()), Opts.Has("--raw"));
  const InputBytes In(P[0]);
  const KYR_runtime::TTextEncoding Enc = ChooseEncoding(Opts.Value("--encoding"), In.View());
  In.Release(0, In.View().size());

  std::vector<String> Missing;   // in the order found, each once
  std::set<String> SeenMissing;  // so that many distinct tags stay cheap to check
  THtmlProducer Producer;
  Producer.SetOnHTMLTag([&](TObject*, const String& Name, const String&, String& Replacement) {
    const auto It = Values.find(Name);
    if (It != Values.end()) {
      Replacement = It->second;
      return;
    }
    if (SeenMissing.insert(Name).second) Missing.push_back(Name);
  });
  const bool Strict = Opts.Has("--strict");
  OutputBuffer Out;
  // Strict: a first pass finds the tags without values, as nothing may be written then.
  if (Strict) ConvertTemplate(Producer, In, Enc, nullptr);
  if (!Strict || Missing.empty()) ConvertTemplate(Producer, In, Enc, &Out);
  Out.Flush();
  for (const String& Name : Missing)
    ReportError("html", "no value for the tag <#" + PrintableText(StringToUtf8(Name)) + ">" +
                            (Strict ? "" : " (left as it stands)"));
  return Missing.empty() || !Strict ? 0 : 2;
}

// Codes each argument (one result a line) or, without arguments, standard input a piece
// at a time (line breaks pass through both coders unchanged). Carry is the number of
// characters after a "%" that decide how it is coded: a "%" among the last Carry
// characters of a piece waits for the next one.
int Percent(const Args& Rest, String (*Code)(const String&), size_t Carry) {
  const Options Opts(Rest, {});
  OutputBuffer Out;
  if (Opts.Positional().empty()) {
    TFileStream In(u"/dev/stdin", fmOpenRead);
    std::string Bytes(PieceSize, '\0');
    String Text;
    for (;;) {
      const int32_t N = In.Read(Bytes.data(), static_cast<int32_t>(Bytes.size()));
      Text += FromBytes(std::string_view(Bytes.data(), static_cast<size_t>(std::max(N, 0))));
      size_t Keep = 0;
      if (N > 0)
        for (size_t K = 1; K <= Carry && K <= Text.size(); ++K)
          if (Text[Text.size() - K] == u'%') Keep = K;
      const size_t Ready = Text.size() - Keep;
      Out.Append(ToBytes(Code(Text.substr(0, Ready))));
      Text.erase(0, Ready);  // what is held back waits for the next piece
      if (N <= 0) break;
    }
  }
  for (const std::string& Text : Opts.Positional()) {
    Out.Append(ToBytes(Code(FromBytes(Text))));
    Out.Append("\n");
  }
  Out.Flush();
  return 0;
}

}  // namespace

[[maybe_unused]] const bool Registered = RegisterCommands({
    {"html",
     {"html [--raw] [--strict] [--encoding E] TEMPLATE [NAME=VALUE...]",
      "fill the <#name> tags of an HTML template with the given values", RunHtml,
      "Copies TEMPLATE (- for standard input) to standard output with each tag\n"
      "<#NAME ...> replaced by the VALUE given for NAME (names compared without regard to\n"
      "case; the tag's parameters are ignored). Values are escaped for HTML: & < > \" '\n"
      "become entities, characters outside Windows-1252 &#N; references; --raw\n"
      "inserts them as they are, as markup.\n"
      "A tag without a value is left as it stands and named on standard error; with\n"
      "--strict it is an error and nothing is written. A tag runs to the first \">\"\n"
      "(or to the end of the template when there is none).\n\n"
      "options:\n"
      "  --raw         insert the values as they are, as HTML\n"
      "  --strict      fail (exit status 2) when a tag has no value\n"
      "  --encoding E  the template's encoding, utf-8, cp1252 (Windows-1252) or auto\n"
      "                (the default: UTF-8 when the template is valid UTF-8). The page\n"
      "                is written in the same encoding.\n\n"
      "example: kyr html page.tpl title='Q3 report' date=2024-10-01 > page.html"}},
    {"urlencode",
     {"urlencode [TEXT...]", "percent-encode the URL-reserved characters of each TEXT",
      [](const Args& Rest) { return Percent(Rest, &URLEncode, 0); },
      "Replaces ! * ' ( ) ; : @ & = + $ , / ? % # [ ] and the blank by %XX; every\n"
      "other byte, non-ASCII ones included, stays. Each TEXT gives one line; without\n"
      "TEXT standard input is encoded as a whole. Put -- before a TEXT that begins\n"
      "with -.\n\n"
      "example: kyr urlencode 'a b/c'      (prints a%20b%2Fc)"}},
    {"urldecode",
     {"urldecode [TEXT...]", "decode the %XX escapes of each TEXT",
      [](const Args& Rest) { return Percent(Rest, &URLDecode, 2); },
      "Replaces each % followed by two hexadecimal digits by the byte of that value,\n"
      "once (%2541 gives %41); a % without two digits and + stay as they are. Each\n"
      "TEXT gives one line; without TEXT standard input is decoded as a whole.\n\n"
      "example: kyr urldecode 'caf%C3%A9'   (prints café)"}},
});

}  // namespace kyr_tool
