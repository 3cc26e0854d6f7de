/*
 * Checks ServiceKeys, whose Match compares a received word with each keyword scrambled by the
 * configured constant and names the function it belongs to, or None. An empty keyword leaves its
 * function off, refused settings keep the earlier ones, and LoadSettings reads the [Service]
 * section of the settings file named by IniFileName.
 */
#include <gtest/gtest.h>

#include "foundation/modMain.h"
#include "instrument/ServiceKeys.h"
#include "platform/Error.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/ScopedOptions.h"
#include "tests/support/TempDir.h"

namespace {

TEST(ServiceKeys, OffUntilKeywordsAreConfigured) {
  ServiceKeys keys;
  EXPECT_FALSE(keys.Enabled());
  EXPECT_EQ(keys.Match(""), ServiceKeys::None);
  EXPECT_EQ(keys.Match("anything"), ServiceKeys::None);
  keys.Configure(0x5A, "", "", "");
  EXPECT_FALSE(keys.Enabled());
  // An empty keyword never matches, not even the scrambled empty word.
  EXPECT_EQ(keys.Match(keys.Scramble("")), ServiceKeys::None);
}

TEST(ServiceKeys, MatchesTheScrambledFirstWordOnly) {
  ServiceKeys keys;
  keys.Configure(0x21, "temps", "", "boot");
  EXPECT_TRUE(keys.Enabled());
  EXPECT_EQ(keys.Constant(), 0x21);
  EXPECT_EQ(keys.ScrambledKeyword(ServiceKeys::Temperatures), "UDLQR");  // each byte ^ 0x21
  EXPECT_EQ(keys.Match("UDLQR"), ServiceKeys::Temperatures);
  EXPECT_EQ(keys.Match(keys.Scramble("boot")), ServiceKeys::Reboot);
  // Only the scrambled form matches; the plain keyword and a different case do not.
  EXPECT_EQ(keys.Match("temps"), ServiceKeys::None);                 // plain text is not accepted
  EXPECT_EQ(keys.Match(keys.Scramble("TEMPS")), ServiceKeys::None);  // with case
  EXPECT_EQ(keys.Match(keys.Scramble("")), ServiceKeys::None);       // the switched-off self test
  EXPECT_EQ(keys.ScrambledKeyword(ServiceKeys::SelfTest), "");
}

TEST(ServiceKeys, BadSettingsAreRefusedAndChangeNothing) {
  ServiceKeys keys;
  // A valid setting first, so each refused case can be checked against it afterwards.
  keys.Configure(7, "a", "b", "c");
  struct Case {
    const char* what;
    int32_t constant;
    const char *t, *s, *r;
    int32_t error;
  } cases[] = {{"constant too large", 256, "x", "y", "z", RtErr::Overflow},
               {"negative constant", -1, "x", "y", "z", RtErr::Overflow},
               {"keyword with a blank", 1, "x y", "y", "z", RtErr::InvalidCall},
               {"keyword twice", 1, "x", "y", "x", RtErr::InvalidCall}};
  // A constant outside 0..255 raises Overflow; a keyword with a blank, or one used twice, raises
  // InvalidCall.
  for (const Case& c : cases) {
    try {
      keys.Configure(c.constant, c.t, c.s, c.r);
      ADD_FAILURE() << c.what;
    } catch (const Error& e) {
      EXPECT_EQ(e.Number, c.error) << c.what;
    }
    EXPECT_EQ(keys.Constant(), 7) << c.what;
    EXPECT_EQ(keys.Match(keys.Scramble("c")), ServiceKeys::Reboot) << c.what;
  }
}

TEST(ServiceKeys, ReadFromTheSettingsFile) {
  TempDir dir;
  FakeHooks hooks;
  ScopedOptions options(true);
  const std::string saved = IniFileName;
  // 33 is 0x21, so the scrambled temperatures keyword is the same as the one configured by hand
  // above.
  IniFileName = dir.Write("Torvan.ini", "[Service]\nConstant=33\nTemperatures=temps\nReboot=boot\n");
  ServiceKeys keys;
  keys.LoadSettings();
  EXPECT_EQ(keys.Constant(), 33);
  EXPECT_EQ(keys.ScrambledKeyword(ServiceKeys::Temperatures), "UDLQR");
  EXPECT_EQ(keys.Match(keys.Scramble("boot")), ServiceKeys::Reboot);
  EXPECT_EQ(keys.ScrambledKeyword(ServiceKeys::SelfTest), "");

  // An entry that cannot be used leaves every function off, and says why in the debug log.
  dir.Write("Torvan.ini", "[Service]\nConstant=300\nTemperatures=temps\n");
  // Unlike a refused Configure, a bad file entry does not keep the earlier keys: after this load
  // no function is on.
  keys.LoadSettings();
  EXPECT_FALSE(keys.Enabled());
  ASSERT_FALSE(hooks.debugLines.empty());
  EXPECT_NE(hooks.debugLines.back().find("ServiceKeys.LoadSettings"), std::string::npos);
  // No section: off, and nothing to say.
  dir.Write("Torvan.ini", "[Options]\n");
  hooks.debugLines.clear();
  // Without a [Service] section the keys are off and nothing is logged.
  keys.LoadSettings();
  EXPECT_FALSE(keys.Enabled());
  EXPECT_TRUE(hooks.debugLines.empty());
  IniFileName = saved;
}

}  // namespace
