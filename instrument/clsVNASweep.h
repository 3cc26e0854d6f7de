#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "instrument/clsVNASweepParameter.h"
#include "platform/Collection.h"

class clsFile;
class clsVNATrace;

// One sweep of the instrument: the swept parameters as a tree of levels and the parameters held
// fixed while it runs. A level is a NextParameter chain stepped together; its head's
// ChildParameter is the head of the next inner level; the innermost level forms one trace and
// each combination of the outer levels' steps gives a further trace. Inside a sweep parameters
// are told apart by Handle.
class clsVNASweep {
 public:
  clsVNASweep() = default;
  clsVNASweep(const clsVNASweep&) = delete;
  clsVNASweep& operator=(const clsVNASweep&) = delete;

  // Copies name, handle, sweep time, the tree and both lists (as new parameter objects); the
  // traces start empty. None does nothing.
  void CopyFrom(const clsVNASweep* val);
  std::shared_ptr<clsVNASweep> GetCopy() const;

  // The "VNASweepDef" text block under name; saveOptions goes on to the parameter blocks.
  void SaveToFile(clsFile& file, const std::string& name, int32_t saveOptions = 0) const;
  // Reads the block after its header line, adding to what the sweep holds; the Handle line is
  // read but not applied. Returns the name of a header line met inside the block, else "".
  std::string ReadFromFile(clsFile& file);

  // Root of the tree: the head of the outermost level; none without a tree.
  SweepParameterPtr FirstParam;
  // Head of the innermost level, from FirstParam; none without a tree.
  SweepParameterPtr SweepParam() const;
  // The same walk started at the first member of Parameters.
  SweepParameterPtr SweepParameter() const;

  // Each placing operation moves val from the fixed list to the swept list. A parameter object
  // already in the tree is not placed again (it would close a ring).
  // A new outer level above before (FirstParam when not given); before and its inner levels hang
  // below val's own children.
  void AddParentParameter(const SweepParameterPtr& val);
  void AddParentParameter(const SweepParameterPtr& val, const SweepParameterPtr& before);
  // Appends val to root's level (the outermost when not given).
  void AddNextParameter(const SweepParameterPtr& val);
  void AddNextParameter(const SweepParameterPtr& val, const SweepParameterPtr& root);
  // Val as the head of a new innermost level.
  void AddChildParameter(const SweepParameterPtr& val);
  // Takes the parameter with val's Handle out of the tree and the swept list; a settable one
  // stays in the sweep as a fixed copy.
  void RemoveParameter(const SweepParameterPtr& val);

  std::string Name;
  int32_t Handle = 0;
  int32_t SweepTimeMs = 0;  // stored and written only
  Collection<SweepParameterPtr> Parameters;
  Collection<SweepParameterPtr> FixedParameters;

  // Complete traces of the current pass, in order of completion.
  Collection<std::shared_ptr<clsVNATrace>>& Traces() { return m_traces; }
  const Collection<std::shared_ptr<clsVNATrace>>& Traces() const { return m_traces; }
  void ClearTraces() { m_traces.Clear(); }

  // Traces of one pass: the product of the outer levels' Steps + 1, trigger levels left out;
  // above 32767 raises Overflow.
  int16_t NumberOfTraces() const;
  // (Steps + 1) × the larger hold-off of the innermost head, in ms rounded half to even.
  int32_t MinSweepTimeMs() const;

  // Lookups: by name (exact) or by handle; none when nothing matches.
  SweepParameterPtr AnyParameter(std::string_view id) const;
  SweepParameterPtr AnyParameter(int32_t id) const;
  SweepParameterPtr Parameter(std::string_view id) const;
  SweepParameterPtr Parameter(int32_t id) const;
  SweepParameterPtr FixedParameter(std::string_view id) const;
  SweepParameterPtr FixedParameter(int32_t id) const;
  // Appends par and marks it fixed, unless a fixed parameter has its handle (then nothing).
  void AddToFixedParameterList(const SweepParameterPtr& par);
  void RemoveFromFixedParameterList(const SweepParameterPtr& par);

  // Reads the instrument's record: handle, name, then level after level of handles closed by 0.
  // The new parameters carry only their handles; an empty name keeps the old name and leaves no
  // tree. A record shorter than its handle raises Subscript out of range.
  void PutSweepData(const std::vector<uint8_t>& data);
  // Parameters rebuilt from the tree, level by level.
  void CreateFlatList();
  // The record for the instrument: the name and a 0 byte when includeName, then the handles of
  // each level with a 0 between levels. An empty tree without the name raises Subscript out of
  // range.
  void GetSweepData(std::vector<uint8_t>& data, bool includeName = false) const;

  // The levels from the outermost, each in chain order.
  std::vector<std::vector<SweepParameterPtr>> Levels() const;

 private:
  void AddToParameterList(const SweepParameterPtr& par);
  void RemoveFromParameterList(const SweepParameterPtr& par);
  bool InTree(const clsVNASweepParameter* p) const;
  void Placed(const SweepParameterPtr& val);

  Collection<std::shared_ptr<clsVNATrace>> m_traces;
};

using SweepPtr = std::shared_ptr<clsVNASweep>;
