/*
 * Builds the bus bindings of the value classes and registers them, with three factory methods, on
 * an AutomationServer. Each ClassBinding maps a member name and its argument signature, in D-Bus
 * type codes, to a lambda. The lambda reads its arguments from the AutomationCall, calls the
 * object, and returns the reply arguments as a QVariantList, which is empty for setters. Objects
 * come in as paths, read back with Object under an expected class name. They go out through
 * HandOut under the class name of the binding that serves them, so the constants below must match
 * the names the bindings are built with. Complex arrays cross the bus as plain (dd) pairs through
 * ToPairs and FromPairs, not as objects.
 */
#include "automation/server/ValueClasses.h"

#include "automation/axroCalibrations.h"
#include "automation/axroIQ.h"
#include "automation/axroIQData.h"
#include "automation/axroTraceChannel.h"
#include "automation/axroTraceChannels.h"
#include "automation/axroTraceDataSet.h"
#include "automation/axroTraceSet.h"
#include "automation/server/AutomationServer.h"

namespace {

// Class names shared by the bindings, HandOut and Object. A path handed out under one name is
// looked up only under that same name, so a binding and every place that hands out or reads its
// objects must use the same constant.
constexpr char kIQ[] = "axroIQ";
constexpr char kIQData[] = "axroIQData";
constexpr char kChannels[] = "axroTraceChannels";
constexpr char kChannel[] = "axroTraceChannel";
constexpr char kDataSet[] = "axroTraceDataSet";
constexpr char kTraceSet[] = "axroTraceSet";
constexpr char kTraces[] = "axroTraces";
constexpr char kTrace[] = "axroTrace";
constexpr char kParameters[] = "axroParameters";
constexpr char kParameter[] = "axroParameter";
constexpr char kCalibrations[] = "axroCalibrations";
constexpr char kCalibration[] = "axroCalibration";

using Call = AutomationCall;
using L = QVariantList;

// Flattens an array of IQ objects into value pairs, keeping their order. An empty slot becomes a
// default IQPair, so [IQ(1,2), none] gives [{1,2}, {}] and the output is always as long as the
// input.
std::vector<IQPair> ToPairs(const axroIQData::IQArray& a) {
  std::vector<IQPair> out;
  out.reserve(a.size());
  for (const auto& v : a) out.push_back(v ? IQPair{v->IVal, v->QVal} : IQPair{});
  return out;
}

// The reverse of ToPairs: every pair becomes a newly created axroIQ, so the result has no empty
// slots.
axroIQData::IQArray FromPairs(const std::vector<IQPair>& a) {
  axroIQData::IQArray out;
  out.reserve(a.size());
  for (const IQPair& p : a) out.push_back(axroIQ::New(p.i, p.q));
  return out;
}

// Plain getters and setters pass doubles straight through. Members that return an axroIQ hand the
// result out, so the client receives an object path rather than the numbers.
ClassBinding IQBinding() {
  ClassBinding b(kIQ);
  using T = axroIQ;
  b.Add<T>("IVal", "", [](Call&, T& s) { return L{s.IVal}; });
  b.Add<T>("SetIVal", "d", [](Call& c, T& s) { s.IVal = c.Double(0); return L{}; });
  b.Add<T>("QVal", "", [](Call&, T& s) { return L{s.QVal}; });
  b.Add<T>("SetQVal", "d", [](Call& c, T& s) { s.QVal = c.Double(0); return L{}; });
  b.Add<T>("Value", "", [](Call& c, T& s) { return L{c.HandOut(kIQ, s.Value())}; });
  // Object reads argument 0 as the path of an axroIQ. The shared pointer it returns lives until
  // the end of the full expression, so the raw pointer passed on stays valid for the whole call.
  b.Add<T>("SetValue", "o", [](Call& c, T& s) { s.SetValue(c.Object<T>(0, kIQ).get()); return L{}; });
  b.Add<T>("AssignPolar", "dd", [](Call& c, T& s) { s.AssignPolar(c.Double(0), c.Double(1)); return L{}; });
  b.Add<T>("Amp", "", [](Call&, T& s) { return L{s.Amp()}; });
  b.Add<T>("Phi", "", [](Call&, T& s) { return L{s.Phi()}; });
  // The member name is the string clients call, spelled as the method is; changing it changes the
  // bus interface.
  b.Add<T>("AssingPolarDB180", "dd", [](Call& c, T& s) { s.AssingPolarDB180(c.Double(0), c.Double(1)); return L{}; });
  b.Add<T>("IsEqual", "o", [](Call& c, T& s) { return L{s.IsEqual(c.Object<T>(0, kIQ).get())}; });
  b.Add<T>("AmpDB", "", [](Call&, T& s) { return L{s.AmpDB()}; });
  b.Add<T>("Phi180", "", [](Call&, T& s) { return L{s.Phi180()}; });
  b.Add<T>("Zero", "", [](Call& c, T& s) { return L{c.HandOut(kIQ, s.Zero())}; });
  b.Add<T>("One", "", [](Call& c, T& s) { return L{c.HandOut(kIQ, s.One())}; });
  b.Add<T>("OneQ", "", [](Call& c, T& s) { return L{c.HandOut(kIQ, s.OneQ())}; });
  b.Add<T>("Two", "", [](Call& c, T& s) { return L{c.HandOut(kIQ, s.Two())}; });
  b.Add<T>("Neg", "", [](Call& c, T& s) { return L{c.HandOut(kIQ, s.Neg())}; });
  // The operand arrives as argument 0 and is asked for under kIQ, and the object the method
  // returns goes back as a path.
  b.Add<T>("Add", "o", [](Call& c, T& s) { return L{c.HandOut(kIQ, s.Add(c.Object<T>(0, kIQ).get()))}; });
  b.Add<T>("Subtract", "o", [](Call& c, T& s) { return L{c.HandOut(kIQ, s.Subtract(c.Object<T>(0, kIQ).get()))}; });
  b.Add<T>("Multiply", "o", [](Call& c, T& s) { return L{c.HandOut(kIQ, s.Multiply(c.Object<T>(0, kIQ).get()))}; });
  b.Add<T>("Divide", "o", [](Call& c, T& s) { return L{c.HandOut(kIQ, s.Divide(c.Object<T>(0, kIQ).get()))}; });
  return b;
}

// other reads argument k as an axroIQData path, and doubles converts a double array into its bus
// form; each is captured only by the lambdas that use it.
ClassBinding IQDataBinding() {
  ClassBinding b(kIQData);
  using T = axroIQData;
  using D = axroIQData::DoubleArray;
  auto other = [](Call& c, int k) { return c.Object<T>(k, kIQData); };
  auto doubles = [](const D& v) { return Call::FromDoubles(v); };
  b.Add<T>("CopyFrom", "o", [other](Call& c, T& s) { s.CopyFrom(other(c, 0).get()); return L{}; });
  b.Add<T>("GetCopy", "", [](Call& c, T& s) { return L{c.HandOut(kIQData, s.GetCopy())}; });
  b.Add<T>("Name", "", [](Call&, T& s) { return L{QString::fromStdString(s.Name())}; });
  b.Add<T>("SetName", "s", [](Call& c, T& s) { s.SetName(c.Text(0)); return L{}; });
  b.Add<T>("Size", "", [](Call&, T& s) { return L{s.Size()}; });
  b.Add<T>("SetSize", "i", [](Call& c, T& s) { s.SetSize(c.Long(0)); return L{}; });
  b.Add<T>("SetSizePreserve", "i", [](Call& c, T& s) { s.SetSizePreserve(c.Long(0)); return L{}; });
  b.Add<T>("PLower", "", [](Call&, T& s) { return L{s.PLower()}; });
  b.Add<T>("PUpper", "", [](Call&, T& s) { return L{s.PUpper()}; });
  b.Add<T>("IValue", "i", [](Call& c, T& s) { return L{s.IValue(c.Long(0))}; });
  b.Add<T>("SetIValue", "id", [](Call& c, T& s) { s.SetIValue(c.Long(0), c.Double(1)); return L{}; });
  b.Add<T>("QValue", "i", [](Call& c, T& s) { return L{s.QValue(c.Long(0))}; });
  b.Add<T>("SetQValue", "id", [](Call& c, T& s) { s.SetQValue(c.Long(0), c.Double(1)); return L{}; });
  b.Add<T>("PValue", "i", [](Call& c, T& s) { return L{s.PValue(c.Long(0))}; });
  b.Add<T>("SetPValue", "id", [](Call& c, T& s) { s.SetPValue(c.Long(0), c.Double(1)); return L{}; });
  // IValues returns the array, while GetIValues fills an out vector. The bus has no out
  // parameters, so both reply with the array as their one result, the out vector starting empty.
  b.Add<T>("IValues", "", [doubles](Call&, T& s) { return L{doubles(s.IValues())}; });
  b.Add<T>("GetIValues", "", [doubles](Call&, T& s) { D v; s.GetIValues(v); return L{doubles(v)}; });
  b.Add<T>("SetIValues", "ad", [](Call& c, T& s) { s.SetIValues(c.Doubles(0)); return L{}; });
  b.Add<T>("QValues", "", [doubles](Call&, T& s) { return L{doubles(s.QValues())}; });
  b.Add<T>("GetQValues", "", [doubles](Call&, T& s) { D v; s.GetQValues(v); return L{doubles(v)}; });
  b.Add<T>("SetQValues", "ad", [](Call& c, T& s) { s.SetQValues(c.Doubles(0)); return L{}; });
  b.Add<T>("PValues", "", [doubles](Call&, T& s) { return L{doubles(s.PValues())}; });
  b.Add<T>("GetPValues", "", [doubles](Call&, T& s) { D v; s.GetPValues(v); return L{doubles(v)}; });
  b.Add<T>("SetPValues", "ad", [](Call& c, T& s) { s.SetPValues(c.Doubles(0)); return L{}; });
  // IQ arrays leave as (dd) pairs, not as paths of axroIQ objects, so the client gets the values
  // and no object holds.
  b.Add<T>("Values", "", [](Call&, T& s) { return L{Call::FromPairs(ToPairs(s.Values()))}; });
  b.Add<T>("GetValues", "", [](Call&, T& s) {
    axroIQData::IQArray v;
    s.GetValues(v);
    return L{Call::FromPairs(ToPairs(v))};
  });
  // The a(dd) argument is rebuilt into new axroIQ objects by FromPairs before SetValues sees it.
  b.Add<T>("SetValues", "a(dd)", [](Call& c, T& s) { s.SetValues(FromPairs(c.Pairs(0))); return L{}; });
  // Unlike Values, a single element goes out as an axroIQ object path.
  b.Add<T>("Value", "i", [](Call& c, T& s) { return L{c.HandOut(kIQ, s.Value(c.Long(0)))}; });
  b.Add<T>("SetValue", "io", [](Call& c, T& s) { s.SetValue(c.Long(0), c.Object<axroIQ>(1, kIQ).get()); return L{}; });
  b.Add<T>("SetValuesAll", "o", [](Call& c, T& s) { s.SetValuesAll(c.Object<axroIQ>(0, kIQ).get()); return L{}; });
  b.Add<T>("GetAmpValues", "", [doubles](Call&, T& s) { D v; s.GetAmpValues(v); return L{doubles(v)}; });
  b.Add<T>("GetAmpValuesDb", "", [doubles](Call&, T& s) { D v; s.GetAmpValuesDb(v); return L{doubles(v)}; });
  // The two out arrays become two reply arguments, amplitudes first, then phases.
  b.Add<T>("GetAmpPhaseValuesDbDegrees", "", [doubles](Call&, T& s) {
    D amp, phase;
    s.GetAmpPhaseValuesDbDegrees(amp, phase);
    return L{doubles(amp), doubles(phase)};
  });
  b.Add<T>("AmpValue", "i", [](Call& c, T& s) { return L{s.AmpValue(c.Long(0))}; });
  b.Add<T>("AmpValueDB", "i", [](Call& c, T& s) { return L{s.AmpValueDB(c.Long(0))}; });
  // The reference value comes as an axroIQ path; the out array starts empty, and its result goes
  // back as pairs.
  b.Add<T>("GetZ", "o", [](Call& c, T& s) {
    axroIQData::IQArray z;
    s.GetZ(z, c.Object<axroIQ>(0, kIQ).get());
    return L{Call::FromPairs(ToPairs(z))};
  });
  // The signature lists the pair array first and then the reference object, matching argument
  // indices 0 and 1.
  b.Add<T>("SetZ", "a(dd)o", [](Call& c, T& s) {
    s.SetZ(FromPairs(c.Pairs(0)), c.Object<axroIQ>(1, kIQ).get());
    return L{};
  });
  // The two outputs below are left as they are with Size 0; over the bus they start empty.
  b.Add<T>("GetSWR", "", [doubles](Call&, T& s) { D v; s.GetSWR(v); return L{doubles(v)}; });
  b.Add<T>("GetFL", "", [doubles](Call&, T& s) { D v; s.GetFL(v); return L{doubles(v)}; });
  b.Add<T>("AverageData", "od", [other](Call& c, T& s) { s.AverageData(other(c, 0).get(), c.Double(1)); return L{}; });
  // Unlike the axroIQ members of the same names, these hand out axroIQData results under kIQData.
  b.Add<T>("Zero", "", [](Call& c, T& s) { return L{c.HandOut(kIQData, s.Zero())}; });
  b.Add<T>("One", "", [](Call& c, T& s) { return L{c.HandOut(kIQData, s.One())}; });
  b.Add<T>("OneQ", "", [](Call& c, T& s) { return L{c.HandOut(kIQData, s.OneQ())}; });
  b.Add<T>("Two", "", [](Call& c, T& s) { return L{c.HandOut(kIQData, s.Two())}; });
  b.Add<T>("Amp", "", [](Call& c, T& s) { return L{c.HandOut(kIQData, s.Amp())}; });
  b.Add<T>("Neg", "", [](Call& c, T& s) { return L{c.HandOut(kIQData, s.Neg())}; });
  b.Add<T>("SqRoot", "", [](Call& c, T& s) { return L{c.HandOut(kIQData, s.SqRoot())}; });
  b.Add<T>("Smooth", "d", [](Call& c, T& s) { return L{c.HandOut(kIQData, s.Smooth(c.Double(0)))}; });
  b.Add<T>("Add", "o", [other](Call& c, T& s) { return L{c.HandOut(kIQData, s.Add(other(c, 0).get()))}; });
  b.Add<T>("VectorAdd", "o", [other](Call& c, T& s) { return L{c.HandOut(kIQData, s.VectorAdd(other(c, 0).get()))}; });
  b.Add<T>("Subtract", "o", [other](Call& c, T& s) { return L{c.HandOut(kIQData, s.Subtract(other(c, 0).get()))}; });
  b.Add<T>("Multiply", "o", [other](Call& c, T& s) { return L{c.HandOut(kIQData, s.Multiply(other(c, 0).get()))}; });
  b.Add<T>("Divide", "o", [other](Call& c, T& s) { return L{c.HandOut(kIQData, s.Divide(other(c, 0).get()))}; });
  // Takes five arguments, four doubles and a long; it fills s in place and replies with nothing.
  b.Add<T>("CreateIQData", "ddddi", [](Call& c, T& s) {
    s.CreateIQData(c.Double(0), c.Double(1), c.Double(2), c.Double(3), c.Long(4));
    return L{};
  });
  return b;
}

// Item, Count and NewEnum of a collection whose items are of class itemCls.
template <class Coll>
void AddCollectionMembers(ClassBinding& b, const char* itemCls) {
  // The v argument is read by Key. When it carries a key, the key lookup is used, otherwise the
  // numeric index; either result is handed out under itemCls.
  b.Add<Coll>("Item", "v", [itemCls](Call& c, Coll& s) {
    const IndexKey k = c.Key(0);
    return L{c.HandOut(itemCls, k.isKey ? s.Item(k.key) : s.Item(k.index))};
  });
  b.Add<Coll>("Count", "", [](Call&, Coll& s) { return L{s.Count()}; });
  // The items of the enumeration go out together through HandOutAll, each under itemCls.
  b.Add<Coll>("NewEnum", "", [itemCls](Call& c, Coll& s) { return L{c.HandOutAll(itemCls, s.NewEnum())}; });
}

// The items of a channels collection are handed out as axroTraceChannel objects.
ClassBinding ChannelsBinding() {
  ClassBinding b(kChannels);
  AddCollectionMembers<axroTraceChannels>(b, kChannel);
  return b;
}

// A data set is a collection whose items are axroIQData, so every IQData member works on what Item
// returns.
ClassBinding DataSetBinding() {
  ClassBinding b(kDataSet);
  AddCollectionMembers<axroTraceDataSet>(b, kIQData);
  return b;
}

// DataSet hands out the channel's data set, whose items are then reached through DataSetBinding.
ClassBinding ChannelBinding() {
  ClassBinding b(kChannel);
  using T = axroTraceChannel;
  b.Add<T>("Name", "", [](Call&, T& s) { return L{QString::fromStdString(s.Name())}; });
  b.Add<T>("DataSet", "", [](Call& c, T& s) { return L{c.HandOut(kDataSet, s.DataSet())}; });
  return b;
}

// Converts a std::string result into a QString for the reply.
QString Text(const std::string& s) { return QString::fromStdString(s); }

// A trace set only leads on to its traces and parameters collections, each handed out under its
// own class.
ClassBinding TraceSetBinding() {
  ClassBinding b(kTraceSet);
  using T = axroTraceSet;
  b.Add<T>("Traces", "", [](Call& c, T& s) { return L{c.HandOut(kTraces, s.Traces())}; });
  b.Add<T>("Parameters", "", [](Call& c, T& s) { return L{c.HandOut(kParameters, s.Parameters())}; });
  return b;
}

ClassBinding TraceBinding() {
  ClassBinding b(kTrace);
  using T = axroTrace;
  b.Add<T>("Channels", "", [](Call& c, T& s) { return L{c.HandOut(kChannels, s.Channels())}; });
  b.Add<T>("Parameters", "", [](Call& c, T& s) { return L{c.HandOut(kParameters, s.Parameters())}; });
  b.Add<T>("TraceNumber", "", [](Call&, T& s) { return L{s.TraceNumber()}; });
  return b;
}

// Doubles and longs pass straight through; SweepValueList goes both ways as a double array.
ClassBinding ParameterBinding() {
  ClassBinding b(kParameter);
  using T = axroParameter;
  b.Add<T>("Name", "", [](Call&, T& s) { return L{Text(s.Name())}; });
  b.Add<T>("Dimension", "", [](Call&, T& s) { return L{Text(s.Dimension())}; });
  b.Add<T>("IsSweep", "", [](Call&, T& s) { return L{s.IsSweep()}; });
  b.Add<T>("MinValue", "", [](Call&, T& s) { return L{s.MinValue()}; });
  b.Add<T>("MaxValue", "", [](Call&, T& s) { return L{s.MaxValue()}; });
  b.Add<T>("CurrentValue", "", [](Call&, T& s) { return L{s.CurrentValue()}; });
  b.Add<T>("SetCurrentValue", "d", [](Call& c, T& s) { s.SetCurrentValue(c.Double(0)); return L{}; });
  b.Add<T>("StartValue", "", [](Call&, T& s) { return L{s.StartValue()}; });
  b.Add<T>("SetStartValue", "d", [](Call& c, T& s) { s.SetStartValue(c.Double(0)); return L{}; });
  b.Add<T>("StopValue", "", [](Call&, T& s) { return L{s.StopValue()}; });
  b.Add<T>("SetStopValue", "d", [](Call& c, T& s) { s.SetStopValue(c.Double(0)); return L{}; });
  b.Add<T>("Steps", "", [](Call&, T& s) { return L{s.Steps()}; });
  b.Add<T>("SetSteps", "i", [](Call& c, T& s) { s.SetSteps(c.Long(0)); return L{}; });
  // Takes no argument and replies with nothing.
  b.Add<T>("Update", "", [](Call&, T& s) { s.Update(); return L{}; });
  b.Add<T>("SweepType", "", [](Call&, T& s) { return L{s.SweepType()}; });
  b.Add<T>("SetSweepType", "i", [](Call& c, T& s) { s.SetSweepType(c.Long(0)); return L{}; });
  b.Add<T>("SweepValueList", "", [](Call&, T& s) { return L{Call::FromDoubles(s.SweepValueList())}; });
  b.Add<T>("SetSweepValueList", "ad", [](Call& c, T& s) { s.SetSweepValueList(c.Doubles(0)); return L{}; });
  return b;
}

ClassBinding CalibrationBinding() {
  ClassBinding b(kCalibration);
  using T = axroCalibration;
  b.Add<T>("Index", "", [](Call&, T& s) { return L{s.Index()}; });
  b.Add<T>("Caption", "", [](Call&, T& s) { return L{Text(s.Caption())}; });
  b.Add<T>("Complete", "", [](Call&, T& s) { return L{s.Complete()}; });
  return b;
}

// A binding made of the collection members alone, for collections that need nothing else.
template <class Coll>
ClassBinding CollectionBinding(const char* cls, const char* itemCls) {
  ClassBinding b(cls);
  AddCollectionMembers<Coll>(b, itemCls);
  return b;
}

}  // namespace

// Adds every binding, then the factory methods, which take no object. Each factory method creates
// a new object and hands it out to the caller, who then reaches it through the binding of the same
// class name.
void AddValueClasses(AutomationServer& server) {
  server.AddClass(IQBinding());
  server.AddClass(IQDataBinding());
  server.AddClass(ChannelsBinding());
  server.AddClass(ChannelBinding());
  server.AddClass(DataSetBinding());
  server.AddClass(TraceSetBinding());
  server.AddClass(CollectionBinding<axroTraces>(kTraces, kTrace));
  server.AddClass(TraceBinding());
  server.AddClass(CollectionBinding<axroParameters>(kParameters, kParameter));
  server.AddClass(ParameterBinding());
  server.AddClass(CollectionBinding<axroCalibrations>(kCalibrations, kCalibration));
  server.AddClass(CalibrationBinding());
  server.AddFactoryMethod("CreateIQ", [](Call& c) { return c.HandOut(kIQ, axroIQ::New()); });
  server.AddFactoryMethod("CreateIQData", [](Call& c) { return c.HandOut(kIQData, axroIQData::New()); });
  // axroTraceChannels is created with make_shared rather than through a New function like the
  // other two.
  server.AddFactoryMethod("CreateTraceChannels",
                          [](Call& c) { return c.HandOut(kChannels, std::make_shared<axroTraceChannels>()); });
}
