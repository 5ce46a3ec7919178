// Checksums and encodings: CRC-16 in two variants, CRC-32, ASCII85 between streams, and
// SHA-1 digests of strings, streams and files with their hexadecimal form.
//
// CRC-16: polynomial 1021 (hex), most significant bit first, no final inversion. The
// start value selects the variant: 0 gives CRC-16/XMODEM (check value 31C3 for the
// ASCII digits "123456789"), FFFF gives CRC-16/CCITT-FALSE (check value 29B1).
// CRC-32: the reflected polynomial EDB88320, as zlib and PNG use it: the register starts
// at FFFFFFFF and is inverted at the end (check value CBF43926). CalcNextCRC16 and
// CalcNextCRC32 are the steps for data that arrives in pieces: the caller keeps the
// register, starts it as above and, for CRC-32, inverts it at the end.
//
// ASCII85 text: each group of four bytes becomes five characters "!".."u" (the base-85
// digits of the big-endian value plus 33), four zero bytes become "z", and the text ends
// with "~>". A final group of n < 4 bytes becomes the n + 1 digits of its unpadded value
// (the byte 65 gives "!b", where Adobe's padded form would give "5l"); full groups and
// "z" are as in Adobe's ASCII85. No start marker, no line breaks.
//
// SHA-1 digests are the 20 bytes of FIPS 180, in the standard order.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "KYR_dstruct_error.h"

namespace KYR_dstruct {

using KYR_runtime::String;
using KYR_runtime::TStream;

// The start value of the 16-bit CRC.
enum TCRC16Mode : uint8_t {
  crcZModem = 0,  // start 0: CRC-16/XMODEM
  crcCCITT = 1,   // start FFFF: CRC-16/CCITT-FALSE
};

// A SHA-1 digest: the five state words, each most significant byte first.
using TSHACode = std::array<uint8_t, 20>;

// --- CRC-16 -----------------------------------------------------------------------

// The running CRC after one more byte b.
[[nodiscard]] uint16_t CalcNextCRC16(uint8_t b, uint16_t crc);
// The running CRC after the bytes of Bytes, as CalcNextCRC16 applied to each in order.
[[nodiscard]] uint16_t CalcNextCRC16(std::span<const uint8_t> Bytes, uint16_t crc);
// The CRC of the first n bytes of Buffer (n is clamped to its length); the start value
// of Mode when n <= 0.
[[nodiscard]] uint16_t CRC16ofBuffer(const KYR_kyrbase::TBytes& Buffer, int32_t n, TCRC16Mode Mode);

// --- CRC-32 -----------------------------------------------------------------------

// The running register after one more byte b.
[[nodiscard]] uint32_t CalcNextCRC32(uint8_t b, uint32_t crc);
// The running register after the bytes of Bytes, as CalcNextCRC32 applied to each in
// order, but many bytes at a time.
[[nodiscard]] uint32_t CalcNextCRC32(std::span<const uint8_t> Bytes, uint32_t crc);
// The standard CRC-32 of the first n bytes of Buffer (n is clamped to its length); 0
// when n <= 0.
[[nodiscard]] uint32_t CRC32ofBuffer(const KYR_kyrbase::TBytes& Buffer, int32_t n);
// The CRC-32 of a whole file, read in blocks. 0 when the file cannot be opened or read
// (the same value as for an empty file); never raises. Any I/O error code pending
// before the call is cleared. While it runs, the runtime's file-open mode (FileMode) is
// read-only; it is restored in every case.
[[nodiscard]] uint32_t CalcCRC32ofFile(const String& FileName);

// --- ASCII85 ----------------------------------------------------------------------

// Reads InStream from its position to the end and writes its ASCII85 text, "~>"
// included, to OutStream. Errors of the streams propagate.
void EncodeASCII85(TStream& InStream, TStream& OutStream);
// Decodes ASCII85 text from InStream to OutStream, skipping CR and LF. Reading stops
// after the group holding "~" (InStream is left just behind that group) or at the end
// of the input, where a partial group is decoded from the characters present. Returns
// 0 when the text was sound; -2 when a "z" stood inside a group; -1 for any other
// fault: a character outside "!".."u", a group whose value does not fit its bytes, or a
// group of one character. The last fault met decides. Decoding goes on past faults:
// invalid characters still contribute their code - 33 (modulo 2^32). Errors of the
// streams propagate.
[[nodiscard]] int32_t DecodeASCII85(TStream& InStream, TStream& OutStream);

// --- SHA-1 ------------------------------------------------------------------------

// The digest of the string's UTF-16 code units, each as two bytes, low byte first.
[[nodiscard]] TSHACode SHA1FromString(const String& s);
// The digest of everything from the stream's position to its end (where it leaves the
// stream).
[[nodiscard]] TSHACode SHA1FromStream(TStream& Stream);
// The digest of a file, read through a read-only TFileStream; EFOpenError propagates
// when it cannot be opened.
[[nodiscard]] TSHACode SHA1FromFile(const String& FileName);
// The 20 bytes as 40 upper-case hexadecimal digits, high digit first.
[[nodiscard]] String SHA1DigestToHex(const TSHACode& d);

}  // namespace KYR_dstruct
