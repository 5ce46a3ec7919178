// Word count of HTML text, the path of a web address, URL percent-coding.
#include "KYR_htmlsupport_webtext.h"

#include <array>
#include <string_view>

#include "KYR_stringl_utils.h"
#include "KYR_stringl_words.h"

using namespace KYR_runtime;

namespace KYR_htmlsupport {

namespace {

// The characters URLEncode escapes, by code (all of them ASCII).
constexpr std::array<bool, 128> UrlReserved = [] {
  std::array<bool, 128> Set{};
  // Builds the escape table at compile time from the listed characters, indexed by code; the space
  // and "%" are in it, so a space (32, 0x20) is written as "%20".
  for (char C : std::string_view("!*'();:@&=+$,/?%#[] ")) Set[static_cast<unsigned char>(C)] = true;
  return Set;
}();

constexpr char16_t HexDigits[] = u"0123456789ABCDEF";

}  // namespace

// InsideTag comes in and goes out by reference, so a tag split across two calls stays skipped. A
// word counts only when a separator ends it and it has at least two characters, so a word at the
// very end of Text is not counted. With SkipNumbers, words starting with a digit are dropped.
int32_t CountWordsHTML(const String& Text, bool SkipNumbers, bool& InsideTag) {
  int32_t Count = 0;
  int32_t WordLen = 0;
  Char First = 0;
  for (Char C : Text) {
    if (C == u'<') InsideTag = true;
    if (C == u'>') InsideTag = false;
    if (InsideTag) continue;
    if (KYR_stringl::WordSeps.Contains(C)) {
      if (WordLen > 1 && !(SkipNumbers && KYR_stringl::IsDigit(First))) ++Count;
      WordLen = 0;
      continue;
    }
    if (WordLen == 0) First = C;
    ++WordLen;
  }
  return Count;
}

String ExtractHTTPPath(const String& Address) {
  String Result = Address;
  // The scheme is found anywhere in the address and without regard to case, and everything up to
  // its end (7 characters) is removed.
  const size_t Scheme = LowerCase(Address).find(u"http://");
  if (Scheme != String::npos) Result.erase(0, Scheme + 7);
  const size_t Slash = Result.rfind(u'/');
  if (Slash != String::npos) Result.resize(Slash + 1);
  return Result;
}

String URLEncode(const String& Text) {
  String Result;
  Result.reserve(Text.size());
  for (Char C : Text) {
    // Testing C >= 128 first keeps the index inside the 128-entry table; "#" (0x23) becomes "%23".
    if (C >= 128 || !UrlReserved[C]) {
      Result += C;
      continue;
    }
    Result += u'%';
    Result += HexDigits[C >> 4];
    Result += HexDigits[C & 15];
  }
  return Result;
}

String URLDecode(const String& Text) {
  String Result;
  Result.reserve(Text.size());
  const size_t N = Text.size();
  for (size_t I = 0; I < N; ++I) {
    const Char C = Text[I];
    // A "%" is decoded only with two more characters after it that are both hex digits; otherwise
    // it is copied unchanged. For example, "%41" gives 4 * 16 + 1 = 65, "A".
    const int32_t Hi = C == u'%' && I + 2 < N ? KYR_stringl::HexDigitValue(Text[I + 1]) : -1;
    const int32_t Lo = Hi >= 0 ? KYR_stringl::HexDigitValue(Text[I + 2]) : -1;
    if (Lo >= 0) {
      Result += static_cast<Char>(Hi * 16 + Lo);
      I += 2;
      continue;
    }
    Result += C;
  }
  return Result;
}

}  // namespace KYR_htmlsupport
