#pragma once

#include <string>

// One entry of the device-class table: its key and the class GUID in registry form (38
// characters, braces, upper-case hexadecimal).
class clsClsId {
 public:
  std::string Name;
  std::string ClsIdString;
};
