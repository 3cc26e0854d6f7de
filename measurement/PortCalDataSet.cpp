/*
 * Holds the port-calibration set and firmware flags, starting empty and false.
 */
#include "measurement/PortCalDataSet.h"

#include "measurement/clsVNADataSet.h"

std::shared_ptr<clsVNADataSet> PortCalDataSet;
bool FwAtLeast1_00 = false;
bool FwAtLeast1_00_127 = false;
bool PortCalHasPower = false;
