// The automation's complex array: sizing, the three arrays against Size, single values, copies,
// values as objects, and the errors of indexes and missing objects.
#include <gtest/gtest.h>

#include <vector>

#include "automation/axroIQData.h"
#include "data/clsIQData.h"
#include "platform/Error.h"
#include "tests/support/ErrorOf.h"

namespace {

using Doubles = std::vector<double>;

// An object with the points given, P = 100, 200, ...
axroIQData::Ptr Points(const std::vector<std::pair<double, double>>& pts) {
  auto d = axroIQData::New();
  Doubles i, q, p;
  for (size_t k = 0; k < pts.size(); ++k) {
    i.push_back(pts[k].first);
    q.push_back(pts[k].second);
    p.push_back(100.0 * static_cast<double>(k + 1));
  }
  d->SetIValues(i);
  d->SetQValues(q);
  d->SetPValues(p);
  return d;
}

TEST(AutomationIQData, ANewObjectIsEmpty) {
  axroIQData d;
  EXPECT_EQ(d.Name(), "");
  EXPECT_EQ(d.Size(), 0);
  EXPECT_EQ(d.PLower(), 0);
  EXPECT_EQ(d.PUpper(), 0);
  // amp starts with one element, so finding it empty afterwards shows that GetAmpValues replaces
  // the caller's contents and does not merely append to them.
  Doubles amp{7};
  d.GetAmpValues(amp);
  EXPECT_TRUE(amp.empty());
  Doubles swr{1, 2}, fl{3};
  // With no points, GetSWR and GetFL leave their outputs exactly as given, unlike GetAmpValues,
  // which empties its output.
  d.GetSWR(swr);
  d.GetFL(fl);
  EXPECT_EQ(swr, (Doubles{1, 2}));  // left as the caller passed them
  EXPECT_EQ(fl, (Doubles{3}));
  EXPECT_EQ(d.Zero()->Size(), 0);
  EXPECT_TRUE(d.Values().empty());
}

TEST(AutomationIQData, Sizing) {
  auto d = Points({{1, 2}, {3, 4}});
  // A negative size is ignored: Size stays 2 and the arrays keep their values.
  d->SetSize(-1);
  EXPECT_EQ(d->Size(), 2);
  EXPECT_EQ(d->IValues(), (Doubles{1, 3}));

  // SetSize does not keep values: growing from 2 to 3 leaves three zeros in every array, P
  // included.
  d->SetSize(3);
  EXPECT_EQ(d->Size(), 3);
  EXPECT_EQ(d->IValues(), (Doubles{0, 0, 0}));
  EXPECT_EQ(d->QValues(), (Doubles{0, 0, 0}));
  EXPECT_EQ(d->PValues(), (Doubles{0, 0, 0}));

  auto e = Points({{1, 2}, {3, 4}, {5, 6}});
  // SetSizePreserve keeps the old values and pads with zeros when growing, and cuts the tail when
  // shrinking (5 to 2 below).
  e->SetSizePreserve(5);
  EXPECT_EQ(e->Size(), 5);
  EXPECT_EQ(e->IValues(), (Doubles{1, 3, 5, 0, 0}));
  EXPECT_EQ(e->QValues(), (Doubles{2, 4, 6, 0, 0}));
  EXPECT_EQ(e->PValues(), (Doubles{100, 200, 300, 0, 0}));
  e->SetSizePreserve(2);
  EXPECT_EQ(e->QValues(), (Doubles{2, 4}));
  e->SetSizePreserve(-3);
  EXPECT_EQ(e->Size(), 2);

  // Size 0 empties all three arrays rather than leaving stale values behind.
  e->SetSize(0);
  EXPECT_EQ(e->Size(), 0);
  EXPECT_TRUE(e->IValues().empty());
  EXPECT_TRUE(e->QValues().empty());
  EXPECT_TRUE(e->PValues().empty());
}

TEST(AutomationIQData, CountsBeyondTheLimitRaiseOutOfMemoryAndChangeNothing) {
  auto d = Points({{1, 2}, {3, 4}});
  d->SetName("Kept");
  const int32_t limit = axroIQData::kMaxPoints;
  std::string source;
  // The raised error names the property "axroIQData.Size", not the SetSize method.
  EXPECT_EQ(ErrorOf([&] { d->SetSize(limit + 1); }, &source), RtErr::OutOfMemory);
  EXPECT_EQ(source, "axroIQData.Size");
  // INT32_MAX must be refused like any other count over the limit.
  EXPECT_EQ(ErrorOf([&] { d->SetSizePreserve(INT32_MAX); }), RtErr::OutOfMemory);
  EXPECT_EQ(ErrorOf([&] { d->CreateIQData(0, 1, 1, 1, limit + 1); }), RtErr::OutOfMemory);
  // None of the three refused calls changed the size or the arrays.
  EXPECT_EQ(d->Size(), 2);
  EXPECT_EQ(d->IValues(), (Doubles{1, 3}));
  EXPECT_EQ(d->PValues(), (Doubles{100, 200}));
  // The limit itself is accepted.
  d->SetSizePreserve(limit);
  EXPECT_EQ(d->Size(), limit);
  // Growing with preserve to the limit still keeps the old value I[1] = 3.
  EXPECT_EQ(d->IValue(1), 3);
}

TEST(AutomationIQData, ArraysSetTheSizeOneByOne) {
  axroIQData d;
  // Each array setter sets Size to that array's length only; Q and P stay empty, so the arrays can
  // differ in length from Size.
  d.SetIValues({1, 2, 3, 4});
  EXPECT_EQ(d.Size(), 4);
  EXPECT_TRUE(d.QValues().empty());
  EXPECT_TRUE(d.PValues().empty());
  Doubles amp;
  std::string source;
  // With Size 4 but Q empty, amplitudes would need Q values that are not there, so the call raises
  // instead of reading past the array.
  EXPECT_EQ(ErrorOf([&] { d.GetAmpValues(amp); }, &source), RtErr::SubscriptOutOfRange);
  EXPECT_EQ(source, "axroIQData.GetAmpValues");
  // PUpper reads P at Size - 1, and P is empty here.
  EXPECT_EQ(ErrorOf([&] { d.PUpper(); }), RtErr::SubscriptOutOfRange);

  auto five = Points({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
  five->SetPValues({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_EQ(five->Size(), 10);
  EXPECT_EQ(five->PUpper(), 9);  // by Size
  EXPECT_EQ(ErrorOf([&] { five->GetAmpValuesDb(amp); }), RtErr::SubscriptOutOfRange);
  // Getters hand out copies.
  Doubles i;
  five->GetIValues(i);
  // Changing the copy leaves the object's I[0] at 1.
  i[0] = 99;
  EXPECT_EQ(five->IValue(0), 1);
}

TEST(AutomationIQData, SingleValuesIndexTheArrays) {
  auto d = Points({{1, 2}, {3, 4}, {5, 6}});
  // PLower is P[0] = 100 and PUpper is P[Size - 1] = 300 for the three points built by Points.
  EXPECT_EQ(d->PLower(), 100);
  EXPECT_EQ(d->PUpper(), 300);
  d->SetQValue(2, -7);
  d->SetPValue(0, 1e9);
  EXPECT_EQ(d->QValue(2), -7);
  EXPECT_EQ(d->PValue(0), 1e9);
  // Value(1) builds a new complex value from I[1] and Q[1].
  const auto v = d->Value(1);
  EXPECT_EQ(v->IVal, 3);
  EXPECT_EQ(v->QVal, 4);
  axroIQ w(8, 9);
  d->SetValue(0, &w);
  EXPECT_EQ(d->IValue(0), 8);
  EXPECT_EQ(d->QValue(0), 9);
  // A null object zeroes the point instead of raising, unlike SetValues below.
  d->SetValue(0, nullptr);
  EXPECT_EQ(d->IValue(0), 0);
  EXPECT_EQ(d->QValue(0), 0);
  // -1 and 3 bracket the valid range 0..2 for Size 3; every indexed getter and setter refuses
  // both.
  for (int32_t bad : {-1, 3}) {
    EXPECT_EQ(ErrorOf([&] { d->IValue(bad); }), RtErr::SubscriptOutOfRange) << bad;
    EXPECT_EQ(ErrorOf([&] { d->SetQValue(bad, 1); }), RtErr::SubscriptOutOfRange) << bad;
    EXPECT_EQ(ErrorOf([&] { d->PValue(bad); }), RtErr::SubscriptOutOfRange) << bad;
    EXPECT_EQ(ErrorOf([&] { d->Value(bad); }), RtErr::SubscriptOutOfRange) << bad;
    EXPECT_EQ(ErrorOf([&] { d->AmpValue(bad); }), RtErr::SubscriptOutOfRange) << bad;
  }
}

TEST(AutomationIQData, AllValues) {
  auto d = Points({{1, 2}, {3, 4}});
  axroIQ w(5, -5);
  d->SetValuesAll(&w);
  EXPECT_EQ(d->IValues(), (Doubles{5, 5}));
  EXPECT_EQ(d->QValues(), (Doubles{-5, -5}));
  EXPECT_EQ(d->PValues(), (Doubles{100, 200}));
  // A null object zeroes every array, P included, and keeps Size at 2.
  d->SetValuesAll(nullptr);
  EXPECT_EQ(d->Size(), 2);
  EXPECT_EQ(d->IValues(), (Doubles{0, 0}));
  EXPECT_EQ(d->PValues(), (Doubles{0, 0}));
}

TEST(AutomationIQData, ValuesAsObjects) {
  axroIQData d;
  axroIQData::IQArray vals{axroIQ::New(1, 2), axroIQ::New(3, 4)};
  d.SetPValues({7, 8, 9});
  // SetValues sets Size to the array's length, so the three P values set before become two zeros.
  d.SetValues(vals);
  EXPECT_EQ(d.Size(), 2);
  EXPECT_EQ(d.IValues(), (Doubles{1, 3}));
  EXPECT_EQ(d.QValues(), (Doubles{2, 4}));
  EXPECT_EQ(d.PValues(), (Doubles{0, 0}));
  vals[0]->IVal = 50;  // no reference kept
  EXPECT_EQ(d.IValue(0), 1);

  // out starts with one element; GetValues replaces it with Size new objects.
  axroIQData::IQArray out{axroIQ::New()};
  d.GetValues(out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1]->QVal, 4);
  // The returned objects are fresh, not the ones that were passed in.
  EXPECT_NE(out[0], vals[0]);

  // An element without an object stops the call; the points before it are set.
  axroIQData::IQArray gap{axroIQ::New(6, 6), nullptr, axroIQ::New(7, 7)};
  std::string source;
  // The call fails at element 1, after Size was set to 3 and the arrays were zeroed; only I[0] = 6
  // was copied.
  EXPECT_EQ(ErrorOf([&] { d.SetValues(gap); }, &source), RtErr::ObjectNotSet);
  EXPECT_EQ(source, "axroIQData.SetValues");
  EXPECT_EQ(d.Size(), 3);
  EXPECT_EQ(d.IValues(), (Doubles{6, 0, 0}));
}

TEST(AutomationIQData, Copies) {
  axroIQData d;
  d.SetName("Return");
  d.SetIValues({1, 2, 3});
  d.SetQValues({4, 5});  // Size 2 now, I keeps three values
  d.SetPValues({6, 7});
  auto c = d.GetCopy();
  EXPECT_EQ(c->Name(), "Return");
  EXPECT_EQ(c->Size(), 2);
  EXPECT_EQ(c->IValues(), (Doubles{1, 2, 3}));
  EXPECT_EQ(c->QValues(), (Doubles{4, 5}));
  EXPECT_EQ(c->PValues(), (Doubles{6, 7}));
  c->SetIValue(0, 9);
  EXPECT_EQ(d.IValue(0), 1);
  // Copying from itself must not clear the arrays before reading them.
  d.CopyFrom(&d);
  EXPECT_EQ(d.IValues(), (Doubles{1, 2, 3}));
  EXPECT_EQ(ErrorOf([&] { d.CopyFrom(nullptr); }), RtErr::ObjectNotSet);

  // From an internal array: I and Q from it, P and Size from the parameter values, name kept.
  clsIQData internal;
  internal.SetIValues({0.5, 0.25, 0.125});
  internal.SetQValues({-1, -2, -3});
  axroIQData e;
  e.SetName("CalOpen");
  e.CopyFromIQData(internal, {1e6, 2e6, 3e6});
  EXPECT_EQ(e.Name(), "CalOpen");
  EXPECT_EQ(e.Size(), 3);
  EXPECT_EQ(e.IValues(), (Doubles{0.5, 0.25, 0.125}));
  EXPECT_EQ(e.QValues(), (Doubles{-1, -2, -3}));
  EXPECT_EQ(e.PLower(), 1e6);
  EXPECT_EQ(e.PUpper(), 3e6);
  e.CopyFromIQData(internal, {1e6, 2e6});
  EXPECT_EQ(e.Size(), 2);
  EXPECT_EQ(e.IValues().size(), 3u);
}

TEST(AutomationIQData, CreateIQData) {
  axroIQData d;
  // From PMin 0 to PMax 10, with every point I = 1, Q = 0 and 11 points.
  d.CreateIQData(0, 10, 1, 0, 11);
  ASSERT_EQ(d.Size(), 11);
  // P by accumulation, bit for bit.
  double p = 0;
  // The step is (PMax - PMin) / (count - 1) = 10 / 10 = 1.
  const double step = (10.0 - 0.0) / 10;
  for (int32_t k = 0; k < 11; ++k) {
    EXPECT_EQ(d.PValue(k), p) << k;
    p += step;
    EXPECT_EQ(d.IValue(k), 1);
    EXPECT_EQ(d.QValue(k), 0);
  }
  // Tenths do not add up exactly: the stored values are the accumulated ones, short of PMax.
  d.CreateIQData(0, 1, 0.5, -0.5, 11);
  double acc = 0;
  for (int32_t k = 0; k < 11; ++k) {
    ASSERT_EQ(d.PValue(k), acc) << k;
    acc += 0.1;
  }
  EXPECT_NE(d.PUpper(), 1.0);
  EXPECT_NEAR(d.PUpper(), 1.0, 1e-15);

  // A single point holds PMin = 5, so PMax plays no part.
  d.CreateIQData(5, 9, 2, 3, 1);
  EXPECT_EQ(d.Size(), 1);
  EXPECT_EQ(d.PValues(), (Doubles{5}));
  EXPECT_EQ(d.IValue(0), 2);
  // A negative count works on the present Size.
  d.CreateIQData(7, 9, 4, 4, -1);
  EXPECT_EQ(d.Size(), 1);
  EXPECT_EQ(d.PValues(), (Doubles{7}));
  EXPECT_EQ(d.QValue(0), 4);
  // Count 0 empties the arrays.
  d.CreateIQData(7, 9, 4, 4, 0);
  EXPECT_EQ(d.Size(), 0);
  EXPECT_TRUE(d.PValues().empty());
}

}  // namespace
