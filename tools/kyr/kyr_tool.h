// The kyr command-line tool: a table of commands, and a table of library functions that
// `kyr call NAME ARG...` invokes with text arguments.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "KYR_runtime.h"

namespace KYR_kyrbase {
class TCustomTextLabel;
}

namespace kyr_tool {

using Args = std::vector<std::string>;
using KYR_runtime::String;

struct Command {
  std::string Usage;  // e.g. "grep [-i] PATTERN FILE..."
  std::string Help;   // one line, for `kyr help`
  std::function<int(const Args& Rest)> Run;
  std::string Details = {};  // options and an example, for `kyr help CMD` and `kyr CMD --help`
};

struct Call {
  std::string Signature;  // e.g. "StripLTBlanks(S)"
  size_t Arity;           // SIZE_MAX: takes any number (a trailing list)
  std::function<std::string(const std::vector<String>& Rest)> Invoke;
};

using CommandTable = std::map<std::string, Command>;
// Help topics that are not commands (`kyr help patterns`), by name.
using TopicTable = std::map<std::string, std::string>;
using CallTable = std::map<std::string, Call>;

// Thrown for bad arguments; main prints it with the command's usage.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Thrown when an input cannot be read or parsed; the message starts with the input's
// printable name and says why. main prints it after "kyr COMMAND: " and exits with 2.
struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// --- Registration ---------------------------------------------------------------------
// Each tools/kyr/cmd_*.cpp file registers its commands once, in the initializer of a
// namespace-scope constant:
//   const bool Registered = RegisterCommands({{"lines", {"lines FILE...", "...", RunLines}}});

// Adds commands to the tool's table; returns true.
bool RegisterCommands(std::initializer_list<std::pair<const std::string, Command>> Commands);
// Adds the functions that Fill puts into a table to those `kyr call` knows; returns true.
bool RegisterCalls(void (*Fill)(CallTable& Calls));
// Adds help topics (name, text) for `kyr help TOPIC`; returns true.
bool RegisterTopics(std::initializer_list<std::pair<const std::string, std::string>> Topics);
// Every registered help topic, by name.
const TopicTable& AllTopics();
// Every registered command, by name.
const CommandTable& AllCommands();
// Every registered callable function, by name.
const CallTable& AllCalls();

// The kyr(1) manual page (man(7) markup) built from every command's usage, summary and
// details and every help topic: `kyr help --man`.
[[nodiscard]] std::string ManPage(std::string_view Version);
// A bash completion script for the commands, their options (the words starting with "-"
// in their usage and details), help topics, `call` functions and file names:
// `kyr help --bash-completion`.
[[nodiscard]] std::string BashCompletion();

// --- Options --------------------------------------------------------------------------

// One option a command accepts: a flag ("-i", "--desc") or, with TakesValue, an option
// followed by its value ("--sort 2" or "--sort=2").
struct OptionRule {
  std::string Name;
  bool TakesValue = false;
};

// A command's arguments split into options and positional arguments. "--" ends the
// options; "-" alone is positional (standard input). Unknown options and missing values
// raise UsageError.
class Options {
 public:
  Options(const Args& In, std::initializer_list<OptionRule> Rules);
  [[nodiscard]] bool Has(std::string_view Name) const;
  // The value of the last occurrence of Name, or Default when it was not given.
  [[nodiscard]] std::string Value(std::string_view Name, std::string Default = {}) const;
  [[nodiscard]] const Args& Positional() const { return FPositional; }

 private:
  std::vector<std::pair<std::string, std::string>> FGiven;
  Args FPositional;
};

// --- Progress ---------------------------------------------------------------------------

// A progress bar on standard error for long work, drawn only when standard error is a
// terminal and the work has taken more than a second, redrawn at most a few times a
// second; the destructor clears it.
class Progress {
 public:
  Progress(std::string Label, int64_t Total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  void Update(int64_t Done);

 private:
  std::string FLabel;
  int64_t FTotal;
  bool FShown;
  int64_t FStart;         // steady-clock milliseconds at construction
  int64_t FLastDraw = 0;  // steady-clock milliseconds of the last redraw
  bool FDrawn = false;
};

// True when standard error is a terminal.
[[nodiscard]] bool StdErrIsTerminal();

// --- Text arguments to typed values ----------------------------------------------

template <class T>
T FromText(const String& S);
template <>
String FromText<String>(const String& S);
template <>
KYR_runtime::Char FromText<KYR_runtime::Char>(const String& S);
template <>
bool FromText<bool>(const String& S);
template <>
int32_t FromText<int32_t>(const String& S);
template <>
int64_t FromText<int64_t>(const String& S);
template <>
uint8_t FromText<uint8_t>(const String& S);
template <>
double FromText<double>(const String& S);
template <>
long double FromText<long double>(const String& S);

std::string ToText(const String& S);
std::string ToText(bool B);
std::string ToText(KYR_runtime::Char C);
std::string ToText(long double X);
std::string ToText(double X);
template <class T>
requires std::is_integral_v<T> std::string ToText(T V) {
  return std::to_string(V);
}

// Wraps a library function so that it can be called with text arguments. A trailing
// parameter of type const std::vector<String>& takes all remaining arguments.
template <class R, class... A>
Call MakeCall(std::string Signature, R (*Fn)(A...)) {
  using Params = std::tuple<std::decay_t<A>...>;
  constexpr size_t N = sizeof...(A);
  constexpr bool Variadic =
      N > 0 && std::is_same_v<std::tuple_element_t<N - 1, Params>, std::vector<String>>;
  Call C;
  C.Signature = std::move(Signature);
  C.Arity = Variadic ? SIZE_MAX : N;
  C.Invoke = [Fn](const std::vector<String>& In) -> std::string {
    auto Convert = [&]<size_t... I>(std::index_sequence<I...>) {
      return Params{[&]() -> std::tuple_element_t<I, Params> {
        using P = std::tuple_element_t<I, Params>;
        if constexpr (std::is_same_v<P, std::vector<String>>) {
          return std::vector<String>(In.begin() + I, In.end());
        } else {
          return FromText<P>(In.at(I));
        }
      }()...};
    };
    Params P = Convert(std::make_index_sequence<N>{});
    if constexpr (std::is_void_v<R>) {
      std::apply(Fn, P);
      return std::string();
    } else {
      return ToText(std::apply(Fn, P));
    }
  };
  return C;
}

// --- Inputs, encodings and standard output -----------------------------------------

// The whole content of one input: a regular file mapped into memory, or everything read
// from standard input for "-". A directory, a missing or unreadable file raises
// InputError with the printable name and the system's reason.
class InputBytes {
 public:
  explicit InputBytes(const std::string& Path);
  [[nodiscard]] std::string_view View() const { return {FFile.Data(), FFile.Size()}; }
  // The name for messages and output: the escaped path, or "(standard input)".
  [[nodiscard]] const std::string& Name() const { return FName; }
  // Gives the memory of the whole pages within [From, To) back to the system (mapped
  // files only); reading those bytes again reads them from the file again.
  void Release(size_t From, size_t To) const;

 private:
  std::string FName;
  KYR_runtime::TMappedFile FFile;
};

// The inputs of a filter command: the given paths, or "-" alone when none is given.
[[nodiscard]] Args InputsOrStdin(const Args& Paths);

// Text as printed in messages and output: valid UTF-8 stays, control characters and
// bytes that are no part of valid UTF-8 become \xHH.
[[nodiscard]] std::string PrintableText(std::string_view Text);
// An input path as printed: PrintableText, and "-" as "(standard input)".
[[nodiscard]] std::string PrintableName(std::string_view Path);

// Prints "kyr COMMAND: MESSAGE" on standard error (after flushing standard output, so
// that the message follows the data it concerns). MESSAGE reads "OBJECT: reason"; a
// library component's name in front of it ("Component "X": ") is left out, as it means
// nothing to a user.
void ReportError(std::string_view Command, std::string_view Message);
// A message of the runtime's file errors with the file's name first, as the tool's
// messages read: 'What "NAME". Reason' (streams) and "What: NAME (reason)" (file I/O)
// become "NAME: What (reason)". Any other message stays as it is.
[[nodiscard]] std::string NameFirst(const KYR_runtime::Exception& E);
// Reads the first label of the label file File, or the one whose id is Id, into L; false
// when there is none. File errors raise the runtime's errors.
[[nodiscard]] bool ReadLabelFile(const std::string& File, const std::string& Id,
                                 KYR_kyrbase::TCustomTextLabel& L);

// Prints "kyr COMMAND: warning: MESSAGE" on standard error.
void ReportWarning(std::string_view Command, std::string_view Message);
// Message without a leading library component name ("Component "X": ").
[[nodiscard]] std::string WithoutComponent(std::string_view Message);

// The number of bytes below 0x80 that Bytes start with.
[[nodiscard]] size_t AsciiPrefix(std::string_view Bytes);
// True when Bytes are all ASCII.
[[nodiscard]] inline bool IsAscii(std::string_view Bytes) {
  return AsciiPrefix(Bytes) == Bytes.size();
}

// The encoding an --encoding value names (KYR_runtime::TextEncodingFromName: "utf-8",
// "cp1252", "auto" and their aliases), teAuto for no value; raises UsageError for any
// other.
[[nodiscard]] KYR_runtime::TTextEncoding ParseEncoding(const std::string& Value);
// The encoding in which to read Bytes: the one an --encoding value names, or with no
// value the runtime's choice (ChooseTextEncoding: the UTF-8 signature or valid UTF-8
// give UTF-8, anything else Windows-1252).
[[nodiscard]] KYR_runtime::TTextEncoding ChooseEncoding(const std::string& Value,
                                                        std::string_view Bytes);
[[nodiscard]] String DecodeText(std::string_view Bytes, KYR_runtime::TTextEncoding Enc);
// Bytes of text in Enc as UTF-8; ASCII passes unchanged.
void AppendAsUtf8(std::string& Out, std::string_view Bytes, KYR_runtime::TTextEncoding Enc);

// The help text of the --encoding option, for the commands' details: the option line
// with What ("the input's encoding"), and how auto decides.
[[nodiscard]] std::string EncodingHelp(const std::string& What);

// Standard output in large blocks: Append (or Reserve and Commit) collects, and every
// megabyte (and Flush) writes. A failed write raises std::runtime_error with the reason.
class OutputBuffer {
 public:
  OutputBuffer() : FData(new char[kBlock * 2]), FCapacity(kBlock * 2) {}
  ~OutputBuffer();
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;
  void Append(std::string_view S) {
    char* P = Reserve(S.size());
    if (!S.empty()) std::memcpy(P, S.data(), S.size());
    Commit(P + S.size());
  }
  // Room for N more bytes; write them from the pointer returned, then Commit their end.
  char* Reserve(size_t N) {
    if (FUsed + N > FCapacity) Grow(N);
    return FData.get() + FUsed;
  }
  void Commit(char* End) {
    FUsed = static_cast<size_t>(End - FData.get());
    if (FUsed >= kBlock) Flush();
  }
  void Flush();

 private:
  static constexpr size_t kBlock = 1 << 20;
  void Grow(size_t N);
  std::unique_ptr<char[]> FData;
  size_t FCapacity;
  size_t FUsed = 0;
};

// A read-only stream over bytes in memory that shows how far it has been read on an
// optional progress bar.
class ByteViewStream : public KYR_runtime::TStream {
 public:
  explicit ByteViewStream(std::string_view Bytes, Progress* Bar = nullptr)
      : FBytes(Bytes), FBar(Bar) {}
  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t Offset, KYR_runtime::TSeekOrigin Origin) override;

 private:
  std::string_view FBytes;
  Progress* FBar;
  int64_t FPos = 0;
};

// Standard input as a stream that reads forward only.
class StdInStream : public KYR_runtime::TStream {
 public:
  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t Offset, KYR_runtime::TSeekOrigin Origin) override;

 private:
  int64_t FPosition = 0;
};

// Standard output as a stream that writes forward only (so that output appended to a
// file stays appended).
class StdOutStream : public KYR_runtime::TStream {
 public:
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, KYR_runtime::TSeekOrigin Origin) override;
  void Flush() override;

 private:
  int64_t FPosition = 0;
};

// Flushes std::cout and stdout; raises std::runtime_error when anything written to
// them was lost.
void CheckStdout();

}  // namespace kyr_tool
