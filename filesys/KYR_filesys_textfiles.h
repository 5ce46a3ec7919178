// Text-file inspection: the encoding signature of a file, line counts, appending lines,
// searching a string, reading word by word, and the four-line header of ASC data files.
//
// Text files are the runtime's (lines ended by CR LF, LF or a lone CR). Functions that
// take a file name read and write it in Encoding, by default the runtime's process-wide
// default (KYR_runtime::DefaultTextEncoding: Windows-1252 unless changed); teAuto reads
// UTF-8 when the file begins with the UTF-8 signature or is valid UTF-8, else
// Windows-1252, and appends in the encoding the file shows. UTF-8 is read without loss
// (see KYR_runtime_textfile.h). Functions that take an open text file read it in its own
// encoding. The signature and the line count depend on the bytes alone, not on an
// encoding. Functions that take a file name open and close it themselves and run with I/O
// checking on: a file that cannot be opened or read raises EInOutError, whatever the
// caller's setting; an error code the caller left pending stays pending and does not
// disturb them. Functions that take an open text file work on it in its current state.
//
// Memory follows what a function returns, not the size of the file: a search holds a
// window of a line, a count or a skipped line nothing. Where a whole line or word is
// returned (the matching line, the next word, the comment of an ASC header) and it does
// not fit into memory, EKYRFileSysError ("Not enough memory to read ...") is raised.
#pragma once

#include <cstdint>
#include <string_view>

#include "KYR_filesys_error.h"
#include "KYR_runtime.h"

namespace KYR_filesys {

using KYR_runtime::String;
using KYR_runtime::TTextEncoding;

// The signature a text file begins with.
enum TTextfileType : uint8_t {
  tftUnicode_le,   // FF FE
  tftUnicode_be,   // FE FF
  tftUnicode4_le,  // FF FE 00 00
  tftUnicode4_be,  // 00 00 FE FF
  tftRTF,          // 7B 5C 72: "{", backslash, "r", as RTF begins
  tftUTF8,         // EF BB BF
  tftUnknown
};

// The type the first 4 bytes show (missing bytes of a shorter file count as zeros, so
// the two bytes FF FE alone are tftUnicode4_le). The file is opened for reading only.
[[nodiscard]] TTextfileType CheckTextFileType(const String& FileName);
// The same for the first bytes of a file already read (up to 4 are looked at).
[[nodiscard]] TTextfileType TextFileTypeOfBytes(std::string_view FirstBytes);

// The number of lines (a last line without a line break counts; an empty file has none).
// The file is reset to its start before and after counting. More than 2^31 - 1 lines
// count as 2^31 - 1.
[[nodiscard]] int32_t CountLinesInTextFile(KYR_runtime::TextFile& F);
// The same for a named file.
[[nodiscard]] int32_t CountLinesInTextFile(const String& FileName);

// Appends Line and a line break to the file, creating it when it does not exist. A file
// that exists but cannot be opened for appending is never replaced: EInOutError.
void AppendToTextFile(const String& FileName, const String& Line,
                      TTextEncoding Encoding = KYR_runtime::DefaultTextEncoding());
// Appends every string of Lines, each with a line break; an empty list still creates a
// missing file. A null list does nothing.
void AppendToTextFile(const String& FileName, const KYR_runtime::TStringList* Lines,
                      TTextEncoding Encoding = KYR_runtime::DefaultTextEncoding());

// The 1-based position of the first occurrence of SearchStr in the text of all lines
// joined without their line breaks, when it starts within the first MaxChars characters;
// 0 otherwise and for an empty SearchStr. Only the first occurrence in each line counts;
// one that spans a line break is not found. IgnoreCase folds ASCII letters only. No more
// than MaxChars + length(SearchStr) characters are read, and only a window of them is
// held, however long the lines are.
[[nodiscard]] int32_t DetectStringInFile(
    const String& FileName, const String& SearchStr, bool IgnoreCase, int32_t MaxChars,
    TTextEncoding Encoding = KYR_runtime::DefaultTextEncoding());
// The position of SearchStr in the first line that holds it, with that line (as read) in
// MatchingLine; 0 and an empty MatchingLine when no line does. IgnoreCase folds every
// letter (locale rules).
[[nodiscard]] int32_t FindFirstMatchInTextFile(
    const String& FileName, const String& SearchStr, bool IgnoreCase, String& MatchingLine,
    TTextEncoding Encoding = KYR_runtime::DefaultTextEncoding());
// The next word of an open text file: a run of characters above code 32. The separator
// after it is consumed; "" at the end of the file.
[[nodiscard]] String ReadNextWordInTextFile(KYR_runtime::TextFile& F);

// Results of ReadHeaderOfASC.
inline constexpr int32_t ascHeaderOk = 0;
inline constexpr int32_t ascBadFirstInt = -1;   // line 2 holds no integer (file form)
inline constexpr int32_t ascBadSecondInt = -2;  // line 3 holds no integer (file form)
inline constexpr int32_t ascBadFlag = -3;       // flag 1, 2 or 3 is neither TRUE nor FALSE
inline constexpr int32_t ascLineFeedInComment = -4;

// Reads the header of an ASC data file: a comment line, an integer line, an integer line
// and a line of up to four flag words TRUE or FALSE (any case, blanks or tabs between, or
// nothing: TRUEFALSE is two words). Flag 4 is true only for TRUE; a missing or other
// fourth word leaves it false. Returns 0 or a negative code; the outputs are first reset
// (empty, 0, false) and then hold what was read before an error. The integers are read
// as the runtime reads integers from text files (blanks, tabs and line breaks before
// them skipped, the rest of their line ignored); a missing file raises EInOutError.
[[nodiscard]] int32_t ReadHeaderOfASC(const String& FileName, String& Comment, int32_t& FirstInt,
                                      int32_t& SecondInt, bool& Flag1, bool& Flag2, bool& Flag3,
                                      bool& Flag4,
                                      TTextEncoding Encoding = KYR_runtime::DefaultTextEncoding());
// The same header read from the stream's position, which is left after line 4. Lines end
// at a line feed (control characters other than tab are dropped); an integer line is
// read as an optional sign and digits after blanks (blank lines skipped), and a line
// without a number gives 0, so -1 and -2 do not occur.
[[nodiscard]] int32_t ReadHeaderOfASC(KYR_runtime::TStream& Stream, String& Comment,
                                      int32_t& FirstInt, int32_t& SecondInt, bool& Flag1,
                                      bool& Flag2, bool& Flag3, bool& Flag4);
// The same, with the comment line's bytes read in Encoding (KYR_streams::ReadLnStream
// with an encoding); the form above gives each byte its own code.
[[nodiscard]] int32_t ReadHeaderOfASC(KYR_runtime::TStream& Stream, String& Comment,
                                      int32_t& FirstInt, int32_t& SecondInt, bool& Flag1,
                                      bool& Flag2, bool& Flag3, bool& Flag4,
                                      TTextEncoding Encoding);

}  // namespace KYR_filesys
