#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "instrument/clsVNASweepParameter.h"
#include "platform/Collection.h"

// What the add-parameter dialog lists: which parameters it offers and the texts of their rows.
namespace AddParameter {

// "Freq", "Level", "Gain", "Voltage", "Current", "Port", "Rate", "BW" for kinds 1 to 8, "?" else.
std::string TypeText(int32_t parameterType);

// Outside the diagnostic mode only parameters that can be held fixed, are not flagged &H10 and
// are not the generator port are offered.
bool Offered(const clsVNASweepParameter& par, bool debugMode);

struct Row {
  SweepParameterPtr par;  // the collection's own object
  std::string parameter, type;
  std::string primary, handle;  // diagnostic mode only: "V" when settable; the handle in hex
};
// The rows in collection order.
std::vector<Row> Rows(const Collection<SweepParameterPtr>& params, bool debugMode);

}  // namespace AddParameter
