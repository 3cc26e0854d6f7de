/*
 * Stands in for the application hooks during a test. It installs itself when constructed and puts
 * the previous hooks back when destroyed, so instances must end in reverse order of creation.
 * Message boxes are recorded and answered from the queue until it runs out, then with the default
 * for their buttons. Indicator and system colours are kept in maps and fall back to 0 and to the
 * default colour.
 */
#include "tests/support/FakeHooks.h"

FakeHooks::FakeHooks() : m_previous(AppHooks()) { SetAppHooks(this); }
FakeHooks::~FakeHooks() { SetAppHooks(m_previous); }

// Every box is recorded, even one answered from the queue. A queued answer is used once and is not
// checked against the buttons offered.
int32_t FakeHooks::ShowMessage(const std::string& prompt, int32_t buttons, const std::string& title) {
  boxes.push_back({prompt, buttons, title});
  if (answers.empty()) return DefaultAnswer(buttons);
  int32_t a = answers.front();
  answers.pop_front();
  return a;
}

// An indicator that was never set reads as colour 0.
uint32_t FakeHooks::IndicatorColour(Indicator which, int index) const {
  auto it = indicators.find({static_cast<int>(which), index});
  return it == indicators.end() ? 0 : it->second;
}

void FakeHooks::SetIndicatorColour(Indicator which, int index, uint32_t colour) {
  indicators[{static_cast<int>(which), index}] = colour;
}

// Only the indexes set in sysColors are overridden; the rest come from DefaultSysColor.
int32_t FakeHooks::SysColor(int index) const {
  auto it = sysColors.find(index);
  return it == sysColors.end() ? DefaultSysColor(index) : it->second;
}
