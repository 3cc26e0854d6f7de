#pragma once

#include <cstdint>
#include <string>
#include <vector>

class clsVNASweepParameter;

// What the sweep parameter editor decides without its fields: which field shows what, how the
// parameter's kind is shown, the Steps unit, the list and linear transitions of the Start field
// and the placement of the fields for each view.
namespace VNAParam {

// The eleven fields, by index.
enum Field : int16_t {
  kID = 0,
  kType = 1,
  kMin = 2,
  kMax = 3,
  kStart = 4,
  kStop = 5,
  kValue = 6,
  kSteps = 7,
  kHoldoff = 8,
  kDwell = 9,
  kSwType = 10,
  kFieldCount = 11,
};

// Bit of the sweep type that makes a list sweep.
constexpr int32_t kListBit = 2;

const char* FieldCaption(int16_t index);
// ID, Type, Min, Max and Holdoff only show.
bool FieldReadOnly(int16_t index);

// How the value fields Min, Max, Start, Stop and Value show a parameter of that ParameterType
// (kind = low byte): the field's data type and the unit set on it (empty: the data type's own).
// Kinds beyond 8 get whole numbers: time in "ps", rotation in its raw "mDeg", trigger bare.
struct KindDisplay {
  int32_t dataType;
  const char* unit;
};
KindDisplay KindDisplayFor(int32_t parameterType);

// The unit after the Steps value: empty without a parameter or when its Steps is 0; "List" when
// the editor's sweep type has the list bit; else the parameter's step size in label units, rounded
// to 6 decimals, and "/" (1 MHz to 101 MHz in 100 steps: "1/").
std::string StepsUnit(const clsVNASweepParameter* par, int32_t editorSweepType);

// A single value typed into Start: a list parameter turns linear first, its start forced to the
// most negative value so that the value that follows always counts as a change. True when it was
// a list (the editor then clears its own list bit).
bool BeginLinearStart(clsVNASweepParameter& par);
// A list typed into Start: a linear parameter turns into a list sweep with an empty list, quietly.
void BeginListStart(clsVNASweepParameter& par);

// Field numbers as the parameter's 32-bit values, rounded half to even; a number beyond 32 bits
// raises Overflow before anything is returned.
std::vector<int32_t> ToLongs(const std::vector<double>& values);
int32_t ToLong(double value);

// The frame and the fields of one view (ShowOption). border: 0 none, 1 single line, -1 the
// editor's FrameBorder; known is false for a ShowOption the editor does not know (nothing moves).
struct ViewPlan {
  bool known = true;
  int32_t border = 1;
  std::vector<int16_t> placed;  // in placing order; every other field is hidden
};
ViewPlan PlanView(int32_t showOption, bool debugMode);

// Places fields of equal size under each other in a value area areaHeight high, starting a new
// column to the right where the next would not fit (twips).
struct FieldPlace {
  int16_t field;
  float left, top;
};
std::vector<FieldPlace> PlaceFields(const std::vector<int16_t>& order, float fieldWidth, float fieldHeight,
                                    float areaHeight);

}  // namespace VNAParam
