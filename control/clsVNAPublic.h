#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/EventLoop.h"

class clsVNAControl;

// Connecting and disconnecting the instrument with time-outs, and setting one sweep parameter's
// present value in hertz, for a caller outside the main window. Waits let the loop run, so the
// link and the control go on meanwhile.
class clsVNAPublic {
 public:
  // Seconds a connect / disconnect may take.
  static constexpr double kConnectSeconds = 10;
  static constexpr double kDisconnectSeconds = 5;
  // Seconds SetFrequencyHz waits for the instrument's parameter and sweep records.
  static constexpr double kUpdateSeconds = 10;

  // Shows the main window (loading it when needed) and takes MainVNAControl; updateSettings
  // refreshes the main measurement panel from its measurement (the panel's UpdateSettings).
  explicit clsVNAPublic(std::function<void()> updateSettings, IEventLoop& loop = EventLoop());

  // Idle, calibrating or measuring (status 4 or more).
  bool VNAConnected() const;
  // True connects when disconnected and waits for "Idle"; False disconnects unless disconnected
  // and waits for status 0. A wait that runs out raises object error 0 from "VNAPublic" ("Can not
  // connect to VNA", "Can not disconnect from VNA"); the control goes on with its attempt.
  void SetVNAConnected(bool value);
  // Sets the present value of the sweep parameter (VNA_FREQUENCY when empty) to hz, in 10 Hz
  // units rounded half to even, and uploads it; an unknown name does nothing. The first call also
  // refreshes the main panel and waits until the parameter and sweep lists are complete.
  void SetFrequencyHz(double hz, const std::string& variableName = {});

 private:
  void ConnectVNA();
  void DisconnectVNA();
  int32_t Status() const;

  IEventLoop& m_loop;
  std::shared_ptr<clsVNAControl> m_control;
  std::function<void()> m_updateSettings;
  bool m_panelRefreshed = false;
};
