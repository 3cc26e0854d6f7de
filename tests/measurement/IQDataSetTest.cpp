// The IQ data set: one- and two-port fills with their own copies, copies of the set, the
// conversion rule, and the lookups that raise and those that do not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measurement/clsIQDataSet.h"
#include "tests/support/ErrorOf.h"

namespace {

// Builds a two-point IQ trace at 1 and 2 MHz with the values (a, -a) and (2a, a). IValue(0)
// therefore reads back a, which tells the traces apart, and the name shows whether the set renames
// its copy.
clsIQData::Ptr Trace(const std::string& name, double a) {
  auto d = std::make_shared<clsIQData>();
  d->SetName(name);
  d->SetFValues({1e6, 2e6});
  d->SetValues({clsIQ(a, -a), clsIQ(2 * a, a)});
  return d;
}

// Names of the set's traces, in stored order.
std::vector<std::string> Names(const clsIQDataSet& s) {
  std::vector<std::string> out;
  for (const clsIQData::Ptr& t : s.IQDataSet()) out.push_back(t->Name());
  return out;
}

using Names_t = std::vector<std::string>;

TEST(IQDataSet, OnePortFillHoldsItsOwnCopies) {
  clsIQDataSet s;
  std::optional<clsIQ> z0 = clsIQ(50, 0);
  clsIQData::Ptr p = Trace("anything", 0.25);
  // The one-port fill stores copies of both the impedance and the trace and renames the trace to
  // P11; the type is stored exactly as given.
  s.SetDataSet1Port(3, z0, p);
  EXPECT_EQ(s.DataSetType(), 3);
  EXPECT_EQ(Names(s), Names_t{"P11"});
  EXPECT_FALSE(s.Z02());
  ASSERT_TRUE(s.Z01());
  // The caller's objects change afterwards; the set does not.
  z0->IVal = 75;
  p->SetIValue(0, 9);
  p->SetName("changed");
  EXPECT_EQ(s.Z01()->IVal, 50);
  EXPECT_NE(s.P11(), p);
  EXPECT_EQ(s.P11()->Name(), "P11");
  EXPECT_EQ(s.P11()->IValue(0), 0.25);
  EXPECT_EQ(p->Name(), "changed");
}

TEST(IQDataSet, TwoPortFillReplacesEverythingInOrder) {
  clsIQDataSet s;
  s.SetDataSet1Port(1, clsIQ(50, 0), Trace("x", 1));
  // The second fill replaces the earlier one-port contents completely rather than adding to them.
  s.SetDataSet2Port(2, clsIQ(50, 0), clsIQ(75, 1), Trace("a", 0.11), Trace("b", 0.21), Trace("c", 0.12),
                    Trace("d", 0.22));
  s.SetDataSet2Port(4, clsIQ(25, 0), clsIQ(35, 0), Trace("a", 1.1), Trace("b", 2.1), Trace("c", 1.2),
                    Trace("d", 2.2));
  // The traces are stored in argument order and named P11, P21, P12, P22, so the second argument
  // ("b", 2.1) becomes P21.
  EXPECT_EQ(Names(s), (Names_t{"P11", "P21", "P12", "P22"}));
  EXPECT_EQ(s.IQDataSet().Count(), 4);
  EXPECT_EQ(s.DataSetType(), 4);
  EXPECT_EQ(s.Z01()->IVal, 25);
  EXPECT_EQ(s.Z02()->IVal, 35);
  EXPECT_EQ(s.P11()->IValue(0), 1.1);
  EXPECT_EQ(s.P21()->IValue(0), 2.1);
  EXPECT_EQ(s.P12()->IValue(0), 1.2);
  EXPECT_EQ(s.P22()->IValue(0), 2.2);
  // Lookups by position and name; absent ones give none without an error.
  EXPECT_EQ(s.IQData(2), s.P21());
  // Name lookup ignores letter case. Positions run from 1 to 4, so 0 and 5, like the unknown name,
  // give nothing.
  EXPECT_EQ(s.IQData("p12"), s.P12());
  EXPECT_FALSE(s.IQData("P33"));
  EXPECT_FALSE(s.IQData(0));
  EXPECT_FALSE(s.IQData(5));
}

// Any missing impedance or trace raises ObjectNotSet, with the source named, before anything is
// stored, so the earlier one-port contents survive.
TEST(IQDataSet, AMissingArgumentRaisesAndChangesNothing) {
  clsIQDataSet s;
  s.SetDataSet1Port(1, clsIQ(50, 0), Trace("x", 1));
  std::string source;
  EXPECT_EQ(ErrorOf([&] { s.SetDataSet1Port(2, std::nullopt, Trace("x", 2)); }, &source), RtErr::ObjectNotSet);
  EXPECT_EQ(source, "clsIQDataSet.SetDataSet1Port");
  EXPECT_EQ(ErrorOf([&] { s.SetDataSet1Port(2, clsIQ(1, 0), nullptr); }), RtErr::ObjectNotSet);
  EXPECT_EQ(ErrorOf([&] {
              s.SetDataSet2Port(2, clsIQ(1, 0), clsIQ(1, 0), Trace("a", 1), nullptr, Trace("c", 1), Trace("d", 1));
            }),
            RtErr::ObjectNotSet);
  EXPECT_EQ(ErrorOf([&] {
              s.SetDataSet2Port(2, clsIQ(1, 0), std::nullopt, Trace("a", 1), Trace("b", 1), Trace("c", 1),
                                Trace("d", 1));
            }),
            RtErr::ObjectNotSet);
  EXPECT_EQ(s.DataSetType(), 1);
  EXPECT_EQ(Names(s), Names_t{"P11"});
  EXPECT_EQ(s.Z01()->IVal, 50);
}

TEST(IQDataSet, MissingParametersRaise) {
  clsIQDataSet one;
  one.SetDataSet1Port(1, clsIQ(50, 0), Trace("x", 1));
  EXPECT_NO_THROW(one.P11());
  struct Case {
    const char* name;
    // A pointer to a member function lets one loop call each two-port getter.
    clsIQData::Ptr (clsIQDataSet::*get)() const;
  };
  for (const Case c : {Case{"P21", &clsIQDataSet::P21}, Case{"P12", &clsIQDataSet::P12},
                       Case{"P22", &clsIQDataSet::P22}}) {
    std::string source;
    // On a one-port set the two-port getters raise InvalidCall, naming themselves as the source.
    // P11 on an empty set raises as well.
    EXPECT_EQ(ErrorOf([&] { (one.*c.get)(); }, &source), RtErr::InvalidCall) << c.name;
    EXPECT_EQ(source, std::string("clsIQDataSet.") + c.name);
  }
  EXPECT_EQ(ErrorOf([] { clsIQDataSet().P11(); }), RtErr::InvalidCall);
}

TEST(IQDataSet, CopiesAreIndependent) {
  clsIQDataSet one;
  one.SetDataSet1Port(5, clsIQ(50, 2), Trace("x", 0.5));
  const clsIQDataSet::Ptr c = one.GetCopy();
  EXPECT_EQ(c->DataSetType(), 5);
  EXPECT_FALSE(c->Z02());
  EXPECT_EQ(c->Z01()->QVal, 2);
  EXPECT_EQ(Names(*c), Names_t{"P11"});
  EXPECT_NE(c->P11(), one.P11());
  EXPECT_EQ(c->P11()->Values()[1].IVal, 1.0);
  // Changing the copy's trace leaves the original at 0.5, which shows the traces were copied
  // rather than shared.
  c->P11()->SetIValue(0, 7);
  EXPECT_EQ(one.P11()->IValue(0), 0.5);

  clsIQDataSet two;
  two.SetDataSet2Port(6, clsIQ(50, 0), clsIQ(60, 0), Trace("a", 1), Trace("b", 2), Trace("c", 3), Trace("d", 4));
  const clsIQDataSet::Ptr d = two.GetCopy();
  EXPECT_EQ(Names(*d), (Names_t{"P11", "P21", "P12", "P22"}));
  EXPECT_EQ(d->Z02()->IVal, 60);
  EXPECT_EQ(d->P22()->IValue(0), 4);
  for (int32_t k = 1; k <= 4; ++k) EXPECT_NE(d->IQData(k), two.IQData(k));
}

// Convert never returns null. It returns a copy only when the target type equals the set's own
// type and lies between 1 and 6; otherwise it returns an empty set of type 0 with no impedances.
TEST(IQDataSet, ConvertCopiesOnlyToItsOwnType) {
  // (set type, target type) -> a copy or an empty set.
  for (int32_t from = 0; from <= 7; ++from) {
    for (int32_t to = 0; to <= 7; ++to) {
      SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
      clsIQDataSet s;
      s.SetDataSet2Port(from, clsIQ(50, 0), clsIQ(50, 0), Trace("a", 1), Trace("b", 2), Trace("c", 3),
                        Trace("d", 4));
      const clsIQDataSet::Ptr r = s.Convert(to);
      ASSERT_TRUE(r);
      // For example, 3 to 3 gives a copy, while 3 to 4, 0 to 0 and 7 to 7 give an empty set.
      const bool copy = from >= 1 && from <= 6 && from == to;
      if (copy) {
        EXPECT_EQ(r->DataSetType(), from);
        EXPECT_EQ(Names(*r), (Names_t{"P11", "P21", "P12", "P22"}));
        EXPECT_NE(r->P11(), s.P11());
        EXPECT_EQ(r->P12()->IValue(0), 3);
      } else {
        EXPECT_EQ(r->DataSetType(), 0);
        EXPECT_EQ(r->IQDataSet().Count(), 0);
        EXPECT_FALSE(r->Z01());
        EXPECT_FALSE(r->Z02());
      }
    }
  }
}

}  // namespace
