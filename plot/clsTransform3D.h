#pragma once

#include <array>

// A rotation of three-dimensional space: Matrix = Rx(Phi) × Ry(Theta) × Rz(Psi), applied to column
// vectors, so a point turns first by Psi about z, then by Theta about y, then by Phi about x.
// Angles in radians, any size. Every change of an angle rebuilds the matrix from the identity, so
// repeated sets never accumulate. Never raises.
class clsTransform3D {
 public:
  using Matrix4 = std::array<std::array<double, 4>, 4>;

  clsTransform3D();

  double Phi() const { return m_phi; }
  void SetPhi(double value);
  double Theta() const { return m_theta; }
  void SetTheta(double value);
  double Psi() const { return m_psi; }
  void SetPsi(double value);
  // Stores all three angles, then rebuilds the matrix once.
  void SetRotation(double phi, double theta, double psi);

  // Rotates the point in place (every result from the values on entry).
  void Transform(double& x, double& y, double& z) const;
  // The same with depth 0; the depth result is dropped.
  void Transform(double& x, double& y) const;
  // As Transform, computed in double and stored rounded to float.
  void TransformS(float& x, float& y, float& z) const;
  void TransformS(float& x, float& y) const;
  // Perspective division by depth z over the projection distance 10; z stays; nothing at z = 0.
  void Project(double& x, double& y, double z) const;

 private:
  static void SetIdentity(Matrix4& m);
  // c = a × b, formed in a temporary so c may be a.
  static void MultiplyMatrix(const Matrix4& a, const Matrix4& b, Matrix4& c);
  void ApplyRotations(double phi, double theta, double psi);
  void RebuildMatrix();

  Matrix4 m_matrix{};
  double m_projectionDistance = 10;
  double m_phi = 0;
  double m_theta = 0;
  double m_psi = 0;
};
