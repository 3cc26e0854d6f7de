// The data set's Touchstone export: the corrected S-parameters resampled onto an even grid and
// written as tab-separated text into a file the caller opened.
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "calibration/MeasurementType.h"
#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "measurement/clsVNADataSet.h"
#include "platform/Error.h"

namespace {

constexpr const char* kSource = "clsVNADataSet.SaveToTouchstone";

// One parameter of a form: where its values come from and how the file names it.
struct Column {
  const char* name;
  clsVNACalSet::Ptr (clsVNADataSet::*set)() const;
  bool reflection;
};

// The resampled values of one column, gathered before anything is written.
struct Gathered {
  std::vector<clsIQ> values;
  std::vector<double> f;
};

Gathered Gather(const clsVNADataSet& ds, const Column& c, double from, double to, double nrPoints) {
  const clsVNACalSet::Ptr set = (ds.*c.set)();
  if (!set) throw Error(RtErr::ObjectNotSet, kSource, std::string("The data set has no ") + c.name + " set.");
  const int32_t kind = c.reflection ? VNAMeasType::Reflection : VNAMeasType::Transmission;
  const clsVNAData::Ptr data = set->Data(kind);
  if (!data) throw Error(RtErr::ObjectNotSet, kSource, std::string("The ") + c.name + " set holds no measured data.");
  const clsVNAData::Ptr r = data->GetInterpolation(from, to, nrPoints - 1);
  if (!r)
    throw Error(RtErr::ObjectNotSet, kSource,
                std::string("The ") + c.name + " data have too few frequencies to resample.");
  Gathered g;
  if (c.reflection) r->GetSxx(g.values);
  else r->GetSxy(g.values);
  g.f = r->FData();
  return g;
}

}  // namespace

void clsVNADataSet::SaveToTouchstone(clsFile& File, int32_t TouchStoneType, double FromFrequency,
                                     double ToFrequency, double NrPoints) const {
  if (TouchStoneType < 0 || TouchStoneType > 3) return;
  // Points are counted in 32 bits: any count from 1 up is written whole; a count that names no
  // point is refused before anything is written.
  if (!(NrPoints >= 1))
    throw Error(RtErr::InvalidCall, kSource, "The number of points must be 1 or more.");

  static constexpr Column kS11{"S11", &clsVNADataSet::CalS11, true};
  static constexpr Column kS22{"S22", &clsVNADataSet::CalS22, true};
  static constexpr Column kS33{"S33", &clsVNADataSet::CalS33, true};
  static constexpr Column kS21{"S21", &clsVNADataSet::CalS21, false};
  static constexpr Column kS12{"S12", &clsVNADataSet::CalS12, false};

  // Gathered in the order S11, S22, S12, S21; written S11, S21, S12, S22.
  std::vector<const Column*> gatherOrder;
  std::vector<size_t> writeOrder;
  std::string title;
  switch (TouchStoneType) {
    case 0:
      gatherOrder = {&kS11, &kS22, &kS12, &kS21};
      writeOrder = {0, 3, 2, 1};
      title = "! Two-port measurement S11, S21, S12, S22";
      break;
    case 1: gatherOrder = {&kS11}; break;
    case 2: gatherOrder = {&kS22}; break;
    default: gatherOrder = {&kS33}; break;
  }
  if (TouchStoneType != 0) {
    writeOrder = {0};
    title = std::string("! ") + gatherOrder[0]->name + " Measurement";
  }

  std::vector<Gathered> cols;
  cols.reserve(gatherOrder.size());
  for (const Column* c : gatherOrder) cols.push_back(Gather(*this, *c, FromFrequency, ToFrequency, NrPoints));
  const std::vector<double>& freqs = cols[0].f;
  for (size_t k = 0; k < cols.size(); ++k)
    if (cols[k].values.size() < freqs.size())
      throw Error(RtErr::SubscriptOutOfRange, kSource,
                  std::string("The ") + gatherOrder[k]->name + " data have fewer values than frequencies.");
  const clsVNACalSet::Ptr refSet = (this->*gatherOrder[0]->set)();

  // The option line's resistance in the same locale-free form as the rows: a decimal comma would
  // make the file unreadable elsewhere.
  std::string head = title + "\r\n# HZ S RI R " + DblToStr(refSet->Zo.IVal) + "\r\n! freq";
  for (size_t w : writeOrder) {
    const std::string name = gatherOrder[w]->name;
    head += "\tRe" + name + "\tIm" + name;
  }
  head += "\r\n";
  File.AppendChunk(head);

  // Rows are laid out in a block and handed over block by block.
  constexpr size_t kBlock = 64 * 1024;
  const size_t rowRoom = (2 * writeOrder.size() + 1) * (kDblTextMax + 1) + 2;
  std::vector<char> block(kBlock + rowRoom);
  char* const start = block.data();
  char* o = start;
  for (size_t i = 0; i < freqs.size(); ++i) {
    o = DblToChars(freqs[i], o);
    for (size_t w : writeOrder) {
      const clsIQ& v = cols[w].values[i];
      *o++ = '\t';
      o = DblToChars(v.IVal, o);
      *o++ = '\t';
      o = DblToChars(v.QVal, o);
    }
    *o++ = '\r';
    *o++ = '\n';
    if (static_cast<size_t>(o - start) >= kBlock) {
      File.AppendChunk(std::string_view(start, static_cast<size_t>(o - start)));
      o = start;
    }
  }
  if (o != start) File.AppendChunk(std::string_view(start, static_cast<size_t>(o - start)));
}
