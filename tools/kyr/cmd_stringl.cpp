// kyr scramble / descramble: the character-permutation scrambler as a filter.
#include <cstdio>
#include <string>

#include "KYR_stringl_words.h"
#include "kyr_tool.h"

namespace kyr_tool {
namespace {

// Reads all of standard input into memory in 64 KiB chunks; a zero-byte read ends the loop both at
// end of file and on a read error.
std::string ReadStdin() {
  std::string Data;
  char Buf[65536];
  size_t N = 0;
  while ((N = std::fread(Buf, 1, sizeof Buf, stdin)) > 0) Data.append(Buf, N);
  // A read error throws even after earlier chunks were read, so partial input is never scrambled.
  if (std::ferror(stdin)) throw std::runtime_error("cannot read standard input");
  return Data;
}

// Each byte is the character with the same code (0..255), so the filter round-trips any
// input exactly.
int Filter(const Args& Rest, KYR_runtime::String (*Map)(const KYR_runtime::String&)) {
  if (Rest.size() > 1) throw UsageError("takes at most one seed");
  // Without a seed InitScramble is not called here and the library's current tables are used, so
  // scramble and descramble must both get the same seed or both none.
  if (!Rest.empty())
    KYR_stringl::InitScramble(FromText<int32_t>(KYR_runtime::Utf8ToString(Rest[0])));
  const std::string In = ReadStdin();
  KYR_runtime::String Text(In.size(), u'\0');
  // Going through unsigned char turns byte 0xE9 into code 233 rather than a sign-extended negative
  // value.
  for (size_t I = 0; I < In.size(); ++I) Text[I] = static_cast<unsigned char>(In[I]);
  const KYR_runtime::String Mapped = Map(Text);
  std::string Out(Mapped.size(), '\0');
  // Keeps the low byte of each mapped code, reversing the widening above.
  for (size_t I = 0; I < Mapped.size(); ++I) Out[I] = static_cast<char>(Mapped[I] & 0xFF);
  // The flush is checked as well, so a failure while writing buffered output still raises an
  // error.
  if (std::fwrite(Out.data(), 1, Out.size(), stdout) != Out.size() || std::fflush(stdout) != 0)
    throw std::runtime_error("cannot write standard output");
  return 0;
}

}  // namespace

[[maybe_unused]] const bool Registered = RegisterCommands({
    {"scramble",
     {"scramble [SEED]", "scramble standard input to standard output (default seed without SEED)",
      [](const Args& Rest) { return Filter(Rest, &KYR_stringl::Scramble); },
      "Permutes the bytes of standard input with tables built from SEED (an integer; the\n"
      "library's default seed without one). `kyr descramble` with the same seed restores\n"
      "the input exactly. This hides text from casual eyes; it is no encryption.\n\n"
      "example: kyr scramble 42 < notes.txt > notes.scr"}},
    {"descramble",
     {"descramble [SEED]", "restore text scrambled with the same seed, from standard input",
      [](const Args& Rest) { return Filter(Rest, &KYR_stringl::DeScramble); },
      "Reverses `kyr scramble` with the same SEED (or both without one), from standard\n"
      "input to standard output.\n\n"
      "example: kyr descramble 42 < notes.scr"}},
});

}  // namespace kyr_tool
