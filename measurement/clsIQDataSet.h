#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "data/clsIQ.h"
#include "data/clsIQData.h"
#include "platform/Collection.h"

// The network parameters of a one-port ("P11") or two-port ("P11", "P21", "P12", "P22") device
// as named complex traces, with the reference impedance of each port and a parameter-type code
// (1 to 6 in use). The set owns its traces and impedances: the fills and copies store copies.
class clsIQDataSet {
 public:
  using Ptr = std::shared_ptr<clsIQDataSet>;
  using TraceCollection = Collection<clsIQData::Ptr>;

  // A new set like this one: its type, the impedances it has and a copy of every trace under
  // the trace's name, in order.
  Ptr GetCopy() const;
  // The set as ToDataSetType: a copy when this set's type is 1 to 6 and equals ToDataSetType;
  // otherwise a new empty set (type 0), no conversion between types producing content.
  Ptr Convert(int32_t ToDataSetType) const;
  // Type, a copy of Z0 as Z01 (Z02 none) and a copy of P11 named and keyed "P11" in a new
  // collection. A missing impedance or trace raises Object not set (91), the set unchanged.
  void SetDataSet1Port(int32_t DataSetType, const std::optional<clsIQ>& Z0, const clsIQData::Ptr& P11);
  // The same with both impedances and the four traces "P11", "P21", "P12", "P22" in this order.
  void SetDataSet2Port(int32_t DataSetType, const std::optional<clsIQ>& Z01, const std::optional<clsIQ>& Z02,
                       const clsIQData::Ptr& P11, const clsIQData::Ptr& P21, const clsIQData::Ptr& P12,
                       const clsIQData::Ptr& P22);

  int32_t DataSetType() const { return m_dataSetType; }
  void SetDataSetType(int32_t v) { m_dataSetType = v; }
  // The traces themselves, keyed by name.
  const TraceCollection& IQDataSet() const { return m_traces; }
  // The trace at a 1-based position or under a name; none when there is none (never raises).
  clsIQData::Ptr IQData(int32_t Index) const;
  clsIQData::Ptr IQData(std::string_view Name) const;
  // Reference impedances of port 1 and 2 (ohm); none where the set has none.
  const std::optional<clsIQ>& Z01() const { return m_z01; }
  const std::optional<clsIQ>& Z02() const { return m_z02; }
  // The trace of that name; a set without it raises Invalid procedure call (5).
  clsIQData::Ptr P11() const { return Named("P11"); }
  clsIQData::Ptr P21() const { return Named("P21"); }
  clsIQData::Ptr P12() const { return Named("P12"); }
  clsIQData::Ptr P22() const { return Named("P22"); }

 private:
  clsIQData::Ptr Named(const char* name) const;

  TraceCollection m_traces;
  std::optional<clsIQ> m_z01;
  std::optional<clsIQ> m_z02;
  int32_t m_dataSetType = 0;
};
