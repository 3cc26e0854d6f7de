/*
 * Gives callers blocking forms of the main control's operations. The constructor shows the main
 * window and takes MainVNAControl. ConnectVNA and DisconnectVNA start the change, then pump the
 * event loop until the status arrives or their time limit passes. SetFrequencyHz refreshes the
 * settings once, waits for the sweep parameters and uploads one named value.
 */
#include "control/clsVNAPublic.h"

#include <thread>

#include "control/clsVNAControl.h"
#include "control/modVNACom.h"
#include "foundation/modMain.h"
#include "instrument/clsVNACommand.h"
#include "platform/Error.h"
#include "platform/Numeric.h"

namespace {
constexpr const char* kSource = "VNAPublic";
}

clsVNAPublic::clsVNAPublic(std::function<void()> updateSettings, IEventLoop& loop)
    : m_loop(loop), m_updateSettings(std::move(updateSettings)) {
  ShowMainWindow();
  m_control = MainVNAControl;
}

int32_t clsVNAPublic::Status() const { return m_control ? m_control->SystemStatus() : 0; }

// Idle, Calibrating and Measuring count as connected; Loading does not.
bool clsVNAPublic::VNAConnected() const { return Status() >= 4; }

void clsVNAPublic::SetVNAConnected(bool value) {
  if (value) ConnectVNA();
  else DisconnectVNA();
}

void clsVNAPublic::ConnectVNA() {
  if (!m_control) throw Error::Runtime(RtErr::ObjectNotSet, kSource);
  // Any status but 0 returns at once, without waiting.
  if (Status() != 0) return;
  m_control->Connect();
  const double start = m_loop.Seconds();
  for (;;) {
    if (Status() == 4) return;
    m_loop.DoEvents();
    if (m_loop.Seconds() - start > kConnectSeconds) throw Error::Object(0, kSource, "Can not connect to VNA");
    std::this_thread::yield();
  }
}

void clsVNAPublic::DisconnectVNA() {
  if (!m_control) throw Error::Runtime(RtErr::ObjectNotSet, kSource);
  if (Status() == 0) return;
  m_control->Disconnect();
  const double start = m_loop.Seconds();
  for (;;) {
    if (Status() == 0) return;
    m_loop.DoEvents();
    if (m_loop.Seconds() - start > kDisconnectSeconds) throw Error::Object(0, kSource, "Can not disconnect from VNA");
    std::this_thread::yield();
  }
}

void clsVNAPublic::SetFrequencyHz(double hz, const std::string& variableName) {
  const std::string name = variableName.empty() ? std::string("VNA_FREQUENCY") : variableName;
  const auto command = m_control ? m_control->VNACommand() : nullptr;
  const auto manager = command ? command->VNASweepManager() : nullptr;
  if (!manager) throw Error::Runtime(RtErr::ObjectNotSet, kSource);
  // The flag is set before the wait, so a timeout does not repeat the refresh on the next call.
  if (!m_panelRefreshed) {
    if (m_updateSettings) m_updateSettings();
    m_panelRefreshed = true;
    // Bounded like every wait: records that never come must not hang the caller.
    const double start = m_loop.Seconds();
    while (!manager->UpdateComplete()) {
      m_loop.DoEvents();
      if (m_loop.Seconds() - start > kUpdateSeconds)
        throw Error::Object(0, kSource, "The instrument's parameters did not arrive");
      std::this_thread::yield();
    }
  }
  const auto p = manager->Parameter(std::string_view(name));
  // An unknown variable name changes nothing and raises nothing.
  if (!p) return;
  // The value is sent in 10 Hz steps: 1,000,000 Hz becomes 100000.
  p->SetCurrentValue(CLng(hz / 10.0));
  manager->UploadParameter(p);
}
