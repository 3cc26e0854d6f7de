#pragma once

#include <cstdint>
#include <memory>

#include "automation/axroParameters.h"
#include "automation/axroTraceChannels.h"

// One trace of a measurement's sweep: its number from 1, its channels, and the sweep's
// parameters as they stand in this trace.
class axroTrace {
 public:
  using Ptr = std::shared_ptr<axroTrace>;

  int32_t TraceNumber() const { return m_traceNumber; }
  const axroTraceChannels::Ptr& Channels() const { return m_channels; }
  const axroParameters::Ptr& Parameters() const { return m_parameters; }

  // For the program only.
  void SetTraceNumber(int32_t v) { m_traceNumber = v; }

 private:
  int32_t m_traceNumber = 0;
  axroTraceChannels::Ptr m_channels = std::make_shared<axroTraceChannels>();
  axroParameters::Ptr m_parameters = std::make_shared<axroParameters>();
};
