#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class clsOptions;
class clsVNAColorScheme;

// What the options dialog decides, without its window: the values its controls hold, how they are
// filled from the options and stored back, the checks of its number fields and which controls
// show. The window copies these values to and from its widgets.

// Background colours of a number field: the system window colour, or red for a text that is no
// number.
constexpr int32_t kFieldBackground = static_cast<int32_t>(0x80000005u);
constexpr int32_t kFieldErrorBackground = 255;

// A text field as the checks see it.
struct ValueBox {
  std::string Text;
  int32_t BackColor = kFieldBackground;
};

// The text as a 32-bit whole number, a fraction rounded half to even. No number raises Type
// mismatch (13), a number beyond 32 bits Overflow (6).
int32_t WholeNumber(std::string_view text);

// A field that converts keeps its text within min..max (a number below becomes min, above max, as
// decimal text), gets the window background and gives true. One that does not convert turns red,
// beeps and gives false; its text stays.
bool CheckValueRange(ValueBox& box, int32_t min, int32_t max);

// The six number fields of the dialog.
enum class NumberField : int {
  GraphLineWidth,
  MarkerFontSize,
  MarkerTransparency,
  ReportGraphLineWidth,
  ReportMarkerFontSize,
  ReportMarkerTransparency
};
constexpr int kNumberFieldCount = 6;

// The bounds of a field on Enter and on leaving it, and whether it is on the Screen tab (whose
// fields apply the options on Enter).
struct FieldRules {
  int32_t EnterMin, EnterMax;
  int32_t LeaveMin, LeaveMax;
  bool ScreenTab;
  // The field's label on the dialog, for error reports.
  const char* Label;
};
const FieldRules& RulesOf(NumberField field);

// The trace scheme list's entry that shows the ten custom colour boxes.
constexpr int32_t kCustomTraceScheme = 4;
// The dialog's tabs.
constexpr int32_t kTabScreen = 0, kTabReports = 1, kTabVNA = 2;

// The dialog's controls as values.
struct OptionsControls {
  bool Touchscreen = false;
  bool ShowCenterSpan = false;
  bool DebugMode = false;
  bool BootLoaderFastMode = false;
  bool ReportHideAdmittanceLines = false;
  bool AutoConnect = false;
  // List indexes 0..4 (the scheme numbers).
  int32_t ColorScheme = 0, TraceColorScheme = 0;
  int32_t ReportColorScheme = 0, ReportTraceColorScheme = 0;
  // By NumberField.
  std::array<ValueBox, kNumberFieldCount> Numbers{};
  std::string GraphLogoFile;
  std::string CustomScreenWidth, CustomScreenHeight;
  // "Debug Mode" and "BL Fast Mode" shown / "Mon" and "Reboot" shown.
  bool DebugBoxesVisible = false;
  bool DebugButtonsVisible = false;

  ValueBox& Number(NumberField f) { return Numbers[static_cast<size_t>(f)]; }
  const ValueBox& Number(NumberField f) const { return Numbers[static_cast<size_t>(f)]; }
};

// The ten colour boxes show while "Custom" is chosen; "to custom" shows otherwise.
constexpr bool CustomGridShown(int32_t traceSchemeIndex) { return traceSchemeIndex == kCustomTraceScheme; }

// The dialog's working copies of the options and its store sequences.
class OptionsDialogState {
 public:
  OptionsDialogState();

  OptionsControls Controls;
  // Working copies of the options' screen and report colour schemes; custom colours picked in the
  // dialog live here until OK or Apply.
  std::shared_ptr<clsVNAColorScheme> ScreenScheme;
  std::shared_ptr<clsVNAColorScheme> ReportScheme;

  // Fills the controls from opt (fresh copies of both schemes). A stored scheme number outside the
  // lists' 0..4 raises Invalid property value (380); the controls filled before it keep their values.
  void ReadOptions(const clsOptions& opt);

  // OK's store: the six number fields are converted first, and one that is no number raises
  // (its label in the description) with nothing stored. A custom size that is no number keeps the
  // stored size.
  void WriteOptionsOk(clsOptions& opt);
  // OK's check before the window closes: raises as WriteOptionsOk would for a number field.
  void CheckNumbers() const;
  // Apply's store: a field that does not convert keeps its stored value, the rest is stored.
  void WriteOptionsApply(clsOptions& opt);

  // "to custom" of the screen (report false) or report tab: unless "Custom" is chosen, the
  // scheme's plot scheme becomes the graph list's and its custom trace colours those of the chosen
  // trace scheme ("Auto" resolved against that graph scheme). The lists stay as they are.
  void CopyTraceColors(bool report);

  // The custom size fields as the "Custom" button sends them: their real values; raises Type
  // mismatch for a text that is no number.
  void CustomScreenSize(float& width, float& height) const;

 private:
  void WriteOptions(clsOptions& opt, bool okForm);
  // Each number field's value; raise: the first that does not convert raises, else it is marked.
  void ConvertNumbers(bool raise, std::array<int32_t, kNumberFieldCount>& numbers,
                      std::array<bool, kNumberFieldCount>& converted) const;
};
