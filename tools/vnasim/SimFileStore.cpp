/*
 * Simulates the instrument's file store and the ASCII line protocol that works on it. Files maps
 * upper-cased names to data, a FAT date and time and attributes. The constructor registers OnText
 * for the port; OnText splits the incoming text at CR LF, records each line in Commands and,
 * unless Silent, answers it through Reply and Answer. Reply runs one command against Files and the
 * single open file (m_openName, m_openForWrite, m_position), and every answer ends with OK, after
 * an ERROR line on failure. SimPattern supplies repeatable filler data for the default files.
 */
#include "tools/vnasim/SimFileStore.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "tools/simrecords/SimCalFiles.h"

namespace {

const std::string kCrLf = "\r\n";

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// digits pads with zeros and 0 means no padding, so Hex(255) is "FF" and Hex(255, 4) is "00FF".
std::string Hex(uint64_t v, int digits = 0) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(v));
  return buf;
}

// At most 16 digits are accepted, which always fit in 64 bits; an empty string or any non-hex
// character fails, leaving v with a partial value.
bool ParseHex(const std::string& s, uint64_t& v) {
  if (s.empty() || s.size() > 16) return false;
  v = 0;
  for (char c : s) {
    int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
            : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
            : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                                                        : -1;
    if (d < 0) return false;
    v = v * 16 + static_cast<uint64_t>(d);
  }
  return true;
}

// Splits on single spaces only and drops empty words, so "FREAD  10" gives two words; a tab stays
// inside a word.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < line.size()) {
    size_t end = line.find(' ', pos);
    if (end == std::string::npos) end = line.size();
    if (end > pos) out.push_back(line.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

// An answer echoes the command word, then an optional result line, then OK: Ok("FCLOSE") is
// "FCLOSE\r\nOK".
std::string Ok(const std::string& word, const std::string& result = {}) {
  return result.empty() ? word + kCrLf + "OK" : word + kCrLf + result + kCrLf + "OK";
}

// Failures still end in OK, after an ERROR line carrying the code and reason.
std::string Fail(const std::string& word, const std::string& reason) {
  return word + kCrLf + "ERROR " + reason + kCrLf + "OK";
}

}  // namespace

// A linear congruential sequence started from seed, keeping the top byte of each step, so the same
// size and seed always give the same bytes.
std::vector<uint8_t> SimPattern(size_t size, uint32_t seed) {
  std::vector<uint8_t> out(size);
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1664525u + 1013904223u;
    out[i] = static_cast<uint8_t>(x >> 24);
  }
  return out;
}

SimFileStore::SimFileStore(SimInstrument& instrument, int32_t port) : m_instrument(&instrument), m_port(port) {
  instrument.AsciiHandlers[port] = [this](const std::string& text) { OnText(text); };
}

// Packs the year as an offset from 1980 into bits 9 and up, the month into bits 5 to 8 and the day
// into bits 0 to 4.
uint16_t SimFileStore::FatDate(int32_t year, int32_t month, int32_t day) {
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

// Seconds are stored halved, so 40 and 41 seconds both encode as 20.
uint16_t SimFileStore::FatTime(int32_t hour, int32_t minute, int32_t second) {
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

// Names are upper-cased and an existing file is overwritten but keeps its attributes; every file
// Put stores gets the same fixed date and time.
void SimFileStore::Put(const std::string& name, std::vector<uint8_t> data) {
  File& f = Files[Upper(name)];
  f.data = std::move(data);
  f.date = FatDate(2024, 3, 15);
  f.time = FatTime(12, 30, 42);
}

std::vector<uint8_t> SimFileStore::Content(const std::string& name) const {
  auto it = Files.find(Upper(name));
  return it == Files.end() ? std::vector<uint8_t>() : it->second.data;
}

bool SimFileStore::Has(const std::string& name) const { return Files.count(Upper(name)) != 0; }

void SimFileStore::AddDefaultFiles() {
  const std::string readme = "Simulated instrument file store.\r\nFiles of several sizes for the link tests.\r\n";
  Put("README.TXT", std::vector<uint8_t>(readme.begin(), readme.end()));
  Put("EMPTY.DAT", {});
  Put("PCALA1.CAL", SimPattern(1000, 1));
  Put("GENPWR.CAL", SimPattern(32768, 2));
  Put("APP000.VFW", SimPattern(70000, 3));
}

void SimFileStore::AddCalibrationFiles(const simrecords::SimMeasurement& m) {
  for (auto& [name, data] : simrecords::SimCalibrationFiles(m)) Put(name, std::move(data));
}

// Capacity minus the sizes of all files, never below 0.
int64_t SimFileStore::FreeBytes() const {
  int64_t used = 0;
  for (const auto& [name, f] : Files) used += static_cast<int64_t>(f.data.size());
  return std::max<int64_t>(0, Capacity - used);
}

// Text may arrive in pieces; whatever follows the last CR LF waits in m_pending. Lines are logged
// in Commands even when Silent suppresses the answer.
void SimFileStore::OnText(const std::string& text) {
  m_pending += text;
  size_t end;
  while ((end = m_pending.find(kCrLf)) != std::string::npos) {
    std::string line = m_pending.substr(0, end);
    m_pending.erase(0, end + 2);
    Commands.push_back(line);
    if (Silent) continue;
    Answer(Reply(line));
  }
}

void SimFileStore::Answer(const std::string& reply) {
  if (!m_instrument) return;
  // With LinePerMessage each CR LF separated line goes out as its own message: "FCLOSE\r\nOK"
  // becomes two sends.
  if (!LinePerMessage) {
    m_instrument->SendAscii(m_port, reply);
    return;
  }
  size_t pos = 0;
  for (;;) {
    size_t end = reply.find(kCrLf, pos);
    m_instrument->SendAscii(m_port, reply.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    if (end == std::string::npos) break;
    pos = end + 2;
  }
}

std::string SimFileStore::Reply(const std::string& line) {
  const std::vector<std::string> w = Words(line);
  // An empty or all-space line fails with an empty command word.
  if (w.empty()) return Fail("", "1 NO COMMAND");
  const std::string word = Upper(w[0]);
  uint64_t v = 0;

  if (word == "FATT") return Ok(word, Hex(static_cast<uint64_t>(Version)) + " VNAFS");
  if (word == "FFREESPACE") return Ok(word, Hex(static_cast<uint64_t>(FreeBytes())));
  if (word == "FDIR") {
    std::string result;
    for (const auto& [name, f] : Files) {
      if (!result.empty()) result += kCrLf;
      // Each entry is name, size, date, time and attributes, with numbers in hex; FourFieldEntries
      // drops the time.
      result += name + " " + Hex(f.data.size()) + " " + Hex(f.date, 4);
      if (!FourFieldEntries) result += " " + Hex(f.time, 4);
      result += " " + f.attributes;
    }
    return Ok(word, result);
  }
  if (word == "FOPEN") {
    // The mode is hex: 1 opens an existing file for reading, 0xA creates or empties one, 0x6
    // creates only a new one. A syntax failure here leaves any earlier open file in place; past
    // this check the open file is cleared first, so a failed open leaves none.
    if (w.size() != 3 || !ParseHex(w[2], v)) return Fail(word, "1 SYNTAX");
    const std::string name = Upper(w[1]);
    const bool exists = Files.count(name) != 0;
    m_openName.clear();
    if (v == 1) {
      if (!exists) return Fail(word, "2 FILE NOT FOUND");
      m_openForWrite = false;
    } else if (v == 0xA || v == 0x6) {
      if (exists && v == 0x6) return Fail(word, "3 FILE EXISTS");
      Put(name, {});
      m_openForWrite = true;
    } else {
      return Fail(word, "1 SYNTAX");
    }
    m_openName = name;
    m_position = 0;
    return Ok(word);
  }
  if (word == "FREAD") {
    if (w.size() != 2 || !ParseHex(w[1], v)) return Fail(word, "1 SYNTAX");
    if (m_openName.empty()) return Fail(word, "4 NO FILE OPEN");
    const std::vector<uint8_t>& data = Files[m_openName].data;
    // The count is clamped to what lies after m_position, and is 0 when the position is past the
    // end. The reply is the bytes as hex pairs and their 16-bit sum: bytes 01 and FF give "01FF
    // 0100".
    const size_t n = std::min<size_t>(static_cast<size_t>(v), data.size() - std::min(m_position, data.size()));
    std::string hex;
    uint32_t sum = 0;
    hex.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
      uint8_t b = data[m_position + i];
      hex += Hex(b, 2);
      sum += b;
    }
    m_position += n;
    return Ok(word, hex + " " + Hex(sum & 0xFFFF, 4));
  }
  if (word == "FWRITE") {
    // Data must be an even-length hex string and the checksum must equal the low 16 bits of the
    // byte sum. Bytes are appended at the end of the file, not at m_position, and only as many as
    // FreeBytes allows: 3 bytes with 2 free append 2 and reply "2".
    if (w.size() != 3 || w[1].size() % 2 != 0) return Fail(word, "1 SYNTAX");
    if (m_openName.empty() || !m_openForWrite) return Fail(word, "4 NO FILE OPEN");
    std::vector<uint8_t> bytes;
    uint32_t sum = 0;
    for (size_t i = 0; i < w[1].size(); i += 2) {
      if (!ParseHex(w[1].substr(i, 2), v)) return Fail(word, "1 SYNTAX");
      bytes.push_back(static_cast<uint8_t>(v));
      sum += static_cast<uint32_t>(v);
    }
    if (!ParseHex(w[2], v) || v != (sum & 0xFFFF)) return Fail(word, "5 CHECKSUM");
    const size_t fits = std::min<size_t>(bytes.size(), static_cast<size_t>(FreeBytes()));
    std::vector<uint8_t>& data = Files[m_openName].data;
    data.insert(data.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(fits));
    return Ok(word, Hex(fits));
  }
  if (word == "FCLOSE") {
    m_openName.clear();
    return Ok(word);
  }
  if (word == "FDEL") {
    if (w.size() != 2) return Fail(word, "1 SYNTAX");
    if (Files.erase(Upper(w[1])) == 0) return Fail(word, "2 FILE NOT FOUND");
    return Ok(word);
  }
  if (word == "FFORMAT") {
    // The format needs the argument 0x56, then deletes every file and closes the open one.
    if (w.size() != 2 || !ParseHex(w[1], v) || v != 0x56) return Fail(word, "1 SYNTAX");
    Files.clear();
    m_openName.clear();
    return Ok(word);
  }
  if (word == "FSEEK") {
    // Any position is accepted, even past the end, where FREAD then returns no bytes.
    if (w.size() != 2 || !ParseHex(w[1], v) || m_openName.empty()) return Fail(word, "1 SYNTAX");
    m_position = static_cast<size_t>(v);
    return Ok(word);
  }
  if (word == "FTRUNK") {
    if (w.size() != 2 || !ParseHex(w[1], v) || m_openName.empty()) return Fail(word, "1 SYNTAX");
    std::vector<uint8_t>& data = Files[m_openName].data;
    // Only shortens: a length at or above the size leaves the file as it is.
    if (v < data.size()) data.resize(static_cast<size_t>(v));
    return Ok(word);
  }
  if (word == "FINFO") {
    // Without a name the answer is capacity and free space; with a name it is the upper-cased name
    // and that file's size.
    if (w.size() == 1) return Ok(word, Hex(static_cast<uint64_t>(Capacity)) + " " + Hex(static_cast<uint64_t>(FreeBytes())));
    auto it = Files.find(Upper(w[1]));
    if (it == Files.end()) return Fail(word, "2 FILE NOT FOUND");
    return Ok(word, it->first + " " + Hex(it->second.data.size()));
  }
  return Fail(word, "1 UNKNOWN COMMAND");
}
