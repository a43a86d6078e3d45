/*
 * Computes how far a beach surface has dropped at a distance from its head, and checks, stores and
 * tunes the profile behind it. Fall chooses by ProfileModel between a straight slope, a curve
 * through the profile's own points and a master shape stretched over the current beach zone. The
 * master shapes read BeachData and use Slope when it is null or when linear fall is forced. For
 * pmMasterVariable, Validate is called with rising iteration numbers from 1 and adjusts Slope
 * until it agrees with the power law.
 */
#include "deposition/inputs/ProfileLinear.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "core/Exceptions.h"
#include "core/Platform.h"
#include "geometry/DataNavigate.h"

namespace ProfileLinearText {

// Files older than this hold no model byte, so reading one leaves ProfileModel as it was.
constexpr TFileVersion kModelStored = TFileVersion::Create(1, 9);
constexpr TFileVersion kParametersStored = TFileVersion::Create(1, 13);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The data type of the beach profile page, for the validation messages.
constexpr int kBeachProfileDataType = 502;

// Read and written by node runs on the run's worker thread, read by every
// master evaluation: relaxed, as the runs that set it also read it.
std::atomic<bool>& ForceLinearFallFlag() {
  // A function-local static is initialised on first use, and C++ makes that safe across threads.
  static std::atomic<bool> flag{false};
  return flag;
}

// Only adds the message; the caller must also raise its own result.
void AddError(TVerifyNode& RootNode, const QString& Text) { RootNode.AddChild(Text).SetImages(VerifyImageError); }

}  // namespace ProfileLinearText

bool ForceLinearFall() { return ProfileLinearText::ForceLinearFallFlag().load(std::memory_order_relaxed); }
// Relaxed order covers the flag alone: other data written before this call is not published to a
// thread that sees the new value.
void SetForceLinearFall(bool Value) { ProfileLinearText::ForceLinearFallFlag().store(Value, std::memory_order_relaxed); }

// --- Power law --------------------------------------------------------------------

double TVariableSlopeData::Fall(double Length) const { return std::pow(Length / A, 1 / B); }

// The inverse of Fall. With A = 100 and B = 2, a length of 200 falls about 1.414, and that fall
// gives 200 again.
double TVariableSlopeData::Length(double Fall) const { return A * std::pow(Fall, B); }

// The mean slope from head to end, not the slope at that point: 1.414 over 200 is about 0.0071.
double TVariableSlopeData::Slope(double BeachLength) const { return std::fabs(Fall(BeachLength)) / BeachLength; }

void TVariableSlopeData::StreamData(TModeRW Action, TStream& Stream) {
  if (Action != rwRead && Action != rwWrite) return;
  StreamValue(Action, Stream, A);
  StreamValue(Action, Stream, B);
  StreamValue(Action, Stream, Error);
  StreamValue(Action, Stream, MaxIterations);
}

// --- Master shape -----------------------------------------------------------------

double TMasterProfileInterpolate::n(double Length) const {
  // The variable exponent depends on the length of the whole zone, not on the point asked for.
  // With C = 2, D = -0.001 and a length of 500 it is about 1.21.
  return InterpolateType == piVariable ? C * std::exp(D * Length) : Fn;
}

double TMasterProfileInterpolate::Fall(double Chainage, double ProfileLength, double ProfileFall) const {
  // Also keeps the base of the power above 0 for a positive length, and avoids dividing by a
  // length of 0 at chainage 0.
  if (Chainage >= ProfileLength) return ProfileLinearText::kInfinity;
  // Halfway along a zone of length 100 and fall 10, an exponent of 2 gives 10 * (1 - 0.25) = 7.5.
  return ProfileFall * (1 - std::pow(1 - Chainage / ProfileLength, n(ProfileLength)));
}

void TMasterProfileInterpolate::StreamData(TModeRW Action, TStream& Stream) {
  if (Action == rwWrite) {
    Stream.WriteValue(InterpolateType);
    Stream.WriteValue(Fn);
    Stream.WriteValue(C);
    Stream.WriteValue(D);
  } else if (Action == rwRead) {
    const auto type = Stream.ReadAs<uint8_t>();
    // Checked before the cast, so an unknown value neither becomes an enum nor changes the object.
    if (type > piVariable)
      throw EReadError(QStringLiteral("The stored master profile interpolation %1 is not known.").arg(type));
    InterpolateType = static_cast<TProfileInterpolateType>(type);
    Stream.ReadValue(Fn);
    Stream.ReadValue(C);
    Stream.ReadValue(D);
  }
}

// --- Profile ----------------------------------------------------------------------

std::unique_ptr<TListData> TProfileLinear::NewList() const { return std::make_unique<TProfileLinear>(); }

// No lower limit: the setter below ignores its value, so this stays minus infinity.
double TProfileLinear::GetProfileMinElevation() const { return -ProfileLinearText::kInfinity; }

void TProfileLinear::SetProfileMinElevation(double Value) { (void)Value; }

double TProfileLinear::MaxFall(double ProfileHeadElevation) const {
  (void)ProfileHeadElevation;
  return ProfileLinearText::kInfinity;
}

double TProfileLinear::MaxLength(double BeachHeadElevation) const {
  (void)BeachHeadElevation;
  return ProfileLinearText::kInfinity;
}

QString TProfileLinear::ProfileDescription() const { return QStringLiteral("General (subaqueous)"); }

// Restarts a slope search from the last slope Validate or ResetVariableSlopes stored; other models
// keep the slope they have.
void TProfileLinear::SetInitialVariableSlope(double BeachHeadElevation) {
  (void)BeachHeadElevation;
  if (ProfileModel == pmMasterVariable) Slope = FLastValidSlope;
}

// Profiles hold a few dozen nodes and are asked for every node a beach
// front reaches: a walk along the item links, no look-up by index.
TProfileLinear::TSegment TProfileLinear::SegmentAt(double X) const {
  // Needs at least two nodes, which the callers check through Count.
  const TNode* a = static_cast<const TNode*>(TListData::BaseData());
  const TNode* b = NextNode(a);
  // Assumes rising chainages. With nodes at 0, 10 and 30, X = 10 stays in the first segment
  // because the test is strict. X = 50 ends in the last and X = -5 in the first, so points outside
  // the curve are extrapolated along the end segments.
  for (const TNode* after = NextNode(b); after && X > b->CoOrd.x; after = NextNode(after)) {
    a = b;
    b = after;
  }
  return {&a->CoOrd, &b->CoOrd};
}

double TProfileLinear::Fall(double ProfileChainage) const {
  switch (ProfileModel) {
    case pmDefined:
      return DefinedFall(ProfileChainage);
    case pmMaster:
    case pmMasterVariable:
      return MasterFall(ProfileChainage);
    default:
      return ProfileChainage * Slope;
  }
}

// A master profile is judged by the same test that opens MasterFall. The later uses of Slope
// there, for a short curve or a chainage out of range, are not reflected here.
bool TProfileLinear::LinearFall() const {
  switch (ProfileModel) {
    case pmDefined:
      return false;
    case pmMaster:
    case pmMasterVariable:
      return ForceLinearFall() || !BeachData;
    default:
      return true;
  }
}

double TProfileLinear::DefinedFall(double x) const {
  // Must come before SegmentAt, which dereferences two nodes.
  if (Count() < 2) return ProfileLinearText::kNaN;
  const TCoOrd& first = FirstCoOrd();
  const double X = first.x + x;
  const auto [pa, pb] = SegmentAt(X);
  const TCoOrd& a = *pa;
  const TCoOrd& b = *pb;
  // A vertical segment has no single height, and the interpolation below would divide by 0.
  if (b.x == a.x) return ProfileLinearText::kNaN;
  // With points (0, 10), (100, 8) and (200, 4), a distance of 150 lies at height 8 - 0.04 * 50 =
  // 6, a fall of 4 from the first point.
  const double height = a.y + (b.y - a.y) / (b.x - a.x) * (X - a.x);
  return first.y - height;
}

double TProfileLinear::MasterFall(double x) const {
  if (ForceLinearFall() || !BeachData) return x * Slope;
  // The formula shapes need no nodes, so they are handled before the node count is tested.
  if (MasterInterpolate.InterpolateType == piConstant || MasterInterpolate.InterpolateType == piVariable)
    return MasterInterpolate.Fall(x, BeachData->Length(), BeachData->Fall());
  // Two points or fewer give no curve to stretch, so the plain slope applies.
  if (Count() <= 2) return x * Slope;
  // The curve works with chainages along the section, while x counts from the head of the zone.
  const double X = BeachData->StartChainage + x;
  if (!BeachData->ChainageInRange(X)) return x * Slope;
  return BeachData->StartElevation - MasterGridElevation(X);
}

// Maps X to the same relative position on the drawn curve, then scales the curve's relative fall
// to the zone's. MasterFall has already checked that BeachData is set. For a zone from chainage
// 100 to 300 falling from 50 to 46, and a curve from (0, 2) to (10, 0), X = 200 maps to 5. If the
// curve is at 0.5 there, the result is 50 - 1.5 / 2 * 4 = 47.
double TProfileLinear::MasterGridElevation(double X) const {
  const TBeachData& zone = *BeachData;
  const double zoneFall = zone.StartElevation - zone.EndElevation;
  const double zoneLength = zone.EndChainage - zone.StartChainage;
  const TCoOrd& first = FirstCoOrd();
  const TCoOrd& last = LastCoOrd();
  const double curveFall = first.y - last.y;
  const double curveLength = last.x - first.x;
  // A curve without fall cannot be scaled onto the zone.
  if (curveFall == 0) return ProfileLinearText::kNaN;
  const double Xm = first.x + (X - zone.StartChainage) / zoneLength * curveLength;
  const auto [pa, pb] = SegmentAt(Xm);
  const TCoOrd& a = *pa;
  const TCoOrd& b = *pb;
  if (b.x == a.x) return ProfileLinearText::kNaN;
  const double ym = a.y + (b.y - a.y) / (b.x - a.x) * (Xm - a.x);
  return zone.StartElevation - (first.y - ym) / curveFall * zoneFall;
}

void TProfileLinear::ResetVariableSlopes() {
  if (ProfileModel != pmMasterVariable) return;
  // Both fields change together, so a following SetInitialVariableSlope does not bring back an
  // older slope.
  FLastValidSlope = 0.03;
  Slope = 0.03;
}

TProfileConverge TProfileLinear::Validate(int Iteration) {
  if (ProfileModel != pmMasterVariable) return pcConverged;
  // The bracket starts empty. FMinBeachSlope is the smallest slope found too steep and
  // FMaxBeachSlope the largest found too shallow, so the infinities mean that side is still
  // unknown. A search must begin at iteration 1 or it inherits the old bracket.
  if (Iteration == 1) {
    FMinBeachSlope = ProfileLinearText::kInfinity;
    FMaxBeachSlope = -ProfileLinearText::kInfinity;
  }
  if (Iteration > VariableSlopeData.MaxIterations) return pcNotConverging;
  if (!BeachData || !BeachData->Valid()) {
    // Without a usable beach there is nothing to compare, so a slope 10 percent flatter is tried,
    // such as 0.03, then 0.027, and the bracket is left alone.
    Slope = FLastValidSlope * 0.9;
    FLastValidSlope = Slope;
    return pcNotConverged;
  }
  const double s = VariableSlopeData.Slope(BeachData->Length());
  // Error is a percentage of the slope: with Error 1 and Slope 0.03, a difference below 0.0003
  // converges. The second test accepts a bracket no wider than 0.001 and cannot hold while an end
  // is infinite.
  if (VariableSlopeData.Error * Slope > 100 * std::fabs(Slope - s) || std::fabs(FMinBeachSlope - FMaxBeachSlope) <= 0.001)
    return pcConverged;
  // Starting at 0.03 with a target of 0.02, the slope is too steep and is halved to 0.015. If the
  // target is then 0.021, that slope is too shallow and the next trial is the midpoint, 0.0225.
  if (s > Slope)
    FMaxBeachSlope = std::max(FMaxBeachSlope, Slope);
  else
    FMinBeachSlope = std::min(FMinBeachSlope, Slope);
  // Halve until one slope is too shallow, double until one is too steep,
  // then bisect the bracket.
  if (std::isinf(FMaxBeachSlope))
    Slope = FMinBeachSlope / 2;
  else if (std::isinf(FMinBeachSlope))
    Slope = FMaxBeachSlope * 2;
  else
    Slope = (FMinBeachSlope + FMaxBeachSlope) * 0.5;
  // The next SetInitialVariableSlope starts from here rather than from the default.
  FLastValidSlope = Slope;
  return pcNotConverged;
}

// More than a check: it may ask the user a question and rewrite the points.
int TProfileLinear::Verify(int ListIndex, TVerifyNode& RootNode) {
  int result = VerifyXIncreasing(ProfileLinearText::kBeachProfileDataType, ListIndex, &RootNode);
  const int count = Count();
  // SegmentAt extends the last segment beyond the final node, so a rising one would make the fall
  // shrink with distance there.
  if (count >= 2 && LastCoOrd().y > GetNode(count - 2)->CoOrd.y) {
    ProfileLinearText::AddError(RootNode, QStringLiteral("The elevations of the final beach profile segment must decrease"));
    result = VerifyImageError;
  }
  result = std::max(result, TListNode3DLine::Verify(ProfileLinearText::kBeachProfileDataType, ListIndex, &RootNode));
  // DefinedFall answers NaN in this case; other models can work without points.
  if (ProfileModel == pmDefined && count < 2) {
    ProfileLinearText::AddError(RootNode, QStringLiteral("At least two data entries are requried for a defined profile"));
    result = VerifyImageError;
  }
  if (count >= 2 && LastCoOrd().y > FirstCoOrd().y) {
    const QString question = QStringLiteral("The beach profile end elevation must be less than the start elevation.") +
                             QLatin1Char('\n') + QStringLiteral("Can the order of the points be swapped?");
    if (MessageDlg(question, mtWarning, {mbYes, mbNo}, mbYes) == mrYes) {
      // The points are taken in the opposite order along the same chainages,
      // so that the profile falls from its head and its chainages still
      // increase.
      const double sum = FirstCoOrd().x + LastCoOrd().x;
      ReverseOrder();
      // Mirrors the chainages about the middle of the range; the sum must be taken before this
      // loop changes them. Points (0, 1), (10, 3), (30, 5) become (0, 5), (20, 3), (30, 1).
      for (int i = 0; i < count; ++i) GetNode(i)->CoOrd.x = sum - GetNode(i)->CoOrd.x;
      SetDataChanged(true);
      glResetData();
    } else {
      ProfileLinearText::AddError(RootNode, QStringLiteral("The profile end elevation must be less than the start Elevation"));
      result = VerifyImageError;
    }
  }
  // Tested for all models, as master profiles also fall back on Slope.
  if (Slope <= 0) {
    ProfileLinearText::AddError(RootNode, QStringLiteral("The beach slope must be greater than zero"));
    result = VerifyImageError;
  }
  if (std::isinf(Slope)) {
    ProfileLinearText::AddError(RootNode, QStringLiteral("The beach profile slope cannot be infinite"));
    result = VerifyImageError;
  }
  // NaN fails both the comparison with 0 and the infinity test, so it needs a test of its own.
  if (std::isnan(Slope)) {
    ProfileLinearText::AddError(RootNode, QStringLiteral("The beach profile slope is invalid"));
    result = VerifyImageError;
  }
  return result;
}

QStringList TProfileLinear::FieldHeadings() const { return {QStringLiteral("Chainage"), QStringLiteral("Height")}; }

QString TProfileLinear::GetColHeading(int Col) const {
  switch (Col) {
    case 0:
      return QStringLiteral("Chainage");
    case 1:
      return QStringLiteral("Height");
    default:
      return QString();
  }
}

// Reading and writing share one field order: nodes, model, description, slope, then parameters. A
// new field needs a version gate, or older files would be read out of step.
void TProfileLinear::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  if (Action != rwRead && Action != rwWrite) return;
  T2DLineNodeList::StreamData(Action, Version, Stream, UpdateUI);
  if (Version >= ProfileLinearText::kModelStored) {
    if (Action == rwWrite) {
      Stream.WriteValue(ProfileModel);
    } else {
      const auto model = Stream.ReadAs<uint8_t>();
      // Rejected before the cast, because the default branch of Fall would otherwise treat an
      // unknown model as a straight slope.
      if (model > pmMasterVariable)
        throw EReadError(QStringLiteral("The stored beach profile model %1 is not known.").arg(model));
      ProfileModel = static_cast<TProfileModel>(model);
    }
  }
  QString description = GetDescription();
  StreamString(Action, Version, Stream, description);
  if (Action == rwRead) SetDescription(description);
  StreamValue(Action, Stream, Slope);
  // For older files the parameters keep the values they already have.
  if (Version >= ProfileLinearText::kParametersStored) {
    VariableSlopeData.StreamData(Action, Stream);
    MasterInterpolate.StreamData(Action, Stream);
  }
}
