/*
 * Decides which sweep parameters the add-parameter dialog lists and builds the text of each row,
 * with extra columns in the diagnostic mode.
 */
#include "panels/AddParameterRules.h"

#include "foundation/modHelpers.h"

namespace AddParameter {

std::string TypeText(int32_t parameterType) {
  static const char* const kTexts[] = {"Freq", "Level", "Gain", "Voltage", "Current", "Port", "Rate", "BW"};
  // Only the low byte is the kind: 0x103 gives kind 3, which is "Gain".
  const int32_t kind = parameterType & 0xFF;
  return kind >= 1 && kind <= 8 ? kTexts[kind - 1] : "?";
}

bool Offered(const clsVNASweepParameter& par, bool debugMode) {
  if (debugMode) return true;
  if (par.flags() & 0x10) return false;
  if (!(par.ParameterType & clsVNASweepParameter::kSettable)) return false;
  return par.Name != "VNA_GENPORT";
}

std::vector<Row> Rows(const Collection<SweepParameterPtr>& params, bool debugMode) {
  std::vector<Row> rows;
  for (const SweepParameterPtr& p : params) {
    if (!p || !Offered(*p, debugMode)) continue;
    Row r{p, p->FriendlyName(), TypeText(p->ParameterType), {}, {}};
    if (debugMode) {
      // Outside the diagnostic mode, primary and handle stay empty.
      r.primary = (p->ParameterType & clsVNASweepParameter::kSettable) ? "V" : "";
      r.handle = HexStr(p->Handle);
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

}  // namespace AddParameter
