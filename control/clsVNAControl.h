#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/clsTimer.h"
#include "platform/Event.h"
#include "platform/EventLoop.h"

class clsVNACommand;
class clsVNADataSet;

// The connection of the program to its instrument as one status that the rest of the program
// watches: opens and closes the link, steps SystemStatus from 0 (Disconnected) through 1
// (Initializing), 2 (Loading) and 3 (Load Finished) to 4 (Idle) while the instrument connects,
// identifies itself and, with AutoLoad on, while the instrument's calibration files are read into
// the program-wide DetCalA, DetCalB, PortCalDataSet and the firmware flags. Checks the host and
// firmware versions, chooses the link's transmit speed, composes the product text, answers the
// instrument's self test, and writes a port calibration back to the instrument.
//
// The command layer's notifications arrive inside the link's service tick: every box they ask for
// is posted to run after the tick, the report first and what followed it in the same order.
// Statuses 5 (Calibrating) and 6 (Measuring) are written by the measurement panel.
class clsVNAControl {
 public:
  // The host version compared with the lowest one the firmware accepts: the program implements
  // the whole host side of version 1.00.
  static constexpr int32_t kHostVersionMajor = 1;
  static constexpr int32_t kHostVersionMinor = 0;
  // The calibration files read at connect, in their order.
  static const std::vector<std::string>& LoadFileNames();
  // The 18 port-calibration files in the order WritePortCalData writes them.
  static const std::vector<std::string>& WriteFileNames();

  explicit clsVNAControl(IEventLoop& loop = EventLoop());
  ~clsVNAControl();
  clsVNAControl(const clsVNAControl&) = delete;
  clsVNAControl& operator=(const clsVNAControl&) = delete;

  // The last link state the command layer reported (not the state of Connect calls).
  bool Connected() const { return m_connected; }
  // While not Connected: status 1 and the transport asked to open the link. An error on the way
  // sets status 0 and reaches the caller unchanged. A port that cannot be opened raises nothing:
  // the command layer's port error beeps and the status stays 1.
  void Connect();
  // While Connected asks the transport to close the link; in every case status 0. Disarms the
  // connect timer.
  void Disconnect();
  // Read the instrument's calibration files after connecting; false at construction.
  bool AutoLoad() const { return m_autoLoad; }
  void SetAutoLoad(bool v) { m_autoLoad = v; }
  const std::string& ProductInfo() const { return m_productInfo; }
  // 0..6; setting a different value logs "SystemStatus: " and its text and raises the event.
  int32_t SystemStatus() const { return m_systemStatus; }
  void SetSystemStatus(int32_t value);
  // "Disconnected", "Initializing", "Loading", "Load Finished", "Idle", "Calibrating",
  // "Measuring" for 0..6; "" for any other value.
  static std::string SystemStatusText(int32_t value);
  const std::shared_ptr<clsVNACommand>& VNACommand() const { return m_command; }
  // Subscribes to the command layer's notifications, dropping those of the previous one.
  void SetVNACommand(std::shared_ptr<clsVNACommand> command);

  // Writes the port-calibration standards of DataSet to the instrument's 18 files (sets S11,
  // S12, S22, S21, S13, S23, three files each; missing sets are skipped), with CalPowermdBm (mdBm)
  // in the open, short and load files and DeembedTimeps (ps) in the others, pausing 1.0 s after
  // each. Nothing is written unless the link is up and every standard of every present set is
  // there and fits a file (1 to 4,092 points); the error report then names set and standard.
  // Progress runs to the files written and is reset, and the cursor restored, on every way out.
  void WritePortCalData(const std::shared_ptr<clsVNADataSet>& DataSet, int32_t DeembedTimeps, int32_t CalPowermdBm);

  // The host version this control compares (tests take others).
  int32_t HostMajor = kHostVersionMajor;
  int32_t HostMinor = kHostVersionMinor;

  // Step count and steps done of the running load or write (0 and 0: nothing runs).
  int32_t ProgressMax() const { return m_progressMax; }
  int32_t ProgressValue() const { return m_progressValue; }
  // The files the running load has still to read, first the one requested; none outside a load.
  const std::optional<std::deque<std::string>>& FileQueue() const { return m_queue; }
  bool ConnectTimerArmed() const { return m_connectTimer.Running(); }

  Event<int32_t> SystemStatusEvent;
  // Min (always 0), Max, Value.
  Event<int32_t, int32_t, int32_t> Progress;
  Event<const std::string&> ProductInfoEvent;
  // TestLevel, TestResult, ResultText of a self test the automation asked for.
  Event<int32_t, int32_t, const std::string&> SelfTest2;
  Event<> ParametersLoaded;

 private:
  using Bytes = std::vector<uint8_t>;

  // Handlers of the command layer and the timer.
  void VNACommand_Connect(bool connected);
  void VNACommand_SystemChange();
  void VNACommand_SweepsParameterListLoaded();
  void VNACommand_SelfTest(int32_t level, int32_t result, const std::string& text);
  void VNACommand_PortError();
  void VNACommand_FileIO(const std::string& name, int32_t action, int32_t rwLength, const Bytes& data);
  void ConnectTimer_Timer();

  void LinkDown();
  void SetProductInfo(const std::string& text);
  // The identity handler's steps after the advice box.
  void ChooseSpeedAndArm();
  void DisarmConnectTimer();

  // The load.
  void SetProgressMax(int32_t max);
  void StepProgress();
  void QueueFile(const std::string& name);
  void ReadNextFile();
  void DequeueFile();
  void FileLoaded();
  void LoadFinished();
  void StartAutoLoad();
  void SetFirmwareFlags();
  // Stores one file the instrument sent; raises when its image is refused.
  void StoreFile(const std::string& name, const Bytes& data);
  void StoreDetectorTable(bool detectorA, const std::string& name, const Bytes& data);
  void StorePortCalFile(const std::string& name, const Bytes& data);
  void CreatePortCalDataSet();
  // The checks of WritePortCalData before its first write; raises naming set and standard.
  void CheckPortCalData(const clsVNADataSet* DataSet) const;
  void WaitSeconds(double seconds);

  IEventLoop& m_loop;
  std::shared_ptr<clsVNACommand> m_command;
  clsTimer m_connectTimer;
  Event<double>::Subscription m_timerSub;
  bool m_connected = false;
  int32_t m_systemStatus = 0;
  std::string m_productInfo;
  bool m_autoLoad = false;
  int32_t m_progressMax = 0;
  int32_t m_progressValue = 0;
  std::optional<std::deque<std::string>> m_queue;

  Event<bool>::Subscription m_connectSub;
  Event<>::Subscription m_systemSub;
  Event<>::Subscription m_parametersSub;
  Event<int32_t, int32_t, const std::string&>::Subscription m_selfTestSub;
  Event<int32_t, int32_t, const std::string&>::Subscription m_selfTest2Sub;
  Event<int32_t, const std::string&, const std::string&>::Subscription m_portErrorSub;
  Event<const std::string&, int32_t, int32_t, int32_t, int32_t, const Bytes&>::Subscription m_fileSub;
  bool m_writing = false;
  // Watched by posted calls: they run only while the control exists.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
