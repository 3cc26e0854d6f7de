/*
 * Parses a received sweep-data message into a SweepData::Packet and loads that into the trace's
 * fields and parameter collections. The message is big-endian words: the sweep handle, then any
 * number of groups. A group tagged 1 holds outer-level handle/value pairs. A group tagged 2 holds
 * the trace's handle/start/stop entries. A group tagged 3 holds the sample block, and reading ends
 * there. Parse never raises; it records a Status, a message and how many bytes it used.
 * PutTraceData then assigns, clears or raises depending on that Status. AddTrace joins a further
 * part's samples onto a trace of the same channel layout.
 */
#include "instrument/clsVNATrace.h"

#include <algorithm>
#include <unordered_set>

#include "platform/Error.h"
#include "platform/Numeric.h"

namespace SweepData {

namespace {

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Get(int32_t& v) {
    // m_pos never passes m_size, because it grows only by four after this check, so the
    // subtraction cannot wrap.
    if (m_size - m_pos < 4) return false;
    const uint8_t* p = m_data + m_pos;
    // The word is big-endian; bytes 00 00 01 02 give 258.
    v = static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
    m_pos += 4;
    return true;
  }
  // This is called only right after a successful Get, so it returns to the start of that word and
  // never goes below 0.
  void Back() { m_pos -= 4; }
  size_t Pos() const { return m_pos; }
  size_t Remaining() const { return m_size - m_pos; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

bool Fail(Packet& r, Status s, std::string message, const Reader& in) {
  r.status = s;
  r.message = std::move(message);
  // On failure, consumed records where reading stopped, for the caller's diagnosis.
  r.consumed = in.Pos();
  return false;
}

bool Truncated(Packet& r, const Reader& in, const char* where) {
  return Fail(r, Status::Truncated, std::string("the payload ends inside ") + where + " at byte " + std::to_string(in.Pos()),
              in);
}

bool ReadSampleBlock(Packet& r, Reader& in) {
  int32_t* fields[] = {&r.NrPoints, &r.CurrentPoint, &r.DataFormat, &r.SamplesPerChannel, &r.NrChannels};
  for (int32_t* f : fields)
    if (!in.Get(*f)) return Truncated(r, in, "the sample block header");
  r.HasSampleBlock = true;
  if (r.DataFormat & 0x400) {
    if (r.Inner.empty()) return Fail(r, Status::NoTraceEntry, "sample-time data without a trace entry", in);
    r.SampleTime = true;
    // Once the sample-time flag is taken out, only the low byte remains as the format code.
    r.DataFormat &= 0xFF;
    // The trace's point count is rescaled by NrPoints / 4, rounded half to even. For example,
    // TracePoints 10 with NrPoints 3 gives 7.5, which becomes 8.
    double scaled = RoundHalfEven(static_cast<double>(r.TracePoints) * r.NrPoints / 4.0);
    if (scaled < INT32_MIN || scaled > INT32_MAX)
      return Fail(r, Status::BadCount, "the sample-time point count overflows", in);
    r.TracePoints = static_cast<int32_t>(scaled);
  }
  if (r.NrPoints < 0 || r.SamplesPerChannel < 0 || r.NrChannels < 0)
    return Fail(r, Status::BadCount, "a negative count in the sample block", in);
  // The product is formed in 64 bits so that overflow can be detected. For example, 100000 points
  // times 30000 samples is 3e9, which exceeds INT32_MAX and gives BadCount.
  int64_t n = int64_t{r.NrPoints} * r.SamplesPerChannel;
  if (n > INT32_MAX || n * r.NrChannels > INT32_MAX)
    return Fail(r, Status::BadCount, "the sample count overflows", in);
  r.NrSamples = static_cast<int32_t>(n * r.NrChannels);
  // A block that ends right after its header carries no samples; that is no error here.
  if (r.NrSamples < 1 || in.Remaining() == 0) return true;
  // The announced samples must all be there before any room is made for them.
  if (in.Remaining() / 4 < static_cast<size_t>(r.NrSamples))
    return Fail(r, Status::BadCount,
                std::to_string(r.NrSamples) + " samples announced, " + std::to_string(in.Remaining()) +
                    " bytes arrived",
                in);
  r.Samples.resize(static_cast<size_t>(r.NrSamples));
  // Each Get here succeeds because the byte count was checked above. Bytes after the samples are
  // left unread and are not counted as consumed.
  for (int32_t& s : r.Samples) in.Get(s);
  return true;
}

// The groups after the sweep handle; false when reading stopped at a failure.
bool ReadGroups(Packet& r, Reader& in, int64_t& n, int64_t& k) {
  // Handles must be unique within their kind across all groups of the message, not only within one
  // group.
  std::unordered_set<int32_t> outer, inner;
  for (;;) {
    int32_t tag = 0;
    if (!in.Get(tag)) return Truncated(r, in, "the group list");
    if (tag == 1) {
      int32_t c = 0, i = 0;
      if (!in.Get(c) || !in.Get(i)) return Truncated(r, in, "an outer-level group");
      // n multiplies the level counts, and k becomes a mixed-radix index starting from 1. With
      // levels (3, index 2) and (4, index 1), n is 12 and k is 1·3+2=5, then 5·4+1=21. Parse's k −
      // n is then 9, which equals 2·4+1.
      n *= c;
      k = k * c + i;
      if (n < INT32_MIN || n > INT32_MAX || k < INT32_MIN || k > INT32_MAX)
        return Fail(r, Status::BadCount, "the outer-level counts overflow", in);
      for (;;) {
        int32_t h = 0, v = 0;
        if (!in.Get(h)) return Truncated(r, in, "an outer-level group");
        // A word of 1 or 2 is taken as the next group tag and pushed back, not read as a handle.
        if (h == 1 || h == 2) {
          in.Back();
          break;
        }
        if (!in.Get(v)) return Truncated(r, in, "an outer-level entry");
        if (!outer.insert(h).second)
          return Fail(r, Status::DuplicateHandle, "outer-level handle " + std::to_string(h) + " listed twice", in);
        r.Outer.push_back({h, c, i, v});
      }
    } else if (tag == 2) {
      int32_t c = 0, i = 0;
      // A later tag-2 group overwrites the trace handle and point count. Its entries are added
      // alongside the earlier ones.
      if (!in.Get(r.TraceHandle) || !in.Get(c) || !in.Get(i)) return Truncated(r, in, "a trace group");
      r.HasTraceGroup = true;
      r.TracePoints = c;
      for (;;) {
        int32_t h = 0, start = 0, stop = 0;
        if (!in.Get(h)) return Truncated(r, in, "a trace group");
        // Inside a trace group, only a word of 2 or 3 ends the entries.
        if (h == 2 || h == 3) {
          in.Back();
          break;
        }
        if (!in.Get(start) || !in.Get(stop)) return Truncated(r, in, "a trace entry");
        if (!inner.insert(h).second)
          return Fail(r, Status::DuplicateHandle, "trace handle " + std::to_string(h) + " listed twice", in);
        r.Inner.push_back({h, c, i, start, stop});
      }
    } else if (tag == 3) {
      return ReadSampleBlock(r, in);
    } else {
      // The reported offset is that of the tag word itself, hence Pos() − 4.
      return Fail(r, Status::UnknownTag, "unknown group tag " + std::to_string(tag) + " at byte " +
                                             std::to_string(in.Pos() - 4), in);
    }
  }
}

}  // namespace

Packet Parse(const uint8_t* data, size_t size) {
  Packet r;
  // A size of 2 or 3 passes this check and then fails as a truncated sweep handle.
  if (size < 2 || !data) {
    r.status = Status::Empty;
    r.message = "the payload holds " + std::to_string(size) + " bytes";
    return r;
  }
  Reader in(data, size);
  if (!in.Get(r.SweepHandle)) {
    Truncated(r, in, "the sweep handle");
    return r;
  }
  int64_t n = 1, k = 1;
  if (ReadGroups(r, in, n, k)) r.consumed = in.Pos();
  // The step count and flat step index are filled even when reading failed, from the levels read
  // so far. They are skipped only when they do not fit 32 bits.
  if (n >= INT32_MIN && n <= INT32_MAX && k - n >= INT32_MIN && k - n <= INT32_MAX) {
    r.NrSteps = static_cast<int32_t>(n);
    r.CurrentStep = static_cast<int32_t>(k - n);
  }
  return r;
}

}  // namespace SweepData

namespace {

SweepParameterPtr Snapshot(const Collection<SweepParameterPtr>& c, int16_t handle) {
  // Keys are built as in Assign; a handle that is not present gives nullptr.
  std::string key = "K" + std::to_string(handle);
  return c.Exists(key) ? c.Item(key) : nullptr;
}

}  // namespace

SweepParameterPtr clsVNATrace::OutParam(int16_t handle) const { return Snapshot(m_outParams, handle); }
SweepParameterPtr clsVNATrace::InParam(int16_t handle) const { return Snapshot(m_inParams, handle); }

void clsVNATrace::Assign(SweepData::Packet&& r) {
  // Both collections and the samples are emptied first. Point and sample counts, however, change
  // only when the packet has a sample block, so otherwise they keep their earlier values.
  m_outParams.Clear();
  m_inParams.Clear();
  m_samples.clear();
  SweepHandle = r.SweepHandle;
  for (const auto& e : r.Outer) {
    auto p = std::make_shared<clsVNASweepParameter>();
    p->Handle = e.Handle;
    p->SetSteps(e.Steps);
    p->CurrentStep = e.CurrentStep;
    p->SetCurrentValue(e.CurrentValue);
    m_outParams.Add(p, "K" + std::to_string(e.Handle));
  }
  // Without a trace group, the previous trace handle and point count are kept.
  if (r.HasTraceGroup) {
    m_traceHandle = r.TraceHandle;
    m_tracePoints = r.TracePoints;
  }
  for (const auto& e : r.Inner) {
    auto p = std::make_shared<clsVNASweepParameter>();
    p->Handle = e.Handle;
    p->SetSteps(e.Steps);
    p->CurrentStep = e.CurrentStep;
    p->SetStartValue(e.StartValue);
    p->SetStopValue(e.StopValue);
    m_inParams.Add(p, "K" + std::to_string(e.Handle));
  }
  // The sample-time flag goes only to the Item(1) entry of the inner parameters.
  if (r.SampleTime && !m_inParams.Empty()) m_inParams.Item(1)->SetSampleTime(true);
  if (r.HasSampleBlock) {
    NrPoints = r.NrPoints;
    CurrentPoint = r.CurrentPoint;
    m_dataFormat = r.DataFormat;
    m_samplesPerChannel = r.SamplesPerChannel;
    m_nrChannels = r.NrChannels;
    m_nrSamples = r.NrSamples;
    m_samples = std::move(r.Samples);
  }
  NrSteps = r.NrSteps;
  CurrentStep = r.CurrentStep;
}

bool clsVNATrace::PutTraceData(const std::vector<uint8_t>& data) {
  SweepData::Packet r = SweepData::Parse(data);
  switch (r.status) {
    case SweepData::Status::Ok:
      Assign(std::move(r));
      return true;
    // Only the handle, the collections and the samples are reset. The step, point and sample
    // counts keep their earlier values.
    case SweepData::Status::Empty:
      m_outParams.Clear();
      m_inParams.Clear();
      m_samples.clear();
      SweepHandle = 0;
      return false;
    case SweepData::Status::UnknownTag:
      // Whatever was parsed before the unknown tag is kept, but the caller is still told that the
      // data was not complete.
      Assign(std::move(r));
      return false;
    default:
      throw Error::Object(0, "clsVNATrace.PutTraceData", "Invalid sweep data: " + r.message);
  }
}

void clsVNATrace::AddTrace(const clsVNATrace& newTrace) {
  // Parts in another layout would make the joined count disagree with the samples that came.
  if (newTrace.m_samplesPerChannel != m_samplesPerChannel || newTrace.m_nrChannels != m_nrChannels)
    throw Error::Object(0, "clsVNATrace.AddTrace", "Sweep data part in another channel layout");
  // The new part's samples are placed after the ones already held.
  int32_t firstFree = m_nrSamples;
  int32_t points = AddI32(NrPoints, newTrace.NrPoints);
  int32_t samples = MulI32(MulI32(m_samplesPerChannel, points), m_nrChannels);
  NrPoints = points;
  m_nrSamples = samples;
  m_samples.resize(static_cast<size_t>(std::max(samples, 0)));
  if (firstFree < 0 || firstFree >= samples) return;
  // The copy is limited to the room that was added. For example, 10 points at 2 samples per
  // channel and 2 channels gives 40 samples; adding 5 points makes 60, so up to 20 new samples go
  // in from index 40. Room the new part does not fill stays zero from the resize.
  size_t n = std::min(newTrace.m_samples.size(), static_cast<size_t>(samples - firstFree));
  std::copy_n(newTrace.m_samples.begin(), n, m_samples.begin() + firstFree);
}
