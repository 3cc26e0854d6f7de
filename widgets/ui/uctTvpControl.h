#pragma once

#include <string>

#include <QWidget>

#include "platform/Event.h"
#include "widgets/TvpCore.h"

class PropertyBag;
class QCheckBox;
class QLabel;
class QLineEdit;

// The typed value field on screen: caption, value box (a text box, or a check box for DataType 0)
// and unit in one row, placed in twips. What it decides lives in Core; the controls show Core's
// state after every step.
class uctTvpControl : public QWidget {
  Q_OBJECT

 public:
  explicit uctTvpControl(QWidget* parent = nullptr);

  TvpCore Core;

  QLabel* lblCaption = nullptr;
  QLineEdit* txtValue = nullptr;
  QCheckBox* chkValue = nullptr;
  QLabel* lblUnit = nullptr;

  // Raised after Value changed (OldValue, Cancel); and on a double click in the value box.
  Event<TvpValue&, bool&>& ValueChange = Core.ValueChange;
  Event<> FieldClick;

  const TvpValue& Value() const { return Core.Value(); }
  void SetValue(const TvpValue& value);
  void SetDataType(int32_t dataType);
  void SetCaption(const std::string& caption);
  void SetUnit(const std::string& unit);
  void SetLocked(bool locked);
  void SetEnabled(bool enabled);
  void SetBackColor(int32_t oleColor);
  void SetAlign(int32_t align);
  void SetShowOptions(int32_t options);
  void SetValueWidth(float twips);
  void SetTTT(const std::string& text);
  std::string ValueText() const;
  void SetValueText(const std::string& text);
  void CancelEdit();
  std::string UnitText() const;

  void InitProperties();
  void ReadProperties(const PropertyBag& bag);
  void WriteProperties(PropertyBag& bag);

  // Runs the layout pass; skipped while one runs.
  void LayoutField();

  QSize sizeHint() const override { return {220, 23}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Commits the typed text; true when cancelled (the focus stays in the box).
  bool Commit();
  // Copies Core's texts, tick and colours to the controls.
  void Sync();
  void ApplyBackColor();

  bool m_inLayout = false;
};
