#pragma once

#include <memory>

#include "automation/axroParameters.h"
#include "automation/axroTraces.h"

// A snapshot of a measurement: one trace per measure set-up and the sweep's parameters. It holds
// copies and does not follow the measurement afterwards.
//
// The measurement builds one anew at every request, completely, before handing it out:
//   Parameters()->LoadFromSweep(sweep, 0);
//   for set-up k = 1, 2, ...: a new axroTrace with SetTraceNumber(k), Traces()->Add(trace) (no key),
//     trace->Parameters()->LoadFromSweep(sweep, k), and for each calibration set c of the
//     set-up's data set in order: a new axroTraceChannel with SetName(c.SName()),
//     DataSet()->LoadFromCalSets(&c), trace->Channels()->Add(channel, channel->Name()).
// Any error on the way (457 for a second channel of one name) reaches the caller and no set is
// handed out.
class axroTraceSet {
 public:
  using Ptr = std::shared_ptr<axroTraceSet>;

  const axroTraces::Ptr& Traces() const { return m_traces; }
  const axroParameters::Ptr& Parameters() const { return m_parameters; }

 private:
  axroTraces::Ptr m_traces = std::make_shared<axroTraces>();
  axroParameters::Ptr m_parameters = std::make_shared<axroParameters>();
};
