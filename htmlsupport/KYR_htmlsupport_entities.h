// Character entities: text made safe for HTML and entity references resolved back.
//
// The named entities are those of the Latin-1 table KYR_kyrbase::HTMLLat1Entities
// (codes 160 to 255, "&nbsp;" to "&yuml;") and the markup entities "&amp;", "&lt;",
// "&gt;", "&quot;" (and "&apos;" when resolving). Numeric references are "&#" decimal
// digits ";" and "&#x" (or "&#X") hexadecimal digits ";". Names compare exactly: "&Auml;"
// and "&auml;" are different characters, "&AMP;" is no entity.
//
// Escaping and resolving are inverse: ResolveHTMLEntities(MakeStringHTMLCompatible(S))
// == S for every S.
#pragma once

#include "KYR_runtime.h"

namespace KYR_htmlsupport {

using KYR_runtime::Char;
using KYR_runtime::String;

// The HTML form of one character: "&amp;", "&lt;", "&gt;", "&quot;" and "&#39;" for the
// markup characters & < > " '; the named entity of the Latin-1 table for the codes 160 to
// 255; a decimal reference ("&#8364;" style) for a character that Windows-1252 cannot
// store (the codes 128 to 159 that are no Windows-1252 character, and everything above
// 255 outside the code page, surrogates included); every other character as it is.
// Characters such as the euro sign (U+20AC) stay themselves, as Windows-1252 holds them.
[[nodiscard]] String AnsiToHTMLEntity(Char C);

// Text with every character replaced by AnsiToHTMLEntity, except that a surrogate pair
// becomes one decimal reference of the character it encodes. The result can be written
// to a Windows-1252 file without loss and shows as Text in a browser.
[[nodiscard]] String MakeStringHTMLCompatible(const String& Text);

// Text with each entity reference that HTMLEntityToAnsi knows replaced by its character
// (references are at most 32 characters long); every other "&", malformed and unknown
// references included ("&foo;", "&amp" without ";", "&#;"), stays as it is. Resolving is
// done once: "&amp;lt;" gives "&lt;".
[[nodiscard]] String ResolveHTMLEntities(const String& Text);

// The character of one whole entity reference, such as "&auml;" or "&#228;" or
// "&#xE4;"; empty when Entity is no reference it knows. Numeric references give the
// character of their code (0 to 1114111; above 65535 as a surrogate pair); larger codes
// give an empty result.
[[nodiscard]] String HTMLEntityToAnsi(const String& Entity);

}  // namespace KYR_htmlsupport
