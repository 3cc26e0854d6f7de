/*
 * Validates a service constant and three keywords, stores each keyword only in scrambled form, and
 * answers which function a scrambled word names. Configure checks every input before it assigns
 * any member. LoadSettings feeds Configure the values from the settings file and falls back to an
 * all-off object on any Error.
 */
#include "instrument/ServiceKeys.h"

#include "foundation/modMain.h"
#include "foundation/modSettings.h"
#include "instrument/modVNAFuncs.h"
#include "platform/Error.h"

void ServiceKeys::Configure(int32_t constant, std::string_view temperatures, std::string_view selfTest,
                            std::string_view reboot) {
  if (constant < 0 || constant > 255) throw Error::Runtime(RtErr::Overflow, "ServiceKeys.Configure");
  const std::string_view plain[3] = {temperatures, selfTest, reboot};
  std::array<std::string, 3> scrambled;
  for (int k = 0; k < 3; ++k) {
    if (plain[k].find(' ') != std::string_view::npos)
      throw Error::Runtime(RtErr::InvalidCall, "ServiceKeys.Configure");
    // Only non-empty keywords are compared, so any number of functions may be off at once; for
    // example "a","","a" raises, while "","","" does not.
    for (int j = 0; j < k; ++j)
      if (!plain[k].empty() && plain[k] == plain[j]) throw Error::Runtime(RtErr::InvalidCall, "ServiceKeys.Configure");
    scrambled[static_cast<size_t>(k)] = modVNAFuncs::ScrambleText(plain[k], static_cast<uint8_t>(constant));
  }
  // The members are assigned only after all three keywords have passed, so a raise leaves the
  // previous configuration intact.
  m_constant = static_cast<uint8_t>(constant);
  m_scrambled = std::move(scrambled);
}

bool ServiceKeys::Enabled() const {
  for (const std::string& k : m_scrambled)
    if (!k.empty()) return true;
  return false;
}

std::string ServiceKeys::Scramble(std::string_view text) const { return modVNAFuncs::ScrambleText(text, m_constant); }

const std::string& ServiceKeys::ScrambledKeyword(Function f) const {
  static const std::string none;
  if (f < Temperatures || f > Reboot) return none;
  // The Function values start at 1, so Temperatures maps to slot 0 and Reboot to slot 2.
  return m_scrambled[static_cast<size_t>(f - 1)];
}

ServiceKeys::Function ServiceKeys::Match(std::string_view scrambledWord) const {
  // Rejecting the empty word first keeps it from matching the empty slot of a function that is
  // switched off.
  if (scrambledWord.empty()) return None;
  for (int k = 0; k < 3; ++k)
    if (m_scrambled[static_cast<size_t>(k)] == scrambledWord) return static_cast<Function>(k + 1);
  return None;
}

void ServiceKeys::LoadSettings() {
  // Any Error from reading or configuring resets the whole object to its defaults, so every
  // function ends up off rather than partly configured.
  try {
    const std::string constant = GetIniSetting(kAppTitle, kSection, kConstantKey);
    // A missing entry gives constant 0; a non-numeric one raises inside SettingToLng and lands in
    // the catch.
    const int32_t value = constant.empty() ? 0 : SettingToLng(constant);
    Configure(value, GetIniSetting(kAppTitle, kSection, kKeywordKeys[0]),
              GetIniSetting(kAppTitle, kSection, kKeywordKeys[1]), GetIniSetting(kAppTitle, kSection, kKeywordKeys[2]));
  } catch (const Error& e) {
    *this = ServiceKeys();
    LogErrorReport(e.Number, e.Description, "ServiceKeys.LoadSettings");
  }
}
