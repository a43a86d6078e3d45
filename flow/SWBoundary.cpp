#include "flow/SWBoundary.h"

#include <cmath>

#include "core/ListData.h"
#include "core/ListTextHelpers.h"
#include "core/Stream.h"
#include "core/StreamData.h"
#include "core/SysUtils.h"
#include "core/TextHelpers.h"

namespace SWBoundary {

// 1 / (4 g): the depth whose celerity is a quarter of an invariant.
constexpr double QuarterInvariantSqr = 0.0254841997961264;

// What every kind takes from the inner face state: its velocity (0 when dry),
// the velocity's components along n and t, its celerity and the outgoing
// Riemann invariant R = u.n + 2c, each rounded to Single.
struct TInner {
  TVel V;
  float un = 0, ut = 0, c = 0, R = 0;
};

inline TInner InnerState(const TVector2& n, const TVector2& t, const TU2D& U) {
  TInner inner;
  inner.V = U.Vel();
  inner.un = inner.V * n;
  inner.ut = inner.V * t;
  inner.c = U.Celerity();
  inner.R = static_cast<float>(static_cast<double>(inner.un) + 2.0 * inner.c);
  return inner;
}

// The plan velocity whose components along n and t are a and b.
inline TVel NormalTangential(const TVector2& n, float a, float b) {
  const double nx = n.x, ny = n.y;
  return {static_cast<float>(nx * a - ny * b), static_cast<float>(ny * a + nx * b)};
}

inline THUV State(float h, const TVel& V) { return {false, h, V.u, V.v}; }

// The depth at a wall that the inner state of depth h meets at speed w
// along the normal (w > 0: towards the wall), the wall's own velocity along
// the normal being 0. Water leaving the wall (w <= 0) thins in a
// rarefaction: the depth whose invariant R = w + 2c matches the inner one,
// R^2 / (4g); water leaving faster than 2c tears off the wall (R <= 0),
// which stays dry. Water running into the wall is stopped by a bore, whose
// depth h* satisfies w = (h* - h) sqrt(g (h* + h) / (2 h h*)): the
// rarefaction's form would give a sheet 1 cm deep running at 10 m/s into
// the wall 2.88 m of depth instead of 0.46 m, 40 times the pressure, and
// throw the sheet back at the speed cap. Newton's method from h stays below
// the root (the function is increasing and concave) and rises to it.
float WallDepth(float h, float w, float R) {
  if (!(w > 0) || !(h > 0)) return R > 0 ? static_cast<float>(static_cast<double>(R) * R * QuarterInvariantSqr) : 0.0f;
  const double d = h, u = w;
  double x = d;
  for (int i = 0; i < 60; ++i) {
    const double s = std::sqrt(FlowGravity * (x + d) / (2 * d * x));
    const double f = (x - d) * s - u;
    // d/dx of (x - d) s, with s' = -s d / (2 x (x + d)).
    const double df = s - (x - d) * s * d / (2 * x * (x + d));
    const double next = x - f / df;
    if (!(next > x)) break;
    const bool done = next - x <= 1e-7 * next;
    x = next;
    if (done) break;
  }
  return static_cast<float>(x);
}

// A given depth that is not a number or below 0 is a dry face.
inline float DepthOrDry(float h) { return h > 0 ? h : 0.0f; }

}  // namespace SWBoundary

// ---------------------------------------------------------------------------
// Formats

TFormatSWBoundary::TFormatSWBoundary(int ACount) {
  for (int i = 0; i < ACount; ++i) FormatFloat.push_back(std::make_unique<TGeneralDoubleFormat>(true));
}

TDoubleFormat* TFormatSWBoundary::GetFormatDouble(int DataIndex) {
  if (DataIndex < 0 || DataIndex >= Count()) return TFormatData::GetFormatDouble(DataIndex);
  return FormatFloat[static_cast<size_t>(DataIndex)].get();
}

void TFormatSWBoundary::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  StreamFormats(Count(), Action, Version, Stream);
}

void TFormatSWBoundary::StreamFormats(int StoredCount, TModeRW Action, TFileVersion Version, TStream& Stream) {
  for (int i = 0; i < StoredCount && i < Count(); ++i)
    FormatFloat[static_cast<size_t>(i)]->StreamData(Action, Version, Stream);
}

void TFormatSWBoundarySuperCritical::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  StreamFormats(4, Action, Version, Stream);
}

// ---------------------------------------------------------------------------
// TSWBoundary

double TSWBoundary::GetValue(int) const { return 0; }

void TSWBoundary::SetValue(int, double) {}

bool TSWBoundary::Valid(float) const { return true; }

TU2D TSWBoundary::EDotN(const TVector2& n, const TVector2& t, const TU2D& U) const {
  if (!(U.h > 0)) return {};
  const THUV B = BoundaryHUV(n, t, U);
  // Beyond a dry face nothing presses and nothing moves; a depth that is not
  // a number (a damaged record) must not reach the cells either.
  if (!(B.h > 0)) return {};
  const double h = B.h;
  const float qx = static_cast<float>(h * B.u);
  const float qy = static_cast<float>(h * B.v);
  const float qn = static_cast<float>(static_cast<double>(qx) * n.x + static_cast<double>(qy) * n.y);
  const float p = static_cast<float>(FlowHalfGravity * h * h);
  return {qn, static_cast<float>(static_cast<double>(qn) * B.u + static_cast<double>(p) * n.x),
          static_cast<float>(static_cast<double>(qn) * B.v + static_cast<double>(p) * n.y)};
}

std::unique_ptr<TSWBoundary> TSWBoundary::GetBoundary(int Type) {
  switch (Type) {
    case swbFlux: return std::make_unique<TSWBoundaryQ>();
    case swbHead: return std::make_unique<TSWBoundaryH>();
    case swbVelocity: return std::make_unique<TSWBoundaryUV>();
    case swbNoFlow: return std::make_unique<TSWBoundaryNoFlow>();
    case swbOutfall: return std::make_unique<TSWBoundaryOutfall>();
    case swbSuperCritical: return std::make_unique<TSWBoundarySuperCritical>();
    default: return nullptr;
  }
}

QStringList TSWBoundary::ValueTexts() const {
  TFormatData* formats = Parent() ? Parent()->GetDataFormats() : nullptr;
  QStringList texts;
  for (int i = 0; i < ValueCount(); ++i) {
    const TDoubleFormat* format = formats ? formats->GetFormatDouble(i) : nullptr;
    texts << (format ? format->GetString(GetValue(i)) : FloatToStr(GetValue(i)));
  }
  return texts;
}

QString TSWBoundary::GetText() const { return ValueTexts().join(QLatin1Char('\t')); }

QString TSWBoundary::ASCIIText() const { return ValueTexts().join(QLatin1Char(' ')); }

QString TSWBoundary::CSVText() const { return ValueTexts().join(CSVSeparator()); }

QStringList TSWBoundary::PrintText() const { return ValueTexts(); }

void TSWBoundary::AssignTo(IData* Data) {
  TDataVisual::AssignTo(Data);
  auto* boundary = dynamic_cast<TSWBoundary*>(Data);
  if (!boundary || boundary->BoundaryType() != BoundaryType()) return;
  for (int i = 0; i < ValueCount(); ++i) boundary->SetValue(i, GetValue(i));
}

TUndoPtr TSWBoundary::ClipboardPaste(bool GetUndo, QString& Text, const TOnUndo& OnUndo) {
  TUndoPtr undo = TDataVisual::ClipboardPaste(GetUndo, Text, OnUndo);
  for (int i = 0; i < ValueCount() && HasDigit(Text); ++i) {
    const double value = ExtractFloat(Text);
    if (!std::isnan(value)) SetValue(i, value);
  }
  return undo;
}

// ---------------------------------------------------------------------------
// TSWBoundaryTime

double TSWBoundaryTime::GetDataValue(int ValueType) const {
  return ValueType == 0 ? Time : std::numeric_limits<double>::quiet_NaN();
}

void TSWBoundaryTime::SetDataValue(int ValueType, double Value) {
  if (ValueType == 0) Time = static_cast<float>(Value);
}

double TSWBoundaryTime::GetValue(int Index) const { return Index == 0 ? Time : 0.0; }

void TSWBoundaryTime::SetValue(int Index, double Value) {
  if (Index == 0) Time = static_cast<float>(Value);
}

bool TSWBoundaryTime::Valid(float ATime) const { return TSWBoundary::Valid(ATime) && Time > ATime; }

void TSWBoundaryTime::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  TSWBoundary::StreamData(Action, Version, Stream);
  ::StreamValue(Action, Stream, Time);
}

QString TSWBoundaryTime::ValueLabel(int Index) { return Index == 0 ? QStringLiteral("Start Time") : QString(); }

// ---------------------------------------------------------------------------
// Flux

QString TSWBoundaryQ::ValueLabel(int Index) {
  return Index == 1 ? QStringLiteral("Flux") : TSWBoundaryTime::ValueLabel(Index);
}

double TSWBoundaryQ::GetValue(int Index) const { return Index == 1 ? Fq : TSWBoundaryTime::GetValue(Index); }

void TSWBoundaryQ::SetValue(int Index, double Value) {
  if (Index == 1)
    Fq = static_cast<float>(Value);
  else
    TSWBoundaryTime::SetValue(Index, Value);
}

void TSWBoundaryQ::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  TSWBoundaryTime::StreamData(Action, Version, Stream);
  ::StreamValue(Action, Stream, Fq);
}

float TSWBoundaryQ::FluxDepth(float R, float hStart) const {
  const double q = Fq;
  const float hCritical = static_cast<float>(std::cbrt(q * q / FlowGravity));
  // f(h) = q / h + 2 sqrt(g h) - R. For a discharge out of the domain (or
  // none) f is least at the critical depth, where it is 3 c - R: when that
  // is not below 0 no depth gives f = 0, and Newton's method would wander
  // off, through negative depths, to NaN.
  if (q >= 0 && !(static_cast<double>(R) > 3.0 * std::sqrt(FlowGravity * hCritical))) return hCritical;
  float h = hStart;
  for (int i = 1;; ++i) {
    const float hp = h;
    const double hd = hp;
    const double root = std::sqrt(FlowGravity * hd);
    const float f = static_cast<float>(q / hd + 2.0 * root - R);
    const float df = static_cast<float>((FlowGravity * hd * hd / root - q) / (hd * hd));
    h = static_cast<float>(hd - static_cast<double>(f) / df);
    // For an inflow f is concave: from above the root a step can overshoot
    // past 0. Halving the depth instead keeps it positive; from below the
    // root the steps then rise to it.
    if (!(h > 0) || !std::isfinite(h)) h = 0.5f * hp;
    if (std::fabs(static_cast<double>(h) - hp) < 1e-4 || i > 50) break;
  }
  return h > 0 && std::isfinite(h) ? h : hCritical;
}

THUV TSWBoundaryQ::BoundaryHUV(const TVector2& n, const TVector2& t, const TU2D& U) const {
  const SWBoundary::TInner inner = SWBoundary::InnerState(n, t, U);
  const float h = FluxDepth(inner.R, U.h);
  // With no discharge and nothing to hold it (h = 0) the face is dry.
  const float a = h > 0 ? static_cast<float>(static_cast<double>(Fq) / h) : 0.0f;
  return SWBoundary::State(h, SWBoundary::NormalTangential(n, a, inner.ut));
}

// ---------------------------------------------------------------------------
// Head

QString TSWBoundaryH::ValueLabel(int Index) {
  return Index == 1 ? QStringLiteral("Head") : TSWBoundaryTime::ValueLabel(Index);
}

double TSWBoundaryH::GetValue(int Index) const { return Index == 1 ? Fh : TSWBoundaryTime::GetValue(Index); }

void TSWBoundaryH::SetValue(int Index, double Value) {
  if (Index == 1)
    Fh = static_cast<float>(Value);
  else
    TSWBoundaryTime::SetValue(Index, Value);
}

void TSWBoundaryH::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  TSWBoundaryTime::StreamData(Action, Version, Stream);
  ::StreamValue(Action, Stream, Fh);
}

THUV TSWBoundaryH::BoundaryHUV(const TVector2& n, const TVector2& t, const TU2D& U) const {
  const SWBoundary::TInner inner = SWBoundary::InnerState(n, t, U);
  const float h = SWBoundary::DepthOrDry(Fh);
  // Rounded like the inner celerity, so that a head equal to a still inner
  // depth gives exactly no velocity.
  const float c = static_cast<float>(std::sqrt(FlowGravity * h));
  const float a = static_cast<float>(static_cast<double>(inner.un) + 2.0 * inner.c - 2.0 * c);
  return SWBoundary::State(h, SWBoundary::NormalTangential(n, a, inner.ut));
}

// ---------------------------------------------------------------------------
// Velocity

QString TSWBoundaryUV::ValueLabel(int Index) {
  switch (Index) {
    case 1: return QStringLiteral("X Velocity");
    case 2: return QStringLiteral("Y Velocity");
    default: return TSWBoundaryTime::ValueLabel(Index);
  }
}

double TSWBoundaryUV::GetValue(int Index) const {
  switch (Index) {
    case 1: return Fu;
    case 2: return Fv;
    default: return TSWBoundaryTime::GetValue(Index);
  }
}

void TSWBoundaryUV::SetValue(int Index, double Value) {
  switch (Index) {
    case 1: Fu = static_cast<float>(Value); break;
    case 2: Fv = static_cast<float>(Value); break;
    default: TSWBoundaryTime::SetValue(Index, Value);
  }
}

void TSWBoundaryUV::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  TSWBoundaryTime::StreamData(Action, Version, Stream);
  ::StreamValue(Action, Stream, Fu);
  ::StreamValue(Action, Stream, Fv);
}

THUV TSWBoundaryUV::BoundaryHUV(const TVector2& n, const TVector2& t, const TU2D& U) const {
  const SWBoundary::TInner inner = SWBoundary::InnerState(n, t, U);
  const float given = TVel{Fu, Fv} * n;
  const float e = static_cast<float>(static_cast<double>(inner.un) + 2.0 * inner.c - given);
  // A wall moving at the given velocity, so a velocity of 0 is exactly a
  // wall.
  const float w = static_cast<float>(static_cast<double>(inner.un) - given);
  return SWBoundary::State(SWBoundary::WallDepth(U.h, w, e), {Fu, Fv});
}

// ---------------------------------------------------------------------------
// No Flow and Outfall

THUV TSWBoundaryNoFlow::BoundaryHUV(const TVector2& n, const TVector2& t, const TU2D& U) const {
  const SWBoundary::TInner inner = SWBoundary::InnerState(n, t, U);
  return SWBoundary::State(SWBoundary::WallDepth(U.h, inner.un, inner.R), {0, 0});
}

THUV TSWBoundaryOutfall::BoundaryHUV(const TVector2&, const TVector2&, const TU2D& U) const {
  return SWBoundary::State(U.h, U.Vel());
}

// ---------------------------------------------------------------------------
// Super Critical

QString TSWBoundarySuperCritical::ValueLabel(int Index) {
  switch (Index) {
    case 1: return QStringLiteral("Head");
    case 2: return QStringLiteral("X Velocity");
    case 3: return QStringLiteral("Y Velocity");
    case 4: return QStringLiteral("Froude No.");
    default: return TSWBoundaryTime::ValueLabel(Index);
  }
}

double TSWBoundarySuperCritical::GetValue(int Index) const {
  switch (Index) {
    case 1: return Fh;
    case 2: return Fu;
    case 3: return Fv;
    case 4: return FroudeNo();
    default: return TSWBoundaryTime::GetValue(Index);
  }
}

void TSWBoundarySuperCritical::SetValue(int Index, double Value) {
  switch (Index) {
    case 1: Fh = static_cast<float>(Value); break;
    case 2: Fu = static_cast<float>(Value); break;
    case 3: Fv = static_cast<float>(Value); break;
    case 4: break;
    default: TSWBoundaryTime::SetValue(Index, Value);
  }
}

float TSWBoundarySuperCritical::FroudeNo() const {
  if (!(Fh > 0)) return 0;
  const double speed = std::sqrt(static_cast<double>(Fu) * Fu + static_cast<double>(Fv) * Fv);
  return static_cast<float>(speed / std::sqrt(FlowGravity * Fh));
}

bool TSWBoundarySuperCritical::Valid(float ATime) const { return TSWBoundaryTime::Valid(ATime) && FroudeNo() > 1; }

void TSWBoundarySuperCritical::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  TSWBoundaryTime::StreamData(Action, Version, Stream);
  ::StreamValue(Action, Stream, Fh);
  ::StreamValue(Action, Stream, Fu);
  ::StreamValue(Action, Stream, Fv);
}

THUV TSWBoundarySuperCritical::BoundaryHUV(const TVector2&, const TVector2&, const TU2D&) const {
  return SWBoundary::State(SWBoundary::DepthOrDry(Fh), {Fu, Fv});
}
