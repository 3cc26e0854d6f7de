/*
 * Holds the one display-channel factory that the program installs and builds new channels from it.
 */
#include "measurement/DisplayChannel.h"

#include <utility>

#include "platform/Error.h"

namespace {

DisplayChannelFactory& InstalledFactory() {
  // A function-local static exists on first use, so a factory installed during start-up is never
  // lost to initialisation order.
  static DisplayChannelFactory factory;
  return factory;
}

}  // namespace

void SetDisplayChannelFactory(DisplayChannelFactory Factory) { InstalledFactory() = std::move(Factory); }

IDisplayChannel::Ptr NewDisplayChannelObject() {
  const DisplayChannelFactory& f = InstalledFactory();
  IDisplayChannel::Ptr dc = f ? f() : nullptr;
  // Both an empty factory and one that returns none end here.
  if (!dc) throw Error::Runtime(RtErr::ObjectNotSet, "NewDisplayChannel");
  return dc;
}
