#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/simrecords/SimDut.h"
#include "tools/vnasim/SimInstrument.h"

// The instrument's file store and the server of its ASCII file protocol on one channel: each
// command line the host sends gets one reply, the command word, the result lines and "OK";
// a failed command answers "ERROR" and its reason in the second line.
class SimFileStore {
 public:
  struct File {
    std::vector<uint8_t> data;
    uint16_t date = 0;  // FAT layouts
    uint16_t time = 0;
    std::string attributes = "20";
  };

  // Serves the channel of that port on the instrument.
  SimFileStore(SimInstrument& instrument, int32_t port);
  // Not attached to a channel: Reply alone (tests of the server's answers).
  SimFileStore() = default;
  SimFileStore(const SimFileStore&) = delete;
  SimFileStore& operator=(const SimFileStore&) = delete;

  // Names are kept in upper case, as the instrument reports them.
  std::map<std::string, File> Files;
  // Protocol version reported to FATT.
  int32_t Version = 5;
  // Bytes the store holds in all.
  int64_t Capacity = 4 * 1024 * 1024;
  // Each reply line goes out as its own message.
  bool LinePerMessage = false;
  // Directory entries without the time field.
  bool FourFieldEntries = false;
  // Commands are taken but never answered.
  bool Silent = false;
  // Every command line received, in order.
  std::vector<std::string> Commands;

  // Puts in a file under the name (upper-cased), dated 2024-03-15 12:30:42.
  void Put(const std::string& name, std::vector<uint8_t> data);
  std::vector<uint8_t> Content(const std::string& name) const;
  bool Has(const std::string& name) const;
  // A few files of several sizes: empty, small text, a size that is an exact multiple of the
  // host's default read size (32768), and one spanning several reads.
  void AddDefaultFiles();
  // The instrument's own calibration files for the measurement's error terms (DETIQA.CAL,
  // DETIQB.CAL and the 18 port-calibration files; see SimCalibrationFiles), replacing files of
  // those names.
  void AddCalibrationFiles(const simrecords::SimMeasurement& m);
  int64_t FreeBytes() const;
  bool FileOpen() const { return !m_openName.empty(); }

  // The reply to one command line (without its CR LF), lines joined by CR LF, no CR LF at the end.
  std::string Reply(const std::string& line);

  static uint16_t FatDate(int32_t year, int32_t month, int32_t day);
  static uint16_t FatTime(int32_t hour, int32_t minute, int32_t second);

 private:
  void OnText(const std::string& text);
  void Answer(const std::string& reply);

  SimInstrument* m_instrument = nullptr;
  int32_t m_port = 0;
  std::string m_pending;
  std::string m_openName;
  bool m_openForWrite = false;
  size_t m_position = 0;
};

// Pattern bytes for test files: byte i of a file of that seed.
std::vector<uint8_t> SimPattern(size_t size, uint32_t seed);
