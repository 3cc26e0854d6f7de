#include "graph/ui/MatchGrabs.h"

#include <memory>

#include <QApplication>

#include "data/clsMatchCircuit.h"
#include "graph/ui/uctMatchCircuit.h"
#include "platform/PropertyBag.h"

namespace {

std::shared_ptr<clsMatchCircuit> Network(double shunt1, double series, double shunt2) {
  auto c = std::make_shared<clsMatchCircuit>();
  c->Shunt1Value = shunt1;
  c->SeriesValue = series;
  c->Shunt2Value = shunt2;
  c->MatchFrequency = 2.45e9;
  c->FrequencyScale = 1e-6;
  c->FrequencyUnit = " MHz";
  return c;
}

}  // namespace

void GrabMatch(const GrabSaver& save) {
  {
    // As the "Match to" dialog shows it: a series coil and a capacitor at the instrument, tunable.
    uctMatchCircuit panel;
    panel.ReadProperties(PropertyBag());
    panel.SetCircuit(Network(0, 12.7e-9, -3.3e-12));
    panel.SetAllowEdit(true);
    panel.show();
    QApplication::processEvents();
    save(&panel, "uctMatchCircuit-Edit");
  }
  {
    // As the graph's panel shows it: two capacitors, no tuners.
    uctMatchCircuit panel;
    panel.ReadProperties(PropertyBag());
    panel.SetCircuit(Network(-4.7e-12, -1.5e-12, 0));
    panel.show();
    QApplication::processEvents();
    save(&panel, "uctMatchCircuit-CC");
  }
}
