// The rectangle's derived edges and the 3-D rotation against its written-out matrix rows.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "plot/clsRectangle.h"
#include "plot/clsTransform3D.h"

namespace {

// π / 2 as a double; the quarter-turn cases still meet a 1e-15 tolerance because the cosine of
// this value is far below that.
constexpr double kHalfPi = 1.5707963267948966;

// Right and Bottom are Left + Width and Top + Height, and setting them changes only Width or
// Height. So a right edge at 40 with Left 100 gives Width 40 − 100 = −60, which CopyFrom keeps as
// it is. Reset zeroes all four fields.
TEST(Rectangle, DerivedEdgesAreNeverNormalised) {
  clsRectangle r;
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Width, 0);
  EXPECT_EQ(r.Top, 0);
  EXPECT_EQ(r.Height, 0);
  EXPECT_EQ(r.Right(), r.Left);
  EXPECT_EQ(r.Bottom(), r.Top);

  r.Left = 100;
  r.Top = 50;
  r.SetRight(40);  // left of Left
  r.SetBottom(80);
  EXPECT_EQ(r.Left, 100);
  EXPECT_EQ(r.Width, -60);
  EXPECT_EQ(r.Right(), 40);
  EXPECT_EQ(r.Top, 50);
  EXPECT_EQ(r.Height, 30);

  clsRectangle c;
  c.CopyFrom(r);
  EXPECT_EQ(c.Left, 100);
  EXPECT_EQ(c.Width, -60);
  EXPECT_EQ(c.Top, 50);
  EXPECT_EQ(c.Height, 30);

  r.Reset();
  EXPECT_EQ(r.Right(), 0);
  EXPECT_EQ(r.Bottom(), 0);
}

// The rows of Rx(phi) × Ry(theta) × Rz(psi) as written out for the class.
std::array<std::array<double, 3>, 3> Rows(double phi, double theta, double psi) {
  const double cf = std::cos(phi), sf = std::sin(phi), ct = std::cos(theta), st = std::sin(theta),
               cp = std::cos(psi), sp = std::sin(psi);
  // Because Rz stands rightmost in the product, a column vector is turned about z first, then
  // about y, then about x.
  return {{{ct * cp, -ct * sp, st},
           {cf * sp + sf * st * cp, cf * cp - sf * st * sp, -sf * ct},
           {sf * sp - cf * st * cp, sf * cp + cf * st * sp, cf * ct}}};
}

void ExpectRows(const clsTransform3D& t, double phi, double theta, double psi) {
  const auto rows = Rows(phi, theta, psi);
  // A point with three unequal nonzero components makes every matrix entry count in each
  // transformed coordinate.
  const double px = 0.3, py = -1.7, pz = 2.9;
  double x = px, y = py, z = pz;
  t.Transform(x, y, z);
  EXPECT_NEAR(x, rows[0][0] * px + rows[0][1] * py + rows[0][2] * pz, 1e-12);
  EXPECT_NEAR(y, rows[1][0] * px + rows[1][1] * py + rows[1][2] * pz, 1e-12);
  EXPECT_NEAR(z, rows[2][0] * px + rows[2][1] * py + rows[2][2] * pz, 1e-12);
  // Each unit vector gives one column: no translation anywhere.
  for (int c = 0; c < 3; ++c) {
    double v[3] = {0, 0, 0};
    v[c] = 1;
    t.Transform(v[0], v[1], v[2]);
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(v[r], rows[r][c], 1e-12) << "row " << r << " column " << c;
  }
}

TEST(Transform3D, MatchesTheWrittenOutRowsForRandomAngles) {
  // A fixed seed makes any failing set of angles repeat, and angles up to ±10 cover more than a
  // full turn.
  std::mt19937_64 rng(20261215);
  std::uniform_real_distribution<double> angle(-10, 10);
  for (int k = 0; k < 50; ++k) {
    const double phi = angle(rng), theta = angle(rng), psi = angle(rng);
    clsTransform3D byCall;
    byCall.SetRotation(phi, theta, psi);
    ExpectRows(byCall, phi, theta, psi);
    // The getters give back exactly the angles that were set, with no reduction into a single
    // turn.
    EXPECT_EQ(byCall.Phi(), phi);
    EXPECT_EQ(byCall.Theta(), theta);
    EXPECT_EQ(byCall.Psi(), psi);
    // Angle by angle, in an order other than the composition's.
    clsTransform3D bySets;
    // Setting the angles one at a time in another order must give the same rows, so the result
    // depends only on the three stored angles and not on the order of the calls.
    bySets.SetPsi(psi);
    bySets.SetPhi(phi);
    bySets.SetTheta(theta);
    ExpectRows(bySets, phi, theta, psi);
  }
}

// Each case turns one axis vector a quarter turn: phi takes y to z, psi takes x to y, and theta
// takes z to x. With phi and psi together, x first goes to y about z, then y goes to z about x.
TEST(Transform3D, QuarterTurns) {
  struct Case {
    const char* what;
    double phi, theta, psi;
    double in[3];
    double out[3];
  } cases[] = {
      {"identity", 0, 0, 0, {1.5, -2, 3}, {1.5, -2, 3}},
      {"phi only", kHalfPi, 0, 0, {0, 1, 0}, {0, 0, 1}},
      {"psi only", 0, 0, kHalfPi, {1, 0, 0}, {0, 1, 0}},
      {"theta only", 0, kHalfPi, 0, {0, 0, 1}, {1, 0, 0}},
      {"phi and psi: z first, then x", kHalfPi, 0, kHalfPi, {1, 0, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    clsTransform3D t;
    t.SetRotation(c.phi, c.theta, c.psi);
    double x = c.in[0], y = c.in[1], z = c.in[2];
    t.Transform(x, y, z);
    EXPECT_NEAR(x, c.out[0], 1e-15) << c.what;
    EXPECT_NEAR(y, c.out[1], 1e-15) << c.what;
    EXPECT_NEAR(z, c.out[2], 1e-15) << c.what;
  }
}

// Setting phi twice and then all three angles must match a single set exactly, so each set
// rebuilds the matrix from the angles instead of multiplying onto the current one.
TEST(Transform3D, RepeatedSetsDoNotAccumulate) {
  clsTransform3D once, twice;
  once.SetPhi(0.7);
  twice.SetPhi(0.7);
  twice.SetPhi(0.7);
  twice.SetRotation(0.7, 0, 0);
  double a[3] = {1, 2, 3}, b[3] = {1, 2, 3};
  once.Transform(a[0], a[1], a[2]);
  twice.Transform(b[0], b[1], b[2]);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], b[i]);
  // Back to 0 is the identity again.
  twice.SetPhi(0);
  double x = 1, y = 2, z = 3;
  twice.Transform(x, y, z);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(z, 3);
}

// The two-argument Transform must equal the three-argument one at z = 0, and each float TransformS
// must equal the double result rounded to float.
TEST(Transform3D, WithoutDepthRotatesAsAtZero) {
  clsTransform3D t;
  t.SetRotation(0.4, -1.1, 2.3);
  double x = 2, y = -3;
  t.Transform(x, y);
  double x3 = 2, y3 = -3, z3 = 0;
  t.Transform(x3, y3, z3);
  EXPECT_EQ(x, x3);
  EXPECT_EQ(y, y3);

  float fx = 2, fy = -3, fz = 0;
  t.TransformS(fx, fy, fz);
  EXPECT_EQ(fx, static_cast<float>(x3));
  EXPECT_EQ(fy, static_cast<float>(y3));
  EXPECT_EQ(fz, static_cast<float>(z3));
  float gx = 2, gy = -3;
  t.TransformS(gx, gy);
  EXPECT_EQ(gx, fx);
  EXPECT_EQ(gy, fy);
}

// Project scales x and y by 10 / z: depth 10 keeps the point, 5 doubles it, −10 negates it, and
// depth 0 leaves it unchanged.
TEST(Transform3D, ProjectDividesByDepthOverTen) {
  struct Case {
    double z, x, y;
  } cases[] = {{10, 3, -4}, {5, 6, -8}, {-10, -3, 4}, {0, 3, -4}};
  clsTransform3D t;
  for (const Case& c : cases) {
    double x = 3, y = -4;
    t.Project(x, y, c.z);
    EXPECT_EQ(x, c.x) << "z " << c.z;
    EXPECT_EQ(y, c.y) << "z " << c.z;
  }
}

}  // namespace
