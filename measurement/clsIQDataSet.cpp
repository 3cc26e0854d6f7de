/*
 * Keeps a one-port or two-port parameter set as named complex traces, with port impedances and a
 * type code. The two fills check every argument before touching the set. They then build the new
 * trace collection aside from copies renamed by NamedCopy and only then swap it in, so a thrown
 * error leaves the old contents. GetCopy and Convert hand out deep copies. The lookups by index or
 * name return null on a miss, while the P11 to P22 accessors go through Named, which raises with
 * the class and trace name as the error source.
 */
#include "measurement/clsIQDataSet.h"

#include <string>
#include <utility>

#include "platform/Error.h"

namespace {

constexpr const char* kClass = "clsIQDataSet.";

// The stored copy takes the key's name whatever src was called, so a trace's own name always
// matches its collection key.
clsIQData::Ptr NamedCopy(const clsIQData& src, const char* name) {
  clsIQData::Ptr c = src.GetCopy();
  c->SetName(name);
  return c;
}

}  // namespace

clsIQDataSet::Ptr clsIQDataSet::GetCopy() const {
  auto c = std::make_shared<clsIQDataSet>();
  c->m_dataSetType = m_dataSetType;
  c->m_z01 = m_z01;
  c->m_z02 = m_z02;
  for (const clsIQData::Ptr& t : m_traces) {
    clsIQData::Ptr d = t->GetCopy();
    const std::string name = d->Name();
    // The name is read before the move, since d is empty afterwards.
    c->m_traces.Add(std::move(d), name);
  }
  return c;
}

clsIQDataSet::Ptr clsIQDataSet::Convert(int32_t ToDataSetType) const {
  if (m_dataSetType >= 1 && m_dataSetType <= 6 && ToDataSetType == m_dataSetType) return GetCopy();
  return std::make_shared<clsIQDataSet>();
}

void clsIQDataSet::SetDataSet1Port(int32_t DataSetType, const std::optional<clsIQ>& Z0,
                                   const clsIQData::Ptr& P11) {
  // Nothing is assigned before this test, so an incomplete call keeps type, impedances and traces
  // as they were.
  if (!Z0 || !P11) throw Error::Runtime(RtErr::ObjectNotSet, std::string(kClass) + "SetDataSet1Port");
  TraceCollection traces;
  traces.Add(NamedCopy(*P11, "P11"), "P11");
  m_dataSetType = DataSetType;
  m_z01 = Z0;
  m_z02.reset();
  m_traces = std::move(traces);
}

void clsIQDataSet::SetDataSet2Port(int32_t DataSetType, const std::optional<clsIQ>& Z01,
                                   const std::optional<clsIQ>& Z02, const clsIQData::Ptr& P11,
                                   const clsIQData::Ptr& P21, const clsIQData::Ptr& P12,
                                   const clsIQData::Ptr& P22) {
  if (!Z01 || !Z02 || !P11 || !P21 || !P12 || !P22)
    throw Error::Runtime(RtErr::ObjectNotSet, std::string(kClass) + "SetDataSet2Port");
  TraceCollection traces;
  traces.Add(NamedCopy(*P11, "P11"), "P11");
  traces.Add(NamedCopy(*P21, "P21"), "P21");
  traces.Add(NamedCopy(*P12, "P12"), "P12");
  traces.Add(NamedCopy(*P22, "P22"), "P22");
  m_dataSetType = DataSetType;
  m_z01 = Z01;
  m_z02 = Z02;
  m_traces = std::move(traces);
}

clsIQData::Ptr clsIQDataSet::IQData(int32_t Index) const {
  // Positions are 1-based: 0, negatives and anything past Count give null rather than an error.
  if (Index < 1 || Index > m_traces.Count()) return nullptr;
  return m_traces.Item(Index);
}

clsIQData::Ptr clsIQDataSet::IQData(std::string_view Name) const {
  return m_traces.Exists(Name) ? m_traces.Item(Name) : nullptr;
}

clsIQData::Ptr clsIQDataSet::Named(const char* name) const {
  try {
    return m_traces.Item(std::string_view(name));
  } catch (const Error& e) {
    // Keeps the collection's error number and description but names the source as class plus
    // trace, e.g. "clsIQDataSet.P21".
    throw Error(e.Number, std::string(kClass) + name, e.Description);
  }
}
