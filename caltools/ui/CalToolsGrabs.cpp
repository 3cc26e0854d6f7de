/*
 * Produces screenshots of the caltools windows. Each grab prepares a measurement or a kit manager,
 * shows the form, processes events so it paints, and passes the widget and a name to save. The
 * three kit-editor grabs share one kit manager, so the later ones see the import and edits made
 * before them.
 */
#include "caltools/ui/CalToolsGrabs.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "caltools/ui/frmCalKits.h"
#include "caltools/ui/frmPortConnectors.h"
#include "caltools/ui/uctVNACalSet.h"
#include "foundation/modFileDialog.h"
#include "instrument/clsVNASweep.h"

namespace {

// Answers every file dialog with one prepared choice.
struct PreparedDialog : ICommonDialog {
  std::string answer;
  // Both kinds of dialog return the same prepared FileName.
  void ShowOpen() override { FileName = answer; }
  void ShowSave() override { FileName = answer; }
};

// Processing events before saving lets the shown form paint.
void ShowAndSave(frmCalKits& form, const GrabSaver& save, const QString& name) {
  form.Refresh();
  form.show();
  QApplication::processEvents();
  save(&form, name);
}

// The bounds are set before start, stop and steps so those setters see them.
SweepParameterPtr Parameter(const char* name, int32_t type, int32_t handle, int32_t start, int32_t stop,
                            int32_t steps) {
  auto p = std::make_shared<clsVNASweepParameter>();
  p->Name = name;
  p->ParameterType = type;
  p->Handle = handle;
  p->MinValue = -1000000000;
  p->MaxValue = 1000000000;
  p->SetStartValue(start);
  p->SetStopValue(stop);
  p->SetSteps(steps);
  return p;
}

// Port 1 reflection and the transmission into port 2 driven from port 1, port 3 unused; the kit
// lacks the male load, so port 1's load is not found.
void GrabPortConnectors(const GrabSaver& save) {
  auto m = std::make_shared<clsVNAMeasurement>();
  clsVNADataSet& ds = *m->MeasureSetup()->DataSet();
  ds.CalSets().Clear();
  auto add = [&ds](const char* key, int32_t type, int16_t measure, int16_t generator) {
    clsVNACalSet::Ptr cs = ds.AddCalSet(key);
    cs->MeasurementType = type;
    cs->MeasurePort = measure;
    cs->GeneratorPort = generator;
  };
  add("P1-P1", VNAMeasType::Reflection | VNAMeasType::Open | VNAMeasType::Short | VNAMeasType::Load, 1, 1);
  add("P2-P1", VNAMeasType::Transmission | VNAMeasType::Through, 2, 1);
  // Gender 1 is "Male" in kGenders order.
  m->MeasureSetup()->MeasureP2()->SetPortGender(1);
  auto kits = std::make_shared<clsVNACalKitManager>();
  kits->CalKits().Item(1)->Elements().Remove("M-Load");
  frmPortConnectors form;
  form.Load();
  // Both arguments are non-null, so Begin proceeds and its result is not checked.
  form.Choice().Begin(m, kits);
  form.Refresh();
  form.show();
  QApplication::processEvents();
  save(&form, "frmPortConnectors");
  // End releases the references before the form unloads.
  form.Choice().End();
  form.Unload();
}

// The first trace's port 1 reflection selected, measured, with a delay and an attenuation.
void GrabDeembedPanel(const GrabSaver& save) {
  auto m = std::make_shared<clsVNAMeasurement>();
  m->MeasureSetup()->SetTestCase(0);
  auto sweep = std::make_shared<clsVNASweep>();
  sweep->Name = "Grab";
  sweep->AddChildParameter(Parameter("VNA_FREQUENCY", 0x101, 1, 100000, 100000000, 10));
  m->AssignSweep(sweep);
  for (const auto& s : m->MeasureSetups()) {
    const clsVNACalSet::Ptr set = s->CalSet("P1-P1");
    if (!set) continue;
    // Empty return data enables Open and Short. The delay shows as "100" and the factor as "-3".
    set->SetReturnData(std::make_shared<clsVNAData>());
    set->DeembedType = 1;
    set->DeembedTime = 100e-12;
    set->DeembedAmp = std::pow(10.0, -3.0 / 20);
  }
  QWidget host;
  host.setObjectName("uctVNACalSetHost");
  auto* panel = new uctVNACalSet(&host);
  // A fixed separator keeps the grab independent of the user's locale.
  panel->Panel().DecimalSeparator = ".";
  panel->SetVNAMeasurement(m);
  // The index found in the first set-up is the one applied to every set-up.
  if (!m->MeasureSetups().Empty())
    panel->SetCalSetIndex(static_cast<int16_t>(m->MeasureSetups().Item(1)->DataSet()->CalSets().IndexOf("P1-P1")));
  panel->adjustSize();
  host.resize(panel->size());
  host.show();
  QApplication::processEvents();
  save(panel, "uctVNACalSet");
}

}  // namespace

void GrabCalTools(const GrabSaver& save) {
  GrabPortConnectors(save);
  GrabDeembedPanel(save);
  auto set = std::make_shared<clsVNACalKitManager>();
  {
    frmCalKits form;
    form.Editor().DebugModeOverride = false;
    form.Load();
    form.Editor().BeginEdit(set, true);
    ShowAndSave(form, save, "frmCalKits");
    form.Unload();
  }
  {
    // Debug mode: the production panel after an import, a load element with its imaginary part.
    QTemporaryDir tmp;
    // The answer is the directory followed by each file name after a NUL.
    std::string answer = tmp.path().toStdString();
    for (const char* name : {"fo012.s1p", "FS12.s1p", "FL012.s1p"}) {
      QFile f(tmp.filePath(name));
      f.open(QIODevice::WriteOnly);
      // All three files get the same data.
      f.write("# GHZ S RI R 50\r\n1 0.9 -0.1\r\n2 0.8 -0.2\r\n");
      f.close();
      answer += std::string(1, '\0') + name;
    }
    PreparedDialog dialog;
    dialog.answer = answer;
    frmCalKits form(nullptr, &dialog);
    form.Editor().DebugModeOverride = true;
    form.Load();
    form.Editor().BeginEdit(set, true);
    form.Editor().ImportMultipleElements();
    form.Editor().SelectElement(2);
    ShowAndSave(form, save, "frmCalKits-Debug");
    form.Unload();
  }
  {
    // An element defined by measured S-parameters, with an unsaved edit.
    auto kit = set->CalKits().Item(1);
    auto e = kit->Element(1);
    // Edits element 1 of kit 1 in the shared manager directly, before the editor opens.
    e->ElementDefinition = 1;
    e->TouchstoneFile = "FO012M";
    e->Data = std::make_shared<clsIQData>();
    frmCalKits form;
    form.Editor().DebugModeOverride = false;
    form.Load();
    form.Editor().BeginEdit(set, true);
    // Setting a field after BeginEdit leaves the edit unsaved for the grab.
    form.Editor().SetField(ElementField::Serial, "012");
    ShowAndSave(form, save, "frmCalKits-SParameters");
    form.Unload();
  }
}
