#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "instrument/clsVNASweepParameter.h"

// A snapshot of one instrument sweep parameter in its normalised units (hertz, dBm, dB, volts,
// amperes, seconds, degrees or plain numbers: the raw integer times NormMultiplier). The puts
// change only the snapshot and check nothing; Update writes it back into the parameter it was
// copied from, which the snapshot keeps alive. A parameter the program has not attached has
// empty texts, zeros and no list.
class axroParameter {
 public:
  using Ptr = std::shared_ptr<axroParameter>;

  const std::string& Name() const { return m_name; }
  // The instrument parameter's unit text ("Hz", "dBm", "ps" for a time kept in seconds, ...).
  const std::string& Dimension() const { return m_dimension; }
  bool IsSweep() const { return m_isSweep; }
  double MinValue() const { return m_minValue; }
  double MaxValue() const { return m_maxValue; }
  double CurrentValue() const { return m_currentValue; }
  void SetCurrentValue(double v) { m_currentValue = v; }
  double StartValue() const { return m_startValue; }
  void SetStartValue(double v) { m_startValue = v; }
  double StopValue() const { return m_stopValue; }
  void SetStopValue(double v) { m_stopValue = v; }
  // Steps of a linear sweep: points = Steps + 1.
  int32_t Steps() const { return m_steps; }
  void SetSteps(int32_t v) { m_steps = v; }
  // 0 linear, 2 list; any other value is kept as given.
  int32_t SweepType() const { return m_sweepType; }
  void SetSweepType(int32_t v) { m_sweepType = v; }
  // The list values (a copy); empty for a parameter that is not list-swept.
  std::vector<double> SweepValueList() const { return m_list; }
  void SetSweepValueList(const std::vector<double>& v) { m_list = v; }

  // Writes current, start and stop value, sweep type, the list (sweep type 2 only) and steps
  // into the attached parameter, each value divided by NormMultiplier and rounded half to even.
  // Every value is converted and checked before anything is written: a value that does not fit
  // 32 bits (or is not finite) raises Overflow (6), sweep type 2 with an empty list Subscript out
  // of range (9), and then the parameter is left exactly as it was. On success the parameter
  // raises Change and UpdateControl once. Nothing happens without an attached parameter.
  void Update();

  // ---- for the program only ----
  // Copies p (name, unit, limits, values, steps, sweep state, the list for sweep type 2) and
  // keeps it. None raises Object not set (91); a list-swept p with an empty list raises
  // Subscript out of range (9); in both cases the snapshot is left as it was.
  void AttachParameter(const SweepParameterPtr& p);
  void SetIsSweep(bool v) { m_isSweep = v; }
  // The instrument parameter this snapshot writes back to; none when not attached.
  const SweepParameterPtr& Parameter() const { return m_parameter; }

 private:
  SweepParameterPtr m_parameter;
  std::string m_name;
  std::string m_dimension;
  double m_minValue = 0;
  double m_maxValue = 0;
  double m_currentValue = 0;
  double m_startValue = 0;
  double m_stopValue = 0;
  int32_t m_steps = 0;
  bool m_isSweep = false;
  int32_t m_sweepType = 0;
  std::vector<double> m_list;
};
