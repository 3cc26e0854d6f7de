// The measure setup's port-configuration table, the completion of implied bits, the builders
// of the calibration and measurement measure sets, their links to the data set's calibration
// sets and the choice of calibration-kit elements.
#include <array>

#include "calibration/MeasurementType.h"
#include "measurement/clsVNAMeasureSetup.h"
#include "platform/Error.h"

namespace M = VNAMeasType;

namespace {

// Source name attached to the too-many-cycles error.
constexpr const char* kSource = "clsVNAMeasureSetup.RebuildMeasureSets";

clsVNAMeasurePort& PathOf(clsVNAMeasureCycle& c, int path) { return path == 1 ? c.MeasureP1 : c.MeasureP2; }

Error TooManyCycles() {
  return Error::Object(clsVNAMeasureSetup::kTooManyCycles, kSource,
                       "The measured quantities need more than three measure cycles in one sweep.");
}

// The four masks of each receiver path, indexed by generator position 0-3.
using Masks = std::array<int32_t, 4>;

// Result of FindCalCycle: the matching set, the cycle's 0-based position in it and the set's
// position in the collection; an empty set means no match.
struct Found {
  clsVNAMeasureSet::Ptr set;
  int16_t cycle = 0;
  int32_t index = 0;  // 1-based; 0 when nothing matched
};

// The first cycle from set Start (0 means 1) whose path has exactly MeasurementType, with the
// ConnectPort and cycle GeneratorPort asked for (0: any).
Found FindCalCycle(const clsVNAMeasureSetup::MeasureSetCollection& sets, int path, int32_t MeasurementType,
                   int32_t ConnectPort, int32_t GeneratorPort, int32_t Start) {
  // Sets are searched in collection order and cycles in order within each set, so the earliest
  // match wins; slots past kMaxCycles are never read.
  for (int32_t i = Start == 0 ? 1 : Start; i <= sets.Count(); ++i) {
    const clsVNAMeasureSet::Ptr& s = sets.Item(i);
    for (int16_t c = 0; c < s->Cycles && c < clsVNAMeasureSet::kMaxCycles; ++c) {
      clsVNAMeasureCycle& cy = s->MeasureCycle(c);
      const clsVNAMeasurePort& p = PathOf(cy, path);
      if (p.MeasurementType == MeasurementType && (ConnectPort == 0 || p.ConnectPort == ConnectPort) &&
          (GeneratorPort == 0 || cy.GeneratorPort == GeneratorPort))
        return Found{s, c, i};
    }
  }
  return {};
}

clsVNAMeasureSet::Ptr NewSet(clsVNAMeasureSetup::MeasureSetCollection& sets) {
  auto s = std::make_shared<clsVNAMeasureSet>();
  sets.Add(s);
  return s;
}

// The set's next cycle; a fourth one cannot be held.
clsVNAMeasureCycle& NextCycle(clsVNAMeasureSet& s) {
  if (s.Cycles >= clsVNAMeasureSet::kMaxCycles) throw TooManyCycles();
  clsVNAMeasureCycle& c = s.MeasureCycle(s.Cycles);
  s.Cycles = static_cast<int16_t>(s.Cycles + 1);
  return c;
}

// Fills one path and the generator port of a new cycle; throws through NextCycle when the set is
// already full.
void Append(clsVNAMeasureSet& s, int path, int32_t type, int32_t connect, int32_t generator) {
  clsVNAMeasureCycle& c = NextCycle(s);
  PathOf(c, path).MeasurementType = type;
  PathOf(c, path).ConnectPort = connect;
  c.GeneratorPort = generator;
}

// Reuses the set FindCalCycle matched, so the new cycle joins that set's sweep; otherwise a new
// set is appended.
clsVNAMeasureSet::Ptr FoundOrNew(clsVNAMeasureSetup::MeasureSetCollection& sets, const Found& f) {
  return f.set ? f.set : NewSet(sets);
}

// Cycle c taken out of s, the later cycles moved down.
void RemoveCycle(clsVNAMeasureSet& s, int16_t c) {
  // Example: with 3 cycles and c 0, cycle 1 moves to 0 and 2 moves to 1, Cycles becomes 2 and the
  // vacated slot 2 is reset.
  for (int16_t k = static_cast<int16_t>(c + 1); k < s.Cycles; ++k)
    s.MeasureCycle(static_cast<int16_t>(k - 1)).CopyFrom(s.MeasureCycle(k));
  s.Cycles = static_cast<int16_t>(s.Cycles - 1);
  s.MeasureCycle(s.Cycles).Reset();
}

// ORs in the bits a measured transmission implies. A path-1 transmission from generator 2 also
// marks path 2 from generator 1 and each path's own-port position, and a path-2 transmission from
// generator 1 does the same mirrored. A port-3 transmission only adds a bit at its own position.
void Complete(Masks& f1, Masks& f2) {
  if (f1[2] & M::Transmission) {
    f1[2] |= 8;
    f2[1] |= 10;
    f1[1] |= 1;
    f2[2] |= 1;
  }
  if (f2[1] & M::Transmission) {
    f2[1] |= 8;
    f1[2] |= 10;
    f2[2] |= 1;
    f1[1] |= 1;
  }
  if (f1[3] & M::Transmission) f1[3] |= 8;
  if (f2[3] & M::Transmission) f2[3] |= 8;
}

// Builds one set per calibration step: open, short and load sets for each path with reflection,
// then the isolation, through and sink steps. Later groups look up sets made by earlier ones, so
// this order matters.
void BuildCalMeasureSets(const Masks& f1, const Masks& f2, clsVNAMeasureSetup::MeasureSetCollection& sets) {
  const Masks* f[3] = {nullptr, &f1, &f2};
  // Reflection standards of each path, from the first generator position that has reflection.
  for (int path : {1, 2}) {
    // Example: reflection bits at positions 2 and 3 give g 2, so that path's three standards are
    // connected and generated at port 2.
    int g = 0;
    for (int k = 1; k <= 3 && g == 0; ++k)
      if ((*f[path])[static_cast<size_t>(k)] & M::Reflection) g = k;
    if (g == 0) continue;
    for (int32_t standard : {M::Open, M::Short, M::Load}) Append(*NewSet(sets), path, standard, g, g);
  }
  // Isolation.
  if (f2[1] & M::Isolation) Append(*NewSet(sets), 2, M::Isolation, 1, 1);
  // The port-2 isolation of path 1 joins the set of a path-2 isolation at port 1 when there is
  // one, so both directions become two cycles of one set.
  if (f1[2] & M::Isolation)
    Append(*FoundOrNew(sets, FindCalCycle(sets, 2, M::Isolation, 1, 0, 1)), 1, M::Isolation, 2, 2);
  if (f1[3] & M::Isolation) Append(*NewSet(sets), 1, M::Isolation, 3, 3);
  if (f2[3] & M::Isolation) Append(*NewSet(sets), 2, M::Isolation, 3, 3);
  // Through, wherever a transmission is measured.
  if (f2[1] & M::Transmission) Append(*NewSet(sets), 2, M::Through, 1, 1);
  // Throughs of ports 1 and 2 pair the same way, whatever the connect port of the path-2 through.
  if (f1[2] & M::Transmission)
    Append(*FoundOrNew(sets, FindCalCycle(sets, 2, M::Through, 0, 0, 1)), 1, M::Through, 2, 2);
  if (f1[3] & M::Transmission) Append(*NewSet(sets), 1, M::Through, 3, 3);
  if (f2[3] & M::Transmission) Append(*NewSet(sets), 2, M::Through, 3, 3);
  // Sink impedance: measured in the cycle of the through it terminates where there is one.
  auto inThroughCycle = [&](const Found& t, int path, int32_t connect, int32_t generator) {
    clsVNAMeasureCycle* c;
    if (t.set) {
      c = &t.set->MeasureCycle(t.cycle);
    } else {
      auto s = NewSet(sets);
      s->Cycles = 1;
      c = &s->MeasureCycle(0);
    }
    PathOf(*c, path).MeasurementType = M::SinkImpedance;
    PathOf(*c, path).ConnectPort = connect;
    c->GeneratorPort = generator;
  };
  // Example: a path-1 sink at port 2 lands in the cycle where path 2 measures the through at port
  // 1 with generator 1.
  if (f1[2] & M::SinkImpedance) inThroughCycle(FindCalCycle(sets, 2, M::Through, 1, 1, 1), 1, 2, 1);
  if (f2[1] & M::SinkImpedance) inThroughCycle(FindCalCycle(sets, 1, M::Through, 2, 2, 1), 2, 1, 2);
  // A port-3 sink shares its path with its through, so it becomes a further cycle of that
  // through's set, generated from the path's own port.
  if (f1[3] & M::SinkImpedance)
    Append(*FoundOrNew(sets, FindCalCycle(sets, 1, M::Through, 3, 3, 1)), 1, M::SinkImpedance, 3, 1);
  if (f2[3] & M::SinkImpedance)
    Append(*FoundOrNew(sets, FindCalCycle(sets, 2, M::Through, 3, 3, 1)), 2, M::SinkImpedance, 3, 2);
}

// Isolation paths of one receiver path moved into the load cycles of the other path's kit.
void MergeIsolation(clsVNAMeasureSetup::MeasureSetCollection& sets, int isoPath) {
  const int loadPath = 3 - isoPath;
  int32_t i = 1;
  for (;;) {
    const Found iso = FindCalCycle(sets, isoPath, M::Isolation, 0, 0, i);
    if (!iso.set) return;
    i = iso.index;
    clsVNAMeasureCycle& ic = iso.set->MeasureCycle(iso.cycle);
    const clsVNAMeasurePort& ip = PathOf(ic, isoPath);
    // The load must match the isolation's connect port and generator; without one the isolation
    // stays where it is and the search moves to the next set.
    const Found load = FindCalCycle(sets, loadPath, M::Load, ip.ConnectPort, ic.GeneratorPort, 1);
    if (!load.set) {
      ++i;
      continue;
    }
    // The isolation is copied into the isoPath side of the load cycle and removed from its own
    // set; an emptied set is dropped and i stays, as the next set now holds position i.
    PathOf(load.set->MeasureCycle(load.cycle), isoPath).CopyFrom(ip);
    RemoveCycle(*iso.set, iso.cycle);
    if (iso.set->Cycles > 0)
      ++i;
    else
      sets.Remove(i);
  }
}

// For each open, short or load set whose first cycle has that standard on path 1, the first later
// set with the same standard on path 2 gives up its cycle as an extra cycle and is removed.
// Isolation is then folded into load cycles, path 1 first.
void MergeDualCalkitSets(clsVNAMeasureSetup::MeasureSetCollection& sets) {
  // Each reflection standard of path 1 swept together with the same standard on path 2.
  for (int32_t i = 1; i <= sets.Count(); ++i) {
    clsVNAMeasureSet& s = *sets.Item(i);
    const int32_t kind = s.MeasureCycle(0).MeasureP1.MeasurementType;
    if (kind != M::Open && kind != M::Short && kind != M::Load) continue;
    // Searching only after i keeps a set from merging with itself, and removing a later set leaves
    // positions up to i unchanged.
    const Found f = FindCalCycle(sets, 2, kind, 0, 0, i + 1);
    if (!f.set) continue;
    const clsVNAMeasureCycle& src = f.set->MeasureCycle(f.cycle);
    clsVNAMeasureCycle& c = NextCycle(s);
    c.MeasureP2.CopyFrom(src.MeasureP2);
    c.GeneratorPort = src.GeneratorPort;
    sets.Remove(f.index);
  }
  MergeIsolation(sets, 1);
  MergeIsolation(sets, 2);
}

// Makes one cycle for each generator position whose masks are not both zero, in the order 1, 2, 3,
// 0. Example: with only f1[1] and f2[2] set, cycle 0 has generator 1 on path 1, cycle 1 has
// generator 2 on path 2, and Cycles is 2.
clsVNAMeasureSet::Ptr BuildMeasureSet(const Masks& f1, const Masks& f2) {
  auto ms = std::make_shared<clsVNAMeasureSet>();
  int16_t n = 0;
  for (int g : {1, 2, 3, 0}) {
    const int32_t fields[3] = {0, f1[static_cast<size_t>(g)], f2[static_cast<size_t>(g)]};
    if (fields[1] == 0 && fields[2] == 0) continue;
    if (n >= clsVNAMeasureSet::kMaxCycles) throw TooManyCycles();
    clsVNAMeasureCycle& c = ms->MeasureCycle(n);
    for (int path : {1, 2}) {
      clsVNAMeasurePort& p = PathOf(c, path);
      // Positions 1 and 2 keep only the two lowest bits, connected at the generator's own port; a
      // path without these bits stays empty in this cycle.
      if (g == 1 || g == 2) {
        if (const int32_t t = fields[path] & 3) {
          p.MeasurementType = t;
          p.ConnectPort = g;
          c.GeneratorPort = g;
        }
      } else if (g == 3) {
        // Where the kept bits include Signal the port connects at 0, otherwise at 3.
        if (const int32_t t = fields[path] & 0x1000003) {
          p.MeasurementType = t;
          p.ConnectPort = (t & M::Signal) ? 0 : 3;
          c.GeneratorPort = 3;
        }
      } else if (fields[path] & M::Signal) {
        p.MeasurementType = M::Signal;
        p.ConnectPort = 0;
        c.GeneratorPort = 0;
      }
    }
    ++n;
  }
  ms->Cycles = n;
  return ms;
}

Masks MasksOf(const clsVNAMeasureSetupPort& p) {
  return {p.MeasureFromP0(), p.MeasureFromP1(), p.MeasureFromP2(), p.MeasureFromP3()};
}

}  // namespace

// The outcome of a rebuild, made completely before any of the setup changes.
struct clsVNAMeasureSetup::Plan {
  Masks f1, f2;
  MeasureSetCollection calSets;
  // Only RebuildMeasureSets keeps this; the checks elsewhere discard what BuildMeasureSet returns.
  clsVNAMeasureSet::Ptr measureSet;
};

void clsVNAMeasureSetup::ApplyTestCase(int16_t Val) {
  // The table writes into copies; a custom configuration that cannot be built leaves the
  // setup untouched.
  Masks f1 = MasksOf(*m_p1), f2 = MasksOf(*m_p2);
  // Every case but 14 starts from zero masks, and values without a table entry leave them all
  // zero.
  if (Val != 14) {
    f1.fill(0);
    f2.fill(0);
  }
  switch (Val) {
    case 0: f1[1] = 1; break;
    case 1: f2[2] = 1; break;
    case 2: f1[1] = 1; f2[2] = 1; break;
    case 3: f1[1] = 1; f1[2] = 6; f2[1] = 6; f2[2] = 1; break;
    case 4: f2[1] = 1; break;
    case 5: f1[2] = 1; break;
    case 6: f2[3] = 1; break;
    case 7: f1[3] = 1; break;
    case 8: f1[1] = 1; f1[3] = 6; f2[3] = 1; break;
    case 9: f1[3] = 1; f2[2] = 1; f2[3] = 6; break;
    case 10: f1[1] = 1; f1[2] = 6; f1[3] = 6; f2[1] = 6; f2[2] = 1; f2[3] = 6; break;
    case 11: f1[3] = 2; f2[3] = 2; break;
    case 12: f1[0] = M::Signal; f2[0] = M::Signal; break;
    case 13: f1[1] = 1; f2[1] = 0x86; break;
    default: break;
  }
  for (int g = 0; g < 4; ++g) {
    m_p1->SetMeasureFrom(g, f1[static_cast<size_t>(g)]);
    m_p2->SetMeasureFrom(g, f2[static_cast<size_t>(g)]);
  }
  // Checked before the data set goes: a refused custom case keeps everything.
  if (Val == 14) {
    // Runs the build steps on a throwaway plan, so a throw comes before the data set is replaced.
    // Completion reads m_testCase, which is already 14 when this is called from SetTestCase.
    Plan probe{f1, f2, {}, nullptr};
    if (m_testCase != 11 && m_testCase != 13) Complete(probe.f1, probe.f2);
    BuildCalMeasureSets(probe.f1, probe.f2, probe.calSets);
    if (m_dualCalkit) MergeDualCalkitSets(probe.calSets);
    BuildMeasureSet(probe.f1, probe.f2);
  }
  m_dataSet = std::make_shared<clsVNADataSet>();
  RebuildMeasureSets();
}

// Only the custom case restores the old value when applying throws. Update runs only when nothing
// threw.
void clsVNAMeasureSetup::SetTestCase(int16_t v) {
  const int16_t old = m_testCase;
  if (v == 14) {
    // The custom bits are checked with the new case in force (completion depends on it).
    m_testCase = v;
    try {
      ApplyTestCase(v);
    } catch (...) {
      m_testCase = old;
      throw;
    }
  } else {
    m_testCase = v;
    ApplyTestCase(v);
  }
  Update();
}

// Setting the same value does nothing; if the rebuild throws, the flag goes back.
void clsVNAMeasureSetup::SetDualCalkit(bool v) {
  if (v == m_dualCalkit) return;
  m_dualCalkit = v;
  try {
    RebuildMeasureSets();
  } catch (...) {
    m_dualCalkit = !v;
    throw;
  }
}

void clsVNAMeasureSetup::RefreshMeasureSets(const clsVNADataSet::Ptr& DataSet) {
  if (!DataSet) return;
  // Built first, so a refused configuration keeps the data set too.
  Plan p{MasksOf(*m_p1), MasksOf(*m_p2), {}, nullptr};
  if (m_testCase != 11 && m_testCase != 13) Complete(p.f1, p.f2);
  BuildCalMeasureSets(p.f1, p.f2, p.calSets);
  if (m_dualCalkit) MergeDualCalkitSets(p.calSets);
  BuildMeasureSet(p.f1, p.f2);
  m_dataSet = DataSet;
  RebuildMeasureSets();
}

// Masks are read from the ports and completed, except for test cases 11 and 13. Everything is
// built before the first write to the setup.
void clsVNAMeasureSetup::RebuildMeasureSets() {
  Plan p{MasksOf(*m_p1), MasksOf(*m_p2), {}, nullptr};
  if (m_testCase != 11 && m_testCase != 13) Complete(p.f1, p.f2);
  BuildCalMeasureSets(p.f1, p.f2, p.calSets);
  if (m_dualCalkit) MergeDualCalkitSets(p.calSets);
  p.measureSet = BuildMeasureSet(p.f1, p.f2);
  // Everything built: the completed bits stay in the ports, the new sets replace the old.
  for (int g = 0; g < 4; ++g) {
    m_p1->SetMeasureFrom(g, p.f1[static_cast<size_t>(g)]);
    m_p2->SetMeasureFrom(g, p.f2[static_cast<size_t>(g)]);
  }
  m_calMeasureSets = std::move(p.calSets);
  m_measureSet = p.measureSet;
  LinkCalSets(*m_dataSet);
  SetupAllPortCycles();
}

// Links each used port of a set to the data-set calibration set keyed by receiver path and port,
// for example path 2 and port 1 give "P2-P1", and creates that set if it is missing. Ports that
// share a key add their types to it by OR.
void clsVNAMeasureSetup::LinkCalSets(clsVNADataSet& DataSet) {
  auto link = [&](clsVNAMeasureSet& s, bool calibration) {
    for (int16_t c = 0; c < s.Cycles && c < clsVNAMeasureSet::kMaxCycles; ++c) {
      clsVNAMeasureCycle& cy = s.MeasureCycle(c);
      for (int path : {1, 2}) {
        clsVNAMeasurePort& mp = PathOf(cy, path);
        if (mp.MeasurementType == 0) continue;
        // A sink impedance belongs to the set of the port it terminates.
        const int32_t port = (calibration && (mp.MeasurementType & M::SinkImpedance)) ? mp.ConnectPort : cy.GeneratorPort;
        const std::string key = "P" + std::to_string(path) + "-P" + std::to_string(port);
        clsVNACalSet::Ptr cs = DataSet.GetCalSet(key);
        if (!cs) cs = DataSet.AddCalSet(key);
        cs->MeasurePort = static_cast<int16_t>(path);
        cs->GeneratorPort = static_cast<int16_t>(port);
        cs->MeasurementType |= mp.MeasurementType;
        mp.CalSet = cs;
      }
    }
  };
  // The measurement set goes first, so its cal sets exist before the calibration sets are linked.
  if (m_measureSet) link(*m_measureSet, false);
  for (auto& s : m_calMeasureSets) link(*s, true);
}

void clsVNAMeasureSetup::SetupAllPortCycles() {
  for (auto& s : m_calMeasureSets) s->SetupPortCycles();
  if (m_measureSet) m_measureSet->SetupPortCycles();
}

// Using PortGenderString's 0 female, 1 male, 2 neutral: female and male swap, neutral stays, and
// any other value gives 0.
int32_t clsVNAMeasureSetup::MatingGender(int32_t Val) {
  switch (Val) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 2;
    default: return 0;
  }
}

// The second pair is written only when the generator port differs from the receiver port; port
// numbers outside 1-3 leave their pair as passed.
void clsVNAMeasureSetup::GetCalSetConnectors(const clsVNACalSet& CalSet, int32_t& Gender1, std::string& Connector1,
                                             int32_t& Gender2, std::string& Connector2) const {
  auto portOf = [&](int32_t n) -> const clsVNAMeasureSetupPort* {
    switch (n) {
      case 1: return m_p1.get();
      case 2: return m_p2.get();
      case 3: return m_p3.get();
      default: return nullptr;
    }
  };
  if (const auto* p = portOf(CalSet.MeasurePort)) {
    Gender1 = p->PortGender();
    Connector1 = p->PortConnector();
  }
  if (CalSet.GeneratorPort == CalSet.MeasurePort) return;
  if (const auto* p = portOf(CalSet.GeneratorPort)) {
    Gender2 = p->PortGender();
    Connector2 = p->PortConnector();
  }
}

// Returns false when there is no manager or when any wanted element is missing, but every
// calibration set is still given its kit.
bool clsVNAMeasureSetup::ConfigureCalElements(clsVNACalKitManager* CalKitManager, double FMin, double FMax) {
  if (!CalKitManager) return false;
  bool result = true;
  for (auto& cs : m_dataSet->CalSets()) {
    auto kit = std::make_shared<clsVNACalKit>();
    int32_t g1 = 0, g2 = 0;
    std::string c1, c2;
    GetCalSetConnectors(*cs, g1, c1, g2, c2);
    const std::pair<int32_t, const char*> reflections[] = {{M::Open, "Open"}, {M::Short, "Short"}, {M::Load, "Load"}};
    // Open, short and load ask for types 1, 2 and 3 in list order, and type advances even for
    // standards not wanted; through asks for type 4 with both connectors.
    int32_t type = 1;
    for (const auto& [bit, key] : reflections) {
      if (cs->MeasurementType & bit) {
        // Standards must mate with the receiver port, so its gender's mate is asked for.
        if (auto e = CalKitManager->FindCalElement(type, FMin, FMax, c1, MatingGender(g1), "", 0))
          kit->AddElement(e->GetCopy(), key);
        else
          result = false;
      }
      ++type;
    }
    if (cs->MeasurementType & M::Through) {
      if (auto e = CalKitManager->FindCalElement(4, FMin, FMax, c1, MatingGender(g1), c2, MatingGender(g2)))
        kit->AddElement(e->GetCopy(), "Through");
      else
        result = false;
    }
    // A kit with nothing at Element(1) is not attached, and the cal set gets null.
    cs->SetCalKit(kit->Element(1) ? kit : nullptr);
  }
  return result;
}
