// The element pane of the kit editor: showing an element, the layout by type and definition, the
// number fields and the element save.
#include <cmath>

#include "caltools/CalKitEditor.h"
#include "caltools/CalKitEditorText.h"
#include "foundation/AppHooks.h"
#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "foundation/modMain.h"
#include "platform/Error.h"

namespace {

// Handler name used both in error reports and as the source of the frequency error SaveCalElement
// raises.
constexpr const char* kSource = "frmCalKits.SaveCalElement";

// Field enum to array index; the eight number fields from Delay on must stay consecutive, as
// ShowCalElement and SaveCalElement walk them by offset.
size_t Ix(ElementField f) { return static_cast<size_t>(f); }

}  // namespace

// Uses the editor's decimal separator m_decimal, so 1.5 shows as "1,5" when it is ",".
std::string CalKitEditor::FormatNumber(double v) const { return CalKitText::LocaleNumberText(v, m_decimal); }

bool CalKitEditor::ParseNumber(const std::string& text, double& v) const {
  return CalKitText::ParseLocaleNumber(text, m_decimal, v);
}

// Types outside 0..4 fall back to 0.
int32_t CalKitEditor::SelectedElementType() const { return m_type >= 0 && m_type <= 4 ? m_type : 0; }

// Definitions other than 0 and 1 fall back to 0.
int32_t CalKitEditor::SelectedDefinition() const { return m_definition == 0 || m_definition == 1 ? m_definition : 0; }

std::string CalKitEditor::ElementFrameCaption() const {
  std::string c = m_element ? "Cal Element: " + m_element->Name : std::string("Cal Element");
  // A trailing " *" marks unsaved edits, e.g. "Cal Element: Open *".
  return m_elementChanged ? c + " *" : c;
}

void CalKitEditor::SetCalElementChanged(bool v) { m_elementChanged = v; }

void CalKitEditor::ShowCalElement(const clsVNACalElement::Ptr& Element) {
  m_element = Element;
  // All pane state is reset first, so a null element leaves an empty, unchanged pane with the
  // element buttons off.
  m_fields = {};
  m_invalid = {};
  ShowElementType(0);
  m_connectorPick = {-1, -1};
  m_genderPick = {-1, -1};
  m_elementButtons = false;
  m_touchstoneFile.clear();
  m_sparameters.reset();
  m_layout.ConnectorRow1 = false;
  if (!Element) {
    SetCalElementChanged(false);
    return;
  }
  m_fields[Ix(ElementField::Name)] = Element->Name;
  m_fields[Ix(ElementField::Label)] = Element->Label;
  m_fields[Ix(ElementField::Serial)] = Element->Serial;
  // Frequencies are kept in Hz but shown in GHz: 2.5e9 shows as 2.5 (as "2,5" with "," as
  // separator).
  m_fields[Ix(ElementField::FMin)] = FormatNumber(Element->FMin / 1e9);
  m_fields[Ix(ElementField::FMax)] = FormatNumber(Element->FMax / 1e9);
  ShowElementType(Element->ElementType);
  // SetDefinition reruns ShowElementType with the selected type, because the layout depends on the
  // definition as well as the type.
  SetDefinition(Element->ElementDefinition);
  const double numbers[] = {Element->DelayPs, Element->Conductance, Element->Zr,    Element->Zi,
                            Element->Term0,   Element->Term1,       Element->Term2, Element->Term3};
  // The order must match the eight fields from Delay and the numbers array in SaveCalElement.
  for (int i = 0; i < 8; ++i) m_fields[Ix(ElementField::Delay) + static_cast<size_t>(i)] = FormatNumber(numbers[i]);
  m_touchstoneFile = Element->TouchstoneFile;
  m_sparameters = Element->Data;
  const std::string* connectors[] = {&Element->PortConnector1, &Element->PortConnector2};
  const int32_t genders[] = {Element->PortGender1, Element->PortGender2};
  for (size_t row = 0; row < 2; ++row) {
    // A connector name not in m_connectors leaves the pick at -1 (none); a gender outside 0..2
    // does the same.
    for (size_t i = 0; i < m_connectors.size(); ++i)
      if (m_connectors[i] == *connectors[row]) {
        m_connectorPick[row] = static_cast<int32_t>(i);
        break;
      }
    m_genderPick[row] = genders[row] >= 0 && genders[row] <= 2 ? genders[row] : -1;
  }
  if (Element->ElementType == CalElementType::Through) m_layout.ConnectorRow1 = true;
  m_elementButtons = true;
  // Loading the fields does not count as an edit.
  SetCalElementChanged(false);
}

void CalKitEditor::ShowElementType(int32_t t) {
  m_type = t;
  // Only a Through shows connector row 1.
  m_layout.ConnectorRow1 = t == CalElementType::Through;
  if (t == CalElementType::None) {
    m_layout.SParameters = m_layout.Delay = m_layout.Termination = false;
    return;
  }
  // Definition 1 shows only the S-parameter panel, for every type but None.
  if (SelectedDefinition() == 1) {
    m_layout.SParameters = true;
    m_layout.Delay = m_layout.Termination = false;
    return;
  }
  m_layout.SParameters = false;
  // Definition 0 shows the delay fields for every type but None, plus termination panels chosen by
  // type; Open and Short reuse the four term fields with capacitance or inductance labels.
  m_layout.Delay = true;
  switch (t) {
    case CalElementType::Open:
      m_layout.TermLabels = {"C0 (fF)", "C1 (fF / f)", "C2 (fF / f \xC2\xB2)", "C3 (fF / f \xC2\xB3)"};
      m_layout.Termination = true;
      m_layout.LoadPanel = false;
      m_layout.TermsPanel = true;
      break;
    case CalElementType::Short:
      m_layout.TermLabels = {"L0 (pH)", "L1 (pH / f)", "L2 (pH / f \xC2\xB2)", "L3 (pH / f \xC2\xB3)"};
      m_layout.Termination = true;
      m_layout.LoadPanel = false;
      m_layout.TermsPanel = true;
      break;
    case CalElementType::Load:
      m_layout.Termination = true;
      m_layout.LoadPanel = true;
      m_layout.TermsPanel = false;
      break;
    case CalElementType::Through:
      m_layout.Termination = m_layout.LoadPanel = m_layout.TermsPanel = false;
      break;
    default:
      break;
  }
}

void CalKitEditor::SetDefinition(int32_t d) {
  m_definition = d;
  ShowElementType(SelectedElementType());
}

void CalKitEditor::SetField(ElementField f, const std::string& text) {
  // Labels are cut to three characters as typed; other fields keep the text, checked only by the
  // validate and read steps.
  m_fields[Ix(f)] = f == ElementField::Label ? CalKitText::FirstChars(text, 3) : text;
  SetCalElementChanged(true);
  Notify();
}

// Each pane setter stores the choice, marks the element changed and notifies the view.
void CalKitEditor::SetConnectorSelection(int row, int32_t p) {
  m_connectorPick[static_cast<size_t>(row)] = p;
  SetCalElementChanged(true);
  Notify();
}

void CalKitEditor::SetGenderSelection(int row, int32_t p) {
  m_genderPick[static_cast<size_t>(row)] = p;
  SetCalElementChanged(true);
  Notify();
}

void CalKitEditor::ClickElementType(int32_t t) {
  ShowElementType(t);
  SetCalElementChanged(true);
  Notify();
}

void CalKitEditor::ClickDefinition(int32_t d) {
  SetDefinition(d);
  SetCalElementChanged(true);
  Notify();
}

bool CalKitEditor::ValidateNumberField(ElementField f) {
  // A bad entry is flagged and beeped but its text is kept, so the user can correct it.
  double v = 0;
  const bool ok = ParseNumber(m_fields[Ix(f)], v);
  m_invalid[Ix(f)] = !ok;
  if (!ok && AppHooks()) AppHooks()->Beep();
  Notify();
  return ok;
}

double CalKitEditor::ReadNumberField(ElementField f) {
  double v = 0;
  if (ParseNumber(m_fields[Ix(f)], v)) return v;
  // Unlike ValidateNumberField, a bad entry is replaced by "0" and read as 0, so saving never
  // fails on these fields.
  m_fields[Ix(f)] = "0";
  if (AppHooks()) AppHooks()->Beep();
  return 0;
}

bool CalKitEditor::SaveCalElement() {
  bool ok = false;
  try {
    if (!m_element) {
      // No element shown means nothing to save, which counts as success.
      ok = true;
    } else if (SelectedDefinition() == 1 && !m_sparameters) {
      ShowMessage("There are no S-Parameters in the Coefficients definition", MsgBox::Critical | MsgBox::OKOnly,
                  kAppTitle);
    } else {
      // Every field is read before the element changes, so a bad frequency leaves it whole.
      double fmin = 0, fmax = 0;
      if (!ParseNumber(m_fields[Ix(ElementField::FMin)], fmin) || !ParseNumber(m_fields[Ix(ElementField::FMax)], fmax))
        throw Error::Runtime(RtErr::TypeMismatch, kSource);
      double numbers[8];
      for (int i = 0; i < 8; ++i)
        numbers[i] = ReadNumberField(static_cast<ElementField>(static_cast<int>(ElementField::Delay) + i));
      // An out-of-range pick stores an empty connector; an unset gender (-1) stores 0.
      auto connector = [this](size_t row) {
        const int32_t p = m_connectorPick[row];
        return p >= 0 && p < static_cast<int32_t>(m_connectors.size()) ? m_connectors[static_cast<size_t>(p)]
                                                                        : std::string();
      };
      auto gender = [this](size_t row) { return m_genderPick[row] >= 0 ? m_genderPick[row] : 0; };
      clsVNACalElement& e = *m_element;
      e.Name = m_fields[Ix(ElementField::Name)];
      e.Label = m_fields[Ix(ElementField::Label)];
      e.Serial = m_fields[Ix(ElementField::Serial)];
      e.ElementType = SelectedElementType();
      e.PortConnector1 = connector(0);
      e.PortGender1 = gender(0);
      e.PortConnector2 = connector(1);
      e.PortGender2 = gender(1);
      // GHz back to Hz.
      e.FMin = fmin * 1e9;
      e.FMax = fmax * 1e9;
      e.ElementDefinition = SelectedDefinition();
      e.DelayPs = numbers[0];
      e.Conductance = numbers[1];
      e.Zr = numbers[2];
      e.Zi = numbers[3];
      e.Term0 = numbers[4];
      e.Term1 = numbers[5];
      e.Term2 = numbers[6];
      e.Term3 = numbers[7];
      e.TouchstoneFile = m_touchstoneFile;
      e.Data = m_sparameters;
      SetCalElementChanged(false);
      // Listeners are told the kit changed only after a complete save.
      UpdateCalKit.Raise();
      ok = true;
    }
  } catch (...) {
    Report(kSource);
    // A throw anywhere, including the frequency check, is reported and makes the save fail.
    ok = false;
  }
  Notify();
  return ok;
}

bool CalKitEditor::ConfirmSaveCalElement() {
  if (!m_elementChanged) return true;
  // Yes returns whether the save worked; any other answer but No returns false so the caller
  // stops.
  switch (ShowMessage("Save this Cal Element?", MsgBox::YesNoCancel | MsgBox::Question, kAppTitle)) {
    case MsgBox::ResultYes: return SaveCalElement();
    case MsgBox::ResultNo: return true;
    default: return false;
  }
}

void CalKitEditor::TouchStoneSelect() {
  try {
    auto tt = std::make_shared<clsTouchStone>();
    const int16_t n = m_prompts.GetTouchstone("Import from Touchstone", *tt, false, false);
    // n is the one-based index of the chosen parameter; it is used only when the Touchstone holds
    // data and n is within its count.
    if (n > 0 && tt->IQData && n <= tt->IQData->Count()) {
      m_sparameters = tt->IQData->Item(n);
      clsFile f;
      f.SetFileName(tt->FileName);
      // Only the file's base name is kept with the element.
      m_touchstoneFile = f.FileBase();
      SetCalElementChanged(true);
    }
  } catch (...) {
    Report("frmCalKits.cmdTouchStoneSelect_Click");
  }
  Notify();
}

void CalKitEditor::TouchStoneClear() {
  m_sparameters.reset();
  m_touchstoneFile.clear();
  SetCalElementChanged(true);
  Notify();
}
