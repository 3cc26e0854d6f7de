#pragma once

#include <cstdint>
#include <memory>

#include "automation/axroCollection.h"
#include "automation/axroParameter.h"
#include "instrument/clsVNASweep.h"

// The sweep parameters of a measurement as snapshots, keyed by parameter name.
class axroParameters : public axroCollection<axroParameter> {
 public:
  using Ptr = std::shared_ptr<axroParameters>;

  axroParameters() : axroCollection("axroParameters") {}

  // For the program only. Adds one attached axroParameter per settable parameter of the sweep,
  // the fixed ones first, then the swept ones level by level; "DET_BANDWIDTH" and
  // "DET_SAMPLERATE" are left out. With traceNumber ≥ 1 (counted from 1, wrapping past the
  // sweep's number of traces) the parameters of the outer levels show their value in that
  // trace, not swept: a linear level its start plus the step's share of the span, a list-swept
  // level the list value of its step. Two parameters of one name raise 457, a list-swept
  // parameter with an empty list (or a step beyond its list) 9.
  void LoadFromSweep(const clsVNASweep& sweep, int32_t traceNumber);

  // For the program only: the traces that level p and the levels inside it produce, the product
  // of Steps + 1 over p and each inner level but the innermost; 1 for the innermost level, 0 for
  // none. Beyond 32 bits raises Overflow (6).
  static int32_t TraceCount(const clsVNASweepParameter* p);
  static int32_t TraceCount(const SweepParameterPtr& p) { return TraceCount(p.get()); }

 private:
  void Add(const SweepParameterPtr& p);
};
