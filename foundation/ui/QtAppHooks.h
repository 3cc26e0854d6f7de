#pragma once

#include <map>
#include <utility>

#include <QPointer>

#include "foundation/AppHooks.h"

class QPlainTextEdit;
class QWidget;
class frmMyInputBox;

// The screen side of the core's hooks on Qt: message boxes, beep, busy cursor, the system
// colours of the palette, the main window's debug box and indicators. Without a GUI (no
// QApplication) boxes are written to the standard error stream and answer their first button.
class QtAppHooks : public IAppHooks {
 public:
  QtAppHooks();
  ~QtAppHooks() override;
  QtAppHooks(const QtAppHooks&) = delete;
  QtAppHooks& operator=(const QtAppHooks&) = delete;

  int32_t ShowMessage(const std::string& prompt, int32_t buttons, const std::string& title) override;
  // The program's input box (frmMyInputBox, kept loaded between questions) with that title; an
  // empty title keeps the box's own. Cancel gives the empty text; without a GUI it asks nothing.
  std::string InputBox(const std::string& prompt, const std::string& title, const std::string& defaultText) override;
  void Beep() override;
  void SetBusyCursor(bool busy) override;
  bool BusyCursor() const override { return m_busy; }
  void AppendDebugText(const std::string& text) override;
  void ClearDebugText() override;
  uint32_t IndicatorColour(Indicator which, int index) const override;
  void SetIndicatorColour(Indicator which, int index, uint32_t colour) override;
  int32_t SysColor(int index) const override;

  // The main window's debug box and indicators (index 0..2 for the debug ones); they may go away
  // with their window at any time.
  void SetDebugBox(QPlainTextEdit* box);
  void SetIndicator(Indicator which, int index, QWidget* shape);

 private:
  QPointer<QPlainTextEdit> m_debugBox;
  std::map<std::pair<int, int>, QPointer<QWidget>> m_indicators;
  QPointer<frmMyInputBox> m_inputBox;
  bool m_busy = false;
};

// Paints an indicator shape in a colour (0xBBGGRR) and remembers it there.
void SetShapeColour(QWidget* shape, uint32_t colour);
uint32_t ShapeColour(const QWidget* shape);
