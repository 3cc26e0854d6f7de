#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include <QPixmap>
#include <QWidget>

#include "instrument/clsVNASweepParameter.h"
#include "platform/Event.h"
#include "widgets/TvpCore.h"

class PropertyBag;
class QGroupBox;
class QLabel;
class uctSplitButton;
class uctTvpControl;

// The sweep parameter editor: one clsVNASweepParameter shown in a captioned frame as eleven
// labelled fields (ID, Type, Min, Max, Start, Stop, Value, Steps, Holdoff, Dwell, SwType, in that
// index order), of which ShowOption picks the visible ones: 0 limits and values, 1 the fixed value
// with its limits, 2 the swept range, 3 everything, 4 the value alone. Field values are the
// parameter's raw integers; every user edit is written at once into the bound parameter.
class uctVNAParam : public QWidget {
  Q_OBJECT

 public:
  explicit uctVNAParam(QWidget* parent = nullptr);
  ~uctVNAParam() override;

  QGroupBox* fraCaption = nullptr;
  QLabel* picIcon = nullptr;
  std::array<uctSplitButton*, 1> uctButton{};
  QWidget* picBackGround = nullptr;
  std::array<uctTvpControl*, 11> uctField{};

  // The Dwell field of the swept view shows only in the diagnostic mode; setting it lays out.
  bool DebugMode() const { return m_debugMode; }
  void SetDebugMode(bool value);
  // 0 none, 1 single line; the views 0, 1, 3 and 4 choose their own border.
  int32_t FrameBorder() const { return m_frameBorder; }
  void SetFrameBorder(int32_t value);
  // A null picture hides the icon.
  QPixmap Icon() const { return m_icon; }
  void SetIcon(const QPixmap& picture);
  // Enabled of every field (frame and caption button stay).
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value);
  int32_t ShowOption() const { return m_showOption; }
  void SetShowOption(int32_t value);
  // Takes effect at the next layout.
  bool ShowButton() const { return m_showButton; }
  void SetShowButton(bool value) { m_showButton = value; }
  bool AllowList() const { return m_allowList; }
  void SetAllowList(bool value);
  // Bit 1 of the SwType field.
  bool IsList() const;
  bool FieldEnabled(int16_t FieldID) const;
  void SetFieldEnabled(int16_t FieldID, bool value);

  // Binding loads the fields; a bound parameter switches the views 1 and 2 to its fixed or
  // swept state. None clears every field.
  SweepParameterPtr Par() const { return m_par; }
  void SetPar(const SweepParameterPtr& par);
  // Every assignment raises DirtyChange.
  bool Dirty() const { return m_dirty; }
  void SetDirty(bool value);
  void PutProperties(const SweepParameterPtr& par);
  // Writes the fields back into par; raises no event of the editor.
  void GetProperties(const SweepParameterPtr& par);

  std::string Caption() const { return m_caption; }
  void SetCaption(const std::string& value);
  // Also sets Caption.
  std::string Name() const { return m_name; }
  void SetName(const std::string& value);

  int32_t ID() const { return FieldLong(0); }
  void SetID(int32_t v) { SetField(0, v); }
  int32_t ParameterType() const { return FieldLong(1); }
  // Also the data type and unit of Min, Max, Start, Stop and Value.
  void SetParameterType(int32_t v);
  int32_t SweepType() const { return FieldLong(10); }
  // Also locks Stop and Steps for a list and shows the bound parameter's step count.
  void SetSweepType(int32_t v);
  // Also the limits and tool tips of Start, Stop and Value.
  int32_t MinValue() const { return FieldLong(2); }
  void SetMinValue(int32_t v);
  int32_t MaxValue() const { return FieldLong(3); }
  void SetMaxValue(int32_t v);
  int32_t StartValue() const { return FieldLong(4); }
  void SetStartValue(int32_t v) { SetField(4, v); }
  int32_t StopValue() const { return FieldLong(5); }
  void SetStopValue(int32_t v) { SetField(5, v); }
  int32_t CurrentValue() const { return FieldLong(6); }
  void SetCurrentValue(int32_t v) { SetField(6, v); }
  int32_t Steps() const { return FieldLong(7); }
  void SetSteps(int32_t v) { SetField(7, v); }
  int32_t MinHoldoffTimeUs() const { return FieldLong(8); }
  void SetMinHoldoffTimeUs(int32_t v) { SetField(8, v); }
  int32_t CustomHoldoffTimeUs() const { return FieldLong(9); }
  void SetCustomHoldoffTimeUs(int32_t v) { SetField(9, v); }

  // Design settings: "Name", "Caption" ("SweepParameter"), "ShowOption" (0), "ParameterType" (1),
  // "ShowButton" (False), "Enabled" (True), "FrameBorder" (1), "AllowList" (True).
  void InitProperties();
  void ReadProperties(const PropertyBag& bag);
  void WriteProperties(PropertyBag& bag) const;

  // Places frame, caption button and fields for the present ShowOption.
  void LayoutControl();

  // The numeric keypad (caption, text, lower and upper limit): the entered text, empty or an
  // error when cancelled. frmNumericKeyboard unless replaced.
  std::function<std::string(const std::string&, const std::string&, int32_t, int32_t)> GetLong;

  // Caption button index (0) and its pressed state after the click.
  Event<int16_t, bool> ButtonClick;
  Event<bool> DirtyChange;
  // Field index, its old value and the host's veto, before the edit reaches the parameter.
  Event<int16_t, const TvpValue&, bool&> ValueChange;
  // The focus entered or left the editor.
  Event<> GotFocus;
  Event<> LostFocus;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  int32_t FieldLong(int16_t index) const;
  // Writes a field as the editor's own change, not as an edit.
  void SetField(int16_t index, const TvpValue& value);
  void UpdateStepsUnit();
  void ShowBorder(int32_t border);
  void UpdateRangeTips();
  void uctField_ValueChange(int16_t Index, TvpValue& OldValue, bool& Cancel);
  void uctField_FieldClick(int16_t Index);
  void uctButton_Click(int16_t Index);
  void ApplyEdit(int16_t Index);
  void FocusChanged(QWidget* old, QWidget* now);

  QMetaObject::Connection m_focusWatch;
  SweepParameterPtr m_par;
  Event<>::Subscription m_parUpdate;
  QPixmap m_icon;
  std::string m_caption, m_name;
  int32_t m_frameBorder = 1;
  int32_t m_showOption = 0;
  bool m_enabled = true;
  bool m_showButton = false;
  bool m_allowList = true;
  bool m_dirty = false;
  bool m_debugMode = false;
  bool m_updating = false;
  bool m_inLayout = false;
};
