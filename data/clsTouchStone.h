#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/clsIQ.h"
#include "data/clsIQData.h"
#include "platform/Collection.h"
#include "platform/DateTime.h"

class clsFile;

// One Touchstone file's worth of data: a labelled header, the option-line settings and the data
// sets ("S11", "S21", ...), each a clsIQData with one complex value and one frequency (Hz) per
// point. Writes *.s1p, *.s2p, *.sNp files (and comma- or blank-separated text through Delim);
// reads them back, as well as the files of other tools and segment files (extension "HP...").
//
// Refusals and malformed files raise ObjectErrorBase + 0 with source "clsTouchStone"; a missing
// file raises ObjectErrorBase + 10 with source "TouchStone". A read that fails leaves the object
// as it was; a refused write creates no file.
class clsTouchStone {
 public:
  using DataSets = Collection<clsIQData::Ptr>;
  // The question asked before an existing file is replaced: prompt, MsgBox buttons, title ->
  // MsgBox answer. Defaults to the core's ShowMessage.
  using AskFunction = std::function<int32_t(const std::string&, int32_t, const std::string&)>;

  clsTouchStone();

  // Full name of the file last written or read.
  std::string FileName;
  // "! Name" header line.
  std::string Name;
  // "! Measurement" header line; a read sets it to the file's base name first.
  std::string Comment;
  // Time of the measurement; 0 means not set (the writer then puts the current time).
  DateValue DateTime = 0;
  // Header values carried between files and callers; 0 means absent.
  double OffsetMin = 0;
  double OffsetMax = 0;
  int32_t PathType = 0;
  int32_t AntSwitch = 0;
  // Reference impedance of the values in the sets (ohm).
  std::optional<clsIQ> Zo;
  // The sets in file column order; the reader keys each by its name.
  std::shared_ptr<DataSets> IQData;

  // Option line: "RI", "MA" or "DB"; "S", "Y", "Z", "H" or "G"; "HZ", "KHZ", "MHZ" or "GHZ".
  std::string ParameterFormat;
  std::string ParameterType;
  std::string ParameterUnit;
  // Reference resistance of the file (the option line's R), ohm.
  std::optional<clsIQ> ZoFile;
  // Column delimiter of written lines.
  std::string Delim = "\t";

  AskFunction Ask;

  // Converts the sets (data, or IQData when none) in place into what the option line announces
  // and writes the file. Nothing happens for no sets; a declined overwrite is no error.
  void SaveToTouchstone2(const std::string& fileName, DataSets* data = nullptr, const std::string& header = {});
  // Writes IQData resampled onto nrPoints frequencies from fromFrequency to toFrequency (Hz).
  void SaveToTouchstone(const std::string& path, const std::string& fileName, double fromFrequency,
                        double toFrequency, double nrPoints, const std::string& header = {});
  // Reads the file named fileName, in the folder path when path is not empty. The sets come out
  // as S-parameters in real and imaginary parts against Zo = 50 ohm, frequencies in Hz.
  void ReadTouchTone(const std::string& path, const std::string& fileName);

 private:
  // confirmed: the overwrite question has been answered already.
  void Save(const std::string& fileName, DataSets* data, const std::string& header, bool confirmed);
  // True when the file may be written: it does not exist, or the answer is Yes.
  bool MayWrite(clsFile& file);
  void ReadTouchstoneFile(clsFile& file);
  void ReadSegmentFile(clsFile& file);
};
