// Checksums over 64 MiB in memory, side by side with the peer libraries: CRC32ofBuffer
// against zlib's crc32 and ISA-L's crc32_gzip_refl, SHA1FromStream (a memory stream)
// against OpenSSL's SHA1, and TBitFld.CountTrueBits on 10,000,000 bits against
// std::popcount over the same 64-bit words.
#include <benchmark/benchmark.h>
#include <isa-l/crc.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <bit>
#include <cstring>
#include <vector>

#include "KYR_dstruct.h"

namespace {

using namespace KYR_dstruct;

constexpr size_t DataSize = 64u << 20;
constexpr int32_t FieldBits = 10000000;

const KYR_kyrbase::TBytes& Data() {
  static const KYR_kyrbase::TBytes Bytes = [] {
    KYR_kyrbase::TBytes B(DataSize);
    uint32_t Seed = 12345;
    for (uint8_t& X : B) {
      Seed = Seed * 1664525u + 1013904223u;
      X = static_cast<uint8_t>(Seed >> 24);
    }
    return B;
  }();
  return Bytes;
}

// The CRCs run over the whole 64 MiB (memory bandwidth counts) and over its first
// 256 KiB, which stays in the cache (the folding itself counts).
void CrcSizes(benchmark::internal::Benchmark* B) {
  B->Arg(DataSize)->Arg(256 << 10)->Unit(benchmark::kMicrosecond);
}

void BM_CRC32ofBuffer(benchmark::State& State) {
  const auto N = static_cast<int32_t>(State.range(0));
  const auto& B = Data();
  for (auto _ : State) benchmark::DoNotOptimize(CRC32ofBuffer(B, N));
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * N);
}
BENCHMARK(BM_CRC32ofBuffer)->Apply(CrcSizes);

void BM_ZlibCrc32(benchmark::State& State) {
  const auto N = static_cast<uInt>(State.range(0));
  const auto& B = Data();
  for (auto _ : State) benchmark::DoNotOptimize(crc32(0, B.data(), N));
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * N);
}
BENCHMARK(BM_ZlibCrc32)->Apply(CrcSizes);

void BM_IsalCrc32GzipRefl(benchmark::State& State) {
  const auto N = static_cast<uint64_t>(State.range(0));
  const auto& B = Data();
  for (auto _ : State) benchmark::DoNotOptimize(crc32_gzip_refl(0, B.data(), N));
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * N));
}
BENCHMARK(BM_IsalCrc32GzipRefl)->Apply(CrcSizes);

void BM_SHA1FromStream(benchmark::State& State) {
  const auto& B = Data();
  KYR_runtime::TMemoryStream Stream;
  Stream.WriteBuffer(B.data(), static_cast<int32_t>(B.size()));
  for (auto _ : State) {
    Stream.SetPosition(0);
    benchmark::DoNotOptimize(SHA1FromStream(Stream));
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * DataSize);
}
BENCHMARK(BM_SHA1FromStream)->Unit(benchmark::kMillisecond);

void BM_OpenSslSHA1(benchmark::State& State) {
  const auto& B = Data();
  unsigned char Digest[SHA_DIGEST_LENGTH];
  for (auto _ : State) {
    SHA1(B.data(), B.size(), Digest);
    benchmark::DoNotOptimize(Digest);
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * DataSize);
}
BENCHMARK(BM_OpenSslSHA1)->Unit(benchmark::kMillisecond);

// A field of 10,000,000 bits, about half of them set, and the same storage as words.
struct TField {
  TBitFld Field;
  std::vector<uint64_t> Words;
  TField() {
    Field.SetSize(FieldBits - 1);
    KYR_runtime::RandSeed = 99;
    Field.RandomFill(50.0);
    Words.assign((FieldBits + 63) / 64, 0);
    for (int32_t I = 0; I < FieldBits; ++I)
      if (Field.Bit(I)) Words[I / 64] |= uint64_t{1} << (I % 64);
  }
};

const TField& Field() {
  static const TField F;
  return F;
}

void BM_CountTrueBits(benchmark::State& State) {
  const TBitFld& F = Field().Field;
  for (auto _ : State) benchmark::DoNotOptimize(F.CountTrueBits());
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * (FieldBits / 8));
}
BENCHMARK(BM_CountTrueBits)->Unit(benchmark::kMicrosecond);

void BM_StdPopcount(benchmark::State& State) {
  const std::vector<uint64_t>& W = Field().Words;
  for (auto _ : State) {
    int64_t Count = 0;
    for (uint64_t X : W) Count += std::popcount(X);
    benchmark::DoNotOptimize(Count);
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * (FieldBits / 8));
}
BENCHMARK(BM_StdPopcount)->Unit(benchmark::kMicrosecond);

}  // namespace
