/*
 * Moves big-endian integers and Latin-1 texts in and out of byte arrays through a position passed
 * by reference. Each put or get checks its range with CheckRange before touching a byte and
 * advances the position only after the field is done. Text crossing the wire goes through
 * TextToWire, which refuses characters without a single-byte code, and comes back through
 * WireToText. Further helpers pad received records to a fixed size, add unsigned 32-bit words with
 * an overflow check, split complex arrays into real ones and exclusive-or texts.
 */
#include "instrument/modVNAFuncs.h"

#include <algorithm>

#include "platform/Error.h"
#include "platform/Numeric.h"
#include "platform/Text.h"

namespace modVNAFuncs {

namespace {

// Raises the index error unless [pos, pos + width) lies inside an array of size bytes.
void CheckRange(size_t size, int32_t pos, int64_t width, const char* source) {
  // Widening to 64 bits keeps pos + width from wrapping, so a pos near the int32 maximum still
  // fails the check instead of passing it.
  if (pos < 0 || static_cast<int64_t>(pos) + width > static_cast<int64_t>(size))
    throw Error::Runtime(RtErr::SubscriptOutOfRange, source);
}

}  // namespace

int32_t SwapLong(int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  // For example, 0x12345678 becomes 0x78563412. Shifting the unsigned copy keeps the sign bit from
  // spreading on the right shifts.
  v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
  return static_cast<int32_t>(v);
}

int16_t SwapInteger(int16_t value) {
  uint16_t v = static_cast<uint16_t>(value);
  return static_cast<int16_t>(static_cast<uint16_t>((v >> 8) | (v << 8)));
}

void PutLongBE(std::vector<uint8_t>& data, int32_t& pos, int32_t value) {
  CheckRange(data.size(), pos, 4, "modVNAFuncs.PutLongBE");
  uint32_t v = static_cast<uint32_t>(value);
  uint8_t* p = data.data() + pos;
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
  pos += 4;
}

int32_t GetLongBE(const std::vector<uint8_t>& data, int32_t& pos) {
  CheckRange(data.size(), pos, 4, "modVNAFuncs.GetLongBE");
  const uint8_t* p = data.data() + pos;
  // Each byte is widened to uint32_t before shifting, so the top byte's shift by 24 stays
  // unsigned.
  uint32_t v = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  pos += 4;
  return static_cast<int32_t>(v);
}

void PutIntegerBE(std::vector<uint8_t>& data, int32_t& pos, int16_t value) {
  CheckRange(data.size(), pos, 2, "modVNAFuncs.PutIntegerBE");
  uint16_t v = static_cast<uint16_t>(value);
  data[static_cast<size_t>(pos)] = static_cast<uint8_t>(v >> 8);
  data[static_cast<size_t>(pos) + 1] = static_cast<uint8_t>(v);
  pos += 2;
}

int16_t GetIntegerBE(const std::vector<uint8_t>& data, int32_t& pos) {
  CheckRange(data.size(), pos, 2, "modVNAFuncs.GetIntegerBE");
  uint16_t v = static_cast<uint16_t>((data[static_cast<size_t>(pos)] << 8) | data[static_cast<size_t>(pos) + 1]);
  pos += 2;
  return static_cast<int16_t>(v);
}

std::string TextToWire(std::string_view text) {
  std::string bytes = Utf8ToLatin1(text);
  // The conversion marks every character beyond Latin-1 with "?": more of them than the text
  // itself holds means one had no single-byte code.
  if (std::count(bytes.begin(), bytes.end(), '?') != std::count(text.begin(), text.end(), '?'))
    throw Error::Runtime(RtErr::Overflow, "modVNAFuncs");
  return bytes;
}

std::string WireToText(std::string_view bytes) { return Latin1ToUtf8(bytes); }

void PutStringBytes(std::vector<uint8_t>& data, int32_t& pos, std::string_view text) {
  std::string bytes = TextToWire(text);
  // The range covers the bytes plus the trailing 0. It is checked after conversion, so an
  // unconvertible text raises Overflow first and nothing is written.
  CheckRange(data.size(), pos, static_cast<int64_t>(bytes.size()) + 1, "modVNAFuncs.PutStringBytes");
  std::copy(bytes.begin(), bytes.end(), data.begin() + pos);
  data[static_cast<size_t>(pos) + bytes.size()] = 0;
  pos += static_cast<int32_t>(bytes.size()) + 1;
}

std::string GetStringBytes(const std::vector<uint8_t>& data, int32_t& pos) {
  if (data.empty()) return {};
  // The order matters: an empty array returns "" even for a negative pos, while a non-empty one
  // raises on it.
  if (pos < 0) throw Error::Runtime(RtErr::SubscriptOutOfRange, "modVNAFuncs.GetStringBytes");
  size_t start = static_cast<size_t>(pos);
  if (start >= data.size()) return {};
  auto end = std::find(data.begin() + pos, data.end(), uint8_t{0});
  std::string bytes(data.begin() + pos, end);
  pos = static_cast<int32_t>(end - data.begin());
  // Without a 0 byte, pos lands on data.size(), so a further call returns "" and leaves pos there.
  if (end != data.end()) ++pos;
  return WireToText(bytes);
}

void StringToBytes(std::vector<uint8_t>& data, std::string_view text) {
  std::string bytes = TextToWire(text);
  data.assign(bytes.begin(), bytes.end());
  data.push_back(0);
}

void PutFixedText(std::vector<uint8_t>& data, int32_t& pos, std::string_view text, int32_t width, uint8_t pad) {
  std::string bytes = TextToWire(text);
  CheckRange(data.size(), pos, width, "modVNAFuncs.PutFixedText");
  // resize both cuts a longer text and pads a shorter one: "AB" at width 4 with pad 0x20 becomes
  // "AB  ".
  bytes.resize(static_cast<size_t>(width), static_cast<char>(pad));
  std::copy(bytes.begin(), bytes.end(), data.begin() + pos);
  pos += width;
}

std::string GetFixedText(const std::vector<uint8_t>& data, int32_t& pos, int32_t width) {
  CheckRange(data.size(), pos, width, "modVNAFuncs.GetFixedText");
  auto first = data.begin() + pos;
  auto last = first + width;
  std::string bytes(first, std::find(first, last, uint8_t{0}));
  pos += width;
  return WireToText(bytes);
}

std::vector<uint8_t> RecordImage(const std::vector<uint8_t>& data, int32_t size, const char* source) {
  constexpr size_t kSizeField = 4;
  if (data.size() < kSizeField)
    throw Error(RtErr::SubscriptOutOfRange, source,
                "Subscript out of range: a record needs at least its " + std::to_string(kSizeField) +
                    "-byte size field, the payload holds " + std::to_string(data.size()));
  // size alone sets the image length; the payload's own size field is only required to be present,
  // never read here.
  const size_t n = static_cast<size_t>(size);
  // Copying min(size, payload length) bytes and then resizing zero-fills the rest: a 10-byte
  // payload with size 16 gives the 10 bytes and six zeros.
  std::vector<uint8_t> image(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min(n, data.size())));
  image.resize(n, 0);
  return image;
}

int32_t AddUnsigned(int32_t first, int32_t second) {
  constexpr uint32_t kTop = 0x80000000u;
  // Flipping the top bit maps 0 .. 2^32 - 1 onto the signed range, so a signed-range check on the
  // sum acts as the unsigned one. For example, first 0xFFFFFFFF becomes 0x7FFFFFFF, and adding 1
  // then leaves the range.
  int32_t flipped = static_cast<int32_t>(static_cast<uint32_t>(first) ^ kTop);
  int32_t sum = AddI32(flipped, second);
  // Flipping the top bit back turns the shifted sum into the unsigned result's bit pattern.
  return static_cast<int32_t>(static_cast<uint32_t>(sum) ^ kTop);
}

namespace {

template <class First, class Second>
void Split(std::vector<double>& a, std::vector<double>& b, const std::vector<clsIQ>& values, First first,
           Second second) {
  // On empty input the outputs keep their old size and contents; otherwise both are resized to
  // match values before filling.
  if (values.empty()) return;
  a.resize(values.size());
  b.resize(values.size());
  for (size_t k = 0; k < values.size(); ++k) {
    a[k] = first(values[k]);
    b[k] = second(values[k]);
  }
}

}  // namespace

void SplitIQ(std::vector<double>& i, std::vector<double>& q, const std::vector<clsIQ>& values) {
  Split(i, q, values, [](const clsIQ& v) { return v.IVal; }, [](const clsIQ& v) { return v.QVal; });
}

void SplitAmpPhase(std::vector<double>& amp, std::vector<double>& phase, const std::vector<clsIQ>& values) {
  Split(amp, phase, values, [](const clsIQ& v) { return v.Amp(); }, [](const clsIQ& v) { return v.Phi180(); });
}

void SplitAmpDBPhase(std::vector<double>& ampDb, std::vector<double>& phase, const std::vector<clsIQ>& values) {
  Split(ampDb, phase, values, [](const clsIQ& v) { return v.AmpDB(); }, [](const clsIQ& v) { return v.Phi180(); });
}

void CopyIQArray(std::vector<clsIQ>& destination, const std::vector<clsIQ>& source) {
  if (source.empty()) return;
  destination = source;
}

std::string ScrambleText(std::string_view text, uint8_t constant) {
  std::string bytes = TextToWire(text);
  for (char& c : bytes) c = static_cast<char>(static_cast<uint8_t>(c) ^ constant);
  return WireToText(bytes);
}

}  // namespace modVNAFuncs
