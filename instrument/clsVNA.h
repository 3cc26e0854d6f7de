#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "instrument/clsVNASweep.h"
#include "instrument/clsVNASweepParameter.h"
#include "platform/Event.h"

class clsFile;
class clsVNACommand;

// The instrument configuration of one measurement: the ports' bias modes, which detectors are on,
// the video filter, the calibration mode, and references to the eight sweep parameters that carry
// frequency, generator power, bias voltage and current, detector sample rate and bandwidth and the
// two detector attenuations. It stores its own settings in the measurement's "VNA" block and pushes
// the configuration to the instrument through the command object it was given.
class clsVNA {
 public:
  // Bias modes of a port: 0 off, 1 and 2 as the instrument takes them (shown X, G, V).
  static constexpr int32_t kBiasOff = 0;
  // A port word the instrument is to leave as it is.
  static constexpr int32_t kKeepPortWord = static_cast<int32_t>(0x80000000u);

  // Takes the command object (the program-wide one unless given); none is allowed: such a
  // configuration sends nothing.
  clsVNA();
  explicit clsVNA(std::shared_ptr<clsVNACommand> command);
  ~clsVNA();
  clsVNA(const clsVNA&) = delete;
  clsVNA& operator=(const clsVNA&) = delete;

  // The bias types, both detector states and the video filter; none does nothing. No Dirty.
  void CopyFrom(const clsVNA* vna);
  // The "<VNA name" block: VideoFilter and the three bias types.
  void SaveToFile(clsFile& file, const std::string& name, int32_t saveOptions = 0) const;
  // Reads up to "!VNA" or the end of the file, with or without the block's first line, after
  // clearing the parameter references and restoring the defaults; returns the name of a first
  // line read (else ""). A VideoFilter or BiasType line without its words raises Subscript out of
  // range, one whose number is no number Type mismatch; what was read before stays.
  std::string ReadFromFile(clsFile& file);

  // While connected: uploads the eight parameters through the sweep manager, then asks for the
  // state of ports 1 and 2. Without a command object raises Object not set (91).
  void UpdateSettings();
  // While connected: writes detector, generator, attenuation and bias words into the command
  // object's current ports 1..3 and uploads them. Without a command object nothing happens.
  void UpdateChannelFunctions();

  bool CalibrationComplete() const { return false; }
  // CurrentValue of the frequency (10 Hz) / attenuation parameters (0.001 dB); 0 without one.
  float Frequency() const;
  float Attenuation1() const;
  float Attenuation2() const;

  // Setting raises Dirty(true), also for the value already held.
  int32_t Bias1Type() const { return m_biasType[0]; }
  void SetBias1Type(int32_t v) { SetBias(0, v); }
  int32_t Bias2Type() const { return m_biasType[1]; }
  void SetBias2Type(int32_t v) { SetBias(1, v); }
  int32_t Bias3Type() const { return m_biasType[2]; }
  void SetBias3Type(int32_t v) { SetBias(2, v); }

  // Detector of port 1 (0) or 2 (1): not 0 on; another index raises Subscript out of range.
  int32_t DetectorState(int32_t index) const;
  void SetDetectorState(int32_t index, int32_t value);

  // Binds the parameter references to the sweep's parameters of their names (none clears them).
  void SetSweep(const SweepPtr& sweep) { InitSweepParameters(sweep); }
  void InitSweepParameters(const SweepPtr& val);

  int32_t VNACalMode = 0;
  float VideoFilter() const { return m_videoFilter; }
  // Stores only a value that differs.
  void SetVideoFilter(float v);

  // "P1=X P2=G PG=V " for bias types 0, 1, 2 (no letter for any other value); ends in a blank.
  std::string BiasPortsString() const;

  const std::shared_ptr<clsVNACommand>& Command() const { return m_command; }

  // The sweep's parameters, by name; the sweep owns them.
  SweepParameterPtr clsParamFrequency;      // "VNA_FREQUENCY"
  SweepParameterPtr clsParamPower;          // "GEN_POWER"
  SweepParameterPtr clsParamBiasVoltage;    // "BIAS_VOLTAGE"
  SweepParameterPtr clsParamBiasCurrent;    // "BIAS_CURRENT"
  SweepParameterPtr clsParamSampleRate;     // "DET_SAMPLERATE"
  SweepParameterPtr clsParamBandwidth;      // "DET_BANDWIDTH"
  SweepParameterPtr clsParamAttenuation1;   // "DET_ATTENUATION1"
  SweepParameterPtr clsParamAttenuation2;   // "DET_ATTENUATION2"

  Event<bool> Dirty;
  // The command object's I/O expander status, passed on.
  Event<int32_t, int32_t> PCA9554Status;

 private:
  void Defaults();
  void SetBias(size_t port, int32_t v);
  std::array<SweepParameterPtr*, 8> References();

  std::shared_ptr<clsVNACommand> m_command;
  Event<int32_t, int32_t>::Subscription m_pcaSub;
  std::array<int32_t, 3> m_biasType{};
  std::array<int32_t, 2> m_detectorState{1, 1};
  float m_videoFilter = 3;
};
