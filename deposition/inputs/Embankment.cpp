/*
 * Builds the surface of an embankment from the two crest strings of a wall. Each face puts
 * interpolated crest points on the surface and has its toe nodes generated against the base model;
 * crest ends and toes then form the boundary for the triangulation. The embankment owns the
 * options and the interpolation and lends them through the wall to both faces, so a wall must be
 * initialised before its nodes are generated, and both toes filled before the boundary is built.
 * The same chain of embankment, wall list, wall and face also carries verification and storage.
 */
#include "deposition/inputs/Embankment.h"

#include <cmath>
#include <limits>
#include <utility>

#include "core/Exceptions.h"
#include "core/SysUtils.h"
#include "geometry/DataNavigate.h"
#include "surface/LineInterpolate.h"

namespace EmbankmentText {

constexpr TFileVersion kInterpolationKind = TFileVersion::Create(1, 9);

// A child message of severity 2 under Parent, when there is a tree.
void AddError(TVerifyNode* Parent, const QString& Text) {
  if (Parent) Parent->AddChild(Text).SetImages(VerifyImageError);
}

// The crest's points as the boundary walk reads them.
const TCoOrd& EndPoint(const TListNode3DLine* Crest, bool Last) {
  const TNode3D* node = Crest ? (Last ? Crest->FinalData() : Crest->BaseData()) : nullptr;
  // A missing crest and one without points end alike, so no outline is built with a corner left
  // out.
  if (!node) throw EVesk(TEmbankment::FootprintError);
  return node->CoOrd;
}

void AppendPoints(TListNode3DLine& Boundary, const TListNode3DLine& Points, bool Reversed) {
  const int count = Points.Count();
  // With three points, Reversed takes them in the order 2, 1, 0.
  for (int i = 0; i < count; ++i) Boundary.Add(Points.GetNode(Reversed ? count - 1 - i : i)->CoOrd);
}

}  // namespace EmbankmentText

// --- One face ---------------------------------------------------------------------

TEmbankmentStringData::TEmbankmentStringData() : ToeData(std::make_unique<TToePointData>(true)) { SetSlope(-0.4); }

TEmbankmentStringData::~TEmbankmentStringData() = default;

// The sign given does not matter: 0.4 and -0.4 both store -0.4. Zero gets through and is caught by
// Verify.
void TEmbankmentStringData::SetSlope(double Value) { ToeData->Slope = static_cast<float>(-std::fabs(Value)); }

// The face only borrows these pointers; they must stay valid until its nodes are generated.
void TEmbankmentStringData::Initialise(TToePointOptions* AToeOptions, TLineInterpolate* AInterpolateData,
                                       ISurface* ABaseModel, ISurface* ASurface) {
  ToeOptions = AToeOptions;
  InterpolateData = AInterpolateData;
  BaseModel = ABaseModel;
  Surface = ASurface;
}

void TEmbankmentStringData::GenerateNodes(TListNode3DLine* ToeNodes, TListNode3DLine* OppCrest) {
  if (!Crest || !Surface || !InterpolateData) return;
  // Both faces share this interpolation object, so its elevation and line are set anew for each
  // face, before GetCoOrds uses them.
  InterpolateData->Elevation = ToeData->Elevation;
  InterpolateData->Line = Crest;
  const std::vector<TCoOrd> points = InterpolateData->GetCoOrds();
  Surface->AddCoOrdsLine(true, points);
  // The crest points are on the surface by now; only the toe needs a base model to meet. Without
  // one ToeNodes stays as it came.
  if (!BaseModel) return;
  ToeData->InterpolateData = InterpolateData;
  ToeData->Options = ToeOptions;
  ToeData->Side = ToeSide(OppCrest);
  ToeData->ToeNodes = ToeNodes;
  ToeData->Line = Crest;
  Surface->AddToeNodes(*ToeData, *BaseModel);
}

// Turns the side of the opposite crest round, so that the toe falls away from the wall's other
// face: a crest on the left gives a toe on the right. A side needs a direction, hence wsNone when
// either crest has fewer than two nodes.
TWhichSide TEmbankmentStringData::ToeSide(TListNode3DLine* OppCrest) const {
  if (!Crest || !OppCrest || Crest->Count() < 2 || OppCrest->Count() < 2) return wsNone;
  switch (Crest->WhichSide(OppCrest)) {
    case wsLeft:
      return wsRight;
    case wsRight:
      return wsLeft;
    default:
      return wsNone;
  }
}

bool TEmbankmentStringData::Verify(bool VerifyCrestStrings, TVerifyNode* TreeNode) const {
  bool valid = true;
  // The missing crest is taken here first, so the node count in the next branch is never asked of
  // a null crest.
  if (VerifyCrestStrings && !Crest) {
    EmbankmentText::AddError(TreeNode, QStringLiteral("A crest string must be defined"));
    valid = false;
  } else if (VerifyCrestStrings && Crest->Count() < 2) {
    EmbankmentText::AddError(TreeNode, QStringLiteral("At least two nodes must be defined along the crest string"));
    valid = false;
  }
  // Tested apart from the crest, so that one pass can report both faults.
  if (IsZero(Slope())) {
    EmbankmentText::AddError(TreeNode, QStringLiteral("A zero slope is not allowed"));
    valid = false;
  }
  return valid;
}

void TEmbankmentStringData::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  (void)Version;
  // Both directions must keep the same layout: slope 4 bytes, gap 4, elevation 4, flag 1, gap 3
  // and crest slot 4, which makes 20 bytes a face.
  const uint8_t zero[4] = {0, 0, 0, 0};
  uint8_t skipped[4];
  if (Action == rwWrite) {
    Stream.WriteValue(static_cast<float>(Slope()));
    Stream.WriteBuffer(zero, 4);
    Stream.WriteValue(ToeData->Elevation);
    Stream.WriteValue(ToeData->GenBreakLines);
    Stream.WriteBuffer(zero, 3);
    Stream.WriteValue(int32_t{-1});
    return;
  }
  if (Action != rwRead) return;
  const auto slope = Stream.ReadAs<float>();
  Stream.ReadBuffer(skipped, 4);
  const auto elevation = Stream.ReadAs<float>();
  const auto breakLines = Stream.ReadAs<bool>();
  Stream.ReadBuffer(skipped, 3);
  // Crests are not restored from the file.
  (void)Stream.ReadAs<int32_t>();
  // Nothing is assigned until all fields are read, so a failed read leaves the face unchanged.
  // SetSlope makes a positive stored slope negative.
  SetSlope(slope);
  ToeData->Elevation = elevation;
  ToeData->GenBreakLines = breakLines;
}

// --- One wall ---------------------------------------------------------------------

TWallData::TWallData()
    : DownstreamData(std::make_unique<TEmbankmentStringData>()), UpstreamData(std::make_unique<TEmbankmentStringData>()) {}

// The string starts empty and is filled by GenerateUpstreamNodes. It takes over whether the crest
// is closed; a missing crest gives an open one.
std::unique_ptr<TDTMString> TWallData::GetUpstreamToeString() const {
  auto toe = std::make_unique<TDTMString>();
  toe->SetClosed(UpstreamData->Crest && UpstreamData->Crest->Closed());
  return toe;
}

std::unique_ptr<TDTMString> TWallData::GetDownstreamToeString() const {
  auto toe = std::make_unique<TDTMString>();
  toe->SetClosed(DownstreamData->Crest && DownstreamData->Crest->Closed());
  return toe;
}

void TWallData::Initialise(TToePointOptions* ToeOptions, TLineInterpolate* InterpolateData, ISurface* BaseModel,
                           ISurface* Surface) {
  UpstreamData->Initialise(ToeOptions, InterpolateData, BaseModel, Surface);
  DownstreamData->Initialise(ToeOptions, InterpolateData, BaseModel, Surface);
}

void TWallData::GenerateUpstreamNodes(TListNode3DLine* ToeNodes) {
  // The other face's crest goes along because it decides on which side the toe lies.
  UpstreamData->GenerateNodes(ToeNodes, DownstreamData->Crest);
}

void TWallData::GenerateDownstreamNodes(TListNode3DLine* ToeNodes) {
  DownstreamData->GenerateNodes(ToeNodes, UpstreamData->Crest);
}

int TWallData::Verify(bool VerifyCrestStrings, TVerifyNode* TreeNode) const {
  int result = 0;
  const std::pair<const char*, const TEmbankmentStringData*> faces[] = {{"Upstream Crest", UpstreamData.get()},
                                                                         {"Downstream Crest", DownstreamData.get()}};
  for (const auto& [caption, face] : faces) {
    TVerifyNode* node = TreeNode ? &TreeNode->AddChild(QString::fromLatin1(caption)) : nullptr;
    const bool valid = face->Verify(VerifyCrestStrings, node);
    if (node) node->SetImages(valid ? VerifyImageValid : VerifyImageError);
    // Set only on failure, so a good downstream face cannot hide a bad upstream one.
    if (!valid) result = VerifyImageError;
  }
  return result;
}

void TWallData::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  // The upstream face comes first in the file; swapping the calls would exchange the faces of
  // stored walls.
  UpstreamData->StreamData(Action, Version, Stream);
  DownstreamData->StreamData(Action, Version, Stream);
}

// --- The list of walls ------------------------------------------------------------

int TWallDataList::Verify(TVerifyNode* TreeNode) const {
  if (Count() == 0) return VerifyImageError;
  int result = VerifyImageValid;
  for (const TWallData* wall = BaseData(); wall; wall = wall->Next()) {
    TVerifyNode* node = TreeNode ? &TreeNode->AddChild(QStringLiteral("Wall Data")) : nullptr;
    // The maximum keeps the worst result so far, which relies on the error value ranking above the
    // valid one.
    result = std::max(result, wall->Verify(VerifyCrestStrings, node));
    if (node) node->SetImages(result);
  }
  return result;
}

// --- The embankment ---------------------------------------------------------------

const QString TEmbankment::FootprintError =
    QStringLiteral("The footprint of the embankment could not be built from its crest and toe strings.");
const QString TEmbankment::FootprintOpenError = QStringLiteral(
    "The footprint of the embankment is not defined: a closed downstream crest needs a closed upstream crest.");

TEmbankment::TEmbankment(TSurfaceGenerator ASurfaceGenerator)
    : SurfaceGenerator(std::move(ASurfaceGenerator)),
      ToeOptions(std::make_unique<TToePointOptions>()),
      InterpolateData(std::make_unique<TSINodeSpacing>()),
      WallDataList(std::make_unique<TWallDataList>()) {
  ToeOptions->AboveSurface.Consider = true;
  ToeOptions->BelowSurface.Consider = false;
  ToeOptions->BelowSurface.StringOptions.ElevationOption = TElevationOption::eoSurface;
  // A new embankment starts with one wall, since an empty list verifies as an error.
  WallDataList->Add();
}

TEmbankment::~TEmbankment() = default;

void TEmbankment::SetBaseModel(ISurfacePtr Value) {
  FBaseModel = std::move(Value);
  ApplyBaseModel();
}

// The test holds a bare pointer into FBaseModel, so this must run again whenever the base model or
// the interpolation object is replaced.
void TEmbankment::ApplyBaseModel() {
  if (!InterpolateData) return;
  if (ISurface* base = FBaseModel.get())
    InterpolateData->ElevationTestModel = [base](const TCoOrd& CoOrd) { return base->Elevation(CoOrd); };
  else
    InterpolateData->ElevationTestModel = nullptr;
}

// Answers nullptr for invalid crests, for a generator that is unset or gives nothing, and after a
// cancel; a footprint that cannot be built raises EVesk instead. Cancel is looked at between the
// steps, not within them.
ISurfacePtr TEmbankment::GenerateEmbankment(TWallData* AWallData, const IUpdateUIPtr& UpdateUI,
                                            const std::atomic<bool>* Cancel) {
  if (!AWallData || !AWallData->CrestsValid()) return nullptr;
  // Relaxed order is enough: the flag is only polled and no other data is read on the strength of
  // it.
  const auto cancelled = [Cancel] { return Cancel && Cancel->load(std::memory_order_relaxed); };
  const auto progress = [&UpdateUI](int Percent) {
    if (UpdateUI) UpdateUI->SetProgress(Percent);
  };
  if (cancelled()) return nullptr;
  const std::unique_ptr<TDTMString> upstreamToe = AWallData->GetUpstreamToeString();
  const std::unique_ptr<TDTMString> downstreamToe = AWallData->GetDownstreamToeString();
  ISurfacePtr surface = SurfaceGenerator ? SurfaceGenerator() : nullptr;
  if (!surface) return nullptr;
  if (WallDataList->Count() > 0) {
    AWallData->Initialise(ToeOptions.get(), InterpolateData.get(), FBaseModel.get(), surface.get());
    AWallData->GenerateUpstreamNodes(upstreamToe.get());
    progress(25);
    if (cancelled()) return nullptr;
    AWallData->GenerateDownstreamNodes(downstreamToe.get());
    progress(50);
    if (cancelled()) return nullptr;
  }
  const std::vector<std::unique_ptr<TListNode3DLine>> boundary =
      BoundaryStrings(*AWallData, *upstreamToe, *downstreamToe);
  std::vector<TListNode3DLine*> strings;
  // These pointers are borrowed from boundary, which must live until the triangulation call
  // returns.
  for (const auto& line : boundary) strings.push_back(line.get());
  surface->GenerateEmbankment(strings, FBaseModel.get());
  // A cancel that came during the triangulation still drops the surface.
  if (cancelled()) return nullptr;
  progress(100);
  return surface;
}

// Both crests must exist. Two closed crests give two separate rings; an open wall gives one closed
// outline. The points are copied, so the result does not depend on the toe strings afterwards.
std::vector<std::unique_ptr<TListNode3DLine>> TEmbankment::BoundaryStrings(const TWallData& Wall,
                                                                            const TListNode3DLine& UpstreamToe,
                                                                            const TListNode3DLine& DownstreamToe) {
  TDTMString* upstream = Wall.UpstreamCrest();
  TDTMString* downstream = Wall.DownstreamCrest();
  std::vector<std::unique_ptr<TListNode3DLine>> boundary;
  if (upstream->Closed() && downstream->Closed()) {
    // A ring dam: the footprint lies between the two toe rings.
    for (const TListNode3DLine* toe : {&UpstreamToe, &DownstreamToe}) {
      // Fewer than three points enclose no area. Without a base model the toes stay empty, so a
      // ring dam ends here.
      if (toe->Count() < 3) throw EVesk(FootprintError);
      auto ring = std::make_unique<TListNode3DLine>();
      ring->SetClosed(true);
      EmbankmentText::AppendPoints(*ring, *toe, false);
      boundary.push_back(std::move(ring));
    }
    return boundary;
  }
  // The downstream toe points would belong to a second ring that does not
  // exist.
  if (downstream->Closed()) throw EVesk(FootprintOpenError);
  // Along one toe, across the wall's end on the crests, back along the other
  // toe and across the other end.
  auto outline = std::make_unique<TListNode3DLine>();
  // Closing the outline joins its last point to the first, so the start is not added again.
  outline->SetClosed(true);
  EmbankmentText::AppendPoints(*outline, UpstreamToe, false);
  outline->Add(EmbankmentText::EndPoint(upstream, true));
  // The walk arrives at the last end of the upstream crest. With crests running the same way, the
  // downstream crest's last point is next to it and its toe is followed backwards; with opposite
  // crests it is the first point, and the toe is followed forwards. The wrong branch would make
  // the outline cross itself.
  if (upstream->SameOrientation(downstream)) {
    outline->Add(EmbankmentText::EndPoint(downstream, true));
    EmbankmentText::AppendPoints(*outline, DownstreamToe, true);
    outline->Add(EmbankmentText::EndPoint(downstream, false));
  } else {
    outline->Add(EmbankmentText::EndPoint(downstream, false));
    EmbankmentText::AppendPoints(*outline, DownstreamToe, false);
    outline->Add(EmbankmentText::EndPoint(downstream, true));
  }
  outline->Add(EmbankmentText::EndPoint(upstream, false));
  boundary.push_back(std::move(outline));
  return boundary;
}

int TEmbankment::Verify(TVerifyNode* TreeNode) {
  int result = WallDataList->Verify(TreeNode);
  // Only a base model whose element list exists and is empty counts as an error here; having no
  // base model is accepted.
  if (FBaseModel && FBaseModel->GetElements() && FBaseModel->GetElements()->Count() == 0) {
    EmbankmentText::AddError(TreeNode, QStringLiteral("At least one element must be defined in the BaseData Model"));
    result = VerifyImageError;
  }
  return result;
}

void TEmbankment::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  // The stored walls replace the held ones (a new embankment holds one),
  // once all of them were read.
  std::unique_ptr<TWallDataList> walls;
  if (Action == rwRead) {
    walls = std::make_unique<TWallDataList>();
    // The flag is carried over so that the list replacing the held one checks crests as that one
    // did.
    walls->VerifyCrestStrings = WallDataList->VerifyCrestStrings;
    walls->StreamData(rwRead, Version, Stream, UpdateUI);
  } else {
    WallDataList->StreamData(Action, Version, Stream, UpdateUI);
  }
  // Files up to 1.8 read and write the old form: the kind byte came with 1.9.
  const bool kinded = Version >= EmbankmentText::kInterpolationKind;
  if (Action == rwWrite) {
    if (kinded) {
      Stream.WriteValue(static_cast<uint8_t>(InterpolateData->InterpolateType()));
      InterpolateData->StreamData(rwWrite, Version, Stream);
    } else {
      const auto* segments = dynamic_cast<const TSISegmentCount*>(InterpolateData.get());
      // The old form has room for a segment count only, so any other kind of interpolation writes
      // the default count, and a reader gets a segment count back.
      Stream.WriteValue(static_cast<int32_t>(segments ? segments->Count : TSISegmentCount().Count));
      Stream.WriteValue(0.0);
    }
    return;
  }
  if (Action != rwRead) return;
  std::unique_ptr<TLineInterpolate> interpolation;
  if (kinded) {
    const auto kind = Stream.ReadAs<uint8_t>();
    // A kind above itSpacing is taken as itSpacing, limited before the cast so that the enum never
    // holds an unknown value.
    interpolation = TLineInterpolate::Create(kind > itSpacing ? itSpacing : static_cast<TInterpolateType>(kind));
    interpolation->StreamData(rwRead, Version, Stream);
  } else {
    const auto count = Stream.ReadAs<int32_t>();
    // Refused while the embankment still holds its old walls and interpolation; a count of 0 is
    // let through.
    if (count < 0) throw EReadError(QStringLiteral("The stored segment count %1 is not valid.").arg(count));
    (void)Stream.ReadAs<double>();
    interpolation = std::make_unique<TSISegmentCount>();
    static_cast<TSISegmentCount&>(*interpolation).Count = count;
  }
  interpolation->InterpolateOptions = {sioBelowSurface, sioAboveSurface};
  // Walls and interpolation change over together after the last read, so an exception on the way
  // leaves the embankment as it was.
  WallDataList = std::move(walls);
  InterpolateData = std::move(interpolation);
  // The new interpolation object has not been given the elevation test yet; SetBaseModel may have
  // run long before this read.
  ApplyBaseModel();
}
