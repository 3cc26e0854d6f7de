#pragma once

#include "caltools/CalKitEditor.h"

// Sets a volume label through UDisks2 on the system bus: the block device whose file system is
// mounted at the folder gets Filesystem.SetLabel. Errors name the folder and the service's reason.
class UDisksLabeller : public IVolumeLabeller {
 public:
  void SetLabel(const std::string& MountPoint, const std::string& Label) override;
};
