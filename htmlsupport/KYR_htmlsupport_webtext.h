// Small functions for web text: counting the words of HTML text outside its tags, the
// host and directory part of a web address, and percent-encoding of URL text.
//
// None of them fails or keeps state; every input, malformed or not, has a defined result.
#pragma once

#include <cstdint>

#include "KYR_runtime.h"

namespace KYR_htmlsupport {

using KYR_runtime::String;

// The number of words of Text outside tags. A "<" starts a tag and a ">" ends it; the
// separators are those of KYR_stringl::WordSeps at the time of the call (characters above
// 255 are word characters). A word counts when it has two or more characters and a
// separator ends it, so a word at the very end of Text is not counted; with SkipNumbers a
// word whose first character is a digit is not counted either. InsideTag is read at the
// start and left as the text ends, so that a document can be counted in parts.
[[nodiscard]] int32_t CountWordsHTML(const String& Text, bool SkipNumbers, bool& InsideTag);

// The host and directory part of Address: everything up to the first "http://" (any
// case) is removed, and the rest is cut after its last "/". Without a "/" after the
// scheme the text is returned as it stands; "https://" and other schemes stay.
// "HTTP://Host/a/b.html" gives "Host/a/".
[[nodiscard]] String ExtractHTTPPath(const String& Address);

// Text with each of the 20 characters ! * ' ( ) ; : @ & = + $ , / ? % # [ ] and the blank
// replaced by "%" and its code in two upper-case hexadecimal digits ("a b/c" gives
// "a%20b%2Fc"). Every other character, control and non-ASCII characters included, is
// copied unchanged.
[[nodiscard]] String URLEncode(const String& Text);

// Text with every "%" followed by two hexadecimal digits (either case) replaced by the
// character of that code (0 to 255); everything else, "+" included, is copied unchanged.
// A "%" without two hexadecimal digits after it (at the end, "%4", "%G1") stays as it is.
// The text is decoded once: "%2541" gives "%41", so URLDecode(URLEncode(S)) == S for
// every S. Escapes give single characters: "%C3%A4" is two characters, not one.
[[nodiscard]] String URLDecode(const String& Text);

}  // namespace KYR_htmlsupport
