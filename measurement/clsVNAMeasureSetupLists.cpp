// The measure setup's lists for the screen (calibration steps, brief steps, calibration sets)
// and its automation snapshot of the calibration steps.
#include <cmath>
#include <cstdio>

#include "measurement/clsVNAMeasureSetup.h"
#include "platform/Numeric.h"
#include "platform/Text.h"

namespace M = VNAMeasType;

namespace {

// The described paths of one calibration step and whether every standard it reads is there.
struct StepWalk {
  // One described path: its receiver path number and a pointer into the walked set's cycle, valid
  // while that set lives.
  struct Entry {
    int path;
    const clsVNAMeasurePort* port;
  };
  std::vector<Entry> described;
  bool complete = true;
};

// Every open, short, load, isolation and through port counts toward complete, which needs a linked
// cal set that reports that type as calibrated; other types are skipped. Reflections are always
// described and only the first through is. An isolation is described only when nothing was
// described before it, so one merged into a load cycle is not listed.
StepWalk Walk(const clsVNAMeasureSet& s) {
  StepWalk w;
  bool anyDescribed = false, throughDescribed = false;
  for (int16_t c = 0; c < s.Cycles && c < clsVNAMeasureSet::kMaxCycles; ++c) {
    const clsVNAMeasureCycle& cy = s.MeasureCycle(c);
    for (int path : {1, 2}) {
      const clsVNAMeasurePort& p = path == 1 ? cy.MeasureP1 : cy.MeasureP2;
      const int32_t t = p.MeasurementType;
      bool describe = false;
      if (t == M::Isolation) {
        describe = !anyDescribed;
      } else if (t == M::Open || t == M::Short || t == M::Load) {
        describe = true;
      } else if (t == M::Through) {
        describe = !throughDescribed;
        throughDescribed = true;
      } else {
        continue;
      }
      if (!p.CalSet || !p.CalSet->CalibrationState(t)) w.complete = false;
      if (describe) {
        anyDescribed = true;
        w.described.push_back({path, &p});
      }
    }
  }
  return w;
}

std::string Grouped(std::string digits) {
  // Inserts a comma every three digits from the right: "1234567" becomes "1234,567", then
  // "1,234,567".
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
  return digits;
}

// A number in the general format: "." decimals, "," groups of thousands, no trailing zeros.
std::string General(double v, int decimals = 15) {
  char buf[64];
  // The absolute value is formatted, and trailing zeros are stripped only when a dot exists, so
  // "100" keeps its zeros. The minus is added afterwards unless the result is "0". Example:
  // -1234.5 with 3 decimals gives "1234.500", then "1234.5", "1,234.5" and "-1,234.5".
  std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(v));
  std::string s = buf;
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  const size_t dot = s.find('.');
  std::string r = Grouped(s.substr(0, dot)) + (dot == std::string::npos ? "" : s.substr(dot));
  if (v < 0 && r != "0") r = "-" + r;
  return r;
}

std::string Int(int32_t v) { return General(v, 0); }

// Isolation rows show the kit's Load element; types without an element give an empty key.
const char* KitKey(int32_t t) {
  switch (t) {
    case M::Open: return "Open";
    case M::Short: return "Short";
    case M::Load:
    case M::Isolation: return "Load";
    case M::Through: return "Through";
    default: return "";
  }
}

// The cells of one row of ListCalSet after its item text.
void CalSetRow(IListView& Lvw, int32_t item, const clsVNAMeasureSet& s) {
  // Column 1 holds the cycle count, and each cycle c takes three columns from 3c+2: generator,
  // path 1, path 2. For example, cycle 1 fills columns 5 to 7.
  Lvw.SetSubItem(item, 1, Int(s.Cycles));
  for (int16_t c = 0; c < s.Cycles && c < clsVNAMeasureSet::kMaxCycles; ++c) {
    const clsVNAMeasureCycle& cy = s.MeasureCycle(c);
    Lvw.SetSubItem(item, 3 * c + 2, "P" + Int(cy.GeneratorPort));
    for (int path : {1, 2}) {
      const clsVNAMeasurePort& p = path == 1 ? cy.MeasureP1 : cy.MeasureP2;
      if (p.MeasurementType == 0) continue;
      Lvw.SetSubItem(item, 3 * c + 2 + path,
                     "P" + std::to_string(path) + "=" + clsVNAMeasureSetup::MeasurementTypeName(p.MeasurementType) +
                         "-P" + Int(p.ConnectPort));
    }
  }
}

}  // namespace

// Only the listed single values have a name; a combination of bits gives an empty string.
std::string clsVNAMeasureSetup::MeasurementTypeName(int32_t Val) {
  switch (Val) {
    case 1: return "RL";
    case 2: return "Thr";
    case 4: return "Iso";
    case 8:
    case 0x40000: return "Imp";
    case 16: return "Open";
    case 32: return "Short";
    case 64: return "Load";
    case 128: return "Tru";
    case 256: return "Off";
    case 512: return "Amp";
    case 1024: return "IQ";
    case 0x20000: return "IQ Isolation";
    case 0x1000000: return "Sig";
    default: return "";
  }
}

std::string clsVNAMeasureSetup::AppendCalText(const std::string& Text, int Path, const clsVNAMeasurePort& Port) {
  std::string r = Text;
  if (!r.empty()) r += " / ";
  r += "P" + std::to_string(Path) + "-" + MeasurementTypeName(Port.MeasurementType);
  // The connect port is shown only when it differs from the path, so path 1 connected at port 3
  // gives "P1-<name>-P3".
  if (Port.ConnectPort != Path) r += "-P" + std::to_string(Port.ConnectPort);
  return r;
}

std::string clsVNAMeasureSetup::AppendCalTextP1(const std::string& Text, const clsVNAMeasureCycle& Cycle) {
  return AppendCalText(Text, 1, Cycle.MeasureP1);
}

std::string clsVNAMeasureSetup::AppendCalTextP2(const std::string& Text, const clsVNAMeasureCycle& Cycle) {
  return AppendCalText(Text, 2, Cycle.MeasureP2);
}

// One entry per calibration set, numbered from 1 in list order, captioned with the described ports
// and keyed by that caption.
axroCalibrations::Ptr clsVNAMeasureSetup::GetCalibrations() const {
  auto r = std::make_shared<axroCalibrations>();
  int32_t n = 0;
  for (const auto& s : m_calMeasureSets) {
    ++n;
    const StepWalk w = Walk(*s);
    std::string text;
    for (const auto& e : w.described) text = AppendCalText(text, e.path, *e.port);
    auto c = std::make_shared<axroCalibration>();
    c->SetIndex(n);
    c->SetCaption(text);
    c->SetComplete(w.complete);
    r->Add(c, text);
  }
  return r;
}

void clsVNAMeasureSetup::ListCalSet(IListView* Lvw) const {
  if (!Lvw) return;
  // The view is hidden while it is rebuilt. Rows are the calibration sets numbered from 1, then
  // the measurement set as "M".
  Lvw->SetVisible(false);
  Lvw->ClearColumns();
  Lvw->AddColumn("Cal", 500);
  Lvw->AddColumn("Cls", 500);
  for (int c = 0; c < 3; ++c) {
    const std::string k = "(" + std::to_string(c) + ")";
    Lvw->AddColumn("G" + k, 500);
    Lvw->AddColumn("P1" + k, 1100);
    Lvw->AddColumn("P2" + k, 1100);
  }
  Lvw->ClearItems();
  int32_t n = 0;
  for (const auto& s : m_calMeasureSets) CalSetRow(*Lvw, Lvw->AddItem(Int(++n)), *s);
  if (m_measureSet) CalSetRow(*Lvw, Lvw->AddItem("M"), *m_measureSet);
  Lvw->SetVisible(true);
}

void clsVNAMeasureSetup::ListCalSetBrief(IListView* Lvw) const {
  if (!Lvw) return;
  Lvw->SetVisible(false);
  Lvw->ClearColumns();
  Lvw->SetHeaderVisible(false);
  Lvw->AddColumn("Cal1", 1150);
  Lvw->AddColumn("Con1", 900);
  Lvw->AddColumn("Cal2", 900);
  Lvw->AddColumn("Con2", 900);
  Lvw->ClearItems();
  Lvw->SetReportView();
  // cal and con are indexed by path, with slot 0 unused. Connector text is the lowercased kit
  // label and the element's label, taken from the kit of the port's cal set.
  for (const auto& s : m_calMeasureSets) {
    const StepWalk w = Walk(*s);
    std::string cal[3], con[3];
    for (const auto& e : w.described) {
      cal[e.path] = AppendCalText(cal[e.path], e.path, *e.port);
      const clsVNACalKit::Ptr kit = e.port->CalSet ? e.port->CalSet->CalKit() : nullptr;
      if (!kit) continue;
      if (const auto el = kit->Element(std::string_view(KitKey(e.port->MeasurementType))))
        con[e.path] = LCase(el->CalKitLabel) + ":" + el->Label;
    }
    // With no path-1 text, the path-2 step moves into the first two columns.
    const int32_t item = Lvw->AddItem(cal[1].empty() ? cal[2] : cal[1]);
    if (cal[1].empty()) {
      Lvw->SetSubItem(item, 1, con[2]);
    } else {
      Lvw->SetSubItem(item, 1, con[1]);
      Lvw->SetSubItem(item, 2, cal[2]);
      Lvw->SetSubItem(item, 3, con[2]);
    }
    Lvw->SetChecked(item, w.complete);
  }
  Lvw->SetVisible(true);
}

void clsVNAMeasureSetup::ListMeasurementBrief(IListView* Lvw, bool NoDeembed) const {
  if (!Lvw) return;
  Lvw->SetVisible(false);
  Lvw->ClearColumns();
  Lvw->AddColumn("Chan", 800);
  if (!NoDeembed) {
    Lvw->AddColumn("Deb", 800);
    Lvw->AddColumn("Deb ps", 750);
    Lvw->AddColumn("Deb dB", 750);
  }
  Lvw->ClearItems();
  static const char* kDeembedNames[] = {"None", "Manual", "Open", "Short", "Through", "Other"};
  // One row per data-set calibration set, tagged with that set and checked only when
  // MeasurementState is true. A DeembedType outside 0-5 leaves its cell empty.
  for (const auto& cs : m_dataSet->CalSets()) {
    const int32_t item = Lvw->AddItem(cs->SName());
    Lvw->SetChecked(item, false);
    Lvw->SetTag(item, cs);
    if (!NoDeembed) {
      if (cs->DeembedType >= 0 && cs->DeembedType <= 5) Lvw->SetSubItem(item, 1, kDeembedNames[cs->DeembedType]);
      // Deembed time is shown in picoseconds, and the amplitude factor in dB with up to three
      // decimals; for example, a factor of 0.5 gives about -6.021.
      Lvw->SetSubItem(item, 2, General(RoundHalfEven(cs->DeembedTime * 1e12), 0));
      // No logarithm of a factor of 0 or below: the cell stays empty.
      if (cs->DeembedAmp > 0)
        Lvw->SetSubItem(item, 3, General(RoundHalfEven(20 * std::log10(cs->DeembedAmp) * 1000) / 1000, 3));
    }
    if (cs->MeasurementState()) Lvw->SetChecked(item, true);
  }
  Lvw->SetVisible(true);
}
