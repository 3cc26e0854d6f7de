#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/AppHooks.h"

// Records what the core asked of the screen; answers boxes from a queue (default: first button).
// Installs itself for its lifetime.
class FakeHooks : public IAppHooks {
 public:
  FakeHooks();
  ~FakeHooks() override;

  int32_t ShowMessage(const std::string& prompt, int32_t buttons, const std::string& title) override;
  // Answers from inputs (empty when none is queued) and records the question in inputBoxes.
  std::string InputBox(const std::string& prompt, const std::string& title, const std::string& defaultText) override {
    inputBoxes.push_back({prompt, 0, title + "|" + defaultText});
    if (inputs.empty()) return {};
    std::string a = inputs.front();
    inputs.pop_front();
    return a;
  }
  void Beep() override { ++beeps; }
  void SetBusyCursor(bool busy) override { busyCursor = busy; }
  bool BusyCursor() const override { return busyCursor; }
  void AppendDebugText(const std::string& text) override { debugLines.push_back(text); }
  void ClearDebugText() override { debugLines.clear(); }
  uint32_t IndicatorColour(Indicator which, int index) const override;
  void SetIndicatorColour(Indicator which, int index, uint32_t colour) override;
  int32_t SysColor(int index) const override;

  struct Box {
    std::string prompt;
    int32_t buttons;
    std::string title;
  };
  std::vector<Box> boxes;
  std::deque<int32_t> answers;
  std::vector<Box> inputBoxes;  // title is "title|default"
  std::deque<std::string> inputs;
  std::vector<std::string> debugLines;
  std::map<std::pair<int, int>, uint32_t> indicators;
  std::map<int, int32_t> sysColors;  // overrides of the classic system colours
  bool busyCursor = false;
  int beeps = 0;

 private:
  IAppHooks* m_previous;
};
