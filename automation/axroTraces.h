#pragma once

#include <memory>

#include "automation/axroCollection.h"
#include "automation/axroTrace.h"

// The traces of a trace set, reached by position only.
class axroTraces : public axroCollection<axroTrace> {
 public:
  using Ptr = std::shared_ptr<axroTraces>;

  axroTraces() : axroCollection("axroTraces") {}
};
