/*
 * Simulates the instrument's parameter and sweep protocol. Handle decodes a host message, reads or
 * changes SimParameter and SimSweep records, and answers with encoded replies, or with ErrorReply
 * when a name, handle or upload is refused. A sweep is a list of levels of parameter handles. Pass
 * makes one trace for each combination of outer-level points and fills the inner level's points
 * from the SimMeasurement, or from SampleValue when none is set. EncodeTraceParts splits each
 * trace into payloads sized to maxPayload, and NextPass repeats a continuous run until it is
 * stopped.
 */
#include "tools/simrecords/SimSweeps.h"

#include <algorithm>
#include <cmath>

namespace simrecords {

namespace {

constexpr uint16_t kParameterList = 0x102;
constexpr uint16_t kSweep = 0x104;
constexpr uint16_t kParameter = 0x105;
constexpr uint16_t kSweepList = 0x10D;
constexpr uint16_t kSweepRun = 0x120;
constexpr uint16_t kRunOnce = 0x400;
constexpr uint16_t kRunContinuous = 0x800;
constexpr uint16_t kStop = 0x1000;

void Word(Bytes& out, int32_t v) { AppendU32(out, static_cast<uint32_t>(v)); }
int32_t SignedAt(const Bytes& in, size_t offset) { return static_cast<int32_t>(ReadU32(in, offset)); }

// Text up to a 0 byte from offset; none without the 0 byte. offset moves past it.
std::optional<std::string> CString(const Bytes& in, size_t& offset) {
  // The search starts no later than the end, so an offset past the data finds no 0 byte and
  // returns none.
  auto end = std::find(in.begin() + static_cast<std::ptrdiff_t>(std::min(offset, in.size())), in.end(), uint8_t{0});
  if (end == in.end()) return std::nullopt;
  std::string s(in.begin() + static_cast<std::ptrdiff_t>(offset), end);
  offset = static_cast<size_t>(end - in.begin()) + 1;
  return s;
}

Bytes ErrorReply(const Header& h) {
  // The reply echoes command and channel, sets the action's top bit and carries a short
  // zero-terminated text as its payload.
  Bytes file = {'s', 'w', 'e', 'e', 'p', '.', 'c', 0};
  return EncodeReply(h.command, static_cast<uint16_t>(h.action | 0x8000), h.channel, 0, 0, file);
}

}  // namespace

int32_t SimParameter::Points() const {
  // A low nibble of 2 marks a list sweep, whose points are its list entries; any other sweep has
  // steps + 1 points.
  if ((sweepType & 15) == 2) return static_cast<int32_t>(list.size());
  return steps + 1;
}

int32_t SimParameter::ValueAt(int32_t i) const {
  // The index is clamped to the list, and an empty list gives 0.
  if ((sweepType & 15) == 2) return list.empty() ? 0 : list[static_cast<size_t>(std::clamp<int32_t>(i, 0, Points() - 1))];
  if (steps <= 0) return startValue;
  // Linear from start to stop, rounded to nearest: start 100000, stop 100000000, steps 200 and i =
  // 1 give 599500.
  double v = startValue + (static_cast<double>(stopValue) - startValue) * i / steps;
  return static_cast<int32_t>(std::lround(v));
}

Bytes EncodeParameter(const SimParameter& p) {
  Bytes out;
  // 80 = size word + 32-byte name + eleven words; a list sweep's entries follow those 80 bytes.
  Word(out, 80);
  AppendText32(out, p.name);
  bool list = (p.sweepType & 15) == 2;
  // A list sweep writes steps as one less than its entries, matching Points.
  int32_t steps = list ? static_cast<int32_t>(p.list.size()) - 1 : p.steps;
  for (int32_t v : {p.handle, p.type, p.sweepType, p.minValue, p.maxValue, p.startValue, p.stopValue, steps,
                    p.currentValue, p.minHoldoffUs, p.customHoldoffUs})
    Word(out, v);
  if (list)
    for (int32_t v : p.list) Word(out, v);
  return out;
}

std::optional<ParameterWrite> DecodeParameterWrite(const Bytes& payload, bool withName) {
  ParameterWrite w;
  size_t at = 0;
  if (withName) {
    auto name = CString(payload, at);
    if (!name) return std::nullopt;
    w.name = *name;
  }
  // The record must be complete and announce size 80; its eleven fields begin 36 bytes in, after
  // the size word and name field.
  if (payload.size() < at + 80 || ReadU32(payload, at) != 80) return std::nullopt;
  // The host leaves the record's name field empty; its name, if any, came in front.
  SimParameter& r = w.record;
  size_t f = at + 36;
  int32_t* fields[] = {&r.handle, &r.type,       &r.sweepType, &r.minValue,     &r.maxValue,       &r.startValue,
                       &r.stopValue, &r.steps, &r.currentValue, &r.minHoldoffUs, &r.customHoldoffUs};
  for (int32_t* field : fields) {
    *field = SignedAt(payload, f);
    f += 4;
  }
  // Every full word after the record is a list entry; a trailing partial word is ignored.
  if ((r.sweepType & 15) == 2)
    for (size_t o = at + 80; o + 4 <= payload.size(); o += 4) r.list.push_back(SignedAt(payload, o));
  return w;
}

Bytes EncodeSweep(const SimSweep& s) {
  Bytes out;
  // Handle, zero-terminated name, then each level's handles with a 0 word between levels.
  Word(out, s.handle);
  out.insert(out.end(), s.name.begin(), s.name.end());
  out.push_back(0);
  for (size_t l = 0; l < s.levels.size(); ++l) {
    if (l > 0) Word(out, 0);
    for (int32_t h : s.levels[l]) Word(out, h);
  }
  return out;
}

std::optional<SimSweep> DecodeSweepUpload(const Bytes& payload) {
  SimSweep s;
  size_t at = 0;
  auto name = CString(payload, at);
  // After the name the rest must be whole words, and an empty name is refused.
  if (!name || name->empty() || (payload.size() - at) % 4 != 0) return std::nullopt;
  s.name = *name;
  s.levels.emplace_back();
  for (; at < payload.size(); at += 4) {
    int32_t h = SignedAt(payload, at);
    // A 0 handle opens a new level: the name followed by 16, 0, 17 gives levels {16} and {17}.
    if (h == 0) s.levels.emplace_back();
    else s.levels.back().push_back(h);
  }
  // A leading, trailing or doubled 0, or no handles at all, leaves an empty level and refuses the
  // upload.
  for (const auto& level : s.levels)
    if (level.empty()) return std::nullopt;
  return s;
}

std::vector<Bytes> EncodeTraceParts(const SimTrace& t, size_t maxPayload) {
  // This groups section repeats unchanged at the head of every part: sweep handle, a type-1 group
  // per outer level, then the type-2 trace group with the inner ranges.
  Bytes groups;
  Word(groups, t.sweepHandle);
  for (const auto& o : t.outer) {
    Word(groups, 1);
    Word(groups, o.count);
    Word(groups, o.index);
    for (const auto& [h, v] : o.values) {
      Word(groups, h);
      Word(groups, v);
    }
  }
  Word(groups, 2);
  Word(groups, t.traceHandle);
  Word(groups, t.points);
  Word(groups, 0);
  for (const auto& i : t.inner) {
    Word(groups, i.handle);
    Word(groups, i.start);
    Word(groups, i.stop);
  }
  const size_t perPoint = static_cast<size_t>(t.samplesPerChannel) * static_cast<size_t>(t.channels);
  const size_t header = groups.size() + 6 * 4;
  // With one inner parameter the groups take 32 bytes and the header 56; at 6 words a point and
  // maxPayload 1024, (1024 - 56) / 24 = 40 points a part, so 201 points make six parts. A part
  // still carries one point when the header alone exceeds maxPayload.
  size_t pointsPerPart = maxPayload > header && perPoint > 0 ? (maxPayload - header) / (4 * perPoint) : 1;
  pointsPerPart = std::max<size_t>(pointsPerPart, 1);
  std::vector<Bytes> parts;
  for (size_t first = 0; first < static_cast<size_t>(t.points); first += pointsPerPart) {
    size_t n = std::min(pointsPerPart, static_cast<size_t>(t.points) - first);
    Bytes out = groups;
    out.reserve(header + 4 * n * perPoint);
    // Each part's data group: its point count, the first point's index, the format and the sample
    // shape.
    Word(out, 3);
    Word(out, static_cast<int32_t>(n));
    Word(out, static_cast<int32_t>(first));
    Word(out, t.dataFormat);
    Word(out, t.samplesPerChannel);
    Word(out, t.channels);
    for (size_t k = first * perPoint; k < (first + n) * perPoint; ++k) Word(out, t.samples[k]);
    parts.push_back(std::move(out));
  }
  return parts;
}

SimInstrument::SimInstrument() {
  auto add = [&](const char* name, int32_t type, int32_t min, int32_t max, int32_t current, int32_t holdoff) {
    SimParameter p;
    p.name = name;
    // Handles start at 16 in the order added, so VNA_FREQUENCY is 16 and TBL_ROTATION 26.
    p.handle = 16 + static_cast<int32_t>(parameters.size());
    p.type = type;
    p.minValue = min;
    p.maxValue = max;
    p.startValue = min;
    p.stopValue = max;
    p.currentValue = current;
    p.minHoldoffUs = holdoff;
    parameters.push_back(p);
  };
  add("VNA_FREQUENCY", 0x101, 100000, 600000000, 100000000, 50);
  add("GEN_POWER", 0x102, -40000, 10000, 0, 20);
  add("BIAS_VOLTAGE", 0x104, 0, 12000, 0, 1000);
  add("BIAS_CURRENT", 0x105, 0, 100000, 0, 1000);
  add("DET_SAMPLERATE", 0x107, 1000, 96000, 96000, 0);
  add("DET_BANDWIDTH", 0x108, 10, 100000, 1000, 0);
  add("DET_ATTENUATION1", 0x103, 0, 30000, 0, 10);
  add("DET_ATTENUATION2", 0x103, 0, 30000, 0, 10);
  add("VNA_GENPORT", 0x106, 0, 2, 0, 100);
  add("TRIGGER_1", 0x120, 0, 7, 0, 0);
  add("TBL_ROTATION", 0x110, 0, 360000, 0, 5000);
  SimParameter& f = parameters.front();
  f.startValue = 100000;
  f.stopValue = 100000000;
  // 200 steps from 100000 to 100000000 give the default sweep 201 points.
  f.steps = 200;
  // The default sweep has one level holding only the frequency parameter.
  sweeps.push_back({m_nextSweepHandle++, "FrequencySweep", {{f.handle}}});
}

SimParameter* SimInstrument::FindParameter(int32_t handle) {
  for (auto& p : parameters)
    if (p.handle == handle) return &p;
  return nullptr;
}

SimParameter* SimInstrument::FindParameter(const std::string& name) {
  for (auto& p : parameters)
    if (p.name == name) return &p;
  return nullptr;
}

SimSweep* SimInstrument::FindSweep(int32_t handle) {
  for (auto& s : sweeps)
    if (s.handle == handle) return &s;
  return nullptr;
}

SimSweep* SimInstrument::FindSweep(const std::string& name) {
  for (auto& s : sweeps)
    if (s.name == name) return &s;
  return nullptr;
}

int32_t SimInstrument::SampleValue(int32_t trace, int32_t point, int32_t word) {
  // Used when no measurement is set: trace 0, point 1, word 2 gives 7 - 262 + 17 = -238.
  return trace * 1000003 + point * 7 - word * 131 + 17;
}

std::vector<SimTrace> SimInstrument::Pass(const SimSweep& s, int32_t channel, int32_t calMode, int32_t pass) const {
  auto param = [&](int32_t h) -> const SimParameter* {
    for (const auto& p : parameters)
      if (p.handle == h) return &p;
    return nullptr;
  };
  std::vector<SimTrace> traces;
  if (s.levels.empty()) return traces;
  std::vector<int32_t> counts;
  int32_t total = 1;
  // Only each level's first handle decides its count, and an unknown handle counts as one.
  for (size_t l = 0; l + 1 < s.levels.size(); ++l) {
    const SimParameter* head = param(s.levels[l].front());
    counts.push_back(head ? head->Points() : 1);
    total *= counts.back();
  }
  const SimParameter* innerHead = param(s.levels.back().front());
  int32_t points = innerHead ? innerHead->Points() : 1;
  for (int32_t k = 0; k < total; ++k) {
    SimTrace t;
    t.sweepHandle = s.handle;
    t.traceHandle = k + 1;
    t.points = points;
    t.samplesPerChannel = samplesPerChannel;
    t.channels = channels;
    // Mixed-radix split of k: with counts {3, 4}, total 12 and k = 7, the outer indices are 1 and
    // 3.
    int32_t rest = k, radix = total;
    for (size_t l = 0; l + 1 < s.levels.size(); ++l) {
      radix /= counts[l];
      SimTrace::Outer o{counts[l], rest / radix, {}};
      rest %= radix;
      for (int32_t h : s.levels[l])
        if (const SimParameter* p = param(h)) o.values.emplace_back(h, p->ValueAt(o.index));
      t.outer.push_back(std::move(o));
    }
    // The inner group records each inner parameter's first and last value.
    for (int32_t h : s.levels.back())
      if (const SimParameter* p = param(h)) t.inner.push_back({h, p->ValueAt(0), p->ValueAt(points - 1)});
    // A nonzero channel asks for receiver words, which reshape the trace to two words per channel
    // of WordsPerPoint.
    const bool receivers = measurement && channel != 0;
    if (receivers) {
      t.samplesPerChannel = 2;
      t.channels = SimMeasurement::WordsPerPoint(channel) / 2;
    } else if (measurement) {
      t.samplesPerChannel = SimMeasurement::kSamplesPerChannel;
      t.channels = SimMeasurement::kChannels;
    }
    const int32_t perPoint = t.samplesPerChannel * t.channels;
    t.samples.resize(static_cast<size_t>(points) * static_cast<size_t>(perPoint));
    for (int32_t pt = 0; pt < points; ++pt) {
      int32_t* at = t.samples.data() + static_cast<size_t>(pt) * static_cast<size_t>(perPoint);
      if (receivers) {
        // Frequency parameter values are multiplied by 10 to give hz.
        measurement->ReceiverPoint(10.0 * FrequencyAt(s, t, pt), GenPortAt(s, t, pt), channel, calMode, pass, at);
      } else if (measurement) {
        const auto words = measurement->Point(10.0 * FrequencyAt(s, t, pt), GenPortAt(s, t, pt));
        std::copy(words.begin(), words.end(), at);
      } else {
        for (int32_t w = 0; w < perPoint; ++w) at[w] = SampleValue(k, pt, w);
      }
    }
    traces.push_back(std::move(t));
  }
  return traces;
}

int32_t SimInstrument::FrequencyAt(const SimSweep& s, const SimTrace& t, int32_t point) const {
  return ValueAt("VNA_FREQUENCY", s, t, point);
}

int32_t SimInstrument::GenPortAt(const SimSweep& s, const SimTrace& t, int32_t point) const {
  return ValueAt("VNA_GENPORT", s, t, point);
}

int32_t SimInstrument::ValueAt(const char* name, const SimSweep& s, const SimTrace& t, int32_t point) const {
  const SimParameter* f = nullptr;
  // The name match keeps the last parameter of that name; when there is none the result is 0.
  for (const auto& p : parameters)
    if (p.name == name) f = &p;
  if (!f) return 0;
  // Inner-level parameters vary per point, outer-level ones take the trace's value, and any other
  // takes the parameter's current value.
  if (!s.levels.empty())
    for (int32_t h : s.levels.back())
      if (h == f->handle) return f->ValueAt(point);
  for (const auto& o : t.outer)
    for (const auto& [h, v] : o.values)
      if (h == f->handle) return v;
  return f->currentValue;
}

std::vector<Bytes> SimInstrument::PassMessages(const SimSweep& s) {
  std::vector<Bytes> out;
  // The combined detector modes measure each receiver's reference in a pass of its own.
  const int32_t passes = m_runCalMode == 5 || m_runCalMode == 6 ? 2 : 1;
  // Modes 5 and 6 run passes 0 and 1, and every other mode runs one pass. Each part becomes a
  // reply with the run's action and channel, the sweep handle in param1 and the calibration mode
  // in param2.
  for (int32_t pass = 0; pass < passes; ++pass)
    for (const SimTrace& t : Pass(s, m_runChannel, static_cast<int32_t>(m_runCalMode), pass))
      for (Bytes& payload : EncodeTraceParts(t, maxPayload))
        out.push_back(EncodeReply(kSweepRun, m_runAction, m_runChannel, static_cast<uint32_t>(s.handle),
                                  m_runCalMode, payload));
  return out;
}

std::vector<Bytes> SimInstrument::NextPass() {
  // Returns nothing unless a continuous run is active and its sweep still exists.
  if (!m_running) return {};
  SimSweep* s = FindSweep(m_runHandle);
  if (!s) return {};
  return PassMessages(*s);
}

std::vector<Bytes> SimInstrument::Handle(const Bytes& message) {
  auto m = DecodeMessage(message);
  if (!m) return {};
  const Header& h = m->header;
  const Bytes& in = m->payload;
  auto reply = [&](const Bytes& payload, uint32_t param1 = 0) {
    // Replies echo command, action, channel and param2; param1 is set by each case and defaults to
    // 0.
    return std::vector<Bytes>{EncodeReply(h.command, h.action, h.channel, param1, h.param2, payload)};
  };
  switch (h.command) {
    case kParameterList: {
      Bytes out;
      for (const auto& p : parameters) Word(out, p.handle);
      return reply(out);
    }
    case kSweepList: {
      Bytes out;
      for (const auto& s : sweeps) Word(out, s.handle);
      return reply(out);
    }
    case kParameter: {
      // A param1 of 0 names the parameter in the payload; otherwise param1 is its handle.
      const bool byName = h.param1 == 0;
      SimParameter* p = nullptr;
      std::optional<ParameterWrite> w;
      // Action 0x21 only reads; any other action decodes a write record, which must parse before
      // the parameter is looked up.
      if (h.action == 0x21) {
        size_t at = 0;
        auto name = byName ? CString(in, at) : std::nullopt;
        p = byName ? (name ? FindParameter(*name) : nullptr) : FindParameter(static_cast<int32_t>(h.param1));
      } else {
        w = DecodeParameterWrite(in, byName);
        if (w) p = byName ? FindParameter(w->name) : FindParameter(static_cast<int32_t>(h.param1));
      }
      if (!p) return {ErrorReply(h)};
      if (w) {
        const SimParameter& r = w->record;
        ++uploadsSeen;
        // 0x23 and 0x63 take the sweep settings but keep the upper bits of sweepType; 0x41, 0x43
        // and 0x63 set the current value, clamped to the parameter's range. Any other write action
        // changes nothing but still counts as an upload.
        if (h.action == 0x23 || h.action == 0x63) {
          p->startValue = r.startValue;
          p->stopValue = r.stopValue;
          p->steps = r.steps;
          p->customHoldoffUs = r.customHoldoffUs;
          p->sweepType = (p->sweepType & ~15) | (r.sweepType & 15);
          p->list = r.list;
        }
        if (h.action == 0x41 || h.action == 0x43 || h.action == 0x63)
          p->currentValue = std::clamp(r.currentValue, p->minValue, p->maxValue);
      }
      return reply(EncodeParameter(*p), static_cast<uint32_t>(p->handle));
    }
    case kSweep: {
      if (h.action == 3) {
        auto up = DecodeSweepUpload(in);
        if (!up) return {ErrorReply(h)};
        // Every handle must name a known parameter before anything changes.
        for (const auto& level : up->levels)
          for (int32_t ph : level)
            if (!FindParameter(ph)) return {ErrorReply(h)};
        ++uploadsSeen;
        SimSweep* s = FindSweep(up->name);
        // A new name gets the next sweep handle; an existing name keeps its handle, and only its
        // levels change.
        if (!s) {
          up->handle = m_nextSweepHandle++;
          sweeps.push_back(*up);
          s = &sweeps.back();
        } else {
          s->levels = up->levels;
        }
        return reply(EncodeSweep(*s), static_cast<uint32_t>(s->handle));
      }
      SimSweep* s = nullptr;
      if (h.param1 != 0) {
        s = FindSweep(static_cast<int32_t>(h.param1));
      } else {
        size_t at = 0;
        if (auto name = CString(in, at)) s = FindSweep(*name);
      }
      if (!s) return {ErrorReply(h)};
      return reply(EncodeSweep(*s), static_cast<uint32_t>(s->handle));
    }
    case kSweepRun: {
      if (h.action == kStop) {
        m_running = false;
        // A nonzero param1 adds kRunEnded to the notice, which carries the stopped run's handle in
        // param1.
        const uint16_t notice = h.param1 != 0 ? static_cast<uint16_t>(kStop | kRunEnded) : kStop;
        return {EncodeReply(kSweepRun, notice, 0, static_cast<uint32_t>(m_runHandle), 0)};
      }
      // Other run actions get no reply.
      if (h.action != kRunOnce && h.action != kRunContinuous) return {};
      size_t at = 0;
      auto name = CString(in, at);
      SimSweep* s = name ? FindSweep(*name) : nullptr;
      if (!s) return {ErrorReply(h)};
      m_runHandle = s->handle;
      m_runAction = h.action;
      m_runChannel = h.channel;
      m_runCalMode = h.param2;
      // A single run leaves m_running false, so NextPass returns nothing after this one set of
      // replies.
      m_running = h.action == kRunContinuous;
      return PassMessages(*s);
    }
    default:
      return {};
  }
}

}  // namespace simrecords
