/*
 * Keeps one sweep's parameter tree, its swept and fixed lists and the traces of the current pass,
 * and converts the sweep to the instrument's handle record and to a text block. The tree is linked
 * through each parameter's NextParameter (the same level) and ChildParameter (the head of the next
 * inner level), starting at FirstParam. Levels flattens the tree, and many operations work on that
 * flattened copy. The placing methods link a parameter into the tree and then, through Placed,
 * move it from FixedParameters to Parameters; RemoveParameter undoes both. Within the lists
 * parameters match by Handle, and within the tree by object identity.
 */
#include "instrument/clsVNASweep.h"

#include <algorithm>
#include <unordered_set>

#include "foundation/clsFile.h"
#include "foundation/modVNAFuncs.h"
#include "instrument/clsVNATrace.h"
#include "instrument/modVNAFuncs.h"
#include "platform/Error.h"
#include "platform/Numeric.h"

namespace {

constexpr const char* kBlockTag = "VNASweepDef";

// Returns the first non-null member for which pred holds; null entries are skipped.
template <class Pred>
SweepParameterPtr FindIn(const Collection<SweepParameterPtr>& list, Pred pred) {
  for (const auto& p : list)
    if (p && pred(*p)) return p;
  return nullptr;
}

// Returns the 1-based position, matching Item and Remove; 0 means the handle is absent, so the
// result also serves as a truth value.
int32_t IndexOfHandle(const Collection<SweepParameterPtr>& list, int32_t handle) {
  int32_t i = 1;
  for (const auto& p : list) {
    if (p && p->Handle == handle) return i;
    ++i;
  }
  return 0;
}

}  // namespace

// ---- The tree ----

std::vector<std::vector<SweepParameterPtr>> clsVNASweep::Levels() const {
  // Walks stop at a parameter met before, so even a damaged tree is walked in finite time.
  std::vector<std::vector<SweepParameterPtr>> levels;
  std::unordered_set<const clsVNASweepParameter*> seen;
  for (SweepParameterPtr head = FirstParam; head && seen.insert(head.get()).second; head = head->ChildParameter) {
    std::vector<SweepParameterPtr> level{head};
    for (SweepParameterPtr p = head->NextParameter; p && seen.insert(p.get()).second; p = p->NextParameter)
      level.push_back(p);
    levels.push_back(std::move(level));
  }
  return levels;
}

bool clsVNASweep::InTree(const clsVNASweepParameter* p) const {
  for (const auto& level : Levels())
    for (const auto& q : level)
      if (q.get() == p) return true;
  return false;
}

SweepParameterPtr clsVNASweep::SweepParam() const {
  auto levels = Levels();
  return levels.empty() ? nullptr : levels.back().front();
}

SweepParameterPtr clsVNASweep::SweepParameter() const {
  if (Parameters.Empty()) return nullptr;
  std::unordered_set<const clsVNASweepParameter*> seen;
  // The walk starts at the first swept parameter rather than at FirstParam, so the result depends
  // on the order of Parameters; after CreateFlatList that order starts from FirstParam.
  SweepParameterPtr p = Parameters.Item(1);
  while (p && p->ChildParameter && seen.insert(p.get()).second) p = p->ChildParameter;
  return p;
}

void clsVNASweep::Placed(const SweepParameterPtr& val) {
  // Both lists are matched by Handle. A fixed entry that is a different object with the same
  // handle is removed as well, and an entry already swept under that handle keeps val out of
  // Parameters.
  AddToParameterList(val);
  RemoveFromFixedParameterList(val);
}

void clsVNASweep::AddChildParameter(const SweepParameterPtr& val) {
  // The tree check compares objects, not handles, so a different object carrying an existing
  // handle is still linked in.
  if (!val || InTree(val.get())) return;
  if (!FirstParam) FirstParam = val;
  else FirstParam->AddChild(val);
  Placed(val);
}

void clsVNASweep::AddNextParameter(const SweepParameterPtr& val) { AddNextParameter(val, FirstParam); }

void clsVNASweep::AddNextParameter(const SweepParameterPtr& val, const SweepParameterPtr& rootArg) {
  if (!val || InTree(val.get())) return;
  SweepParameterPtr root = rootArg;
  if (!root) FirstParam = val;
  else root->AddNext(val);
  Placed(val);
}

void clsVNASweep::AddParentParameter(const SweepParameterPtr& val) { AddParentParameter(val, FirstParam); }

void clsVNASweep::AddParentParameter(const SweepParameterPtr& val, const SweepParameterPtr& beforeArg) {
  if (!val || InTree(val.get())) return;
  SweepParameterPtr before = beforeArg;  // may be FirstParam itself, which changes below
  if (before == FirstParam) {
    FirstParam = val;
  } else {
    // Otherwise the level head whose ChildParameter is before is relinked to val, so val takes
    // before's place in the chain of heads. If no head points at before, val is linked to before
    // only.
    for (const auto& level : Levels()) {
      if (level.front()->ChildParameter == before) {
        level.front()->ChildParameter = val;
        break;
      }
    }
  }
  val->AddChild(before);
  Placed(val);
}

void clsVNASweep::RemoveParameter(const SweepParameterPtr& val) {
  if (!val || !FirstParam) return;
  // This works on a snapshot of the levels taken before any relinking, so the indices stay valid
  // while the links change.
  auto levels = Levels();
  for (size_t li = 0; li < levels.size(); ++li) {
    const auto& level = levels[li];
    for (size_t pi = 0; pi < level.size(); ++pi) {
      SweepParameterPtr found = level[pi];
      // Matching is by Handle, so val may be a different object from the one in the tree, such as
      // a fixed copy.
      if (found->Handle != val->Handle) continue;
      if (pi > 0) {
        level[pi - 1]->NextParameter = found->NextParameter;
      } else {
        // A removed head hands its place to its successor in the chain, and that successor also
        // takes over the inner levels. A head alone on its level is replaced by the next inner
        // head. Example: with levels A→A2 / B, removing A leaves A2 with child B; with levels A /
        // B, B becomes the root.
        SweepParameterPtr replacement = found->NextParameter;
        if (replacement) replacement->ChildParameter = found->ChildParameter;
        else replacement = found->ChildParameter;
        if (li == 0) FirstParam = replacement;
        else levels[li - 1].front()->ChildParameter = replacement;
      }
      // Out of the tree it holds nothing of it.
      found->NextParameter = nullptr;
      found->ChildParameter = nullptr;
      RemoveFromParameterList(val);
      // A settable parameter returns as a new object from GetCopy, so the fixed list does not
      // share it with the tree.
      if (val->ParameterType & clsVNASweepParameter::kSettable) AddToFixedParameterList(val->GetCopy());
      return;
    }
  }
}

// ---- Lists and lookups ----

void clsVNASweep::AddToParameterList(const SweepParameterPtr& par) {
  if (!par || IndexOfHandle(Parameters, par->Handle)) return;
  Parameters.Add(par);
  par->SetIsFixed(false);
}

void clsVNASweep::RemoveFromParameterList(const SweepParameterPtr& par) {
  if (!par) return;
  if (int32_t i = IndexOfHandle(Parameters, par->Handle)) Parameters.Remove(i);
}

void clsVNASweep::AddToFixedParameterList(const SweepParameterPtr& par) {
  if (!par || IndexOfHandle(FixedParameters, par->Handle)) return;
  FixedParameters.Add(par);
  par->SetIsFixed(true);
}

void clsVNASweep::RemoveFromFixedParameterList(const SweepParameterPtr& par) {
  if (!par) return;
  if (int32_t i = IndexOfHandle(FixedParameters, par->Handle)) FixedParameters.Remove(i);
}

SweepParameterPtr clsVNASweep::Parameter(std::string_view id) const {
  return FindIn(Parameters, [&](const clsVNASweepParameter& p) { return p.Name == id; });
}
SweepParameterPtr clsVNASweep::Parameter(int32_t id) const {
  return FindIn(Parameters, [&](const clsVNASweepParameter& p) { return p.Handle == id; });
}
SweepParameterPtr clsVNASweep::FixedParameter(std::string_view id) const {
  return FindIn(FixedParameters, [&](const clsVNASweepParameter& p) { return p.Name == id; });
}
SweepParameterPtr clsVNASweep::FixedParameter(int32_t id) const {
  return FindIn(FixedParameters, [&](const clsVNASweepParameter& p) { return p.Handle == id; });
}
SweepParameterPtr clsVNASweep::AnyParameter(std::string_view id) const {
  auto p = Parameter(id);
  return p ? p : FixedParameter(id);
}
SweepParameterPtr clsVNASweep::AnyParameter(int32_t id) const {
  auto p = Parameter(id);
  return p ? p : FixedParameter(id);
}

// ---- Copies and counts ----

void clsVNASweep::CopyFrom(const clsVNASweep* val) {
  // Copying from itself is skipped, because the lists are cleared first and the source would be
  // lost.
  if (!val || val == this) return;
  Parameters.Clear();
  FixedParameters.Clear();
  FirstParam = nullptr;
  Name = val->Name;
  Handle = val->Handle;
  SweepTimeMs = val->SweepTimeMs;
  // The tree is rebuilt from copies level by level. Each head goes in as a new innermost level and
  // the rest of its level follows through AddNextParameter; both calls also put the copies into
  // Parameters.
  for (const auto& level : val->Levels()) {
    SweepParameterPtr head = level.front()->GetCopy();
    AddChildParameter(head);
    for (size_t i = 1; i < level.size(); ++i) AddNextParameter(level[i]->GetCopy(), head);
  }
  // The source's swept list may hold parameters outside its tree. Those whose handle is already
  // placed have their values copied onto the tree copies, and the rest are added as new copies.
  for (const auto& p : val->Parameters) {
    if (auto mine = Parameter(p->Handle)) mine->CopyFrom(p);
    else AddToParameterList(p->GetCopy());
  }
  for (const auto& p : val->FixedParameters) {
    if (auto mine = FixedParameter(p->Handle)) mine->CopyFrom(p);
    else AddToFixedParameterList(p->GetCopy());
  }
  m_traces.Clear();
}

std::shared_ptr<clsVNASweep> clsVNASweep::GetCopy() const {
  auto s = std::make_shared<clsVNASweep>();
  s->CopyFrom(this);
  return s;
}

int16_t clsVNASweep::NumberOfTraces() const {
  auto levels = Levels();
  int32_t n = 1;
  // The innermost level is left out because it forms a single trace. Example: three levels whose
  // outer two have Steps 4 and 2 give 5 × 3 = 15 traces.
  for (size_t i = 0; i + 1 < levels.size(); ++i) {
    const auto& head = levels[i].front();
    // Only the low byte of ParameterType selects the kind, and a trigger level adds no factor.
    if ((head->ParameterType & 0xFF) == clsVNASweepParameter::kTrigger) continue;
    n = NarrowI16(MulI32(n, AddI32(head->Steps(), 1)));
  }
  return static_cast<int16_t>(n);
}

int32_t clsVNASweep::MinSweepTimeMs() const {
  auto p = SweepParam();
  if (!p) return 0;
  // Example: Steps 100 with hold-offs of 250 and 300 µs gives 101 × 300 = 30300 µs, which rounds
  // to 30 ms.
  int32_t h = std::max(p->CustomHoldoffTimeUs, p->MinHoldoffTimeUs);
  return CLng(MulI32(AddI32(p->Steps(), 1), h) / 1000.0);
}

void clsVNASweep::CreateFlatList() {
  Parameters.Clear();
  for (const auto& level : Levels())
    for (const auto& p : level) AddToParameterList(p);
}

// ---- The instrument's record ----

void clsVNASweep::GetSweepData(std::vector<uint8_t>& data, bool includeName) const {
  using namespace modVNAFuncs;
  auto levels = Levels();
  std::string wireName = includeName ? TextToWire(Name) : std::string();
  // The size counts the name with its 0 byte, 4 bytes per handle and 4 bytes per 0 separator
  // between levels. Example: levels of 2 and 1 handles without a name need 8 + 4 + 4 = 16 bytes.
  size_t size = includeName ? wireName.size() + 1 : 0;
  for (const auto& level : levels) size += 4 * level.size();
  if (!levels.empty()) size += 4 * (levels.size() - 1);
  if (size == 0) throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsVNASweep.GetSweepData");
  std::vector<uint8_t> out(size, 0);
  int32_t pos = 0;
  if (includeName) PutStringBytes(out, pos, Name);
  for (size_t li = 0; li < levels.size(); ++li) {
    if (li > 0) PutLongBE(out, pos, 0);
    for (const auto& p : levels[li]) PutLongBE(out, pos, p->Handle);
  }
  data = std::move(out);
}

void clsVNASweep::PutSweepData(const std::vector<uint8_t>& data) {
  using namespace modVNAFuncs;
  // The tree and the swept list are dropped before anything is read, so a failing read leaves the
  // sweep without them. FixedParameters and the traces are kept.
  FirstParam = nullptr;
  Parameters.Clear();
  int32_t pos = 0;
  Handle = GetLongBE(data, pos);
  std::string name = GetStringBytes(data, pos);
  if (name.empty()) return;
  Name = name;
  SweepParameterPtr head, last;
  while (static_cast<size_t>(pos) + 4 <= data.size()) {
    int32_t h = GetLongBE(data, pos);
    // A 0 closes the current level, and the next handle starts a new inner level below the
    // previous head.
    if (h == 0) {
      last = nullptr;
      continue;
    }
    auto p = std::make_shared<clsVNASweepParameter>();
    p->Handle = h;
    if (!last) {
      // The first head in the record becomes the root, and each later head is linked as the child
      // of the head before it.
      if (!head) FirstParam = p;
      else head->ChildParameter = p;
      head = p;
    } else {
      last->NextParameter = p;
    }
    last = p;
    AddToParameterList(p);
  }
}

// ---- The text block ----

void clsVNASweep::SaveToFile(clsFile& file, const std::string& name, int32_t saveOptions) const {
  using namespace modVNAFuncs;
  WriteBlockStart(file, kBlockTag, name);
  WriteText(file, "Name", name);
  WriteInt(file, "Handle", Handle);
  WriteInt(file, "SweepTimeMs", SweepTimeMs);
  for (const auto& p : Parameters) p->SaveToFile(file, "Sweep", saveOptions);
  for (const auto& p : FixedParameters) p->SaveToFile(file, "Fixed", saveOptions);
  for (const auto& level : Levels()) {
    std::string line = "Params";
    for (const auto& p : level) line += " " + std::to_string(p->Handle);
    WriteLine(file, line);
  }
  WriteBlockEnd(file, kBlockTag);
}

std::string clsVNASweep::ReadFromFile(clsFile& file) {
  using namespace modVNAFuncs;
  const char* source = "clsVNASweep.ReadFromFile";
  std::string result;
  for (;;) {
    if (file.EndOfFile()) throw Error::Runtime(RtErr::SubscriptOutOfRange, source);
    std::string line = file.ReadLine();
    std::vector<std::string> f = Words(line);
    if (f.empty()) throw Error::Runtime(RtErr::SubscriptOutOfRange, source);
    // This is checked before the key, so any line containing the header tag is taken as a header
    // and the rest of that line becomes the result.
    if (line.find("VNASweepDef ") != std::string::npos) {
      result = RestOfLine(line);
      continue;
    }
    const std::string& key = f[0];
    auto value = [&]() -> const std::string& {
      if (f.size() < 2) throw Error::Runtime(RtErr::SubscriptOutOfRange, source);
      return f[1];
    };
    if (key == "Name") {
      value();
      Name = RestOfLine(line);
    } else if (key == "Handle") {
      CLng(value());  // a sweep read from a file keeps the handle it had
    } else if (key == "SweepTimeMs") {
      SweepTimeMs = CLng(value());
    } else if (key.find("VNASweepParameter") != std::string::npos) {
      const std::string tag = value();
      auto p = std::make_shared<clsVNASweepParameter>();
      p->ReadFromFile(file);
      if (tag == "Sweep") {
        if (auto mine = Parameter(p->Handle)) mine->CopyFrom(p);
        else AddToParameterList(p);
      } else if (tag == "Fixed") {
        if (auto mine = FixedParameter(p->Handle)) mine->CopyFrom(p);
        else AddToFixedParameterList(p);
      }
    } else if (key == "Params") {
      if (f.size() < 2) continue;
      // A handle that is not in Parameters gets a new parameter carrying only that handle.
      auto lookup = [&](const std::string& text) {
        int32_t h = CLng(text);
        if (auto p = Parameter(h)) return p;
        auto p = std::make_shared<clsVNASweepParameter>();
        p->Handle = h;
        return p;
      };
      SweepParameterPtr head = lookup(f[1]);
      // Each Params line adds its first handle as a new innermost level and the remaining handles
      // to that level, so the lines must come outermost first.
      AddChildParameter(head);
      for (size_t i = 2; i < f.size(); ++i) AddNextParameter(lookup(f[i]), head);
    } else if (key == "!VNASweepDef") {
      return result;
    } else {
      SkipFileBlock(file, line);
    }
  }
}
