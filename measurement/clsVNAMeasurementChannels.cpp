// The measurement handed out: automation snapshots, display channels bound to its data sets,
// and a measurement built from a Touchstone file's data.
#include <cmath>
#include <string>
#include <vector>

#include "automation/axroParameters.h"
#include "automation/axroTraceSet.h"
#include "calibration/MeasurementType.h"
#include "data/clsTouchStone.h"
#include "foundation/modHelpers.h"
#include "measurement/DisplayChannel.h"
#include "measurement/clsVNAMeasurement.h"
#include "platform/Error.h"
#include "platform/Numeric.h"

namespace {

namespace M = VNAMeasType;

// Mask of MeasurementType bits that DataTypeMatches accepts for graph data type 1. Any single set
// bit is enough.
constexpr int32_t kCalibrationKinds = 0x707FC;
// This is the largest int32 value. A frequency divided by the parameter's NormMultiplier must
// round into 0..kRawMax to be stored as a raw step, and the imported parameter is opened to
// exactly this range.
constexpr int32_t kRawMax = 0x7FFFFFFF;

// Why an import is refused; false for the caller to return.
bool Refuse(std::string* Message, const std::string& why) {
  // Message may be null. Then the reason is dropped, and only the false result reports the
  // refusal.
  if (Message) *Message = why;
  return false;
}

// Formats a frequency in hertz for the refusal messages.
std::string Hz(double f) { return DblToStr(f) + " Hz"; }

}  // namespace

// ---- automation snapshots ----

std::shared_ptr<axroParameters> clsVNAMeasurement::GetParameters() const {
  // With no sweep bound, a default snapshot is returned rather than null.
  auto p = std::make_shared<axroParameters>();
  // Index 0 loads the sweep-wide values. GetTraceSet passes 1, 2, … for each trace's own values.
  if (m_sweep) p->LoadFromSweep(*m_sweep, 0);
  return p;
}

axroCalibrations::Ptr clsVNAMeasurement::GetCalibrations() const {
  try {
    // Calibrations come from the first setup only (Item is 1-based). A failure is rethrown with
    // the same number and description, but with this method named as its source.
    return m_setups.Item(1)->GetCalibrations();
  } catch (const Error& e) {
    throw Error(e.Number, "clsVNAMeasurement.GetCalibrations", e.Description);
  }
}

// Builds one axroTrace per setup, numbered from 1 in setup order. Each trace holds one channel per
// calibration set of that setup's data set, named by the set's SName.
std::shared_ptr<axroTraceSet> clsVNAMeasurement::GetTraceSet() const {
  auto ts = std::make_shared<axroTraceSet>();
  if (m_sweep) ts->Parameters()->LoadFromSweep(*m_sweep, 0);
  int32_t n = 1;
  for (const clsVNAMeasureSetup::Ptr& setup : m_setups) {
    auto tr = std::make_shared<axroTrace>();
    tr->SetTraceNumber(n);
    ts->Traces()->Add(tr);
    if (m_sweep) tr->Parameters()->LoadFromSweep(*m_sweep, n);
    n = AddI32(n, 1);
    for (const clsVNACalSet::Ptr& set : setup->DataSet()->CalSets()) {
      auto ch = std::make_shared<axroTraceChannel>();
      ch->SetName(set->SName());
      ch->DataSet()->LoadFromCalSets(set.get());
      // The channel's name doubles as its key in the trace's channel collection.
      tr->Channels()->Add(ch, ch->Name());
    }
  }
  return ts;
}

// ---- display channels ----

std::shared_ptr<IDisplayChannel> clsVNAMeasurement::NewDisplayChannel(int16_t ParamIndex) {
  // The key, parameter index and device mode are set first, because InitDisplayChannel reads
  // ParamIndex.
  IDisplayChannel::Ptr dc = NewDisplayChannelObject();
  dc->SetKey(NewUniqueId());
  dc->SetParamIndex(ParamIndex);
  dc->SetDeviceMode(1);
  // A ParamIndex of 0 or less returns a channel bound to no data and with no graph defaults.
  if (ParamIndex > 0) {
    // The returned match result is ignored here. The graph defaults below follow only the first
    // calibration set.
    InitDisplayChannel(*dc, false);
    const clsVNACalSet::Ptr shown = dc->CalSet(1);
    if (!shown)
      throw Error(RtErr::ObjectNotSet, "clsVNAMeasurement.NewDisplayChannel",
                  "The first trace has no calibration set " + std::to_string(ParamIndex) + ".");
    // Reflection is tested before transmission, so a set with both bits gets defaults 2. A set
    // with neither gets 4.
    const int32_t mt = shown->MeasurementType;
    if (mt & M::Reflection) dc->GraphDescriptor().SetDefaults(2, 0);
    else if (mt & M::Transmission) dc->GraphDescriptor().SetDefaults(3, 0);
    else dc->GraphDescriptor().SetDefaults(4, 0);
  }
  return dc;
}

bool clsVNAMeasurement::InitDisplayChannel(IDisplayChannel& DC, bool NotLive) {
  // Graph type 4 binds the channel to the measurement itself, with no sweep and no data sets, and
  // always reports success.
  if (DC.GraphDescriptor().GraphType() == 4) {
    DC.SetVNAMeasurement(this);
    DC.InitVNAMeasurement(nullptr, {});
    return true;
  }
  bool result = true;
  // Holds at most one data set per setup. Null or failing setups are skipped, so the list can be
  // shorter than the setup collection.
  IDisplayChannel::DataSetList sets;
  const int32_t dataType = DC.GraphDescriptor().GraphDataType();
  const int16_t index = DC.ParamIndex();
  for (const clsVNAMeasureSetup::Ptr& setup : m_setups) {
    // A trace that cannot be shown makes the result False and raises nothing.
    clsVNADataSet::Ptr ds;
    try {
      ds = setup ? setup->DataSet() : nullptr;
      if (ds) {
        // NotLive gives the channel private copies, so later sweeps writing into the setups' data
        // sets do not change what it shows. Otherwise the channel shares the live sets.
        if (NotLive) {
          auto copy = std::make_shared<clsVNADataSet>();
          copy->CopyFrom(ds.get());
          sets.push_back(copy);
        } else {
          sets.push_back(ds);
        }
      }
    } catch (...) {
    }
    // mt stays 0 when the data set is missing, the index lies outside 1..Count, or the lookup
    // throws. Since 0 matches no graph data type, such a trace makes the result false.
    int32_t mt = 0;
    try {
      if (ds && index >= 1 && index <= ds->CalSets().Count()) mt = ds->CalSets().Item(index)->MeasurementType;
    } catch (...) {
    }
    if (!DataTypeMatches(mt, dataType)) result = false;
  }
  // The channel is initialised even when some traces did not match. The false result only informs
  // the caller.
  DC.InitVNAMeasurement(m_sweep, sets);
  return result;
}

// Example: a MeasurementType with only the Reflection bit passes for graph data type 2 but fails
// for 3. Any type outside 1–4, such as 0, matches nothing.
bool clsVNAMeasurement::DataTypeMatches(int32_t MeasurementType, int32_t GraphDataType) {
  switch (GraphDataType) {
    case 1: return (MeasurementType & kCalibrationKinds) != 0;
    case 2: return (MeasurementType & M::Reflection) != 0;
    case 3: return (MeasurementType & M::Transmission) != 0;
    case 4: return (MeasurementType & M::Signal) != 0;
    default: return false;
  }
}

// ---- Touchstone import ----

bool clsVNAMeasurement::CreateFromTouchTone(const clsTouchStone* TTData, const SweepPtr& NewSweep,
                                            std::string* Message) {
  if (!TTData) return Refuse(Message, "There are no Touchstone data to import.");
  // Data set k+1 feeds targets[k] below. Four sets therefore fill S11, S21, S12 and S22, and one
  // set fills S11 only. Two or three sets are refused.
  const int32_t count = TTData->IQData ? TTData->IQData->Count() : 0;
  if (count != 4 && count != 1)
    return Refuse(Message, "Only one-port and two-port Touchstone files can be imported; this one holds " +
                               std::to_string(count) + " data sets.");

  // Everything is checked before anything changes: the file's frequencies must fit the swept
  // parameter's raw 32-bit steps and, while connected, the instrument's own limits.
  const SweepParameterPtr sp = NewSweep ? NewSweep->SweepParam() : nullptr;
  if (!sp) return Refuse(Message, "The sweep for the imported data has no swept parameter.");
  // The first data set's frequencies are the grid that every other set must match, in both data
  // length and frequency length.
  const clsIQData::Ptr d = TTData->IQData->Item(1);
  if (!d) return Refuse(Message, "The Touchstone file's first data set is missing.");
  const std::vector<double> F = d->FValues();
  if (F.empty()) return Refuse(Message, "The Touchstone file holds no frequencies.");
  for (const clsIQData::Ptr& set : *TTData->IQData)
    if (!set || static_cast<size_t>(set->Size()) != F.size() || static_cast<size_t>(set->FSize()) != F.size())
      return Refuse(Message, "The Touchstone file's data sets differ in length.");
  // Frequencies are stored as integer multiples of this multiplier. Example: with a multiplier of
  // 1000, 1.5e9 Hz rounds to 1,500,000 raw steps, well inside kRawMax.
  const double mult = sp->NormMultiplier();
  for (size_t k = 0; k < F.size(); ++k) {
    const double raw = RoundHalfEven(F[k] / mult);
    // The negated test also refuses NaN, which fails both comparisons.
    if (!(raw >= 0 && raw <= kRawMax))
      return Refuse(Message, "The frequency " + Hz(F[k]) + " is outside the range 0 Hz to " + Hz(kRawMax * mult) +
                                 " of " + sp->Name + ".");
    // Frequencies must rise strictly: 1e9 followed by 1e9 is refused, just like a falling value.
    if (k > 0 && !(F[k] > F[k - 1]))
      return Refuse(Message, "The Touchstone file's frequencies do not increase at " + Hz(F[k]) + ".");
  }
  // The instrument's limits apply only while connected. Offline, any frequency within 0..kRawMax
  // raw steps passes.
  if (m_command && m_command->Connected()) {
    const auto& manager = m_command->VNASweepManager();
    const SweepParameterPtr own = manager ? manager->Parameter(sp->Name) : nullptr;
    if (!own) return Refuse(Message, "The instrument has no parameter " + sp->Name + ".");
    for (double f : F) {
      const double raw = RoundHalfEven(f / mult);
      if (raw < own->MinValue || raw > own->MaxValue)
        return Refuse(Message, "The frequency " + Hz(f) + " is outside the instrument's range " +
                                   Hz(own->MinValue * mult) + " to " + Hz(own->MaxValue * mult) + ".");
    }
  }

  // A refused file leaves the measurement as it was, its DualCalkit included.
  m_dualCalkit = false;
  // Opening the parameter to the full raw range lets start and stop hold any frequency that passed
  // the checks above.
  sp->MinValue = 0;
  sp->MaxValue = kRawMax;
  sp->SetStartValue(static_cast<int32_t>(RoundHalfEven(F.front() / mult)));
  sp->SetStopValue(static_cast<int32_t>(RoundHalfEven(F.back() / mult)));
  // Steps counts intervals, so N frequencies give N−1 steps. A one-frequency file gives 0 steps,
  // with start equal to stop.
  sp->SetSteps(static_cast<int32_t>(F.size() - 1));

  auto setup = std::make_shared<clsVNAMeasureSetup>();
  // The test case is chosen by port count: 3 for a two-port file, 0 for a one-port file.
  setup->SetTestCase(count == 4 ? 3 : 0);
  const clsVNADataSet::Ptr ds = setup->DataSet();
  ds->SetupCalSets();
  struct Target {
    clsVNACalSet::Ptr set;
    bool reflection;
  };
  const Target targets[] = {{ds->CalS11(), true}, {ds->CalS21(), false}, {ds->CalS12(), false}, {ds->CalS22(), true}};
  for (int32_t k = 0; k < count; ++k) {
    const Target& t = targets[k];
    // The measurement keeps data of its own, not the caller's arrays.
    const clsIQData::Ptr file = TTData->IQData->Item(k + 1)->GetCopy();
    auto data = std::make_shared<clsVNAData>();
    data->SetRIQData(file);
    // Reflection data is stored as Sxx from a second copy; transmission data is stored as Sxy.
    if (t.reflection) data->SetSxx(file->GetCopy());
    else data->SetSxy(file);
    data->SetFData(F);
    data->SetZo(TTData->Zo);
    // If SetupCalSets left this parameter without a set, the data built for it is dropped.
    if (!t.set) continue;
    if (t.reflection) t.set->SetReturnData(data);
    else t.set->SetThroughData(data);
  }

  // SetSweep builds its own setups from the new sweep. Those are replaced further down, so the
  // import's setup is installed only after this call.
  SetSweep(NewSweep);
  InitSweepParameters(m_sweep);
  // The master's update rebuilds the traces from the sweep (and uploads it while connected);
  // then the one setup that holds the file's data becomes the only trace.
  m_master->CopyFrom(*setup);
  m_setups = SetupCollection();
  m_setups.Add(setup);
  // The imported state counts as clean, overriding the dirty flag that SetSweep set.
  SetDirty(false);
  return true;
}
