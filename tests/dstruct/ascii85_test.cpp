// ASCII85: the text of known inputs, round trips of every length, faults in the text,
// where decoding stops, and streams that deliver fewer bytes than asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "KYR_dstruct.h"
#include "TrickleStream.h"

using namespace KYR_runtime;
using namespace KYR_dstruct;

namespace {

std::string Encode(const std::string& Bytes) {
  auto In = TStringStream::FromBytes(Bytes);
  TStringStream Out;
  EncodeASCII85(*In, Out);
  return Out.Bytes();
}

struct TDecoded {
  std::string Bytes;
  int32_t Status;
  int64_t Position;  // of the input stream afterwards
};

TDecoded Decode(const std::string& Text) {
  auto In = TStringStream::FromBytes(Text);
  TStringStream Out;
  const int32_t Status = DecodeASCII85(*In, Out);
  return {Out.Bytes(), Status, In->Position()};
}

}  // namespace

TEST(Ascii85, KnownTexts) {
  const struct {
    std::string Bytes;
    std::string Text;
  } Cases[] = {
      {"", "~>"},
      {std::string(4, '\0'), "z~>"},
      {std::string(3, '\0'), "!!!!~>"},
      {"Man ", "9jqo^~>"},
      {"hello", "BOu!r\";~>"},
      {"A", "!b~>"},  // unpadded: Adobe's form would be "5l"
      {std::string(8, '\0') + "Man ", "zz9jqo^~>"},
      {std::string("\xFF\xFF\xFF\xFF", 4), "s8W-!~>"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(Encode(C.Bytes), C.Text);
    const TDecoded D = Decode(C.Text);
    EXPECT_EQ(D.Bytes, C.Bytes) << C.Text;
    EXPECT_EQ(D.Status, 0) << C.Text;
  }
}

TEST(Ascii85, RoundTripsOfEveryLength) {
  uint32_t Seed = 42;
  for (size_t N = 0; N <= 100; ++N) {
    std::string Bytes(N, '\0');
    for (size_t I = 0; I < N; ++I) {
      Seed = Seed * 1664525u + 1013904223u;
      // Stretches of zeros (for "z"), of FF (the largest groups) and noise.
      const uint32_t Kind = (Seed >> 29) % 4;
      Bytes[I] = Kind == 0 ? '\0' : Kind == 1 ? '\xFF' : static_cast<char>(Seed >> 13);
    }
    const std::string Text = Encode(Bytes);
    ASSERT_TRUE(Text.size() >= 2 && Text.compare(Text.size() - 2, 2, "~>") == 0);
    ASSERT_TRUE(std::all_of(Text.begin(), Text.end() - 2,
                            [](char C) { return (C >= '!' && C <= 'u') || C == 'z'; }));
    TDecoded D = Decode(Text);
    ASSERT_EQ(D.Bytes, Bytes) << "length " << N;
    ASSERT_EQ(D.Status, 0);
    // Line breaks between any two characters are skipped.
    std::string Broken;
    for (size_t I = 0; I < Text.size(); ++I) Broken += Text.substr(I, 1) + (I % 2 ? "\r\n" : "\n");
    D = Decode(Broken);
    ASSERT_EQ(D.Bytes, Bytes) << "length " << N;
    ASSERT_EQ(D.Status, 0);
  }
}

TEST(Ascii85, FaultsInTheText) {
  const struct {
    std::string Text;
    std::string Bytes;
    int32_t Status;
  } Cases[] = {
      // "z" inside a group: -2; it still counts as the digit 89.
      {"9jzo^~>", "Mbl!", -2},
      // A blank is no digit but still counts as its code - 33; the last fault decides.
      {"9j o^~>", "MX\x80\x17", -1},
      {"9jzo^9j o^~>", "Mbl!MX\x80\x17", -1},
      {"9j o^9jzo^~>", "MX\x80\x17Mbl!", -2},
      // A group whose value exceeds its bytes cannot come from the encoder (the value
      // is taken modulo 2^32, Adobe's padded "5l" is no "A").
      {"uuuuu~>", "\x08\x78\x0E\xC4", -1},
      {"5l~>", "\xEF", -1},
      // A lone character after the last group would be lost.
      {"9jqo^!~>", "Man ", -1},
      // No end marker: the partial group is decoded from what is there.
      {"9jqo^$\\D", "Man he", 0},
      {"9jqo^", "Man ", 0},
      // A start marker is no marker: its "~" ends the text after a lone "<".
      {"<~9jqo^~>", "", -1},
  };
  for (const auto& C : Cases) {
    const TDecoded D = Decode(C.Text);
    EXPECT_EQ(D.Status, C.Status) << C.Text;
    EXPECT_EQ(D.Bytes, C.Bytes) << C.Text;
  }
  EXPECT_EQ(Decode(std::string("\x01\xFF\xFF\xFF\xFF", 5)).Status, -1);
}

// Reading ends with the group that holds "~"; nothing behind it is read.
TEST(Ascii85, StopsAfterTheGroupWithTheMarker) {
  TDecoded D = Decode("9jqo^~>AAAAAAAA");
  EXPECT_EQ(D.Bytes, "Man ");
  EXPECT_EQ(D.Position, 10);  // "9jqo^" and the group "~>AAA"
  D = Decode("9jqo^$\\D~>hello");
  EXPECT_EQ(D.Bytes, "Man he");
  EXPECT_EQ(D.Position, 10);  // the group "$\D~>"
  D = Decode("!!~>");
  EXPECT_EQ(D.Bytes, std::string(1, '\0'));
  EXPECT_EQ(D.Position, 4);
  D = Decode("%L8A~>");  // a group of four characters and "~": the ">" stays unread
  EXPECT_EQ(D.Bytes, "*A\n");
  EXPECT_EQ(D.Position, 5);
}

// A stream that delivers a few bytes at a time is read to its end all the same.
TEST(Ascii85, ShortReadsLoseNothing) {
  const std::string Bytes = "The quick brown fox jumps over the lazy dog" + std::string(9, '\0');
  kyr_test::TTrickleStream In(Bytes, 3);
  TStringStream Text;
  EncodeASCII85(In, Text);
  EXPECT_EQ(Text.Bytes(), Encode(Bytes));
  kyr_test::TTrickleStream EncodedIn(Text.Bytes() + "tail", 3);
  TStringStream Out;
  EXPECT_EQ(DecodeASCII85(EncodedIn, Out), 0);
  EXPECT_EQ(Out.Bytes(), Bytes);
}
