/*
 * Builds sample data and saves screen images of the sweep panels through the given saver. Param
 * writes a parameter record byte by byte and loads it with PutParameterData, so each parameter is
 * set up from its record. SampleSet makes a set with ten parameters and three sweeps. GrabPanels
 * then captures three views of a single parameter editor, the add-parameter dialog and the sweeps
 * dialog. Each dialog is saved and cancelled from a zero-delay timer while its call runs.
 */
#include "panels/ui/PanelGrabs.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "instrument/clsVNASweepManager.h"
#include "panels/ui/SweepIcons.h"
#include "panels/ui/frmAddParameter.h"
#include "panels/ui/frmSweeps.h"
#include "panels/ui/uctVNAParam.h"

namespace {

// Writes the 32-bit value most significant byte first at offset at.
void PutLong(std::vector<uint8_t>& d, size_t at, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) d[at + static_cast<size_t>(i)] = static_cast<uint8_t>(u >> (24 - 8 * i));
}

// A parameter as the instrument reports it, so that its flags follow its name.
SweepParameterPtr Param(const std::string& name, int32_t handle, int32_t type, int32_t min, int32_t max,
                        int32_t start, int32_t stop, int32_t steps, int32_t current) {
  // The record is zero-filled: its size goes at offset 0, up to 31 name bytes at offset 4, and
  // eleven longs from offset 36.
  std::vector<uint8_t> d(clsVNASweepParameter::kRecordSize, 0);
  PutLong(d, 0, clsVNASweepParameter::kRecordSize);
  for (size_t i = 0; i < name.size() && i < 31; ++i) d[4 + i] = static_cast<uint8_t>(name[i]);
  const int32_t fields[] = {handle, type, 0, min, max, start, stop, steps, current, 250, 0};
  for (size_t i = 0; i < 11; ++i) PutLong(d, 36 + 4 * i, fields[i]);
  auto p = std::make_shared<clsVNASweepParameter>();
  p->PutParameterData(d);
  return p;
}

std::shared_ptr<clsVNASweepManager> SampleSet() {
  auto set = std::make_shared<clsVNASweepManager>();
  auto& list = set->ParameterList();
  // The types 0x101 to 0x109 carry kinds 1 to 9 in the low byte.
  list.Add(Param("VNA_FREQUENCY", 1, 0x101, 1000000, 600000000, 1000000, 300000000, 200, 10000000));
  list.Add(Param("GEN_POWER", 2, 0x102, -30000, 10000, -20000, 0, 20, -10000));
  list.Add(Param("DET_ATTENUATION1", 3, 0x103, 0, 31500, 0, 30000, 6, 10000));
  list.Add(Param("BIAS_VOLTAGE", 4, 0x104, 0, 15000, 0, 12000, 12, 5000));
  list.Add(Param("BIAS_CURRENT", 5, 0x105, 0, 100000, 0, 50000, 10, 20000));
  list.Add(Param("VNA_GENPORT", 6, 0x106, 0, 2, 0, 1, 1, 0));
  list.Add(Param("DET_SAMPLERATE", 7, 0x107, 1000, 192000, 1000, 192000, 4, 96000));
  list.Add(Param("DET_BANDWIDTH", 8, 0x108, 10, 10000, 10, 10000, 3, 1000));
  list.Add(Param("DET_ATTENUATION2", 10, 0x103, 0, 31500, 0, 30000, 6, 0));
  list.Add(Param("GEN_DELAY", 9, 0x109, 0, 1000000, 0, 500000, 10, 0));
  // Three levels: frequency with the generator power beside it, then attenuation with the bias
  // voltage, then the bias current.
  auto sweep = std::make_shared<clsVNASweep>();
  sweep->Name = "Power and bias";
  // The sweep first holds a copy of every parameter as fixed; the adds below make swept copies.
  for (const SweepParameterPtr& p : list) {
    auto copy = p->GetCopy();
    sweep->AddToFixedParameterList(copy);
  }
  // Item numbers count from 1 here, so Item(1) is VNA_FREQUENCY and Item(2) GEN_POWER.
  sweep->AddChildParameter(list.Item(1)->GetCopy());
  sweep->AddNextParameter(list.Item(2)->GetCopy());
  sweep->AddChildParameter(list.Item(3)->GetCopy());
  // Named as the reference, DET_ATTENUATION1's level gets BIAS_VOLTAGE rather than the outermost
  // level.
  sweep->AddNextParameter(list.Item(4)->GetCopy(), sweep->Parameter("DET_ATTENUATION1"));
  sweep->AddChildParameter(list.Item(5)->GetCopy());
  set->AddSweep(sweep);
  auto frequency = std::make_shared<clsVNASweep>();
  frequency->Name = "Frequency";
  for (const SweepParameterPtr& p : list) frequency->AddToFixedParameterList(p->GetCopy());
  frequency->AddChildParameter(list.Item(1)->GetCopy());
  set->AddSweep(frequency);
  // This sweep has neither fixed nor swept parameters.
  auto listed = std::make_shared<clsVNASweep>();
  listed->Name = "Spot frequencies";
  set->AddSweep(listed);
  return set;
}

void GrabEditor(const GrabSaver& save, const QString& name, int32_t showOption, bool fixed, double widthTw,
                double heightTw) {
  // Start 1000000 to stop 10100000 in 100 steps, with current value 43350000.
  auto p = Param("VNA_FREQUENCY", 1, 0x101, 1000000, 600000000, 1000000, 10100000, 100, 43350000);
  p->SetIsFixed(fixed);
  // On a host, as the panels carry it.
  QWidget host;
  auto* editor = new uctVNAParam(&host);
  editor->SetShowOption(showOption);
  editor->SetShowButton(!fixed);
  editor->SetDebugMode(false);
  editor->SetIcon(SweepIcon(fixed ? "Stop" : "Arrow"));
  editor->SetPar(p);
  // Twips to pixels at 15 per pixel: 2820 x 1380 gives 188 x 92.
  editor->resize(static_cast<int>(widthTw / 15), static_cast<int>(heightTw / 15));
  host.resize(editor->size());
  host.show();
  // Pending events are processed so the host is laid out and painted before it is saved.
  QApplication::processEvents();
  save(&host, name);
}

}  // namespace

void GrabPanels(const GrabSaver& save) {
  GrabEditor(save, "uctVNAParam-Fixed", 1, true, 2820, 1380);
  GrabEditor(save, "uctVNAParam-Swept", 2, false, 2820, 1380);
  GrabEditor(save, "uctVNAParam-All", 3, false, 8100, 2100);

  auto set = SampleSet();
  {
    frmAddParameter dialog;
    // A zero-delay timer runs only when events are next processed, which happens while
    // GetNewParameter has the dialog up; clicking Cancel then lets that call return.
    QTimer::singleShot(0, &dialog, [&dialog, save] {
      save(&dialog, "frmAddParameter");
      dialog.cmdCancel->click();
    });
    dialog.GetNewParameter("New Co Parameter", set->ParameterList());
    dialog.Unload();
  }
  {
    frmSweeps form;
    QTimer::singleShot(0, &form, [&form, save] {
      // One more round of events lets the form finish filling before it is saved.
      QApplication::processEvents();
      save(&form, "frmSweeps");
      form.cmdCancel->click();
    });
    // Opens the dialog on the sample set with "Power and bias" selected.
    form.GetSweep(set, "Power and bias");
  }
}
