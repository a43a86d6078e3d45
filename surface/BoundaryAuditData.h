// The limits of the boundary audit: a triangle on the TIN's boundary goes
// when its boundary edge is longer than the largest length allowed, or its
// smallest angle is below the least angle allowed (radians). Each test is
// active only when it is switched on and its limit is above zero.
#pragma once

class TBoundaryAuditData {
 public:
  bool AuditMaxAngle() const { return FAuditMaxAngle && MinAngle > 0; }
  void SetAuditMaxAngle(bool Value) { FAuditMaxAngle = Value; }
  bool AuditMinLength() const { return FAuditMinLength && MinLength > 0; }
  void SetAuditMinLength(bool Value) { FAuditMinLength = Value; }

  // True when the triangle must go: an active length test and Length above
  // MinLength (the largest boundary length allowed), or an active angle test
  // and Angle below MinAngle.
  bool Audit(double Length, double Angle) const { return AuditLength(Length) || AuditAngle(Angle); }

  double MinAngle = 0;
  // The largest boundary edge length kept.
  double MinLength = 0;

 private:
  bool AuditLength(double Length) const { return AuditMinLength() && Length > MinLength; }
  bool AuditAngle(double Angle) const { return AuditMaxAngle() && Angle < MinAngle; }

  bool FAuditMaxAngle = false;
  bool FAuditMinLength = false;
};
