/*
 * Holds the sweep editor's decisions that need no widgets. It filters the fixed parameters and
 * lays out the editor grid by walking the sweep's ChildParameter and NextParameter links. It also
 * picks what the add buttons offer and adds copies of chosen parameters as new levels or
 * co-parameters.
 */
#include "panels/SweepEditorPlan.h"

#include "instrument/clsVNASweepManager.h"

namespace SweepEditor {

bool Listed(const clsVNASweepParameter& par, bool debugMode) {
  if (debugMode) return true;
  // Flag bits 4 and 16 are tested together as one mask.
  return (par.ParameterType & clsVNASweepParameter::kSettable) && !(par.flags() & (4 | 16));
}

std::vector<SweepParameterPtr> ListedFixedParameters(const clsVNASweep& sweep, bool debugMode) {
  std::vector<SweepParameterPtr> out;
  for (const SweepParameterPtr& p : sweep.FixedParameters)
    if (p && Listed(*p, debugMode)) out.push_back(p);
  return out;
}

std::vector<Cell> PlanRows(const clsVNASweep& sweep) {
  std::vector<Cell> cells;
  // above is the 1-based number of the previous level's first cell (0 before the first level), and
  // each new level's head is placed below it.
  int32_t above = 0, level = 0;
  // A tree that loops back on itself is walked once.
  std::vector<const clsVNASweepParameter*> seen;
  auto fresh = [&](const clsVNASweepParameter* p) {
    for (const auto* s : seen)
      if (s == p) return false;
    seen.push_back(p);
    return true;
  };
  // Each level head comes from the previous head's ChildParameter; fresh stops the walk at a
  // pointer already visited.
  for (SweepParameterPtr head = sweep.FirstParam; head && fresh(head.get()); head = head->ChildParameter) {
    cells.push_back({head, above, kBelow, level, 0, true});
    // Example: head A becomes cell 1 (reference 0, below), its co-parameter B cell 2 (reference 1,
    // right, column 1), and the next head C cell 3 (reference 1, below, level 1).
    const auto row = static_cast<int32_t>(cells.size());
    int32_t prev = row, column = 1;
    for (SweepParameterPtr c = head->NextParameter; c && fresh(c.get()); c = c->NextParameter) {
      cells.push_back({c, prev, kRight, level, column++, false});
      prev = static_cast<int32_t>(cells.size());
    }
    above = row;
    ++level;
  }
  return cells;
}

const Collection<SweepParameterPtr>* Candidates(const clsVNASweep& sweep, const clsVNASweepManager* set,
                                                bool debugMode) {
  // Without a set the diagnostic mode offers nothing: a null result.
  if (debugMode) return set ? &set->ParameterList() : nullptr;
  return &sweep.FixedParameters;
}

SweepParameterPtr AddChild(clsVNASweep& sweep, const clsVNASweepParameter& chosen) {
  auto copy = std::make_shared<clsVNASweepParameter>();
  // The sweep gets its own copy, so edits do not reach the chosen parameter.
  copy->CopyFrom(&chosen);
  sweep.AddChildParameter(copy);
  return copy;
}

SweepParameterPtr AddCoParameter(clsVNASweep& sweep, const clsVNASweepParameter& chosen,
                                 const std::string& levelHead) {
  auto copy = std::make_shared<clsVNASweepParameter>();
  copy->CopyFrom(&chosen);
  SweepParameterPtr root = sweep.Parameter(levelHead);
  if (root) sweep.AddNextParameter(copy, root);
  else sweep.AddNextParameter(copy);
  return copy;
}

}  // namespace SweepEditor
