/*
 * Fills one channel's data set from a single calibration set, using a fixed table of item kinds
 * chosen by the set's measurement type. For each table row it looks up that kind's data in the set
 * and picks its raw, reflection or transmission array. It then adds a named copy that carries the
 * set's frequency data. Rows whose data or array is absent are skipped, so the added items keep
 * the table's order with gaps.
 */
#include "automation/axroTraceDataSet.h"

#include "calibration/MeasurementType.h"
#include "calibration/clsVNACalSet.h"
#include "platform/Error.h"

namespace {

// Which array of a kind's trace an item takes.
enum class Array { Raw, Reflection, Transmission };

struct ItemKind {
  const char* name;
  int32_t kind;
  Array array;
};

constexpr ItemKind kReflectionItems[] = {
    {"CalOpen", VNAMeasType::Open, Array::Raw},
    {"CalShort", VNAMeasType::Short, Array::Raw},
    {"CalLoad", VNAMeasType::Load, Array::Raw},
    {"CalSource", VNAMeasType::CalibratedSource, Array::Reflection},
    {"Return", VNAMeasType::Reflection, Array::Reflection},
};

constexpr ItemKind kTransmissionItems[] = {
    {"CalThrough", VNAMeasType::Through, Array::Raw},
    {"CalIsolation", VNAMeasType::Isolation, Array::Raw},
    {"CalSink", VNAMeasType::SinkImpedance, Array::Reflection},
    {"Through", VNAMeasType::Transmission, Array::Transmission},
};

clsIQData::Ptr ArrayOf(const clsVNAData& d, Array a) {
  switch (a) {
    case Array::Raw: return d.RIQData();
    case Array::Reflection: return d.Sxx();
    case Array::Transmission: return d.Sxy();
  }
  return nullptr;
}

}  // namespace

void axroTraceDataSet::LoadFromCalSets(const clsVNACalSet* calSet) {
  if (!calSet) throw Error::Runtime(RtErr::ObjectNotSet, "axroTraceDataSet.LoadFromCalSets");
  const clsVNACalSet& c = *calSet;
  auto load = [&](const auto& items) {
    for (const ItemKind& it : items) {
      const clsVNAData::Ptr d = c.Data(it.kind);
      if (!d) continue;
      const clsIQData::Ptr a = ArrayOf(*d, it.array);
      if (!a) continue;
      auto item = axroIQData::New();
      item->SetName(it.name);
      item->CopyFromIQData(*a, d->FData());
      Add(item, it.name);
    }
  };
  // Reflection is tested first, so a set whose type carries both bits loads only the reflection
  // items.
  if (c.MeasurementType & VNAMeasType::Reflection) load(kReflectionItems);
  else if (c.MeasurementType & VNAMeasType::Transmission) load(kTransmissionItems);
}
