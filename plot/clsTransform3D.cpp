/*
 * Holds three rotation angles and the 4×4 matrix built from them, and turns points through that
 * matrix. Each setter stores its angle and calls RebuildMatrix, which resets to the identity and
 * multiplies in the x, y and z rotations through ApplyRotations. The Transform and TransformS
 * overloads only read the matrix. Project scales by the fixed projection distance.
 */
#include "plot/clsTransform3D.h"

#include <cmath>

clsTransform3D::clsTransform3D() { SetIdentity(m_matrix); }

void clsTransform3D::SetPhi(double value) {
  m_phi = value;
  RebuildMatrix();
}

void clsTransform3D::SetTheta(double value) {
  m_theta = value;
  RebuildMatrix();
}

void clsTransform3D::SetPsi(double value) {
  m_psi = value;
  RebuildMatrix();
}

void clsTransform3D::SetRotation(double phi, double theta, double psi) {
  m_phi = phi;
  m_theta = theta;
  m_psi = psi;
  RebuildMatrix();
}

void clsTransform3D::Transform(double& x, double& y, double& z) const {
  const Matrix4& m = m_matrix;
  // The entry values are copied first because x and y are overwritten before the later rows need
  // them.
  const double x0 = x, y0 = y, z0 = z;
  x = m[0][0] * x0 + m[0][1] * y0 + m[0][2] * z0 + m[0][3];
  y = m[1][0] * x0 + m[1][1] * y0 + m[1][2] * z0 + m[1][3];
  z = m[2][0] * x0 + m[2][1] * y0 + m[2][2] * z0 + m[2][3];
}

void clsTransform3D::Transform(double& x, double& y) const {
  double z = 0;
  Transform(x, y, z);
}

void clsTransform3D::TransformS(float& x, float& y, float& z) const {
  double dx = x, dy = y, dz = z;
  Transform(dx, dy, dz);
  x = static_cast<float>(dx);
  y = static_cast<float>(dy);
  z = static_cast<float>(dz);
}

void clsTransform3D::TransformS(float& x, float& y) const {
  float z = 0;
  TransformS(x, y, z);
}

void clsTransform3D::Project(double& x, double& y, double z) const {
  // Depth 0 is skipped to avoid dividing by zero, leaving x and y as they were. With z = 5, x = 2
  // becomes 2 × 10 / 5 = 4.
  if (z == 0) return;
  x = x * m_projectionDistance / z;
  y = y * m_projectionDistance / z;
}

void clsTransform3D::SetIdentity(Matrix4& m) {
  for (auto& row : m) row.fill(0);
  for (int i = 0; i < 4; ++i) m[i][i] = 1;
}

void clsTransform3D::MultiplyMatrix(const Matrix4& a, const Matrix4& b, Matrix4& c) {
  Matrix4 t{};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) {
      double s = 0;
      for (int j = 0; j < 4; ++j) s += a[r][j] * b[j][k];
      t[r][k] = s;
    }
  c = t;
}

void clsTransform3D::ApplyRotations(double phi, double theta, double psi) {
  Matrix4 s;
  SetIdentity(s);
  // Rotation about x: with phi = π/2 the point (0, 1, 0) becomes (0, cos, sin) = (0, 0, 1).
  s[1][1] = std::cos(phi);
  s[1][2] = -std::sin(phi);
  s[2][1] = std::sin(phi);
  s[2][2] = std::cos(phi);
  MultiplyMatrix(m_matrix, s, m_matrix);

  SetIdentity(s);
  // Rotation about y, with the sine signs placed as for a right-handed turn: with theta = π/2 the
  // point (1, 0, 0) becomes (0, 0, -1).
  s[0][0] = std::cos(theta);
  s[0][2] = std::sin(theta);
  s[2][0] = -std::sin(theta);
  s[2][2] = std::cos(theta);
  MultiplyMatrix(m_matrix, s, m_matrix);

  SetIdentity(s);
  s[0][0] = std::cos(psi);
  s[0][1] = -std::sin(psi);
  s[1][0] = std::sin(psi);
  s[1][1] = std::cos(psi);
  MultiplyMatrix(m_matrix, s, m_matrix);
}

void clsTransform3D::RebuildMatrix() {
  SetIdentity(m_matrix);
  ApplyRotations(m_phi, m_theta, m_psi);
}
