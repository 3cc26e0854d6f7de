#pragma once

#include <cstdint>

// The eight enumerations of the automation interface. All are 32-bit, and every member that takes
// one accepts any other 32-bit value as well (each member says what it does with it), so they are
// plain enums over int32_t rather than closed enum classes.

// The instrument status as the root shows it.
enum axroVNAStatus : int32_t {
  axroVST_Disconnected = 0,
  axroVST_Initializing = 1,
  axroVST_Idle = 2,
  axroVST_Calibrating = 3,
  axroVST_Sweeping = 4,
};

// What a saved session holds besides the set-up; bits equal to the file's save flags.
enum axroVNADataOptions : int32_t {
  axroVDO_NONE = 0,
  axroVDO_CALIBRATION = 2,
  axroVDO_DATA = 4,
};

// A port's bias supply; the values go unchanged into the measurement's port bias setting.
enum axroVNABiasControl : int32_t {
  axroVBC_Off = 0,
  axroVBC_Ground = 1,
  axroVBC_On = 2,
};

// An instrument port as a bit (the instrument commands' port bits); several ports are their sum.
enum axroVNAPort : int32_t {
  axroVNP_None = 0,
  axroVNP_Port1 = 1,
  axroVNP_Port2 = 2,
  axroVNP_Port3 = 4,
};

// The main window's state.
enum axroWindowShowState : int32_t {
  axroWSS_Hidden = 0,
  axroWSS_Minimized = 1,
  axroWSS_Normal = 2,
  axroWSS_Maximized = 3,
};

// A port LED's colours as bits.
enum axroColor : int32_t {
  axroCOL_None = 0,
  axroCOL_Red = 1,
  axroCOL_Green = 2,
  axroCOL_Blue = 4,
  axroCOL_All = 7,
};

// The state of an overridden LED.
enum axroLedState : int32_t {
  axroLED_Off = 0,
  axroLED_On = 1,
  axroLED_Blink = 2,
  axroLED_BlinkFast = 3,
};

// How a parameter is swept: the low four bits of the instrument parameter's sweep type.
enum axroSweepType : int32_t {
  axroSWT_Lin = 0,
  axroSWT_List = 2,
};
