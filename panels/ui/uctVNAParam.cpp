/*
 * Builds a sweep-parameter editor from uctTvpControl fields inside a captioned group box and keeps
 * them in step with one clsVNASweepParameter. SetPar subscribes to the parameter's update event,
 * and PutProperties copies its values into the fields while m_updating is set, so those writes
 * raise no edits. User edits arrive through uctField_ValueChange, which raises ValueChange;
 * ApplyEdit then writes the edit back to the parameter and marks the editor dirty. GetProperties
 * copies every field back at once. LayoutControl shows and places the fields that PlanView and
 * PlaceFields choose for the current show option.
 */
#include "panels/ui/uctVNAParam.h"

#include <cmath>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "foundation/Twips.h"
#include "foundation/modHelpers.h"
#include "foundation/modMain.h"
#include "foundation/ui/QtFormKit.h"
#include "foundation/ui/frmNumericKeyboard.h"
#include "panels/VNAParamRules.h"
#include "panels/ui/SweepIcons.h"
#include "platform/Error.h"
#include "platform/Numeric.h"
#include "platform/PropertyBag.h"
#include "widgets/ui/uctSplitButton.h"
#include "widgets/ui/uctTvpControl.h"

using namespace VNAParam;

namespace {

// The source named in error reports raised from uctField_ValueChange.
constexpr const char* kSource = "uctVNAParam";
// One field: caption, a value box 1000 twips wide and the unit, in twips.
constexpr float kFieldWidth = 2550;
constexpr float kFieldHeight = 345;

// Twips become pixels rounded to the nearest whole pixel, while Tw converts back without rounding,
// so Px(Tw(n)) gives n again.
int Px(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixel)); }
double Tw(int pixels) { return pixels * TwipsPerPixel; }

// Restores a flag however the scope ends.
struct Keep {
  bool& flag;
  bool old;
  // Sets the flag for the scope. Nested Keeps restore in reverse order, so a SetField inside
  // PutProperties leaves m_updating true when it ends.
  explicit Keep(bool& f) : flag(f), old(f) { flag = true; }
  ~Keep() { flag = old; }
};

// Reads one number from a field value: a list gives its first element, and an empty list or any
// other alternative gives 0.
double Scalar(const TvpValue& v) {
  if (const auto* i = std::get_if<int32_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* l = std::get_if<std::vector<double>>(&v)) return l->empty() ? 0 : l->front();
  return 0;
}

// A scalar becomes a one-element vector, so a single typed start reads like a one-value list.
std::vector<double> Values(const TvpValue& v) {
  if (const auto* l = std::get_if<std::vector<double>>(&v)) return *l;
  return {Scalar(v)};
}

frmNumericKeyboard& Keypad() {
  // Created on first use and never deleted; every editor shares this one keypad.
  static frmNumericKeyboard* pad = new frmNumericKeyboard();
  return *pad;
}

}  // namespace

uctVNAParam::uctVNAParam(QWidget* parent) : QWidget(parent) {
  // GetLong can be replaced; this default opens the shared keypad with the caption, current text
  // and limits.
  GetLong = [](const std::string& caption, const std::string& value, int32_t lo, int32_t hi) {
    return Keypad().GetLong(caption, value, lo, hi);
  };
  BuildControls();
  SetShowOption(0);
  try {
    uctButton[0]->SetListPicture("CaptionClose");
  } catch (...) {
    // the button keeps its face
  }
  SetFrameBorder(1);
  // Focus changes across the whole application are watched, so GotFocus and LostFocus can be
  // raised when focus enters or leaves this editor's children.
  m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                         [this](QWidget* old, QWidget* now) { FocusChanged(old, now); });
}

// The focus moves while the fields go; this editor then no longer listens.
uctVNAParam::~uctVNAParam() { disconnect(m_focusWatch); }

void uctVNAParam::BuildControls() {
  setFont(FormFont(8));
  resize(Px(2820), Px(1500));
  fraCaption = new QGroupBox(this);
  fraCaption->setObjectName("fraCaption");
  picBackGround = new QWidget(fraCaption);
  picBackGround->setObjectName("picBackGround");
  picIcon = new QLabel(fraCaption);
  picIcon->setObjectName("picIcon");
  // This is only a starting rectangle; PlaceCaptionIcon moves the icon once there is a caption.
  picIcon->setGeometry(7, 0, 14, 14);
  picIcon->hide();
  uctButton[0] = new uctSplitButton(fraCaption);
  uctButton[0]->setObjectName("uctButton");
  uctButton[0]->SetIndex(0);
  uctButton[0]->SetEnabled(true);
  uctButton[0]->setGeometry(0, 0, 17, 17);
  uctButton[0]->SetShown(false);
  uctButton[0]->Click.Connect([this] { uctButton_Click(0); });
  for (int16_t i = 0; i < kFieldCount; ++i) {
    auto* f = new uctTvpControl(picBackGround);
    f->setObjectName(QString("uctField%1").arg(i));
    f->Core.ParameterID = i;
    f->SetCaption(FieldCaption(i));
    f->SetShowOptions(3);
    f->SetDataType(3);
    f->SetValueWidth(1000);
    f->SetBackColor(TvpCore::ButtonFace);
    f->setGeometry(0, 0, Px(kFieldWidth), Px(kFieldHeight));
    if (FieldReadOnly(i)) f->SetLocked(true);
    if (i == kHoldoff || i == kDwell) f->SetUnit("us");
    // Only the start field takes a list of values, and SetAllowList can turn this off later.
    if (i == kStart) f->Core.AllowList = true;
    f->ValueChange.Connect([this, i](TvpValue& old, bool& cancel) { uctField_ValueChange(i, old, cancel); });
    f->FieldClick.Connect([this, i] { uctField_FieldClick(i); });
    uctField[static_cast<size_t>(i)] = f;
  }
}

void uctVNAParam::SetDebugMode(bool value) {
  m_debugMode = value;
  LayoutControl();
}

void uctVNAParam::SetFrameBorder(int32_t value) {
  m_frameBorder = value;
  ShowBorder(value);
}

void uctVNAParam::ShowBorder(int32_t border) {
  // A new style sheet polishes every child again: only when the border changes.
  const QString sheet = border ? QString() : QString("QGroupBox { border: none; }");
  if (fraCaption->styleSheet() != sheet) fraCaption->setStyleSheet(sheet);
}

void uctVNAParam::SetIcon(const QPixmap& picture) {
  // A null picture hides the label first, while a real one is placed over the caption before it
  // shows.
  if (picture.isNull()) picIcon->hide();
  m_icon = picture;
  picIcon->setPixmap(picture);
  if (!picture.isNull()) {
    PlaceCaptionIcon(fraCaption, picIcon);
    picIcon->show();
  }
}

void uctVNAParam::SetEnabled(bool value) {
  m_enabled = value;
  for (auto* f : uctField) f->SetEnabled(value);
}

void uctVNAParam::SetShowOption(int32_t value) {
  m_showOption = value;
  // Show option 4 puts the frame's caption on the value field, and any other option keeps "Value".
  uctField[kValue]->SetCaption(value == 4 ? m_caption : "Value");
  LayoutControl();
}

void uctVNAParam::SetAllowList(bool value) {
  m_allowList = value;
  uctField[kStart]->Core.AllowList = value;
}

bool uctVNAParam::IsList() const { return (SweepType() & kListBit) != 0; }

bool uctVNAParam::FieldEnabled(int16_t FieldID) const { return uctField.at(static_cast<size_t>(FieldID))->Core.Enabled; }

void uctVNAParam::SetFieldEnabled(int16_t FieldID, bool value) {
  uctField.at(static_cast<size_t>(FieldID))->SetEnabled(value);
}

int32_t uctVNAParam::FieldLong(int16_t index) const {
  return CLng(Scalar(uctField[static_cast<size_t>(index)]->Value()));
}

void uctVNAParam::SetField(int16_t index, const TvpValue& value) {
  // m_updating makes uctField_ValueChange ignore the change this write raises.
  Keep updating(m_updating);
  uctField[static_cast<size_t>(index)]->SetValue(value);
}

void uctVNAParam::SetCaption(const std::string& value) {
  m_caption = value;
  fraCaption->setTitle(QString::fromStdString(value));
  PlaceCaptionIcon(fraCaption, picIcon);
  // Keeps the value field's caption equal to the frame caption under show option 4.
  if (m_showOption == 4) uctField[kValue]->SetCaption(value);
}

void uctVNAParam::SetName(const std::string& value) {
  m_name = value;
  SetCaption(value);
}

void uctVNAParam::SetParameterType(int32_t v) {
  Keep updating(m_updating);
  SetField(kType, v);
  const KindDisplay kind = KindDisplayFor(v);
  // The data type is set on every value field before the units, then CancelEdit redraws the text
  // in the new type's form.
  for (int16_t i = kMin; i <= kValue; ++i) uctField[static_cast<size_t>(i)]->SetDataType(kind.dataType);
  for (int16_t i = kMin; i <= kValue; ++i) {
    uctField[static_cast<size_t>(i)]->SetUnit(kind.unit);
    uctField[static_cast<size_t>(i)]->CancelEdit();  // shown in the new type's form
  }
}

void uctVNAParam::UpdateRangeTips() {
  TvpCore& min = uctField[kMin]->Core;
  // The tip reads "min - max unit", formatted by the Min field so all three fields show the same
  // text.
  const std::string tip = min.FormatValue(MinValue()) + " - " + min.FormatValue(MaxValue()) + " " + min.UnitText();
  for (int16_t i : {kStart, kStop, kValue}) uctField[static_cast<size_t>(i)]->SetTTT(tip);
}

void uctVNAParam::SetMinValue(int32_t v) {
  SetField(kMin, v);
  // Start, stop and current value are bounded by the new minimum; the Min field itself is not.
  for (int16_t i : {kValue, kStart, kStop}) uctField[static_cast<size_t>(i)]->Core.Min = v;
  UpdateRangeTips();
}

void uctVNAParam::SetMaxValue(int32_t v) {
  SetField(kMax, v);
  for (int16_t i : {kValue, kStart, kStop}) uctField[static_cast<size_t>(i)]->Core.Max = v;
  UpdateRangeTips();
}

void uctVNAParam::SetSweepType(int32_t v) {
  Keep updating(m_updating);
  uctField[kSwType]->SetValue(v);
  const bool list = IsList();
  // In list mode the stop and steps fields follow from the list and are locked.
  uctField[kStop]->SetLocked(list);
  uctField[kSteps]->SetLocked(list);
  int32_t steps = 0;
  // In list mode steps is the list length minus one, so a five-value list shows 4; with no
  // parameter it shows 0.
  if (m_par) steps = list ? ArrayCount(m_par->SweepValueList()) - 1 : m_par->Steps();
  uctField[kSteps]->SetValue(steps);
}

void uctVNAParam::UpdateStepsUnit() { uctField[kSteps]->SetUnit(StepsUnit(m_par.get(), SweepType())); }

void uctVNAParam::SetPar(const SweepParameterPtr& par) {
  m_par = par;
  // The old subscription is dropped first, so the previous parameter's updates no longer rewrite
  // these fields.
  m_parUpdate.Reset();
  if (par)
    m_parUpdate = par->UpdateControlEvent.Subscribe([this] {
      PutProperties(m_par);
      // This must run after PutProperties, which ends by clearing the dirty flag.
      SetDirty(true);
    });
  PutProperties(par);
  // Options 1 and 2 follow whether the parameter is fixed; options 0, 3 and 4 set by the caller
  // are kept.
  if (par && m_showOption != 0 && m_showOption != 3 && m_showOption != 4) SetShowOption(par->IsFixed() ? 1 : 2);
}

void uctVNAParam::SetDirty(bool value) {
  m_dirty = value;
  // DirtyChange is raised on every call, even when the value is unchanged.
  DirtyChange(value);
}

void uctVNAParam::PutProperties(const SweepParameterPtr& par) {
  {
    Keep updating(m_updating);
    // With no parameter every field is zeroed and the caption is cleared.
    if (!par) {
      SetCaption("");
      SetName("");
      SetID(0);
      SetParameterType(0);
      SetMinValue(0);
      SetMaxValue(0);
      SetStartValue(0);
      SetStopValue(0);
      SetCurrentValue(0);
      SetSteps(0);
      SetMinHoldoffTimeUs(0);
      SetCustomHoldoffTimeUs(0);
      SetSweepType(0);
    } else {
      // The three leading blanks leave room for the icon that PlaceCaptionIcon lays over them.
      SetCaption("   " + par->FriendlyName());
      // m_name is set directly, because SetName would replace the caption with the bare name.
      m_name = par->Name;
      SetID(par->Handle);
      SetParameterType(par->ParameterType);
      SetMinValue(par->MinValue);
      SetMaxValue(par->MaxValue);
      const std::vector<int32_t> list = par->SweepValueList();
      // A list sweep with values shows the whole list in the start field; an empty list falls back
      // to the single start value.
      if ((par->SweepType() & kListBit) && !list.empty())
        SetField(kStart, std::vector<double>(list.begin(), list.end()));
      else
        SetStartValue(par->StartValue());
      SetStopValue(par->StopValue());
      SetCurrentValue(par->CurrentValue());
      SetSteps(par->Steps());
      SetMinHoldoffTimeUs(par->MinHoldoffTimeUs);
      SetCustomHoldoffTimeUs(par->CustomHoldoffTimeUs);
      // The sweep type comes last so that its locks and the steps count reflect the list just
      // shown.
      SetSweepType(par->SweepType());
    }
    UpdateStepsUnit();
  }
  // Raised outside the Keep block, after every field write has finished.
  SetDirty(false);
}

void uctVNAParam::GetProperties(const SweepParameterPtr& par) {
  if (!par) return;
  par->Name = m_name;
  par->Handle = ID();
  par->ParameterType = ParameterType();
  par->MinValue = MinValue();
  par->MaxValue = MaxValue();
  if (!IsList()) par->SetStartValue(StartValue());
  else par->SetSweepValueList(ToLongs(Values(uctField[kStart]->Value())));  // one value: a one-value list
  par->SetStopValue(StopValue());
  par->SetCurrentValue(CurrentValue());
  par->SetSteps(Steps());
  par->MinHoldoffTimeUs = MinHoldoffTimeUs();
  par->CustomHoldoffTimeUs = CustomHoldoffTimeUs();
  // The sweep type is written last, after the list or start value it depends on.
  par->SetSweepType(SweepType());
}

void uctVNAParam::uctField_ValueChange(int16_t Index, TvpValue& OldValue, bool& Cancel) {
  // Writes made while m_updating is set come from the editor itself and are not user edits.
  if (m_updating) return;
  try {
    ValueChange(Index, OldValue, Cancel);
    // A handler of ValueChange can cancel the edit; without a parameter, nothing is written back.
    if (Cancel || !m_par) return;
    ApplyEdit(Index);
  } catch (...) {
    const Error e = CurrentError(std::string(kSource) + ".uctField_ValueChange");
    ShowErrorReport(e.Number, e.Description, e.Source);
    // Any failure is reported and the edit is cancelled.
    Cancel = true;
  }
}

void uctVNAParam::ApplyEdit(int16_t Index) {
  clsVNASweepParameter& par = *m_par;
  const TvpValue& value = uctField[static_cast<size_t>(Index)]->Value();
  switch (Index) {
    case kStart: {
      const std::vector<double> typed = Values(value);
      // Two or more typed values make a list sweep. A single value sets a linear start, clearing
      // the list bit when BeginLinearStart asks for it.
      if (typed.size() >= 2) {
        // Converted first, so that a value beyond 32 bits leaves the parameter as it was.
        const std::vector<int32_t> list = ToLongs(typed);
        BeginListStart(par);
        // The field gains the list bit before the list is stored, which locks the stop and steps
        // fields.
        SetSweepType(SweepType() | kListBit);
        par.SetSweepValueList(list);
        SetSweepType(SweepType());  // Steps from the list just stored
      } else {
        const int32_t start = ToLong(typed.front());
        if (BeginLinearStart(par)) SetSweepType(SweepType() & ~kListBit);
        par.SetStartValue(start);
      }
      UpdateStepsUnit();
      SetDirty(true);
      break;
    }
    case kStop:
      // Stop and steps can change the steps unit, so it is recomputed; current value and dwell
      // leave it alone.
      par.SetStopValue(ToLong(Scalar(value)));
      UpdateStepsUnit();
      SetDirty(true);
      break;
    case kSteps:
      par.SetSteps(ToLong(Scalar(value)));
      UpdateStepsUnit();
      SetDirty(true);
      break;
    case kValue:
      par.SetCurrentValue(ToLong(Scalar(value)));
      SetDirty(true);
      break;
    case kDwell:
      par.CustomHoldoffTimeUs = ToLong(Scalar(value));
      SetDirty(true);
      break;
    case kSwType:
      par.SetSweepType(ToLong(Scalar(value)));
      SetDirty(true);
      break;
    default: break;
  }
}

void uctVNAParam::uctField_FieldClick(int16_t Index) {
  uctTvpControl& field = *uctField[static_cast<size_t>(Index)];
  // A locked field opens no keypad.
  if (field.Core.Locked()) return;
  try {
    // The limits in the field's display units, as whole numbers.
    auto limit = [&](double raw) {
      double shown = 0;
      // The limits go through the field's formatting and parsing so the keypad's bounds use the
      // units shown. Text that does not parse throws, and the catch leaves the field unchanged.
      if (!field.Core.Locale.Parse(field.Core.FormatValue(raw), shown)) throw Error::Runtime(RtErr::TypeMismatch);
      return CLng(shown);
    };
    const int32_t lo = limit(field.Core.Min), hi = limit(field.Core.Max);
    const std::string text = GetLong(field.UnitText(), field.ValueText(), lo, hi);
    // Empty text from the keypad leaves the field as it was.
    if (!text.empty()) field.SetValueText(text);
  } catch (...) {
    // a cancelled keypad leaves the field as it was
  }
}

// The split button's current Value is passed along with the index.
void uctVNAParam::uctButton_Click(int16_t Index) { ButtonClick(Index, uctButton[0]->Value()); }

void uctVNAParam::FocusChanged(QWidget* old, QWidget* now) {
  // Only a move across this editor's boundary counts; moving between two of its own children
  // raises neither event.
  const bool was = old && isAncestorOf(old), is = now && isAncestorOf(now);
  if (!was && is) GotFocus();
  else if (was && !is) LostFocus();
}

void uctVNAParam::resizeEvent(QResizeEvent*) { LayoutControl(); }

void uctVNAParam::LayoutControl() {
  // Guards against re-entry, since the setGeometry calls below can resize this widget and call
  // LayoutControl again.
  if (m_inLayout) return;
  Keep busy(m_inLayout);
  try {
    const double w = Tw(width()), h = Tw(height());
    fraCaption->setGeometry(0, 0, width(), height());
    double x = w, t = 0;
    uctSplitButton& b = *uctButton[0];
    if (!m_showButton) {
      b.SetShown(false);
    } else {
      // The button sits 60 twips in from the right edge. t is twice its top plus its height, the
      // space a borderless layout leaves above the fields.
      x -= b.Width() + 60;
      b.SetLeft(static_cast<float>(x));
      b.SetShown(true);
      b.raise();
      b.update();
      t = 2 * b.Top() + b.Height();
    }
    const ViewPlan plan = PlanView(m_showOption, m_debugMode);
    // An unknown show option returns early and leaves the fields as the last pass placed them.
    if (!plan.known) return;
    // A negative border in the plan means the FrameBorder property decides.
    const int32_t border = plan.border < 0 ? m_frameBorder : plan.border;
    ShowBorder(border);
    for (int16_t i = 0; i < kFieldCount; ++i) {
      bool placed = false;
      for (int16_t p : plan.placed) placed = placed || p == i;
      // Fields outside the plan are hidden here; the ones in it are shown by place.
      if (!placed) uctField[static_cast<size_t>(i)]->hide();
    }
    auto place = [&] {
      // PlaceFields lays fields out against the current height of the value area.
      for (const FieldPlace& p : PlaceFields(plan.placed, kFieldWidth, kFieldHeight, static_cast<float>(Tw(picBackGround->height())))) {
        uctTvpControl* f = uctField[static_cast<size_t>(p.field)];
        f->move(Px(p.left), Px(p.top));
        f->show();
      }
    };
    place();
    const int oldHeight = picBackGround->height();
    // With a border the area is inset 60 twips at the sides, 240 from the top and 60 at the
    // bottom. Without one it starts below the button and takes the widget's full height.
    if (border == 1) picBackGround->setGeometry(Px(60), Px(240), Px(w - 120), Px(h - 300));
    else picBackGround->setGeometry(0, Px(t), width(), height());
    // A value area of a new height places its fields again, so they never wait for the next pass.
    if (picBackGround->height() != oldHeight) place();
    // The caption icon is placed again after the frame's geometry changed.
    PlaceCaptionIcon(fraCaption, picIcon);
  } catch (...) {
    // the layout goes on at the next pass
  }
}

void uctVNAParam::InitProperties() {
  SetShowOption(0);
  SetFrameBorder(1);
}

void uctVNAParam::ReadProperties(const PropertyBag& bag) {
  // The name is read before the caption, so a stored caption replaces the one SetName wrote.
  SetName(bag.ReadProperty<std::string>("Name", ""));
  SetCaption(bag.ReadProperty<std::string>("Caption", "SweepParameter"));
  SetShowOption(bag.ReadProperty<int32_t>("ShowOption", 0));
  // The parameter type also sets the data type and units of the value fields.
  SetParameterType(bag.ReadProperty<int32_t>("ParameterType", 1));
  SetShowButton(bag.ReadProperty<bool>("ShowButton", false));
  SetEnabled(bag.ReadProperty<bool>("Enabled", true));
  SetFrameBorder(bag.ReadProperty<int16_t>("FrameBorder", 1));
  SetAllowList(bag.ReadProperty<bool>("AllowList", true));
}

void uctVNAParam::WriteProperties(PropertyBag& bag) const {
  bag.WriteProperty<std::string>("Name", m_name, "");
  bag.WriteProperty<std::string>("Caption", m_caption, "SweepParameter");
  // ShowOption, ParameterType and ShowButton go through Set with no default; the rest use
  // WriteProperty with the same defaults ReadProperties uses.
  bag.Set("ShowOption", m_showOption);
  bag.Set("ParameterType", ParameterType());
  bag.Set("ShowButton", m_showButton);
  bag.WriteProperty<bool>("Enabled", m_enabled, true);
  bag.WriteProperty<int16_t>("FrameBorder", static_cast<int16_t>(m_frameBorder), 1);
  bag.WriteProperty<bool>("AllowList", m_allowList, true);
}
