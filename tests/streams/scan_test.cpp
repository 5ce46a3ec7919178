/*
 * Checks the decimal-integer and floating-point scanners on byte strings, running most cases over
 * every stream kind from stream_kinds.h so that buffered, trickled and unseekable reading all give
 * the same value and leave the stream at the same position. Each case lists the bytes, the
 * expected result and where the stream must stand afterwards. Two further tests cover megabyte
 * inputs on a memory stream and thousands of numbers read one after another from a file.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "KYR_streams.h"
#include "KYR_univconst.h"
#include "TempDir.h"
#include "stream_kinds.h"

using namespace KYR_runtime;

namespace {

using namespace KYR_streams;
using streams_test::AllKinds;
using streams_test::KindName;
using streams_test::MakeStream;

// The result expected whenever a value lies beyond the largest double, as with "1E5000" or
// "1.75e308"; the negative of it is expected for the same inputs with a leading minus.
const double MaxD = static_cast<double>(KYR_univconst::uc_MaxDouble);

// The byte that ends a number is consumed, so "  -42x" leaves the position at 6, after the "x",
// and "x12" leaves it at 1.
TEST(ScanStreamDecimal, NumbersAndWhatEndsThem) {
  struct Case {
    std::string Bytes;
    // Expected result after wrapping modulo 2^32, so "4294967301" gives 2^32 + 5, which wraps to
    // 5.
    int32_t Value;
    int64_t After;  // -1: the end of the stream
  } Cases[] = {
      {"  -42x", -42, 6},
      {"\t5", 0, 1},  // a tab is not skipped: it ends the (empty) number
      {"\r\n 17", 17, -1},
      {"+8 9", 8, 3},
      {"", 0, -1},
      {"-", 0, -1},
      {"x12", 0, 1},
      {std::string("\0"
                   "3",
                   2),
       0, 1},
      {"\xb3"
       "3",
       0, 1},
      // The value wraps modulo 2^32.
      {"2147483648", std::numeric_limits<int32_t>::min(), -1},
      {"4294967301;", 5, 11},
      {"-4294967295", 1, -1},
      // A megabyte of digits: 10^k is 0 modulo 2^32 from k = 32 on.
      {"7" + std::string(1 << 20, '0') + "5", 5, -1},
  };
  kyr_test::TempDir Dir;
  for (const Case& C : Cases) {
    for (auto Kind : AllKinds) {
      // Only a prefix of the bytes goes into the trace because one case is a megabyte long.
      SCOPED_TRACE(::testing::Message() << KindName(Kind) << " " << C.Bytes.substr(0, 12));
      auto S = MakeStream(Kind, C.Bytes, Dir);
      EXPECT_EQ(ScanStreamDecimal(*S), C.Value);
      // An After of -1 is resolved to the byte length, which requires that reading stopped only at
      // the end of input.
      EXPECT_EQ(S->Position(), C.After < 0 ? static_cast<int64_t>(C.Bytes.size()) : C.After);
    }
  }
}

// The expected values are compared with EXPECT_EQ, so each one must be the exactly rounded double
// and not merely a close one.
TEST(ScanStreamFPNum, GrammarSeparatorsAndExponents) {
  struct Case {
    std::string Bytes;
    // When false, an "e" ends the number: "1e3" gives 1 and leaves the position at 2.
    bool Exp;
    // With dsEither a comma or a full stop separates the fraction; a separator that is not
    // accepted ends the number and is consumed, so "1,5" with dsFullStop gives 1 at position 2,
    // and mode 0 stops at the full stop of "2.5".
    int32_t Mode;
    double Value;
    int64_t After;  // -1: the end of the stream
  } Cases[] = {
      {"1,5", true, dsEither, 1.5, -1},
      {"1,5", true, dsFullStop, 1, 2},
      {"1.5", true, dsComma, 1, 2},
      {"2.5", true, 0, 2, 2},
      {"1e3", true, dsFullStop, 1000, -1},
      {"1e3", false, dsFullStop, 1, 2},
      {"2.5E-2;", true, dsFullStop, 0.025, 7},
      {"7", true, dsFullStop, 7, -1},
      {".5", true, dsFullStop, 0.5, -1},
      {"5.", true, dsFullStop, 5, -1},
      {"-.5x", true, dsFullStop, -0.5, 4},
      {"+3", true, dsFullStop, 3, -1},
      {" \t\r\n3.25x", true, dsFullStop, 3.25, -1},
      {"12-3", true, dsFullStop, 12, 3},
      {"0.1", true, dsFullStop, 0.1, -1},
      // Malformed: 0, with the offending byte consumed.
      {"- 5", true, dsFullStop, 0, 2},
      {"1.2.3", true, dsFullStop, 0, 4},
      {"1e", true, dsFullStop, 0, -1},
      {"1e+x", true, dsFullStop, 0, 4},
      {"x1", true, dsFullStop, 0, 1},
      {"", true, dsFullStop, 0, -1},
      {std::string("\0"
                   "1",
                   2),
       true, dsFullStop, 0, 1},
      {std::string("3\0", 2), true, dsFullStop, 3, -1},
      {"\xe9"
       "5",
       true, dsFullStop, 0, 1},
      // Clamping and the exponent cap.
      {"1E5000", true, dsFullStop, MaxD, -1},
      {"-1E5000", true, dsFullStop, -MaxD, -1},
      {"1E-5000", true, dsFullStop, 0, -1},
      {"1E4201", true, dsFullStop, MaxD, -1},
      {"1.75e308", true, dsFullStop, MaxD, -1},
      {"-1.75e308", true, dsFullStop, -MaxD, -1},
      {"1.69e308", true, dsFullStop, 1.69e308, -1},
      {"1E-00000000000000000005", true, dsFullStop, 1e-5, -1},
      {"4.9406564584124654e-324", true, dsFullStop, std::numeric_limits<double>::denorm_min(), -1},
      {"2e-324", true, dsFullStop, 0, -1},
      // Correct rounding: a tie goes to even unless later digits break it.
      {"9007199254740993", true, dsFullStop, 9007199254740992.0, -1},
      {"9007199254740993" + std::string(1000, '0') + "1E-1001", true, dsFullStop,
       9007199254740994.0, -1},
  };
  kyr_test::TempDir Dir;
  for (const Case& C : Cases) {
    for (auto Kind : AllKinds) {
      // The trace holds 24 bytes because the long rounding case differs from the one before it
      // only after 16 digits.
      SCOPED_TRACE(::testing::Message() << KindName(Kind) << " " << C.Bytes.substr(0, 24));
      auto S = MakeStream(Kind, C.Bytes, Dir);
      EXPECT_EQ(ScanStreamFPNum(*S, C.Exp, C.Mode), C.Value);
      EXPECT_EQ(S->Position(), C.After < 0 ? static_cast<int64_t>(C.Bytes.size()) : C.After);
    }
  }
}

TEST(ScanStreamFPNum, MegabytesOfDigits) {
  // A mantissa of 1048576 ones, which is far above the largest double even after the three-digit
  // exponent is subtracted.
  const std::string Ones(1 << 20, '1');
  struct Case {
    std::string Bytes;
    double Value;
  } Cases[] = {
      {"1" + std::string(1 << 20, '0'), MaxD},
      {"0." + std::string(1 << 20, '0') + "1", 0},
      {"0." + std::string(1 << 20, '3'), 1.0 / 3},
      {"-" + std::string(1 << 20, '0') + "2.5", -2.5},
      // The exponent keeps three digits (999); the mantissa is still about 1e1048575.
      {Ones + "e-999999", MaxD},
      {"1e" + std::string(1 << 20, '9'), MaxD},
      {"1e-" + std::string(1 << 20, '0') + "3", 0.001},
  };
  for (const Case& C : Cases) {
    // Only a memory stream is used, which keeps the megabyte strings out of files and pipes.
    auto S = TStringStream::FromBytes(C.Bytes);
    EXPECT_EQ(ScanStreamFPNum(*S, true, dsFullStop), C.Value) << C.Bytes.substr(0, 12);
    // The whole input must be consumed, so the scanner may not stop early because of the length of
    // a digit run.
    EXPECT_EQ(S->Position(), static_cast<int64_t>(C.Bytes.size()));
  }
}

TEST(ScanStreamFPNum, ConsecutiveNumbersInAFile) {
  kyr_test::TempDir Dir;
  std::string Bytes;
  // Each line is the number followed by ".5" and CRLF, giving roughly 39000 bytes in one file.
  for (int I = 0; I < 5000; ++I) Bytes += std::to_string(I) + ".5\r\n";
  auto S = MakeStream(streams_test::TKind::File, Bytes, Dir);
  // Each call starts where the previous one stopped, right after a CR, so the LF it left behind
  // must be skipped as leading whitespace; ASSERT stops at the first mismatch instead of reporting
  // up to 5000 failures.
  for (int I = 0; I < 5000; ++I) ASSERT_EQ(ScanStreamFPNum(*S, true, dsFullStop), I + 0.5);
  // The CR that ended the last number was consumed, its LF is left.
  EXPECT_EQ(S->Position(), static_cast<int64_t>(Bytes.size()) - 1);
}

}  // namespace
