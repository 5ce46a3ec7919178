// CRC-16, CRC-32 and SHA-1: check values, every engine path against zlib and OpenSSL on
// large unaligned buffers and across chunked calls, files, and the hexadecimal digest.
#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "Expect.h"
#include "KYR_dstruct.h"
#include "TempDir.h"
#include "internal/dstruct_crc.h"
#include "internal/dstruct_sha1.h"

using namespace KYR_runtime;
using namespace KYR_dstruct;
using KYR_dstruct::detail::TCrc32Path;
using KYR_dstruct::detail::TSha1Path;
using KYR_kyrbase::TBytes;

namespace {

TBytes BytesOf(std::string_view S) {
  return TBytes(S.begin(), S.end());
}

// Deterministic bytes with some structure (runs and noise).
std::vector<uint8_t> TestBytes(size_t N, uint32_t Seed) {
  std::vector<uint8_t> B(N);
  for (size_t I = 0; I < N; ++I) {
    Seed = Seed * 1664525u + 1013904223u;
    B[I] = (Seed >> 28) == 0 ? 0 : static_cast<uint8_t>(Seed >> 23);
  }
  return B;
}

uint32_t ZlibCrc(const uint8_t* P, size_t N) {
  return static_cast<uint32_t>(crc32(0, P, static_cast<uInt>(N)));
}

TSHACode OpenSslSha1(const uint8_t* P, size_t N) {
  TSHACode D;
  SHA1(P, N, D.data());
  return D;
}

std::string Hex(const TSHACode& D) {
  return StringToUtf8(SHA1DigestToHex(D));
}

const TCrc32Path AllCrcPaths[] = {TCrc32Path::Auto, TCrc32Path::Bytewise, TCrc32Path::Slicing,
                                  TCrc32Path::Clmul, TCrc32Path::VClmul};
const TSha1Path AllShaPaths[] = {TSha1Path::Auto, TSha1Path::Portable, TSha1Path::ShaNi};

}  // namespace

TEST(Crc, CheckValuesOfTheNineDigits) {
  const TBytes Digits = BytesOf("123456789");
  EXPECT_EQ(CRC16ofBuffer(Digits, 9, crcZModem), 0x31C3);
  EXPECT_EQ(CRC16ofBuffer(Digits, 9, crcCCITT), 0x29B1);
  EXPECT_EQ(CRC32ofBuffer(Digits, 9), 0xCBF43926u);
  // No bytes: the start value, and 0 for CRC-32.
  for (int32_t n : {0, -3}) {
    EXPECT_EQ(CRC16ofBuffer(Digits, n, crcZModem), 0);
    EXPECT_EQ(CRC16ofBuffer(Digits, n, crcCCITT), 0xFFFF);
    EXPECT_EQ(CRC32ofBuffer(Digits, n), 0u);
  }
  EXPECT_EQ(CRC32ofBuffer(TBytes(), 0), 0u);
  // A count beyond the array uses the whole array, never more.
  EXPECT_EQ(CRC16ofBuffer(Digits, 1000, crcZModem), 0x31C3);
  EXPECT_EQ(CRC32ofBuffer(Digits, 1000), 0xCBF43926u);
  EXPECT_EQ(CRC32ofBuffer(TBytes(), 5), 0u);
  EXPECT_EQ(CRC32ofBuffer(Digits, 4), ZlibCrc(Digits.data(), 4));
}

TEST(Crc, SingleStepsMakeTheBufferValues) {
  const std::vector<uint8_t> B = TestBytes(1000, 7);
  const TBytes Buf(B.begin(), B.end());
  for (TCRC16Mode Mode : {crcZModem, crcCCITT}) {
    uint16_t R = Mode == crcCCITT ? 0xFFFF : 0;
    const uint16_t Start = R;
    for (uint8_t b : B) R = CalcNextCRC16(b, R);
    EXPECT_EQ(R, CRC16ofBuffer(Buf, 1000, Mode));
    EXPECT_EQ(CalcNextCRC16(B, Start), R);
  }
  uint32_t R = 0xFFFFFFFF;
  for (uint8_t b : B) R = CalcNextCRC32(b, R);
  EXPECT_EQ(~R, CRC32ofBuffer(Buf, 1000));
  EXPECT_EQ(CalcNextCRC32(B, 0xFFFFFFFF), R);
  EXPECT_EQ(~R, ZlibCrc(B.data(), B.size()));
}

// Every length up to well past the folding thresholds, at every alignment, and large
// buffers with ragged ends, for every path the processor has.
TEST(Crc, EveryPathMatchesZlib) {
  const std::vector<uint8_t> B = TestBytes((1 << 20) + 1000, 11);
  for (TCrc32Path Path : AllCrcPaths) {
    SCOPED_TRACE(static_cast<int>(Path));
    if (!detail::Crc32PathAvailable(Path)) {
      // An unavailable path still computes the right value, on the portable path.
      EXPECT_EQ(~detail::Crc32Update(0xFFFFFFFF, B.data(), 4096, Path), ZlibCrc(B.data(), 4096));
      continue;
    }
    for (size_t Offset = 0; Offset < 16; ++Offset)
      for (size_t N = 0; N <= 700; ++N)
        ASSERT_EQ(~detail::Crc32Update(0xFFFFFFFF, B.data() + Offset, N, Path),
                  ZlibCrc(B.data() + Offset, N))
            << "offset " << Offset << " length " << N;
    for (size_t N : {size_t{1} << 20, (size_t{1} << 20) + 255, size_t{100003}})
      for (size_t Offset : {0, 1, 7, 13})
        EXPECT_EQ(~detail::Crc32Update(0xFFFFFFFF, B.data() + Offset, N, Path),
                  ZlibCrc(B.data() + Offset, N))
            << "offset " << Offset << " length " << N;
  }
}

// A running register carried across pieces of every size gives the one-shot value.
TEST(Crc, ChunkedCallsMatchZlib) {
  const std::vector<uint8_t> B = TestBytes(3 << 20, 5);
  uint32_t Seed = 99;
  for (TCrc32Path Path : AllCrcPaths) {
    if (!detail::Crc32PathAvailable(Path)) continue;
    uint32_t Reg = 0xFFFFFFFF;
    uLong Zlib = crc32(0, Z_NULL, 0);
    for (size_t At = 0; At < B.size();) {
      Seed = Seed * 1664525u + 1013904223u;
      const size_t Piece = std::min<size_t>(B.size() - At, (Seed >> 8) % 70000);
      Reg = detail::Crc32Update(Reg, B.data() + At, Piece, Path);
      Zlib = crc32(Zlib, B.data() + At, static_cast<uInt>(Piece));
      At += Piece;
      ASSERT_EQ(~Reg, static_cast<uint32_t>(Zlib)) << "after " << At;
    }
  }
  EXPECT_EQ(CRC32ofBuffer(TBytes(B.begin(), B.end()), static_cast<int32_t>(B.size())),
            ZlibCrc(B.data(), B.size()));
}

TEST(Crc, OfFile) {
  kyr_test::TempDir Dir;
  const std::vector<uint8_t> B = TestBytes(200000, 3);
  Dir.Write("data.bin", std::string(B.begin(), B.end()));
  Dir.Write("empty.bin", "");
  FileMode = 2;
  EXPECT_EQ(CalcCRC32ofFile(Dir.FileS("data.bin")), ZlibCrc(B.data(), B.size()));
  EXPECT_EQ(FileMode, 2);
  // Missing, empty, a directory: 0, without raising, the file-open mode restored.
  for (const char* Name : {"missing.bin", "empty.bin", ""}) {
    SCOPED_TRACE(Name);
    EXPECT_EQ(CalcCRC32ofFile(Dir.FileS(Name)), 0u);
    EXPECT_EQ(FileMode, 2);
    EXPECT_EQ(IOResult(), 0);
  }
  EXPECT_TRUE(IOChecking());
}

// A code the caller left pending is cleared, whether the file can be read or not: it
// neither fails the sum nor is raised by the caller's next file operation.
TEST(Crc, OfFileClearsAPendingIOError) {
  kyr_test::TempDir Dir;
  Dir.Write("abc.txt", "123456789");
  for (const char* Name : {"abc.txt", "missing.bin"}) {
    SCOPED_TRACE(Name);
    {
      IOCheckingOff Unchecked;
      TextFile F;
      AssignFile(F, Dir.FileS("not-there.txt"));
      Reset(F);  // leaves code 2 pending
    }
    const uint32_t Crc = CalcCRC32ofFile(Dir.FileS(Name));
    EXPECT_EQ(Crc, std::string(Name) == "abc.txt" ? 0xCBF43926u : 0u);
    EXPECT_EQ(IOResult(), 0);
    EXPECT_TRUE(IOChecking());
  }
  // With checking on, the next operation runs instead of raising the old code.
  {
    IOCheckingOff Unchecked;
    TextFile F;
    AssignFile(F, Dir.FileS("not-there.txt"));
    Reset(F);
  }
  (void)CalcCRC32ofFile(Dir.FileS("abc.txt"));
  TextFile G;
  AssignFile(G, Dir.FileS("abc.txt"));
  EXPECT_NO_THROW(Reset(G));
  EXPECT_EQ(ReadLn(G), u"123456789");
}

TEST(Sha1, StandardVectorsAndHex) {
  const struct {
    const char* Message;
    const char* Digest;
  } Cases[] = {
      {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
      {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
  };
  for (const auto& C : Cases) {
    auto S = TStringStream::FromBytes(C.Message);
    EXPECT_EQ(Hex(SHA1FromStream(*S)), C.Digest) << C.Message;
  }
  EXPECT_EQ(SHA1FromString(u""), SHA1FromStream(*TStringStream::FromBytes("")));
  const String HexText = SHA1DigestToHex(SHA1FromString(u"x"));
  ASSERT_EQ(HexText.size(), 40u);
  for (Char C : HexText) EXPECT_TRUE((C >= u'0' && C <= u'9') || (C >= u'A' && C <= u'F'));
}

TEST(Sha1, StringIsItsCodeUnitsLowByteFirst) {
  const uint8_t Bytes[] = {'a', 0, 'b', 0, 0xAC, 0x20, 0x3D, 0xD8};  // "ab", euro, a high surrogate
  EXPECT_EQ(SHA1FromString(u"ab\u20AC\xD83D"), OpenSslSha1(Bytes, sizeof Bytes));
  // Longer than one conversion piece.
  const String Long(3000, u'\u0101');
  std::vector<uint8_t> LongBytes;
  for (size_t I = 0; I < Long.size(); ++I) LongBytes.insert(LongBytes.end(), {0x01, 0x01});
  EXPECT_EQ(SHA1FromString(Long), OpenSslSha1(LongBytes.data(), LongBytes.size()));
}

// Every length around the padding boundaries, large unaligned buffers and random pieces,
// for every path the processor has.
TEST(Sha1, EveryPathMatchesOpenSsl) {
  const std::vector<uint8_t> B = TestBytes((1 << 20) + 100, 17);
  uint32_t Seed = 1;
  for (TSha1Path Path : AllShaPaths) {
    SCOPED_TRACE(static_cast<int>(Path));
    for (size_t N = 0; N <= 300; ++N) {
      detail::TSha1Context C(Path);
      C.Update(B.data() + 3, N);
      ASSERT_EQ(C.Final(), OpenSslSha1(B.data() + 3, N)) << "length " << N;
    }
    detail::TSha1Context C(Path);
    for (size_t At = 5; At < B.size();) {
      Seed = Seed * 1664525u + 1013904223u;
      const size_t Piece = std::min<size_t>(B.size() - At, (Seed >> 8) % 5000);
      C.Update(B.data() + At, Piece);
      At += Piece;
    }
    EXPECT_EQ(C.Final(), OpenSslSha1(B.data() + 5, B.size() - 5));
  }
}

TEST(Sha1, StreamFromItsPositionToTheEndAndFile) {
  const std::vector<uint8_t> B = TestBytes(100000, 23);
  TMemoryStream S;
  S.WriteBuffer(B.data(), static_cast<int32_t>(B.size()));
  S.SetPosition(1000);
  EXPECT_EQ(SHA1FromStream(S), OpenSslSha1(B.data() + 1000, B.size() - 1000));
  EXPECT_EQ(S.Position(), static_cast<int64_t>(B.size()));

  kyr_test::TempDir Dir;
  Dir.Write("data.bin", std::string(B.begin(), B.end()));
  EXPECT_EQ(SHA1FromFile(Dir.FileS("data.bin")), OpenSslSha1(B.data(), B.size()));
  EXPECT_TRUE(kyr_test::ThrowsContaining<EFOpenError>(
      [&] { (void)SHA1FromFile(Dir.FileS("missing.bin")); }, u"missing.bin"));
}
