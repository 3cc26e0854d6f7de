/*
 * Turns key-sending notation into KeyStroke records, and supplies the desktop used when there is
 * no X11 display: it answers every query with nothing and reports dropped keys and clicks only
 * once.
 */
#include "keyboard/Desktop.h"

#include <cctype>
#include <cstdlib>

#include "keyboard/modKibrun.h"

namespace Kibrun {

namespace {

// The length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
size_t SequenceLength(unsigned char lead) {
  // Bytes from 0xF8 up are not lead bytes and count as single stray bytes: 0xE2 gives 3 and 0xFF
  // gives 1.
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::vector<KeyStroke> ParseKeys(std::string_view keys) {
  std::vector<KeyStroke> strokes;
  KeyStroke pending;  // modifiers for the next key
  KeyStroke group;    // modifiers of the open group
  bool inGroup = false;
  // The prefix and group modifiers are OR-ed, and the prefix is cleared after every key; a zero
  // count such as "{LEFT 0}" drops the stroke but still uses up the prefix.
  auto emit = [&](std::string name, std::string character, int count) {
    KeyStroke k;
    k.Shift = pending.Shift || group.Shift;
    k.Control = pending.Control || group.Control;
    k.Alt = pending.Alt || group.Alt;
    k.Name = std::move(name);
    k.Character = std::move(character);
    k.Count = count;
    if (k.Count > 0) strokes.push_back(std::move(k));
    pending = KeyStroke();
  };
  size_t i = 0;
  while (i < keys.size()) {
    const char c = keys[i];
    if (c == '+' || c == '^' || c == '%') {
      (c == '+' ? pending.Shift : c == '^' ? pending.Control : pending.Alt) = true;
      ++i;
    } else if (c == '(' && !inGroup) {
      // Modifiers written just before '(' apply to every key of the group; a nested '(' is an
      // ordinary character.
      group = pending;
      pending = KeyStroke();
      inGroup = true;
      ++i;
    } else if (c == ')' && inGroup) {
      group = KeyStroke();
      inGroup = false;
      ++i;
    } else if (c == '{') {
      // The closing brace is looked for after the first character, so "{}}" is a brace.
      const size_t close = keys.find('}', i + 2);
      if (close == std::string_view::npos) break;
      std::string inside(keys.substr(i + 1, close - i - 1));
      i = close + 1;
      int count = 1;
      // A blank followed by digits is a count, so "{LEFT 3}" gives Name "LEFT" with Count 3. In "{
      // 3}" the blank is at 0, so no count is split off.
      if (const size_t blank = inside.rfind(' '); blank != std::string::npos && blank > 0) {
        const std::string digits = inside.substr(blank + 1);
        if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos) {
          count = std::atoi(digits.c_str());
          inside.resize(blank);
        }
      }
      // A brace holding exactly one UTF-8 character, such as "{+}", yields that character;
      // anything longer becomes an upper-cased key name.
      if (SequenceLength(static_cast<unsigned char>(inside[0])) == inside.size()) emit({}, inside, count);
      else emit(Upper(inside), {}, count);
    } else if (c == '~') {
      emit("ENTER", {}, 1);
      ++i;
    } else {
      // A UTF-8 sequence cut short at the end of the text is clipped to the bytes that remain.
      const size_t n = std::min(SequenceLength(static_cast<unsigned char>(c)), keys.size() - i);
      emit({}, std::string(keys.substr(i, n)), 1);
      i += n;
    }
  }
  return strokes;
}

bool NoDesktop::CursorPos(int32_t& x, int32_t& y) {
  x = 0;
  y = 0;
  return false;
}

void NoDesktop::SayOnce() {
  if (m_said) return;
  m_said = true;
  LogLine("this desktop offers no X11 display: typing into other windows and the pad's clicks are left out");
}

void NoDesktop::SendKeys(const std::string&, bool) { SayOnce(); }

void NoDesktop::PostMouse(WindowHandle, const std::vector<MouseMessage>&) { SayOnce(); }

}  // namespace Kibrun
