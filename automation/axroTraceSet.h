#pragma once

#include <memory>

#include "automation/axroParameters.h"
#include "automation/axroTraces.h"

// A snapshot of a measurement: one trace per measure set-up and the sweep's parameters. It holds
// copies and does not follow the measurement afterwards.
class axroTraceSet {
 public:
  using Ptr = std::shared_ptr<axroTraceSet>;

  const axroTraces::Ptr& Traces() const { return m_traces; }
  const axroParameters::Ptr& Parameters() const { return m_parameters; }

 private:
  axroTraces::Ptr m_traces = std::make_shared<axroTraces>();
  axroParameters::Ptr m_parameters = std::make_shared<axroParameters>();
};
