// The password codec. Passwords travel in the print ticket scrambled with the four-character key
// the printers share (a build setting, VQPDE_CODEC_KEY) and then Base64-encoded; the driver and the
// device undo both. The three functions are exported from the bundle with C linkage for readers
// of the ticket.
//
// Every function answers 0 on success, -1 when lpInData, the output buffer or nOutLen is null, -2
// when nInLen or nOutMax is below 1, and -3 when the output does not fit into nOutMax bytes; the
// checks run in that order, and on -1 and -2 *nOutLen is left as it was. nOutLen is a pointer so
// that a missing one can be told apart and refused.
#pragma once

#include <cstdint>

extern "C" {

// Output byte i is input byte i XOR key byte (i mod 4); the output is as long as the input, so
// applying it again gives the input back. *nOutLen is set to 0 first. On -3 the whole 4-byte
// groups that fitted stay written and *nOutLen counts them.
[[gnu::visibility("default")]] std::int32_t ZWTEncrypt(const unsigned char* lpInData, std::int32_t nInLen,
                                                       unsigned char* lpOutData, std::int32_t* nOutLen,
                                                       std::int32_t nOutMax);

// Standard padded Base64 (RFC 4648) without line breaks and without a terminating NUL; needs
// 4 * ceil(nInLen / 3) bytes. *nOutLen is only set on success.
[[gnu::visibility("default")]] std::int32_t ZWTBinToB64(const unsigned char* lpInData, std::int32_t nInLen,
                                                        char* lpOutBuf, std::int32_t* nOutLen, std::int32_t nOutMax);

// Decodes the NUL-terminated Base64 text lpInData, skipping blanks and control whitespace; needs
// 3 * ceil(nInLen / 4) bytes, and no group starts at offset 4 * ceil(nInLen / 4) or beyond.
// Characters outside the alphabet are not reported (they decode as all ones); an unpadded last
// group decodes short, and decoding ends at a group padded with "=". *nOutLen is set to 0 before
// the capacity check.
[[gnu::visibility("default")]] std::int32_t ZWTB64ToBin(const char* lpInData, std::int32_t nInLen,
                                                        unsigned char* lpOutBuf, std::int32_t* nOutLen,
                                                        std::int32_t nOutMax);

}  // extern "C"
