#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/clsIQ.h"
#include "platform/Collection.h"
#include "platform/Event.h"

class clsFile;

// A lossless L matching network of up to three ideal elements in a ladder: shunt 1 across the
// measured impedance, then the series element, then shunt 2, designed for one frequency.
//
// Element values: > 0 an inductance in henry, < 0 a capacitance in farad with the sign reversed,
// 0 no element. The sign of the value, not the code in MatchType, decides how an element acts.
class clsMatchCircuit {
 public:
  using Ptr = std::shared_ptr<clsMatchCircuit>;
  using Matches = Collection<Ptr>;

  // Three 4-bit element codes: bits 0-3 shunt 1, 4-7 series, 8-11 shunt 2; 0 none, 1 L, 2 C.
  int32_t MatchType = 0;
  double Shunt1Value = 0;
  double SeriesValue = 0;
  double Shunt2Value = 0;
  // Design frequency in Hz.
  double MatchFrequency = 0;
  // How the design frequency is shown; no part in any calculation.
  double FrequencyScale = 0;
  std::string FrequencyUnit;

  // Raised by Update only.
  Event<> UpdateEvent;

  // ---- the "MatchCircuit" block ----
  // Appends the block named name; saveOptions is the caller's save word, not used here.
  void SaveToFile(clsFile& file, std::string_view name, int32_t saveOptions = 0) const;
  // Reads up to "!MatchCircuit" and returns the block name (empty when the caller consumed the
  // opening line). A block cut short raises "Unexpected End of File" and changes nothing.
  std::string ReadFromFile(clsFile& file);

  // The seven fields; raises nothing.
  void CopyFrom(const clsMatchCircuit& val);
  // "CL-", "-LC", ... for the eight two-element topologies; "" otherwise.
  std::string MatchName() const;
  // The element code at position 0 (shunt 1), 1 (series) or 2 (shunt 2).
  int32_t ComponentType(int16_t componentPosition) const;

  // ---- design at one frequency (Hz) ----
  // Stores the frequency fields, then computes the element values of MatchType that turn zFrom
  // into zTo. False when that topology cannot do it (values may then be partly set).
  bool SetMatch(const clsIQ& zFrom, const clsIQ& zTo, double frequency, double frequencyScale,
                std::string_view frequencyUnit);
  // The workable topologies for zFrom -> zTo, each a new network with its values, in a fixed order.
  Matches GetMatches(const clsIQ& zFrom, const clsIQ& zTo, double frequency, double frequencyScale,
                     std::string_view frequencyUnit) const;

  void Update() { UpdateEvent(); }

  // ---- application to measured impedances (ohm) at the frequencies fd (Hz) ----
  // Each impedance becomes the impedance seen through the network. One point per fd element
  // (at most 32,767, else Overflow); a short data array raises Subscript out of range, frequency
  // 0 with an inductive shunt or a capacitive series element raises Division by zero.
  void MatchComplex(const std::vector<double>& fd, std::vector<clsIQ>& data) const;
  // The same on separate real and imaginary arrays; a step that fails at a point is skipped.
  void MatchData(const std::vector<double>& fd, std::vector<double>& data1, std::vector<double>& data2) const;
};
