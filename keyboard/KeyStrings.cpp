/*
 * Builds the key-sending strings of the free-typing keyboard: the latched modifier prefix followed
 * by a letter (upper-cased by the keyboard's case rule), a quoted symbol, a space or a named edit
 * key. It also splits text on a delimiter.
 */
#include "keyboard/KeyStrings.h"

#include <cctype>

namespace Kibrun {

std::vector<std::string> SplitWords(std::string_view text, std::string_view delimiter) {
  std::vector<std::string> words;
  if (delimiter.empty()) return words;
  size_t start = 0;
  // The loop runs once past the last delimiter so a trailing piece is kept: "a,,b," split on ","
  // gives "a" and "b".
  while (start <= text.size()) {
    size_t at = text.find(delimiter, start);
    if (at == std::string_view::npos) at = text.size();
    if (at > start) words.emplace_back(text.substr(start, at - start));
    start = at + delimiter.size();
  }
  return words;
}

std::string QuoteKey(std::string_view character) {
  static constexpr std::string_view special = "+^%~()[]{}";
  if (character.size() == 1 && special.find(character[0]) != std::string_view::npos)
    return "{" + std::string(character) + "}";
  return std::string(character);
}

std::string KeyString(const AlphaKeys& keys, std::string_view text) {
  std::string prefix;
  if (keys.Shift()) prefix += '+';
  if (keys.Control()) prefix += '^';
  if (keys.Alt()) prefix += '%';
  return prefix + std::string(text);
}

std::string LetterKeys(const AlphaKeys& keys, int index) {
  std::string letter = AlphaKeys::Letter(index);
  if (letter.empty()) return {};
  if (keys.UpperCase())
    for (char& c : letter) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return KeyString(keys, letter);
}

std::string SymbolKeys(const AlphaKeys& keys, int index) {
  if (!AlphaKeys::IsSymbolKey(index)) return {};
  // ShiftOn picks which symbol is sent, and QuoteKey then braces it, so a "+" symbol arrives as
  // "{+}" behind any prefix.
  const std::string symbol = keys.ShiftOn() ? AlphaKeys::ShiftedSymbol(index) : AlphaKeys::UnshiftedSymbol(index);
  return KeyString(keys, QuoteKey(symbol));
}

std::string SpaceKeys(const AlphaKeys& keys) { return KeyString(keys, " "); }

std::string EditKeys(const AlphaKeys& keys, EditKey key) {
  switch (key) {
    case EditKey::Back: return KeyString(keys, "{BS}");
    case EditKey::Delete: return KeyString(keys, "{DEL}");
    case EditKey::Home: return KeyString(keys, "{HOME}");
    case EditKey::End: return KeyString(keys, "{END}");
    case EditKey::Left: return KeyString(keys, "{LEFT}");
    case EditKey::Right: return KeyString(keys, "{RIGHT}");
    // Shift is held only for End, after Home, which selects from the start of the line to its end.
    case EditKey::SelectAll: return KeyString(keys, "{HOME}+{END}");
    case EditKey::Erase: return KeyString(keys, "{HOME}+{END}{DEL}");
  }
  return {};
}

}  // namespace Kibrun
