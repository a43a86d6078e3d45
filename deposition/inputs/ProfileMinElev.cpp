/*
 * Works out how far a beach can run and fall before it meets a minimum elevation, and where a line
 * between two points crosses it. The base class does the arithmetic and asks the virtual
 * ProfileMinElevation for the limit: the sub-aerial class answers from its pond, the cyclone class
 * from a stored value. Since the limit is asked on every call, a length kept by a caller goes
 * stale when the pond moves.
 */
#include "deposition/inputs/ProfileMinElev.h"

#include <cmath>
#include <limits>

double TProfileMinElev::MaxFall(double ProfileHeadElevation) const {
  return ProfileHeadElevation - ProfileMinElevation();
}

double TProfileMinElev::MaxLength(double BeachHeadElevation) const {
  const double m = ProfileMinElevation();
  if (BeachHeadElevation <= m) return 0;
  switch (ProfileModel) {
    case pmLinear:
    case pmMaster:
    case pmMasterVariable:
      // A master shape also ends at this length, whatever its curve: head 105, minimum 100 and
      // Slope 0.01 give 500.
      return (BeachHeadElevation - m) / Slope;
    case pmDefined: {
      if (Count() < 2) return std::numeric_limits<double>::quiet_NaN();
      // The node curve hung from the head; the first segment it leaves
      // through the minimum, the last one extended below the last node.
      const TCoOrd& first = FirstCoOrd();
      const double offset = BeachHeadElevation - first.y;
      const TNode* a = static_cast<const TNode*>(TListData::BaseData());
      const TNode* next = NextNode(a);
      // Nodes (0,10), (100,8), (300,5) under a head of 20 have offset 10. With the minimum at 16
      // the walk passes the node at 18 and stops on the segment from 18 to 15, giving 100 + 200 /
      // -3 * -2 = 233.3.
      for (const TNode* after = NextNode(next); after && m < next->CoOrd.y + offset; after = NextNode(after)) {
        a = next;
        next = after;
      }
      const double b = a->CoOrd.y + offset;
      const double c = next->CoOrd.y + offset;
      if (std::fabs(c - b) <= 1e-12) return std::numeric_limits<double>::infinity();
      const double chainageA = a->CoOrd.x - first.x;
      const double chainageNext = next->CoOrd.x - first.x;
      return chainageA + (chainageNext - chainageA) / (c - b) * (m - b);
    }
    default:
      return 0;
  }
}

void TProfileMinElev::SetInitialVariableSlope(double BeachHeadElevation) {
  if (ProfileModel != pmMasterVariable) return;
  const double fall = MaxFall(BeachHeadElevation);
  Slope = fall / VariableSlopeData.Length(fall);
}

TCoOrd TProfileMinElev::MinElevationCoOrd(const TCoOrd& DepositionCoOrd, const TCoOrd& EndCoOrd) const {
  const double m = ProfileMinElevation();
  // The share of the drop used up at the minimum: from z 12 to z 8 with the minimum at 11 it is
  // 0.25. The two heights must differ.
  const double t = (DepositionCoOrd.z - m) / (DepositionCoOrd.z - EndCoOrd.z);
  return TCoOrd(DepositionCoOrd.x + t * (EndCoOrd.x - DepositionCoOrd.x),
                DepositionCoOrd.y + t * (EndCoOrd.y - DepositionCoOrd.y),
                DepositionCoOrd.z + t * (EndCoOrd.z - DepositionCoOrd.z));
}

TProfileDeposition::TProfileDeposition(IPondPtr APond) : FPond(std::move(APond)) { Slope = 0.01; }

// The new list shares the pond, so its beach ends at the same elevation.
std::unique_ptr<TListData> TProfileDeposition::NewList() const { return std::make_unique<TProfileDeposition>(FPond); }

double TProfileDeposition::GetProfileMinElevation() const { return FPond ? FPond->GetElevation() : 0; }

QString TProfileDeposition::ProfileDescription() const { return QStringLiteral("Subaerial"); }

TProfileCyclone::TProfileCyclone() { Slope = 0.05; }

std::unique_ptr<TListData> TProfileCyclone::NewList() const { return std::make_unique<TProfileCyclone>(); }

QString TProfileCyclone::ProfileDescription() const { return QStringLiteral("Cyclone"); }
