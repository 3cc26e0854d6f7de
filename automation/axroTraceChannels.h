#pragma once

#include <memory>

#include "automation/axroCollection.h"
#include "automation/axroTraceChannel.h"

// The channels of a trace, each under its name (without a key when the name is empty); a name
// already held raises 457. Clients may create an empty one.
class axroTraceChannels : public axroCollection<axroTraceChannel> {
 public:
  using Ptr = std::shared_ptr<axroTraceChannels>;

  axroTraceChannels() : axroCollection("axroTraceChannels") {}
};
