/*
 * Turns a start elevation, an end elevation and a raise height into a row of walls, and records
 * each wall's crest range, fill and surface in its own stage of a fill list. Run drives the work:
 * it takes the elevations from the raise settings, asks the callback for a crest at each and
 * passes it to GenerateEmbankmentElev, which offsets the opposite crest and has the base class
 * triangulate the wall. The base model that Run sets first is shared by the walls of that run,
 * both for finding the toes and for measuring the fill. Verification and streaming extend those of
 * the base class and pass on to the raise settings.
 */
#include "deposition/inputs/EmbankmentCyclone.h"

#include <climits>
#include <cmath>
#include <exception>

#include "core/Exceptions.h"
#include "core/Platform.h"
#include "core/SysUtils.h"
#include "core/UpdateUI.h"
#include "deposition/inputs/FillEmbankment.h"
#include "geometry/DataNavigate.h"
#include "surface/BreakLineList.h"
#include "surface/LineInterpolate.h"

namespace EmbankmentCycloneText {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A null Parent drops the message only; callers raise their severity themselves, so a check also
// works without a tree.
void AddError(TVerifyNode* Parent, const QString& Text) {
  if (Parent) Parent->AddChild(Text).SetImages(VerifyImageError);
}

}  // namespace EmbankmentCycloneText

// --- Raise settings -----------------------------------------------------------------

const QString TEmbankmentRaiseElev::RaiseHeightError = QStringLiteral("A valid Raise Height is required");

// The NaN at the end elevation is what stops the walk in GetElevations. Capping at the end makes
// the last raise a shorter one when the height does not divide the range: from 100 to 105 by 2 the
// steps are 102, 104, 105, then NaN.
double TEmbankmentRaiseElev::StepElevation(double Elevation) const {
  if (SameValue(Elevation, EndElevation)) return EmbankmentCycloneText::kNaN;
  return std::min(Elevation + RaiseHeight, EndElevation);
}

// NaN fails this comparison as well, so an unset raise height is rejected along with zero and
// negative ones.
bool TEmbankmentRaiseElev::RaiseHeightValid() const { return RaiseHeight > 1e-12; }

std::vector<double> TEmbankmentRaiseElev::GetElevations() const {
  std::vector<double> elevations;
  if (!std::isfinite(StartElevation) || !std::isfinite(EndElevation) || !RaiseHeightValid()) return elevations;
  // A start above the end leaves the list empty; a start equal to the end gives that single
  // elevation.
  for (double elevation = StartElevation; !std::isnan(elevation) && !(elevation > EndElevation);) {
    elevations.push_back(elevation);
    const double next = StepElevation(elevation);
    // A raise height below the elevations' resolution would step in place.
    if (!(next > elevation)) break;
    elevation = next;
  }
  return elevations;
}

// Counts by formula what GetElevations lists by walking: from 100 to 105 by 2 it gives ceil(2.5) +
// 1 = 4, for 100, 102, 104 and 105.
int TEmbankmentRaiseElev::RaiseIncrements() const {
  const double steps = std::ceil((EndElevation - StartElevation) / RaiseHeight) + 1;
  // A zero raise height or an unset elevation ends up here as infinity or NaN.
  if (!std::isfinite(steps)) return 0;
  // Converting a double outside the range of int is undefined in C++, hence the clamp before the
  // cast.
  return static_cast<int>(std::clamp(steps, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// The tests run independently, so one call can report several errors under the same node.
int TEmbankmentRaiseElev::Verify(TVerifyNode* TreeNode) const {
  TVerifyNode* node = TreeNode ? &TreeNode->AddChild(QStringLiteral("Cyclone Embankment Raise Elevations")) : nullptr;
  int result = VerifyImageValid;
  const auto fail = [&](const char* Text) {
    EmbankmentCycloneText::AddError(node, QString::fromLatin1(Text));
    result = VerifyImageError;
  };
  if (std::isnan(StartElevation)) fail("A valid Start Elevation is required");
  if (std::isnan(EndElevation)) fail("A valid End Elevation is required");
  if (SameValue(StartElevation, EndElevation)) fail("The Start and End Elevations must differ");
  if (StartElevation > EndElevation) fail("The End Elevation must be greater than the Start Elevation");
  if (std::isnan(RaiseHeight) || IsZero(RaiseHeight) || RaiseHeight < 0) fail("A valid Raise Height is required");
  if (node) node->SetImages(result);
  return result;
}

void TEmbankmentRaiseElev::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  (void)Version;
  ::StreamValue(Action, Stream, StartElevation);
  ::StreamValue(Action, Stream, EndElevation);
  ::StreamValue(Action, Stream, RaiseHeight);
}

// --- The cyclone embankment ---------------------------------------------------------

TEmbankmentCyclone::TEmbankmentCyclone(TSurfaceGenerator ASurfaceGenerator)
    : TEmbankment(std::move(ASurfaceGenerator)), RaiseElev(std::make_unique<TEmbankmentRaiseElev>()) {
  // The crests reach a wall from Run's callback and are not part of the stored wall record, so
  // requiring them in verification would fail each cyclone embankment.
  WallDataList->VerifyCrestStrings = false;
  InterpolateData->SetSpacing(50);
  InterpolateData->InterpolateOptions = {sioBelowSurface, sioAboveSurface};
}

TEmbankmentCyclone::~TEmbankmentCyclone() = default;

// Works on a temporary wall that borrows its crests, so the stored wall record only lends its
// slopes and is not changed.
void TEmbankmentCyclone::GenerateEmbankmentElev(TEmbankmentFillData* Fill, TDTMString* UpstreamString,
                                                TWhichSide DownstreamSide) {
  if (!Fill) return;
  if (!UpstreamString || UpstreamString->Count() < 2)
    throw EVesk(QStringLiteral(
        "The upstream crest of a cyclone embankment wall has fewer than two nodes: the wall cannot be built."));
  TWallData wall;
  // Without a wall record the faces keep the slopes that a new wall starts with.
  if (const TWallData* first = WallData()) {
    wall.SetUpstreamSlope(first->UpstreamSlope());
    wall.SetDownstreamSlope(first->DownstreamSlope());
  }
  // The offset string is owned by this call and the wall holds a bare pointer to it, so it has to
  // stay alive until GenerateEmbankment has returned.
  const std::unique_ptr<TDTMString> downstream = UpstreamString->Offset(DownstreamSide, CrestWidth);
  if (!downstream || downstream->Count() < 2)
    throw EVesk(QStringLiteral("The downstream crest of a cyclone embankment wall could not be offset from its upstream "
                               "crest: the wall cannot be built."));
  wall.SetUpstreamCrest(UpstreamString);
  wall.SetDownstreamCrest(downstream.get());
  // Recorded before the surface is built, so a stage whose generation raises still has its crest
  // elevations.
  Fill->MinElevation = UpstreamString->MinElevation();
  Fill->MaxElevation = UpstreamString->MaxElevation();
  ISurfacePtr surface = GenerateEmbankment(&wall);
  if (surface) {
    if (TBreakLines* lines = surface->GetBreakLines()) lines->SetVisible(false);
    const std::vector<double> limits = surface->ElevationLimits();
    // The volume gets a progress object of its own, so its steps do not disturb the per-wall
    // percentage that Run reports.
    surface->TINVolume(Fill->Fill.get(), limits, BaseModel().get(),
                       std::make_shared<TUpdateUI>(nullptr, nullptr, nullptr));
  }
  // Handed over last: when building or measuring raises, the stage's surface pointer is left as it
  // was.
  Fill->Embankment = std::move(surface);
}

void TEmbankmentCyclone::Run(const IUpdateUIPtr& UpdateUI, TListFillEmbankment& FillList, ISurfacePtr ABaseModel,
                             TWhichSide DownstreamSide, const TStringElevation& GetUpstreamString) {
  if (!RaiseElev) return;
  // The walk would never reach the end elevation.
  if (!RaiseElev->RaiseHeightValid()) throw EVesk(TEmbankmentRaiseElev::RaiseHeightError);
  SetBaseModel(std::move(ABaseModel));
  FillList.RemoveAll(nullptr);
  const std::vector<double> elevations = RaiseElev->GetElevations();
  const int count = static_cast<int>(elevations.size());
  // The stages are all made before the first wall is built. Adding them leaves the render index on
  // the last one, which has no surface yet, so no wall is drawn until the index is moved in the
  // loop.
  FillList.AddFill(count);
  if (UpdateUI) UpdateUI->InitialiseProgress(1, 0, 100);
  for (int i = 0; i < count; ++i) {
    TEmbankmentFillData* fill = FillList.Stage(i);
    // An empty callback leaves the crest null, which GenerateEmbankmentElev answers with EVesk.
    std::unique_ptr<TDTMString> crest = GetUpstreamString ? GetUpstreamString(elevations[static_cast<std::size_t>(i)])
                                                          : nullptr;
    // The error is held back rather than left to escape, because the graphics call and the release
    // of the crest below must happen for a failed wall too.
    std::exception_ptr error;
    try {
      GenerateEmbankmentElev(fill, crest.get(), DownstreamSide);
    } catch (...) {
      error = std::current_exception();
    }
    // The wall's buffers belong to the UI thread's context.
    Platform().Synchronize([fill] { fill->InitialiseGraphics(); });
    crest.reset();
    if (error) std::rethrow_exception(error);
    // Moved only after the wall's buffers exist, so the drawn stage is one that is ready.
    FillList.SetRenderIndex(i);
    if (UpdateUI) {
      UpdateUI->Render();
      // The cast keeps the division from being done in integers; with four walls the progress
      // reads 25, 50, 75 and 100.
      UpdateUI->SetProgress(Round(static_cast<double>(i + 1) / count * 100));
    }
  }
}

// Keeps its own severity apart from the base class's, so the node shows only what is wrong with
// the cyclone data while the caller gets the worse of the two.
int TEmbankmentCyclone::Verify(TVerifyNode* TreeNode) {
  int result = TEmbankment::Verify(TreeNode);
  TVerifyNode* node = TreeNode ? &TreeNode->AddChild(QStringLiteral("Cyclone Embankment Data")) : nullptr;
  int own = VerifyImageValid;
  if (std::isnan(CrestWidth)) {
    EmbankmentCycloneText::AddError(node, QStringLiteral("A valid crest width is required"));
    own = VerifyImageError;
  } else if (IsZero(CrestWidth)) {
    EmbankmentCycloneText::AddError(node, QStringLiteral("A non-zero crest width is requried"));
    own = VerifyImageError;
  }
  // The raise settings put their node below this one, and their severity lifts this node's too.
  own = std::max(own, RaiseElev->Verify(node));
  if (node) node->SetImages(own);
  return std::max(result, own);
}

void TEmbankmentCyclone::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream,
                                    const IUpdateUIPtr& UpdateUI) {
  // The base form comes first. Reading it replaces the interpolation, so the spacing set in the
  // constructor gives way to the stored one.
  TEmbankment::StreamData(Action, Version, Stream, UpdateUI);
  ::StreamValue(Action, Stream, RunEmbankment);
  ::StreamValue(Action, Stream, CrestWidth);
  RaiseElev->StreamData(Action, Version, Stream);
}
