#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The automation service command's scrambler constant and its three keywords. They come from the
// settings file (section kSection), not from the program: with no keywords set every service
// function is off. The scrambling only keeps the command's text compatible with existing
// clients; it is not access control and protects nothing.
class ServiceKeys {
 public:
  static constexpr const char* kSection = "Service";
  static constexpr const char* kConstantKey = "Constant";
  static constexpr const char* kKeywordKeys[3] = {"Temperatures", "SelfTest", "Reboot"};

  // The service functions, in the order of the keywords.
  enum Function : int32_t { None = 0, Temperatures = 1, SelfTest = 2, Reboot = 3 };

  // Takes the values as read from the settings file: the constant 0..255 and the three plain
  // keywords (an empty keyword switches its function off). A constant outside 0..255 raises
  // Overflow; a keyword with a blank, or one given twice, raises Invalid procedure call (5),
  // since it could never be told apart in a command line. Nothing changes when it raises.
  void Configure(int32_t constant, std::string_view temperatures, std::string_view selfTest,
                 std::string_view reboot);

  // Configures from the settings file's section "Service": "Constant" (a decimal number, 0 when
  // missing) and the keywords "Temperatures", "SelfTest" and "Reboot". Entries that cannot be used
  // leave every function off; the reason goes to the debug log. Raises nothing.
  void LoadSettings();

  uint8_t Constant() const { return m_constant; }
  // True when at least one keyword is set.
  bool Enabled() const;
  // The text passed through the scrambler with this constant.
  std::string Scramble(std::string_view text) const;
  // The stored scrambled keyword of a function; empty when that function is off.
  const std::string& ScrambledKeyword(Function f) const;
  // The function whose scrambled keyword equals the scrambled word exactly (with case); None when
  // no keyword matches or the word is empty.
  Function Match(std::string_view scrambledWord) const;

 private:
  uint8_t m_constant = 0;
  std::array<std::string, 3> m_scrambled;
};
