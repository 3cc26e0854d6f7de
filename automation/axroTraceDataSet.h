#pragma once

#include <memory>

#include "automation/axroCollection.h"
#include "automation/axroIQData.h"

class clsVNACalSet;

// The complex data of one channel of a trace, one axroIQData per kind of data the calibration
// set holds, each under its name ("CalOpen", "Return", ...). The items are copies taken when
// the set is loaded, with the frequencies in hertz as their P axis.
class axroTraceDataSet : public axroCollection<axroIQData> {
 public:
  using Ptr = std::shared_ptr<axroTraceDataSet>;

  axroTraceDataSet() : axroCollection("axroTraceDataSet") {}

  // For the program only. A reflection set gives, in this order and each only when its data
  // are there: "CalOpen", "CalShort", "CalLoad" (raw standards), "CalSource" (the source
  // impedance view) and "Return" (the corrected reflection). Otherwise a transmission set
  // gives "CalThrough", "CalIsolation" (raw), "CalSink" (the sink impedance view) and
  // "Through" (the corrected transmission). Any other set gives nothing. None raises 91.
  void LoadFromCalSets(const clsVNACalSet* calSet);
};
