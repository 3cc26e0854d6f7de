/*
 * Moves settings between clsOptions and the options dialog's control values. ReadOptions copies
 * both colour schemes and fills the controls. WriteOptions converts all six number fields first,
 * then stores the settings in steps. In the OK form it raises on the first failure; in the Apply
 * form it skips each failing step. The dialog edits its own scheme copies, which reach the options
 * only through WriteOptions.
 */
#include "shell/OptionsDialogState.h"

#include <functional>

#include "foundation/AppHooks.h"
#include "foundation/clsOptions.h"
#include "foundation/clsVNAColorScheme.h"
#include "platform/Error.h"
#include "platform/Numeric.h"

namespace {

constexpr int32_t kInvalidPropertyValue = 380;

// Rows are indexed by NumberField's value, so their order must match the enumeration's.
const FieldRules kRules[kNumberFieldCount] = {
    {50, 500, 50, 500, true, "Plot Line Width"},
    {50, 500, 0, 500, true, "Marker Font Size"},
    {0, 100, 0, 100, true, "Marker Transparency"},
    {50, 500, 50, 500, false, "Report Plot Line Width"},
    {50, 500, 0, 500, false, "Report Marker Font Size"},
    {0, 100, 0, 100, false, "Report Marker Transparency"},
};

// A list index as the drop-down lists take it: 0..4, else the list refuses the value.
int32_t ListIndex(int32_t scheme, const char* list) {
  if (scheme < 0 || scheme > 4)
    throw Error(kInvalidPropertyValue, std::string("frmOptions.ReadOptions"),
                std::string("Invalid property value: colour scheme ") + std::to_string(scheme) + " for " + list);
  return scheme;
}

// The option each number field edits.
int32_t& OptionOf(clsOptions& opt, NumberField f) {
  switch (f) {
    case NumberField::GraphLineWidth: return opt.GraphLineWidthPercent;
    case NumberField::MarkerFontSize: return opt.MarkerFontSizePercent;
    case NumberField::MarkerTransparency: return opt.MarkerTransparency;
    case NumberField::ReportGraphLineWidth: return opt.ReportGraphLineWidthPercent;
    case NumberField::ReportMarkerFontSize: return opt.ReportMarkerFontSizePercent;
    case NumberField::ReportMarkerTransparency: return opt.ReportMarkerTransparency;
  }
  // Reached only for a value outside the enumeration.
  throw Error::Runtime(RtErr::SubscriptOutOfRange, "frmOptions.WriteOptions");
}

// Reuses the writable overload and only reads through the reference it gets.
int32_t OptionOf(const clsOptions& opt, NumberField f) { return OptionOf(const_cast<clsOptions&>(opt), f); }

}  // namespace

int32_t WholeNumber(std::string_view text) { return CLng(text); }

bool CheckValueRange(ValueBox& box, int32_t min, int32_t max) {
  int32_t value = 0;
  try {
    value = WholeNumber(box.Text);
  } catch (const Error&) {
    box.BackColor = kFieldErrorBackground;
    if (IAppHooks* h = AppHooks()) h->Beep();
    return false;
  }
  if (value < min) box.Text = std::to_string(min);
  else if (value > max) box.Text = std::to_string(max);
  box.BackColor = kFieldBackground;
  return true;
}

const FieldRules& RulesOf(NumberField field) { return kRules[static_cast<int>(field)]; }

OptionsDialogState::OptionsDialogState()
    : ScreenScheme(std::make_shared<clsVNAColorScheme>()), ReportScheme(std::make_shared<clsVNAColorScheme>()) {}

void OptionsDialogState::ReadOptions(const clsOptions& opt) {
  OptionsControls& c = Controls;
  ScreenScheme = opt.ColorClass->GetCopy();
  ReportScheme = opt.ReportColorClass->GetCopy();
  c.DebugBoxesVisible = opt.AllowDebugMode;
  // The debug buttons follow DebugMode, while the debug boxes follow AllowDebugMode.
  c.DebugButtonsVisible = opt.DebugMode;
  c.Touchscreen = opt.TouchScreenChoice();
  c.ShowCenterSpan = opt.ShowCenterSpan;
  c.DebugMode = opt.DebugMode;
  c.BootLoaderFastMode = opt.BootLoaderFastMode;
  // ListIndex throws for a scheme outside 0..4, which stops ReadOptions with the earlier controls
  // already filled.
  c.ColorScheme = ListIndex(ScreenScheme->PlotColorScheme(), "Graph Color scheme");
  c.TraceColorScheme = ListIndex(ScreenScheme->TraceColorScheme(), "Trace Color scheme");
  for (int i = 0; i < kNumberFieldCount; ++i) {
    const auto f = static_cast<NumberField>(i);
    c.Number(f) = ValueBox{std::to_string(OptionOf(opt, f)), kFieldBackground};
  }
  c.GraphLogoFile = opt.GraphLogoFile;
  c.ReportColorScheme = ListIndex(ReportScheme->PlotColorScheme(), "report Graph Color scheme");
  c.ReportTraceColorScheme = ListIndex(ReportScheme->TraceColorScheme(), "report Trace Color scheme");
  // Only bit 0 is read, and writing stores 1 or 0, so other bits are lost on write.
  c.ReportHideAdmittanceLines = (opt.ReportShowOptions & 1) != 0;
  c.CustomScreenWidth = std::to_string(opt.CustomScreenWidth);
  c.CustomScreenHeight = std::to_string(opt.CustomScreenHeight);
  c.AutoConnect = opt.PortAutoConnect;
}

void OptionsDialogState::WriteOptionsOk(clsOptions& opt) { WriteOptions(opt, true); }

void OptionsDialogState::WriteOptionsApply(clsOptions& opt) { WriteOptions(opt, false); }

void OptionsDialogState::WriteOptions(clsOptions& opt, bool okForm) {
  const OptionsControls& c = Controls;
  // OK stores all or nothing of the number fields: each is converted before anything is stored.
  std::array<int32_t, kNumberFieldCount> numbers{};
  std::array<bool, kNumberFieldCount> converted{};
  // In the OK form, a field that is no whole number throws here before any option is stored; in
  // the Apply form it is marked unconverted and left out by storeNumbers.
  ConvertNumbers(okForm, numbers, converted);
  // Apply runs every step on its own; a failing one is skipped.
  auto step = [okForm](const std::function<void()>& fn) {
    if (okForm) {
      fn();
      return;
    }
    try {
      fn();
    } catch (const Error&) {
    }
  };
  auto storeNumbers = [&](std::initializer_list<NumberField> fields) {
    for (NumberField f : fields)
      if (converted[static_cast<size_t>(f)]) OptionOf(opt, f) = numbers[static_cast<size_t>(f)];
  };
  step([&] {
    // ChooseTouchScreen runs only when the choice changes.
    if (c.Touchscreen != opt.TouchScreenChoice()) opt.ChooseTouchScreen(c.Touchscreen);
    opt.ShowCenterSpan = c.ShowCenterSpan;
  });
  step([&] {
    // The preset choices are set on the copy first, and then the copy replaces the options'
    // scheme.
    ScreenScheme->SetPlotColorScheme(c.ColorScheme);
    ScreenScheme->SetTraceColorScheme(c.TraceColorScheme);
    opt.ColorClass->CopyFrom(*ScreenScheme);
  });
  step([&] {
    storeNumbers({NumberField::MarkerFontSize, NumberField::MarkerTransparency, NumberField::GraphLineWidth});
  });
  step([&] { opt.GraphLogoFile = c.GraphLogoFile; });
  step([&] {
    ReportScheme->SetPlotColorScheme(c.ReportColorScheme);
    ReportScheme->SetTraceColorScheme(c.ReportTraceColorScheme);
    opt.ReportColorClass->CopyFrom(*ReportScheme);
  });
  step([&] { opt.ReportShowOptions = c.ReportHideAdmittanceLines ? 1 : 0; });
  step([&] {
    storeNumbers({NumberField::ReportMarkerFontSize, NumberField::ReportMarkerTransparency,
                  NumberField::ReportGraphLineWidth});
  });
  step([&] { opt.PortAutoConnect = c.AutoConnect; });
  // A custom size that is no number keeps the stored one, without a message, in both forms.
  try {
    opt.CustomScreenWidth = WholeNumber(c.CustomScreenWidth);
  } catch (const Error&) {
  }
  try {
    opt.CustomScreenHeight = WholeNumber(c.CustomScreenHeight);
  } catch (const Error&) {
  }
  step([&] {
    opt.DebugMode = c.DebugMode;
    opt.BootLoaderFastMode = c.BootLoaderFastMode;
  });
}

void OptionsDialogState::ConvertNumbers(bool raise, std::array<int32_t, kNumberFieldCount>& numbers,
                                        std::array<bool, kNumberFieldCount>& converted) const {
  const OptionsControls& c = Controls;
  for (int i = 0; i < kNumberFieldCount; ++i) {
    const auto f = static_cast<NumberField>(i);
    try {
      // Each field converts on its own. With Apply and marker size text abc, that option keeps its
      // value while the other five, if they are numbers, are written.
      numbers[static_cast<size_t>(i)] = WholeNumber(c.Number(f).Text);
      converted[static_cast<size_t>(i)] = true;
    } catch (const Error& e) {
      if (raise)
        throw Error(e.Number, "frmOptions.cmdOk",
                    e.Description + ": " + RulesOf(f).Label + " \"" + c.Number(f).Text + "\" is no whole number");
      converted[static_cast<size_t>(i)] = false;
    }
  }
}

void OptionsDialogState::CheckNumbers() const {
  std::array<int32_t, kNumberFieldCount> numbers{};
  std::array<bool, kNumberFieldCount> converted{};
  // Runs the OK-form conversion only for the error it raises, discarding the numbers.
  ConvertNumbers(true, numbers, converted);
}

void OptionsDialogState::CopyTraceColors(bool report) {
  clsVNAColorScheme& scheme = report ? *ReportScheme : *ScreenScheme;
  const int32_t plot = report ? Controls.ReportColorScheme : Controls.ColorScheme;
  const int32_t trace = report ? Controls.ReportTraceColorScheme : Controls.TraceColorScheme;
  // Nothing changes when the custom trace scheme is chosen; otherwise the plot scheme is set
  // before the trace colours.
  if (trace == kCustomTraceScheme) return;
  scheme.SetPlotColorScheme(plot);
  scheme.SetCustomTraceColors(trace);
}

void OptionsDialogState::CustomScreenSize(float& width, float& height) const {
  // CDbl raises on text that is no number; both outputs are assigned only after both conversions
  // succeed.
  const double w = CDbl(Controls.CustomScreenWidth);
  const double h = CDbl(Controls.CustomScreenHeight);
  width = static_cast<float>(w);
  height = static_cast<float>(h);
}
