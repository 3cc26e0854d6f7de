#pragma once

#include <memory>
#include <string>
#include <vector>

#include "link/clsDeviceEnumeration.h"

// The device scan for instruments: the present serial ports whose USB vendor is the instruments'
// own ("FFFF").
namespace modVnaPorts {

// Every instrument port whatever its product id.
std::shared_ptr<clsDeviceEnumeration> ListVnaPorts();
// The ports of one product id ("0021").
std::shared_ptr<clsDeviceEnumeration> ListVnaPorts(const std::string& productId);
// The ports of the product ids, grouped by id in the order given (one scan per id). An
// enumeration error ("Invalid Handle") reaches the caller.
std::shared_ptr<clsDeviceEnumeration> ListVnaPorts(const std::vector<std::string>& productIds);

}  // namespace modVnaPorts
