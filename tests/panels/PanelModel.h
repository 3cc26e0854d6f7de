#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "instrument/clsVNASweep.h"
#include "instrument/clsVNASweepManager.h"
#include "instrument/clsVNASweepParameter.h"

// Parameters as the instrument reports them (so their flags follow their names), and small sets.
namespace panelmodel {

inline void PutLong(std::vector<uint8_t>& d, size_t at, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (size_t i = 0; i < 4; ++i) d[at + i] = static_cast<uint8_t>(u >> (24 - 8 * i));
}

struct ParamDef {
  std::string name;
  int32_t handle = 1, type = 0x101, min = 0, max = 0, start = 0, stop = 0, steps = 0, current = 0;
  int32_t sweepType = 0;
  std::vector<int32_t> list = {};
};

inline SweepParameterPtr Param(const ParamDef& s) {
  std::vector<uint8_t> d(clsVNASweepParameter::kRecordSize + 4 * s.list.size(), 0);
  PutLong(d, 0, clsVNASweepParameter::kRecordSize);
  for (size_t i = 0; i < s.name.size() && i < 31; ++i) d[4 + i] = static_cast<uint8_t>(s.name[i]);
  const int32_t fields[] = {s.handle, s.type, s.sweepType, s.min, s.max, s.start, s.stop, s.steps, s.current, 0, 0};
  for (size_t i = 0; i < 11; ++i) PutLong(d, 36 + 4 * i, fields[i]);
  for (size_t i = 0; i < s.list.size(); ++i) PutLong(d, 80 + 4 * i, s.list[i]);
  auto p = std::make_shared<clsVNASweepParameter>();
  p->PutParameterData(d);
  return p;
}

// Limits 1 MHz to 6000 MHz (10 Hz units), swept from 1 MHz to 101 MHz in 100 steps.
inline SweepParameterPtr Frequency(int32_t handle = 1) {
  return Param({"VNA_FREQUENCY", handle, 0x101, 100000, 600000000, 100000, 10100000, 100, 43350000});
}

// The instrument's parameters A..E (settable frequencies with handles 1..5) and the generator port.
inline std::shared_ptr<clsVNASweepManager> Set() {
  auto set = std::make_shared<clsVNASweepManager>();
  const char* names[] = {"VNA_A", "VNA_B", "VNA_C", "VNA_D", "VNA_E"};
  for (int32_t i = 0; i < 5; ++i)
    set->ParameterList().Add(Param({names[i], i + 1, 0x101, 1000000, 600000000, 1000000, 2000000, 10 * (i + 1), 5000000}));
  set->ParameterList().Add(Param({"VNA_GENPORT", 6, 0x106, 0, 2, 0, 1, 1, 0}));
  return set;
}

// A sweep of the set holding every parameter fixed, levels built by the caller.
inline SweepPtr AllFixed(const clsVNASweepManager& set, const std::string& name) {
  auto s = std::make_shared<clsVNASweep>();
  s->Name = name;
  for (const SweepParameterPtr& p : set.ParameterList()) s->AddToFixedParameterList(p->GetCopy());
  return s;
}

// Levels (A with co-parameter B) and (C).
inline SweepPtr Example(const clsVNASweepManager& set, const std::string& name = "Example") {
  SweepPtr s = AllFixed(set, name);
  s->AddChildParameter(set.Parameter("VNA_A")->GetCopy());
  s->AddNextParameter(set.Parameter("VNA_B")->GetCopy());
  s->AddChildParameter(set.Parameter("VNA_C")->GetCopy());
  return s;
}

inline std::vector<std::string> LevelNames(const clsVNASweep& s, size_t level) {
  std::vector<std::string> out;
  const auto levels = s.Levels();
  if (level < levels.size())
    for (const auto& p : levels[level]) out.push_back(p->Name);
  return out;
}

}  // namespace panelmodel
