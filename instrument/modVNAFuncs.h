#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/clsIQ.h"
#include "foundation/modVNAFuncs.h"

// The record side of modVNAFuncs: everything the instrument's records need to move numbers and
// texts in and out of byte arrays. The instrument is big-endian (most significant byte first);
// these routines never depend on the host's byte order. A position is a 0-based index passed by
// reference and advanced by each put and get. The wire text is Latin-1, one byte a character;
// texts inside the program are UTF-8.
namespace modVNAFuncs {

// The four (two) bytes of the value in reverse order; applying it twice gives the value back.
int32_t SwapLong(int32_t value);
int16_t SwapInteger(int16_t value);

// Big-endian 32- and 16-bit fields at pos; pos moves past the field. A field that does not lie
// wholly inside the array raises Subscript out of range (9) and changes nothing.
void PutLongBE(std::vector<uint8_t>& data, int32_t& pos, int32_t value);
int32_t GetLongBE(const std::vector<uint8_t>& data, int32_t& pos);
void PutIntegerBE(std::vector<uint8_t>& data, int32_t& pos, int16_t value);
int16_t GetIntegerBE(const std::vector<uint8_t>& data, int32_t& pos);

// The text's Latin-1 bytes; a character without a single-byte code raises Overflow (6).
std::string TextToWire(std::string_view text);
// Latin-1 bytes to text.
std::string WireToText(std::string_view bytes);

// The text's bytes and a 0 byte at pos; pos moves past the 0. Raises Overflow for a character
// without a single-byte code and Subscript out of range when the bytes do not fit.
void PutStringBytes(std::vector<uint8_t>& data, int32_t& pos, std::string_view text);
// The bytes from pos up to a 0 byte or the array's end; pos moves past the 0 byte (or to the
// end). An empty array, or pos at or past the end, gives "" and leaves pos.
std::string GetStringBytes(const std::vector<uint8_t>& data, int32_t& pos);
// Makes data exactly the text's bytes and a 0 byte.
void StringToBytes(std::vector<uint8_t>& data, std::string_view text);

// A fixed-width text field of a record: the text left-aligned, cut to width bytes and padded
// with pad. Raises as PutStringBytes.
void PutFixedText(std::vector<uint8_t>& data, int32_t& pos, std::string_view text, int32_t width,
                  uint8_t pad = 0x20);
// A fixed-width text field: up to the first 0 byte, or all width bytes (trailing blanks kept)
// when there is none. Never reads past the field.
std::string GetFixedText(const std::vector<uint8_t>& data, int32_t& pos, int32_t width);

// The first size bytes of a received record, zero-filled where the payload ends early (older
// firmware sends shorter records); bytes beyond size are dropped. A payload that cannot carry
// the 4-byte size field raises Subscript out of range (9) with source.
std::vector<uint8_t> RecordImage(const std::vector<uint8_t>& data, int32_t size, const char* source);

// first taken as unsigned plus second; a result outside 0 .. 2^32 - 1 raises Overflow.
int32_t AddUnsigned(int32_t first, int32_t second);

// Splits complex values into plain real arrays (in-phase and quadrature; magnitude and phase in
// degrees; magnitude in dB and phase in degrees). An empty source leaves both results as they were.
void SplitIQ(std::vector<double>& i, std::vector<double>& q, const std::vector<clsIQ>& values);
void SplitAmpPhase(std::vector<double>& amp, std::vector<double>& phase, const std::vector<clsIQ>& values);
void SplitAmpDBPhase(std::vector<double>& ampDb, std::vector<double>& phase, const std::vector<clsIQ>& values);
// destination becomes a copy of source; an empty source leaves destination as it was.
void CopyIQArray(std::vector<clsIQ>& destination, const std::vector<clsIQ>& source);

// Every character's single-byte code exclusive-or the constant; its own inverse. Kept only so
// the automation service command speaks the same text as its clients; it hides nothing.
// A character without a single-byte code raises Overflow.
std::string ScrambleText(std::string_view text, uint8_t constant);

}  // namespace modVNAFuncs
