#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "instrument/clsVNASweep.h"
#include "platform/Collection.h"

class clsVNASweepManager;

// What the sweep editor decides without its controls: which fixed parameters it lists, where each
// swept parameter's editor goes, what the add buttons offer and how adds and removals change the
// working sweep.
namespace SweepEditor {

// Placement of an editor against its reference editor.
constexpr int32_t kRight = 1;
constexpr int32_t kBelow = 2;

// A fixed parameter is listed when it can be held fixed and has neither flag bit 4 nor 16, or
// always in the diagnostic mode.
bool Listed(const clsVNASweepParameter& par, bool debugMode);
std::vector<SweepParameterPtr> ListedFixedParameters(const clsVNASweep& sweep, bool debugMode);

// One editor of the grid; editors are numbered from 1 in creation order.
struct Cell {
  SweepParameterPtr par;
  int32_t reference;  // the editor it is placed against, 0 for the first
  int32_t placement;  // kRight or kBelow (also for the first)
  int32_t level;      // 0 for the outermost
  int32_t column;     // 0 for a level's first parameter
  // Only a level's first parameter sets the step count; its co-parameters follow it.
  bool stepsEnabled;
};
// Level by level from FirstParam, each level's first parameter then its co-parameters.
std::vector<Cell> PlanRows(const clsVNASweep& sweep);

// What the add buttons offer: the sweep's fixed parameters, or in the diagnostic mode every
// parameter of the set (none without a set).
const Collection<SweepParameterPtr>* Candidates(const clsVNASweep& sweep, const clsVNASweepManager* set,
                                                bool debugMode);

// A copy of chosen as a new innermost level / as the last co-parameter of the level whose first
// parameter is named levelHead (the add button's tag; the outermost level when no swept parameter
// has that name). Both take it out of the fixed parameters.
SweepParameterPtr AddChild(clsVNASweep& sweep, const clsVNASweepParameter& chosen);
SweepParameterPtr AddCoParameter(clsVNASweep& sweep, const clsVNASweepParameter& chosen,
                                 const std::string& levelHead);

}  // namespace SweepEditor
