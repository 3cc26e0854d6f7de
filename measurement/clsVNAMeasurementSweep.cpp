// The measurement's sweep binding: the watched parameters, the port sweep, one trace setup per
// trace with its label, and each trace's frequency grid.
#include <optional>

#include "instrument/modVNA.h"
#include "measurement/clsVNAMeasurement.h"

namespace {

constexpr const char* kFrequency = "VNA_FREQUENCY";
constexpr const char* kGenPort = "VNA_GENPORT";

SweepParameterPtr Innermost(SweepParameterPtr p) {
  while (p && p->ChildParameter) p = p->ChildParameter;
  return p;
}

// The parameter of that name in P's level (P and its NextParameter chain).
SweepParameterPtr InLevel(SweepParameterPtr p, const char* name) {
  // Walks only along NextParameter, never into ChildParameter, so a frequency on a deeper level is
  // not found.
  for (; p; p = p->NextParameter)
    if (p->Name == name) return p;
  return nullptr;
}

// "(GP=-10,BV=1)": the values of P's level at step i, each co-parameter by the step count of P.
std::string LevelLabel(const SweepParameterPtr& p, int32_t i) {
  std::string text;
  for (SweepParameterPtr q = p; q; q = q->NextParameter) {
    if (!text.empty()) text += ",";
    double value;
    if (q->SweepType() == clsVNASweepParameter::kSweepList) {
      const std::vector<int32_t> list = q->SweepValueList();
      value = static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)] : 0;
    } else if (p->Steps() > 0) {
      value = (static_cast<double>(q->StopValue()) - q->StartValue()) * i / p->Steps() + q->StartValue();
    } else {
      // With zero steps there is no ramp, so the midpoint of start and stop is shown.
      value = (static_cast<double>(q->StartValue()) + q->StopValue()) / 2;
    }
    text += modVNA::ShortName(q->Name) + "=" + q->LabelString(value);
  }
  return "(" + text + ")";
}

}  // namespace

void clsVNAMeasurement::InitSweepParameters(const SweepPtr& Val) {
  // A missing name or null sweep leaves the member null, and SubscribeParameters skips null
  // members.
  auto bind = [&](const char* name) { return Val ? Val->AnyParameter(name) : nullptr; };
  clsParamFrequency = bind(kFrequency);
  clsParamPower = bind("GEN_POWER");
  clsParamBiasVoltage = bind("BIAS_VOLTAGE");
  clsParamBiasCurrent = bind("BIAS_CURRENT");
  clsParamSampleRate = bind("DET_SAMPLERATE");
  clsParamBandwidth = bind("DET_BANDWIDTH");
  clsParamAttenuation1 = bind("DET_ATTENUATION1");
  clsParamAttenuation2 = bind("DET_ATTENUATION2");
  clsParameterGenPort = bind(kGenPort);
  if (m_vna) m_vna->InitSweepParameters(Val);
  // Resubscribing makes the change handlers follow the newly bound parameters.
  SubscribeParameters();
}

void clsVNAMeasurement::SetSweep(const SweepPtr& Val) {
  // A null sweep clears the setups, the port sweep and every parameter binding.
  if (!Val) {
    ClearSweep();
    return;
  }
  m_sweep = Val;
  m_vna->SetSweep(m_sweep);
  BuildPortSweep(m_sweep);
  // BuildSetups discards the existing setups and their data; RebuildSetups is the path that keeps
  // data.
  BuildSetups();
  DisplayChanged();
  SetDirty(true);
}

void clsVNAMeasurement::ClearSweep() {
  CloseMeasureSetups();
  m_sweep.reset();
  m_genPortParameter.reset();
  m_setups = SetupCollection();
  m_portSweep.reset();
  m_nrCalibrations = 0;
  m_nrTraces = 0;
  // Rebinding to null also drops every watched-parameter subscription.
  InitSweepParameters(nullptr);
}

void clsVNAMeasurement::BuildPortSweep(const SweepPtr& Val) {
  m_portSweep = std::make_shared<clsVNASweep>();
  // The port sweep is a copy. Later edits to m_sweep reach it only through RefreshPortSweep or
  // UpdatePortSweepParameter.
  m_portSweep->CopyFrom(Val.get());
  m_genPortParameter = m_portSweep->AnyParameter(kGenPort);
  // Without a generator-port parameter or a first parameter, the port sweep stays a plain copy and
  // keeps the user sweep's name.
  if (!m_genPortParameter || !m_portSweep->FirstParam) return;
  const SweepParameterPtr inner = Innermost(m_portSweep->FirstParam);
  m_genPortParameter->SetCurrentValue(-1);
  m_portSweep->AddParentParameter(m_genPortParameter, inner);
  m_portSweep->Name = Val->Name + "-M";
}

void clsVNAMeasurement::RefreshPortSweep() {
  if (!m_portSweep || !m_sweep) return;
  auto refresh = [&](Collection<SweepParameterPtr>& list) {
    for (auto& p : list) {
      // The generator-port parameter is skipped so the list set by SetupGenPortList survives.
      // Other parameters are matched by Handle.
      if (p->Name == kGenPort) continue;
      if (const SweepParameterPtr src = m_sweep->AnyParameter(p->Handle)) p->CopyFrom(src);
    }
  };
  refresh(m_portSweep->Parameters);
  refresh(m_portSweep->FixedParameters);
}

void clsVNAMeasurement::UpdatePortSweepParameter(const SweepParameterPtr& Param) {
  if (!Param) return;
  if (m_portSweep)
    if (const SweepParameterPtr p = m_portSweep->Parameter(Param->Name)) p->CopyFrom(Param);
  RenameTraces();
}

void clsVNAMeasurement::BuildSetups() {
  if (!m_master) return;
  // The calibration count comes from the master even when no sweep is bound.
  m_nrCalibrations = static_cast<int16_t>(m_master->CalMeasureSets().Count());
  m_nrTraces = 0;
  m_setups = SetupCollection();
  if (!m_sweep) return;
  m_nrTraces = m_sweep->NumberOfTraces();
  if (m_sweep->FirstParam)
    AddTraceSetups(m_sweep->FirstParam, modVNA::ShortName(Innermost(m_sweep->FirstParam)->Name));
}

// Recurses depth-first, making one setup per step combination of the levels above the innermost.
// Example: one outer level with 2 steps gives 3 setups, each labelled with the innermost short
// name plus that step's values.
void clsVNAMeasurement::AddTraceSetups(const SweepParameterPtr& P, const std::string& L) {
  if (!P) return;
  if (!P->ChildParameter) {
    auto s = std::make_shared<clsVNAMeasureSetup>();
    // Each trace starts as a copy of the master with the measurement-wide calibration switches.
    s->CopyFrom(*m_master);
    s->SetTraceName(L);
    s->DataSet()->SetUseCalibration(m_useCalibration);
    s->DataSet()->SetUsePortCalibration(m_usePortCalibration);
    m_setups.Add(s);
    return;
  }
  for (int32_t i = 0; i <= P->Steps(); ++i) AddTraceSetups(P->ChildParameter, L + LevelLabel(P, i));
}

void clsVNAMeasurement::RebuildSetups() {
  if (!m_master) return;
  const int16_t traces = m_nrTraces;
  std::vector<clsVNADataSet::Ptr> kept;
  for (const auto& s : m_setups) kept.push_back(s->DataSet());
  BuildSetups();
  // The same layout: each trace keeps its data, rebuilt for the new steps.
  if (m_setups.Count() == traces && static_cast<size_t>(traces) <= kept.size())
    for (int32_t i = 1; i <= m_setups.Count(); ++i)
      m_setups.Item(i)->RefreshMeasureSets(kept[static_cast<size_t>(i - 1)]);
}

void clsVNAMeasurement::RenameTraces() {
  if (!m_sweep || !m_sweep->FirstParam) return;
  int32_t index = 1;
  RenameTraceSetups(m_sweep->FirstParam, modVNA::ShortName(Innermost(m_sweep->FirstParam)->Name), index);
}

// Uses the same traversal order as AddTraceSetups, so Index meets the setups in build order. An
// index past the count is ignored.
void clsVNAMeasurement::RenameTraceSetups(const SweepParameterPtr& P, const std::string& L, int32_t& Index) {
  if (!P) return;
  if (!P->ChildParameter) {
    if (Index >= 1 && Index <= m_setups.Count()) m_setups.Item(Index)->SetTraceName(L);
    ++Index;
    return;
  }
  for (int32_t i = 0; i <= P->Steps(); ++i) RenameTraceSetups(P->ChildParameter, L + LevelLabel(P, i), Index);
}

bool clsVNAMeasurement::SetupTraceFrequencies() {
  const SweepParameterPtr inner = m_sweep ? m_sweep->SweepParam() : nullptr;
  if (!inner) {
    ClearTraceFrequencies();
    return false;
  }
  // A fixed frequency gives every trace the same single point with 0 steps.
  if (const SweepParameterPtr fixed = m_sweep->FixedParameter(kFrequency)) {
    const double f = fixed->NormCurrentValue();
    for (auto& s : m_setups) {
      s->FStart = f;
      s->FStop = f;
      s->FSteps = 0;
      s->FList.reset();
    }
    return true;
  }
  // A frequency swept in the innermost level is shared by all traces. List sweeps set start and
  // stop to 0 and carry the values in FList.
  if (const SweepParameterPtr f = InLevel(inner, kFrequency)) {
    const bool list = f->SweepType() == clsVNASweepParameter::kSweepList;
    const double start = list ? 0 : f->NormStartValue(), stop = list ? 0 : f->NormStopValue();
    std::any values;
    if (list) values = f->NormSweepValueList();
    for (auto& s : m_setups) {
      s->FStart = start;
      s->FStop = stop;
      s->FSteps = inner->Steps();
      s->FList = values;
    }
    return true;
  }
  // Stepped on an outer level, or not at all: every trace must get its own grid, else no grid
  // is left for the port calibration and the kits to be laid on.
  ClearTraceFrequencies();
  // Marks which traces received a grid. Any unmarked trace clears every grid and makes the result
  // false.
  std::vector<bool> got(static_cast<size_t>(m_setups.Count()), false);
  int32_t index = 1;
  AssignTraceFrequencies(m_sweep->FirstParam, 0, index, got);
  for (bool g : got)
    if (!g) {
      ClearTraceFrequencies();
      return false;
    }
  return true;
}

void clsVNAMeasurement::AssignGrid(int32_t Index, double FStart, double FStop, int32_t FSteps, std::any FList,
                                   std::vector<bool>& Got) {
  if (Index < 1 || Index > m_setups.Count()) return;
  clsVNAMeasureSetup& s = *m_setups.Item(Index);
  s.FStart = FStart;
  s.FStop = FStop;
  s.FSteps = FSteps;
  s.FList = std::move(FList);
  Got[static_cast<size_t>(Index - 1)] = true;
}

void clsVNAMeasurement::AssignTraceFrequencies(const SweepParameterPtr& P, double F, int32_t& Index,
                                               std::vector<bool>& Got) {
  if (!P) return;
  if (P->ChildParameter) {
    // Once an outer level has fixed a frequency, deeper levels only pass it down. F of 0 means
    // none found yet, so a frequency of exactly 0 Hz also counts as none.
    if (F != 0) {
      for (int32_t i = 0; i <= P->Steps(); ++i) AssignTraceFrequencies(P->ChildParameter, F, Index, Got);
      return;
    }
    const SweepParameterPtr f = InLevel(P, kFrequency);
    if (!f) {
      for (int32_t i = 0; i <= P->Steps(); ++i) AssignTraceFrequencies(P->ChildParameter, 0, Index, Got);
    } else if (f->SweepType() == clsVNASweepParameter::kSweepList) {
      const std::vector<double> values = f->NormSweepValueList();
      for (int32_t i = 0; i <= P->Steps(); ++i) {
        // A step past the list's end yields 0, which counts as no frequency.
        const double fi = static_cast<size_t>(i) < values.size() ? values[static_cast<size_t>(i)] : 0;
        AssignTraceFrequencies(P->ChildParameter, fi, Index, Got);
      }
    } else {
      // A level of 0 steps is one trace at the start frequency.
      const double step = P->Steps() > 0 ? (f->NormStopValue() - f->NormStartValue()) / P->Steps() : 0;
      // Example: start 1e9, stop 2e9 and 2 steps give children at 1e9, 1.5e9 and 2e9.
      double fk = f->NormStartValue();
      for (int32_t i = 0; i <= P->Steps(); ++i) {
        AssignTraceFrequencies(P->ChildParameter, fk, Index, Got);
        fk += step;
      }
    }
    return;
  }
  if (F != 0) {
    // A leaf under an outer frequency gets a single-frequency grid, with the innermost level's
    // step count.
    AssignGrid(Index++, F, F, P->Steps(), {}, Got);
    return;
  }
  const SweepParameterPtr f = InLevel(P, kFrequency);
  // With no frequency here or above, no grid is assigned, and this trace's Got entry stays false.
  if (!f) return;
  if (f->SweepType() == clsVNASweepParameter::kSweepList)
    AssignGrid(Index++, 0, 0, P->Steps(), f->NormSweepValueList(), Got);
  else
    AssignGrid(Index++, f->NormStartValue(), f->NormStopValue(), P->Steps(), {}, Got);
}

void clsVNAMeasurement::ClearTraceFrequencies() {
  // Zero start, stop and steps with an empty FList mean no grid.
  for (auto& s : m_setups) {
    s->FStart = 0;
    s->FStop = 0;
    s->FSteps = 0;
    s->FList.reset();
  }
}
