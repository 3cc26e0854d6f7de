#pragma once

#include <memory>

class clsVNADataSet;

// What the instrument control loaded from the instrument at connect, read by the measurements and
// the main panel.

// The instrument's port calibration: six calibration sets "P1-P1" to "P2-P3" with the standards of
// its port-calibration files, prepared by InitPortCal; none when no such file could be read, and
// after the link went down.
extern std::shared_ptr<clsVNADataSet> PortCalDataSet;
// The connected firmware is 1.00.00 or later / 1.00.127 or later (set at the end of each load).
extern bool FwAtLeast1_00;
extern bool FwAtLeast1_00_127;
// The port calibration carries its calibration power (PCALA1.CAL's parameter is not 0); without
// a port calibration, whether the firmware is 1.00.127 or later.
extern bool PortCalHasPower;
