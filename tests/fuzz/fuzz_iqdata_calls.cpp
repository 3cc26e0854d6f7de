// Decodes arbitrary bytes into a sequence of calls on a few automation complex arrays and values
// (sizes, indexes, arrays of unequal lengths, missing objects, extreme numbers), the way a
// client could make them. Only the documented errors may escape (5, 6, 7, 9, 91), Size never
// goes negative, and a computing member whose inputs are all finite never hands out an infinity
// or a not-a-number.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "automation/axroIQ.h"
#include "automation/axroIQData.h"
#include "platform/Error.h"

namespace {

// Hands out the input one byte at a time. Past the end it keeps returning 0 without advancing, so
// an operation started on the last bytes still gets all its arguments.
class Bytes {
 public:
  Bytes(const uint8_t* d, size_t n) : m_d(d), m_n(n) {}
  bool More() const { return m_pos < m_n; }
  // Once the input is used up this yields 0, which makes Count give -4 and Real give 0.
  uint8_t Byte() { return m_pos < m_n ? m_d[m_pos++] : 0; }

  // Mostly small counts and indexes, sometimes the edges of 32 bits and of the size limit.
  int32_t Count() {
    // One byte chooses either a fixed edge value or a small count; case 254 reads a second byte.
    const uint8_t b = Byte();
    switch (b) {
      case 250: return -1;
      case 251: return axroIQData::kMaxPoints + 1;
      case 252: return std::numeric_limits<int32_t>::max();
      case 253: return std::numeric_limits<int32_t>::min();
      // Gives 300 to 1320 in steps of 4, e.g. a next byte of 10 gives 340, larger than the small
      // counts of the default case.
      case 254: return 300 + Byte() * 4;
      // Gives -4 to 35, so small negatives are common, e.g. byte 45 gives 45 % 40 - 4 = 1 and byte
      // 2 gives -2.
      default: return (b % 40) - 4;
    }
  }

  // Bytes below the table's length pick a listed value (zero, tiny and huge magnitudes, NaN,
  // infinities, the smallest denormal); every other byte maps evenly onto -6.75 to 7.9375.
  double Real() {
    static const double kValues[] = {0,     1,     -1,    0.5,    2,     -4,      3,   -3,
                                     1e-200, 1e200, 1e-160, 1e154, -1e308, 1e308, 50, 0.999999,
                                     std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::denorm_min()};
    // The table holds 20 entries, so bytes 0 to 19 select from it.
    constexpr uint8_t kn = sizeof kValues / sizeof kValues[0];
    const uint8_t b = Byte();
    if (b < kn) return kValues[b];
    // Byte 128 gives 0 and byte 200 gives 4.5; the step is 1/16.
    return (static_cast<double>(b) - 128.0) / 16.0;
  }

  std::vector<double> Reals() {
    // The length byte gives 0 to 23 elements, each then taking one more byte, so arrays of unequal
    // lengths arise often.
    std::vector<double> v(Byte() % 24);
    for (double& x : v) x = Real();
    return v;
  }

 private:
  const uint8_t* m_d;
  size_t m_n;
  size_t m_pos = 0;
};

// An empty vector counts as finite.
bool Finite(const std::vector<double>& v) {
  for (double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

// Every value the object holds is finite.
bool Finite(const axroIQData& d) { return Finite(d.IValues()) && Finite(d.QValues()) && Finite(d.PValues()); }

void ExpectFinite(const std::vector<double>& v) {
  if (!Finite(v)) std::abort();
}
void ExpectFinite(const axroIQData::Ptr& r) {
  if (!r || !Finite(r->IValues()) || !Finite(r->QValues())) std::abort();
}

// Checked on all three arrays after every step, whether it raised or not.
void CheckShape(const axroIQData& d) {
  if (d.Size() < 0) std::abort();
}

}  // namespace

// Each step takes three bytes (the operation, the target array and a selector byte) and then as
// many more as that operation's arguments need. The three arrays and two values persist across
// steps, so results of earlier calls feed later ones.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  axroIQData::Ptr arrays[3] = {axroIQData::New(), axroIQData::New(), axroIQData::New()};
  axroIQ values[2];
  int steps = 0;
  // At most 64 operations per input, however long it is.
  while (in.More() && steps++ < 64) {
    const uint8_t op = in.Byte();
    // The target is always one of the three arrays, never missing.
    axroIQData& a = *arrays[in.Byte() % 3];
    const uint8_t other = in.Byte();
    // One choice in four is no object at all.
    const axroIQData* b = (other & 3) == 3 ? nullptr : arrays[other % 3].get();
    // Bits 2 and 3 both set give no value; bit 4 picks which of the two values. E.g. selector 29
    // gives array 29 % 3 = 2 as b, and since 29 & 12 is 12, no value.
    const axroIQ* v = (other & 12) == 12 ? nullptr : &values[(other >> 4) & 1];
    // Taken before the operation runs, so it describes the inputs, not the result. b may be the
    // same array as a.
    const bool finite = Finite(a) && (!b || Finite(*b)) && std::isfinite(values[0].IVal) &&
                        std::isfinite(values[0].QVal) && std::isfinite(values[1].IVal) && std::isfinite(values[1].QVal);
    try {
      std::vector<double> out, out2;
      axroIQData::IQArray objs;
      // Cases 0 to 38 are listed; 39 falls to the default.
      switch (op % 40) {
        case 0: a.SetSize(in.Count()); break;
        case 1: a.SetSizePreserve(in.Count()); break;
        case 2: a.SetIValues(in.Reals()); break;
        case 3: a.SetQValues(in.Reals()); break;
        case 4: a.SetPValues(in.Reals()); break;
        case 5: a.SetIValue(in.Count(), in.Real()); break;
        case 6: a.SetQValue(in.Count(), in.Real()); break;
        case 7: a.SetPValue(in.Count(), in.Real()); break;
        case 8: a.SetValue(in.Count(), v); break;
        case 9: a.SetValuesAll(v); break;
        case 10: {
          const int n = in.Byte() % 12;
          // Byte 7 places a null entry, so arrays of objects with holes reach SetValues and SetZ.
          for (int k = 0; k < n; ++k) objs.push_back(in.Byte() == 7 ? nullptr : axroIQ::New(in.Real(), in.Real()));
          // The low bit of one more byte chooses between the two setters.
          if (in.Byte() & 1) a.SetValues(objs);
          else a.SetZ(objs, v);
          break;
        }
        case 11: a.CopyFrom(b); break;
        case 12: a.CreateIQData(in.Real(), in.Real(), in.Real(), in.Real(), in.Count()); break;
        case 13: a.AverageData(b, in.Real()); break;
        case 14: a.GetValues(objs); break;
        case 15:
          a.GetAmpValues(out);
          if (finite) ExpectFinite(out);
          break;
        case 16:
          a.GetAmpValuesDb(out);
          if (finite) ExpectFinite(out);
          break;
        case 17:
          a.GetAmpPhaseValuesDbDegrees(out, out2);
          if (finite) {
            ExpectFinite(out);
            ExpectFinite(out2);
          }
          break;
        case 18:
          a.GetSWR(out);
          if (finite) ExpectFinite(out);
          break;
        case 19:
          a.GetFL(out);
          if (finite) ExpectFinite(out);
          break;
        case 20:
          a.GetZ(objs, v);
          if (finite)
            for (const auto& z : objs)
              if (!std::isfinite(z->IVal) || !std::isfinite(z->QVal)) std::abort();
          break;
        case 21: {
          // A non-finite value at either index makes the sum non-finite, so both calls are held to
          // the rule.
          const double x = a.AmpValue(in.Count()) + a.AmpValueDB(in.Count());
          if (finite && !std::isfinite(x)) std::abort();
          break;
        }
        case 22: a.Value(in.Count()); break;
        case 23: a.PLower(); a.PUpper(); break;
        case 24: { auto r = a.SqRoot(); if (finite) ExpectFinite(r); break; }
        case 25: {
          const double f = in.Real();
          auto r = a.Smooth(f);
          // The smoothing factor is an input too, so it must also be finite for the check to
          // apply.
          if (finite && std::isfinite(f)) ExpectFinite(r);
          break;
        }
        case 26: { auto r = a.Amp(); if (finite) ExpectFinite(r); break; }
        case 27: { auto r = a.Add(b); if (finite) ExpectFinite(r); break; }
        case 28: { auto r = a.Subtract(b); if (finite) ExpectFinite(r); break; }
        case 29: { auto r = a.Multiply(b); if (finite) ExpectFinite(r); break; }
        case 30: { auto r = a.Divide(b); if (finite) ExpectFinite(r); break; }
        case 31: { auto r = a.VectorAdd(b); if (finite) ExpectFinite(r); break; }
        case 32: a.Zero(); a.One(); a.OneQ(); a.Two(); a.Neg(); break;
        case 33: a.GetCopy(); break;
        // These writes to the values change what the finite flag sees in later steps.
        case 34: values[other & 1].AssignPolar(in.Real(), in.Real()); break;
        case 35: values[other & 1].AssingPolarDB180(in.Real(), in.Real()); break;
        case 36: values[other & 1].IVal = in.Real(); values[other & 1].QVal = in.Real(); break;
        case 37: {
          axroIQ& w = values[other & 1];
          const double x = w.Amp() + w.Phi() + w.AmpDB() + w.Phi180();
          if (finite && !std::isfinite(x)) std::abort();
          break;
        }
        case 38: {
          axroIQ& w = values[other & 1];
          // v may be null here, which must surface as a listed error rather than a crash.
          auto r = in.Byte() & 1 ? w.Multiply(v) : w.Divide(v);
          if (finite && (!std::isfinite(r->IVal) || !std::isfinite(r->QVal))) std::abort();
          break;
        }
        default: values[other & 1].SetValue(v); break;
      }
    } catch (const Error& e) {
      // Only these five error numbers are allowed; any other aborts.
      switch (e.Number) {
        case RtErr::InvalidCall:
        case RtErr::Overflow:
        case RtErr::OutOfMemory:
        case RtErr::SubscriptOutOfRange:
        case RtErr::ObjectNotSet: break;
        default: std::abort();
      }
      // Every raised error must carry both a source and a description.
      if (e.Source.empty() || e.Description.empty()) std::abort();
    }
    for (const auto& d : arrays) CheckShape(*d);
  }
  return 0;
}
