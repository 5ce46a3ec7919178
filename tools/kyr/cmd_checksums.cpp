// Commands that put the checksums, encoders and combinatorics of KYR_dstruct to work:
// crc32, crc16, sha1 over files or standard input, ascii85 and rle between standard
// input and standard output, combinations and permutations.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "KYR_dstruct.h"
#include "kyr_tool.h"

namespace kyr_tool {
namespace {

using namespace KYR_runtime;
using namespace KYR_dstruct;

// Chunk size for every read loop in this file, and also the RLE coder's buffer length, so the
// coder hands back output in blocks of 65536 bytes.
constexpr int32_t BlockSize = 64 * 1024;

// A file, or standard input for "-", read forward through a stream. A file is mapped
// (InputBytes: a missing or unreadable one raises InputError naming it), shows how far
// it has been read on a progress bar, and gives back the memory of what was read.
class TInput : public TStream {
 public:
  // With "-" the mapped file and the bar stay null, and Read and Seek then pass straight to
  // standard input. A named file gets a bar labelled with the command and the file name, sized to
  // the whole mapped view.
  TInput(const std::string& Path, const std::string& Label) {
    if (Path == "-") return;
    FFile = std::make_unique<InputBytes>(Path);
    FBar = std::make_unique<Progress>(Label + " " + FFile->Name(),
                                      static_cast<int64_t>(FFile->View().size()));
  }
  // Copies up to Count bytes from the mapped view, starting at FDone, and advances FDone. A
  // negative Count reads nothing, and a return of 0 at the end of the view ends the callers' read
  // loops.
  int32_t Read(void* Buffer, int32_t Count) override {
    if (!FFile) return FStdIn.Read(Buffer, Count);
    // FDone never passes the view's size, since N is bounded by what remains, so this substr
    // cannot throw.
    const std::string_view Rest = FFile->View().substr(FDone);
    const size_t N = std::min(Rest.size(), static_cast<size_t>(std::max(Count, 0)));
    std::memcpy(Buffer, Rest.data(), N);
    FDone += N;
    FBar->Update(static_cast<int64_t>(FDone));
    // The memory of what was read is given back only once kReleaseStep bytes have gathered since
    // the last release. With 64 KiB reads, that is once every 256 reads. A tail shorter than the
    // step is not released here.
    if (FDone - FReleased >= kReleaseStep) {
      FFile->Release(FReleased, FDone);
      FReleased = FDone;
    }
    return static_cast<int32_t>(N);
  }
  // The input is read-only: writes store nothing and report 0 bytes.
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
    if (!FFile) return FStdIn.Seek(Offset, Origin);
    // The only seek a file answers is the query for the current position (offset 0 from the
    // current place). It returns the count of bytes read so far; any real move throws.
    if (Offset == 0 && Origin == soCurrent) return static_cast<int64_t>(FDone);
    throw EStreamError(u"the input is read forward only");
  }

 private:
  // 16 << 20 = 16,777,216 bytes (16 MiB).
  static constexpr size_t kReleaseStep = size_t{16} << 20;
  StdInStream FStdIn;
  std::unique_ptr<InputBytes> FFile;
  std::unique_ptr<Progress> FBar;
  size_t FDone = 0;
  size_t FReleased = 0;
};

// Fills the text from the right with one nibble per digit and keeps the zero padding. Bits above
// Digits * 4 are dropped. Example: Value 0x1A, Digits 4 gives "001a".
std::string LowerHex(uint64_t Value, int Digits) {
  std::string S(static_cast<size_t>(Digits), '0');
  for (int I = Digits - 1; I >= 0; --I, Value >>= 4) S[I] = "0123456789abcdef"[Value & 15];
  return S;
}

// Runs Sum over each file (or standard input for "-", and when no file is given),
// printing "checksum  name" as sha1sum does. A file that cannot be read is reported and
// skipped; the result is then 2.
int SumFiles(const Args& Files, const char* Command,
             const std::function<std::string(TStream&)>& Sum) {
  int Result = 0;
  for (const std::string& Name : InputsOrStdin(Files)) {
    try {
      // The input is opened inside the try, so a missing or unreadable file becomes one reported
      // error and the loop goes on with the next name.
      TInput In(Name, Command);
      const std::string Text = Sum(In);
      // Standard input is printed as a bare "-"; other names pass through PrintableName first.
      std::printf("%s  %s\n", Text.c_str(), Name == "-" ? "-" : PrintableName(Name).c_str());
    } catch (const std::exception& E) {
      ReportError(Command, E.what());
      // Once any file fails, the result stays 2, even if later files are summed.
      Result = 2;
    }
  }
  return Result;
}

int RunCrc32(const Args& Rest) {
  const Options Opts(Rest, {});
  return SumFiles(Opts.Positional(), "crc32", [](TStream& In) {
    std::vector<uint8_t> Block(BlockSize);
    // The register starts at all ones and is complemented at the end. For empty input it stays
    // 0xFFFFFFFF, and ~Reg prints "00000000".
    uint32_t Reg = 0xFFFFFFFF;
    for (int32_t N; (N = In.Read(Block.data(), BlockSize)) > 0;)
      Reg = CalcNextCRC32(std::span(Block).first(static_cast<size_t>(N)), Reg);
    return LowerHex(~Reg, 8);
  });
}

int RunCrc16(const Args& Rest) {
  const Options Opts(Rest, {{"--ccitt"}});
  // Only the start value differs between the two variants; there is no final inversion. Empty
  // input prints "0000" plain, or "ffff" with --ccitt.
  const uint16_t Start = Opts.Has("--ccitt") ? 0xFFFF : 0;
  return SumFiles(Opts.Positional(), "crc16", [Start](TStream& In) {
    std::vector<uint8_t> Block(BlockSize);
    uint16_t Reg = Start;
    for (int32_t N; (N = In.Read(Block.data(), BlockSize)) > 0;)
      Reg = CalcNextCRC16(std::span(Block).first(static_cast<size_t>(N)), Reg);
    return LowerHex(Reg, 4);
  });
}

int RunSha1(const Args& Rest) {
  const Options Opts(Rest, {});
  return SumFiles(Opts.Positional(), "sha1", [](TStream& In) {
    // The digest's hex text is made UTF-8 and lower-cased here, so the line matches what sha1sum
    // prints.
    std::string Hex = StringToUtf8(SHA1DigestToHex(SHA1FromStream(In)));
    for (char& C : Hex) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return Hex;
  });
}

// "encode" or "decode", the one positional argument of the coders.
bool Encoding(const Args& Rest, const char* Command) {
  const Options Opts(Rest, {});
  const Args& P = Opts.Positional();
  // Extra or missing words, or any word other than these two, stop the command before standard
  // input is touched.
  if (P.size() != 1 || (P[0] != "encode" && P[0] != "decode"))
    throw UsageError(std::string(Command) + " needs encode or decode");
  return P[0] == "encode";
}

int RunAscii85(const Args& Rest) {
  const bool Encode = Encoding(Rest, "ascii85");
  StdInStream In;
  StdOutStream Out;
  if (Encode) {
    EncodeASCII85(In, Out);
    return 0;
  }
  // A nonzero status still leaves the decoded bytes on standard output. -2 means a z inside a
  // group; any other nonzero status gets the general message.
  const int32_t Status = DecodeASCII85(In, Out);
  if (Status == 0) return 0;
  ReportError("ascii85",
              std::string("standard input is no sound ASCII85 text (status ") +
                  std::to_string(Status) +
                  (Status == -2 ? ": z inside a group)" : ": invalid character or group)") +
                  "; the bytes were decoded all the same");
  return 1;
}

// A short fwrite turns into an exception, which ends the command.
void WriteOut(const uint8_t* P, size_t N) {
  if (std::fwrite(P, 1, N, stdout) != N)
    throw std::runtime_error("cannot write to standard output");
}

int RunRle(const Args& Rest) {
  const bool Encode = Encoding(Rest, "rle");
  TRLEncoder Coder;
  // With the coder's buffer as long as the read block, every GetResult in Drain yields a full
  // BlockSize block into Out.
  Coder.SetBufLeng(BlockSize);
  std::vector<uint8_t> In(BlockSize), Out(BlockSize);
  StdInStream Input;
  // Writes out full blocks while at least one buffer's worth is pending. Anything shorter stays in
  // the coder for GetRest at the end.
  auto Drain = [&] {
    while (Coder.PendingBytes() >= Coder.BufLeng()) {
      Coder.GetResult(Out);
      WriteOut(Out.data(), Out.size());
    }
  };
  for (int32_t N; (N = Input.Read(In.data(), BlockSize)) > 0;) {
    if (Encode) {
      (void)Coder.Encode(In, N);  // Drain, just below, collects the blocks ready
    } else {
      // Decoding goes byte by byte, and Drain runs after any byte for which Decode returns true.
      for (int32_t I = 0; I < N; ++I)
        if (Coder.Decode(In[static_cast<size_t>(I)])) Drain();
    }
    Drain();
  }
  // Finish is called only when encoding, and the count it returns decides how much of Out is
  // written.
  if (Encode) WriteOut(Out.data(), static_cast<size_t>(Coder.Finish(Out)));
  // GetRest is repeated until it returns 0, writing out the last part, which is shorter than a
  // block.
  for (int32_t N; (N = Coder.GetRest(Out)) > 0;) WriteOut(Out.data(), static_cast<size_t>(N));
  // Decoding that ends in any state other than rlData stopped in the middle of an item. The output
  // is already written, and the exit code becomes 1.
  if (Encode || Coder.DecodeState() == rlData) return 0;
  ReportError("rle", "standard input ends inside a run item (truncated)");
  return 1;
}

// A whole number in Lo..Hi, or a usage error naming What.
int32_t NumberArg(const std::string& Text, int32_t Lo, int32_t Hi, const char* What) {
  int32_t Value = 0;
  // Text that is no number and numbers outside Lo..Hi give the same message. Example: "0" for N
  // (range 1 to 255) is refused.
  if (!TryStrToInt(Utf8ToString(Text), Value) || Value < Lo || Value > Hi)
    throw UsageError(std::string(What) + " must be a number from " + std::to_string(Lo) + " to " +
                     std::to_string(Hi));
  return Value;
}

// C[0] holds the element count and C[1..C[0]] the elements. Example: {2, 1, 3} prints "1 3\n".
// Line is reused across calls rather than rebuilt.
void PrintArrangement(const TCombination& C, std::string& Line) {
  Line.clear();
  for (int I = 1; I <= C[0]; ++I) {
    if (I > 1) Line += ' ';
    Line += std::to_string(C[I]);
  }
  Line += '\n';
  WriteOut(reinterpret_cast<const uint8_t*>(Line.data()), Line.size());
}

int RunCombinations(const Args& Rest) {
  const Options Opts(Rest, {});
  const Args& P = Opts.Positional();
  if (P.size() != 2) throw UsageError("combinations needs K and N");
  // N is read first, because it is K's upper bound. Both are capped at 255 because the count and
  // the elements are stored as uint8_t.
  const int32_t n = NumberArg(P[1], 1, 255, "N");
  const int32_t k = NumberArg(P[0], 1, n, "K");
  TCombination C{};
  C[0] = static_cast<uint8_t>(k);
  // Starts from the first subset, 1..K. The do-while prints it before NextCombination advances,
  // and stops when NextCombination returns false. Example: K 2, N 4 gives 1 2, 1 3, 1 4, 2 3, 2 4,
  // 3 4.
  for (int32_t I = 1; I <= k; ++I) C[I] = static_cast<uint8_t>(I);
  std::string Line;
  do PrintArrangement(C, Line);
  while (NextCombination(C, n));
  return 0;
}

int RunPermutations(const Args& Rest) {
  const Options Opts(Rest, {});
  const Args& P = Opts.Positional();
  if (P.size() != 1) throw UsageError("permutations needs N");
  const int32_t n = NumberArg(P[0], 1, 255, "N");
  TCombination C{};
  C[0] = static_cast<uint8_t>(n);
  // Starts from the identity 1..N and prints before each advance. For N 3 that makes six lines,
  // from 1 2 3 to 3 2 1.
  for (int32_t I = 1; I <= n; ++I) C[I] = static_cast<uint8_t>(I);
  std::string Line;
  do PrintArrangement(C, Line);
  while (NextPermutation(C));
  return 0;
}

}  // namespace

// Registration runs during static initialisation. Each entry maps a command name to its usage
// line, summary, handler and help text.
[[maybe_unused]] const bool Registered = RegisterCommands({
    {"crc32",
     {"crc32 [FILE...]", "print the CRC-32 (as zlib and PNG compute it) of each file", RunCrc32,
      "Prints eight hexadecimal digits and the name, one file a line; - or no FILE\n"
      "reads standard input (named -). A file that cannot be read is reported, the\n"
      "others are still summed (exit code 2).\n\n"
      "example: kyr crc32 *.png"}},
    {"crc16",
     {"crc16 [--ccitt] [FILE...]", "print the CRC-16/XMODEM (or CCITT-FALSE) of each file",
      RunCrc16,
      "Polynomial 1021, starting from 0 (XMODEM) or, with --ccitt, from FFFF\n"
      "(CCITT-FALSE). Prints four hexadecimal digits and the name; - or no FILE reads\n"
      "standard input (named -).\n\n"
      "example: kyr crc16 --ccitt firmware.bin"}},
    {"sha1",
     {"sha1 [FILE...]", "print the SHA-1 digest of each file, as sha1sum does", RunSha1,
      "Prints forty hexadecimal digits, two blanks and the name; - or no FILE reads\n"
      "standard input (named -).\n\n"
      "example: kyr sha1 < archive.tar"}},
    {"ascii85",
     {"ascii85 encode|decode", "ASCII85-encode or decode standard input to standard output",
      RunAscii85,
      "The text has no start marker and ends with ~>; a last group of n bytes takes\n"
      "n + 1 characters. Decoding skips line breaks and stops after the end marker;\n"
      "unsound text is still decoded and gives exit code 1.\n\n"
      "example: kyr ascii85 encode < image.png > image.a85"}},
    {"rle",
     {"rle encode|decode", "run-length encode or decode standard input to standard output", RunRle,
      "Runs of three or more bytes (and every byte A5) become the items A5, count, byte.\n"
      "Decoding input that ends inside an item gives exit code 1.\n\n"
      "example: kyr rle encode < bitmap.raw | kyr rle decode | cmp - bitmap.raw"}},
    {"combinations",
     {"combinations K N", "list the K-element subsets of 1..N in lexicographic order",
      RunCombinations, "1 <= K <= N <= 255; one subset a line.\n\nexample: kyr combinations 2 4"}},
    {"permutations",
     {"permutations N", "list the permutations of 1..N", RunPermutations,
      "1 <= N <= 255; one permutation a line, starting from 1..N and ending at N..1.\n"
      "N! grows fast: pipe into head for large N.\n\nexample: kyr permutations 3"}},
});

}  // namespace kyr_tool
