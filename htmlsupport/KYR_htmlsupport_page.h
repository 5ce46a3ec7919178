// Whole pages: a default head and foot to wrap generated HTML in, the body of a page and
// its body as plain text.
//
// Lines the library writes end with CR LF, as the text files of the library do. Tags are
// found without regard to the case of their names (ASCII letters).
#pragma once

#include "KYR_runtime.h"

namespace KYR_htmlsupport {

using KYR_runtime::Char;
using KYR_runtime::String;

// The start of an HTML 4.01 Transitional page, one item a line: the document type, <html>,
// <head>, a content-type line declaring windows-1252 (the code page the library writes
// files and string streams in), <title> with Title, a <meta> line for each of Author,
// Description and Keywords that is not empty, and </head>; with OpenBody also <body>. The
// texts are escaped with MakeStringHTMLCompatible. Every line ends with CR LF.
[[nodiscard]] String DefaultHTMLHead(const String& Title, const String& Author,
                                     const String& Description, const String& Keywords,
                                     bool OpenBody);

// The end of a page to match DefaultHTMLHead: "</body>" (with CloseBody) and "</html>",
// each on a line of its own ended by CR LF.
[[nodiscard]] String DefaultHTMLFoot(bool CloseBody);

// The content of the body element of Page: the text after the <body> start tag (with any
// attributes) up to the first </body> after it. Without a </body> the content runs to the
// end of Page; without a <body> tag Page is taken as a fragment and returned whole. A
// <body> tag whose ">" is missing has no content: the result is empty.
[[nodiscard]] String ExtractHTMLBody(const String& Page);

// The body of Page (see ExtractHTMLBody) as plain text, roughly as a browser lays it out
// without styles: tags and comments are dropped, the contents of script and style elements
// too; runs of white space (blank, tab, CR, LF, form feed) become one blank; entity
// references are resolved (ResolveHTMLEntities, so "&lt;b&gt;" gives the text "<b>").
// LineBreak separates lines: every <br> gives one, and the start and end of a block
// (p, div, h1 to h6, li, tr, table, ul, ol, dl, dt, dd, blockquote, pre, hr, address) give
// one unless the text is empty or already ends with one. Blanks at the start and end of a
// line are removed, and the result ends with no blank or LineBreak. A "<" that opens no
// tag (not followed by a letter, "/", "!" or "?") is text; a tag or comment left open at
// the end of Page is dropped. Whitespace inside <pre> is collapsed as well.
[[nodiscard]] String ConvertHTMLBodyToText(const String& Page, Char LineBreak);

}  // namespace KYR_htmlsupport
