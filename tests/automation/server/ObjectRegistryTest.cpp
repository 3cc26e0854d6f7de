/*
 * Checks how ObjectRegistry hands objects to bus clients: one path per object, numbered per class
 * from 0 under /org/torvan/Torvan, and one hold per HandOut call by each client name. Release
 * drops one hold, and an object stays alive while any hold, a client's or the program's, remains.
 * Failed look-ups and releases throw Error, 91 where nothing is held and 97 where the path names
 * no object of the asked class.
 */
#include <memory>

#include <gtest/gtest.h>

#include "automation/axroIQ.h"
#include "automation/axroIQData.h"
#include "automation/server/ObjectRegistry.h"

namespace {

// Gives the Number of the Error f throws, or 0 when f returns; other exceptions pass through.
int32_t NumberOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.Number;
  }
  return 0;
}

TEST(ObjectRegistry, OnePathPerObjectAndOneHoldPerHandOut) {
  ObjectRegistry reg;
  auto a = axroIQ::New(1, 2);
  const std::string p = reg.HandOut("axroIQ", a, ":1.5");
  EXPECT_EQ(p, "/org/torvan/Torvan/axroIQ/0");
  EXPECT_EQ(reg.HandOut("axroIQ", a, ":1.5"), p);
  EXPECT_EQ(reg.HandOut("axroIQ", axroIQ::New(), ":1.5"), "/org/torvan/Torvan/axroIQ/1");
  EXPECT_EQ(reg.HandOut("axroIQData", axroIQData::New(), ":1.5"), "/org/torvan/Torvan/axroIQData/0");
  // A null object gets "/" and adds no hold: ClientHolds is 4, two for a and one each for the
  // other two objects.
  EXPECT_EQ(reg.HandOut<axroIQ>("axroIQ", nullptr, ":1.5"), "/");
  EXPECT_EQ(reg.ClientHolds(), 4);
  std::weak_ptr<axroIQ> weak = a;
  a.reset();
  reg.Release(p, ":1.5", "t");
  EXPECT_FALSE(weak.expired()) << "one hold is left";
  EXPECT_EQ(reg.Find<axroIQ>(p, "axroIQ", "t")->QVal, 2);
  reg.Release(p, ":1.5", "t");
  EXPECT_TRUE(weak.expired());
  // Left are the second axroIQ and the axroIQData.
  EXPECT_EQ(reg.ClientHolds(), 2);
}

TEST(ObjectRegistry, LookUpsFailAsTheRunTimeDoes) {
  ObjectRegistry reg;
  const std::string iq = reg.HandOut("axroIQ", axroIQ::New(), ":1.5");
  const std::string data = reg.HandOut("axroIQData", axroIQData::New(), ":1.5");
  struct Case {
    const char* what;
    std::string path;
    int32_t number;
  } cases[] = {
      {"nothing", "/", 91},
      {"another class", data, 97},
      {"never handed out", "/org/torvan/Torvan/axroIQ/7", 97},
      {"not a number", "/org/torvan/Torvan/axroIQ/x", 97},
      {"outside the tree", "/org/other/axroIQ/0", 97},
      {"the root", "/org/torvan/Torvan", 97},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NumberOf([&] { reg.Find<axroIQ>(c.path, "axroIQ", "t"); }), c.number) << c.what;
  // FindOrNone answers "/" with nullptr where Find throws 91.
  EXPECT_EQ(reg.FindOrNone<axroIQ>("/", "axroIQ", "t"), nullptr);
  reg.Release(iq, ":1.5", "t");
  EXPECT_EQ(NumberOf([&] { reg.Find<axroIQ>(iq, "axroIQ", "t"); }), 91) << "released";
  EXPECT_EQ(NumberOf([&] { reg.Release(iq, ":1.5", "t"); }), 91);
  EXPECT_EQ(NumberOf([&] { reg.Release(data, ":1.9", "t"); }), 91) << "another client's hold";
}

TEST(ObjectRegistry, NothingHeldOnceTheLastClientHoldGoes) {
  ObjectRegistry reg;
  int raised = 0;
  auto sub = reg.NothingHeld.Subscribe([&] { ++raised; });
  auto shared = axroIQ::New();
  reg.HoldByProgram("axroIQ", shared);
  reg.HandOut("axroIQ", shared, ":1.1");
  reg.HandOut("axroIQ", shared, ":1.2");
  reg.HandOut("axroIQData", axroIQData::New(), ":1.1");
  reg.DropClient(":1.7");
  EXPECT_EQ(raised, 0);
  // Dropping :1.1 frees its axroIQData and one hold on shared; :1.2 still holds shared, so
  // NothingHeld stays quiet.
  reg.DropClient(":1.1");
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(reg.Count(), 1u);
  reg.DropClient(":1.2");
  EXPECT_EQ(raised, 1);
  // The program's hold keeps the object.
  EXPECT_EQ(reg.Count(), 1u);
  EXPECT_EQ(reg.ClientHolds(), 0);
}

}  // namespace
