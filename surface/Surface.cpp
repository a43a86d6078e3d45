#include "surface/Surface.h"

#include <cmath>

#include "core/FileVerify.h"
#include "core/Parallel.h"
#include "core/Platform.h"
#include "core/Stream.h"
#include "core/UpdateUI.h"
#include "geometry/DataNavigate.h"
#include "surface/ArraySurface.h"

const QString TSurface::VerifyText = QStringLiteral("Vesk DTM Surface");

// --- Construction

TSurface::TSurface() {
  BindLists();
  TSurface::CreateData();
}

TSurface::~TSurface() {
  // No handler may reach this half-destroyed surface while the lists go.
  FNodes->SetOnDelete(nullptr);
  FNodes->OnNodeMade = nullptr;
  FElements->SetOnDelete(nullptr);
  FBreakLines.reset();
  FElements->RemoveAll(nullptr);
  delete std::exchange(FElements, nullptr);
  delete std::exchange(FNodes, nullptr);
}

void TSurface::BindLists() {
  FNodes->Elements = FElements;
  FNodes->SetOnDelete([this](IData* Data) { NodeDeleted(Data); });
  FNodes->OnNodeMade = [this](TNode3D* Node) { NodeMade(Node); };
  FElements->SetOnDelete([this](IData* Data) { DataDeleted(Data); });
  if (FBreakLines) FBreakLines->SetSurface(FNodes, FElements);
}

void TSurface::SwapLists(TSurface& Other) {
  std::swap(FNodes, Other.FNodes);
  std::swap(FElements, Other.FElements);
  std::swap(FBreakLines, Other.FBreakLines);
  BindLists();
  Other.BindLists();
}

void TSurface::CreateData() {
  if (!FBreakLines) FBreakLines = std::make_unique<TBreakLines>(FNodes, FElements);
}

void TSurface::DisposeData() {
  if (FBreakLines) {
    try {
      FBreakLines->RemoveAll();
    } catch (...) {
      FBreakLines->TObjectList<TBreakLine>::Clear();
      throw;
    }
  }
  FElements->RemoveAll(nullptr);
  FNodes->RemoveAll(nullptr);
}

void TSurface::DataDeleted(IData* /*Data*/) {}

void TSurface::NodeDeleted(IData* Data) {
  // A node leaving while triangles still use it must not stay named by the
  // boundary list, nor be found through the point index.
  if (auto* node = dynamic_cast<TNode3D*>(Data); node && FElements) FElements->NodeLeaving(node);
  if (!FBreakLines) return;
  if (auto* node = dynamic_cast<TNodeSurface*>(Data)) FBreakLines->RemoveNode(node);
}

bool TSurface::DeleteValue(int Index) {
  if (!ValueIndexValid(Index)) return false;
  FNodes->ClearValue(Index);
  return true;
}

void TSurface::Initialise() {
  DisposeData();
  FElements->Initialise();
  glSetData();
}

std::shared_ptr<ISurface> TSurface::Clone() {
  auto surface = std::make_shared<TSurface>();
  FElements->AssignTo(*surface->FElements);
  // The copy numbers the nodes and then clears the numbers; the lists keep
  // each node's number at its position.
  FNodes->SetDataIndex(0);
  surface->FNodes->SetDataIndex(0);
  return surface;
}

// --- Drawing

std::vector<const void*> TSurface::GetObjects() const {
  std::vector<const void*> objects = TSurface3D::GetObjects();
  objects.push_back(FBreakLines.get());
  for (const TBreakLine* line : *FBreakLines) objects.push_back(line);
  return objects;
}

void TSurface::glSetData() {
  // The buffers are the view's: filled on the UI thread, where its context
  // is current and which alone draws them. Work on a task's thread leaves
  // them to the task's last step, which sends them again.
  if (!Platform().IsUIThread()) return;
  TSurface3D::glSetData();
  // Lines a task added while the surface was shown get their buffers now.
  if (FBreakLines->GraphicsInitialised()) FBreakLines->InitialiseGraphics();
  FBreakLines->glSetData();
}

bool TSurface::HasRenderData(const IRender* Data) const {
  return TSurface3D::HasRenderData(Data) || FBreakLines->HasRenderData(Data);
}

void TSurface::InitialiseGraphics() {
  TSurface3D::InitialiseGraphics();
  FBreakLines->InitialiseGraphics();
}

void TSurface::Render(const TGLUniforms& Uniforms) {
  // Triangles and nodes draw from their buffers alone. The break lines are
  // walked through their list, which a task's work may grow meanwhile (a
  // merge copies the other surface's lines): while a task works on the
  // surface they wait. The work state is set and cleared on the UI thread,
  // which alone draws, and the task's last step repaints the views.
  FElements->Render(Uniforms);
  FNodes->Render(Uniforms);
  if (!FWork.Working()) FBreakLines->Render(Uniforms);
}

// --- Accessors

bool TSurface::GetDataChanged() const { return FNodes->GetDataChanged() || FElements->GetDataChanged(); }

void TSurface::SetDataChanged(bool Value) {
  FNodes->SetDataChanged(Value);
  FElements->SetDataChanged(Value);
}

bool TSurface::HasBreakLines() const {
  for (const TBreakLine* line : *FBreakLines)
    if (line->Count() > 1) return true;
  return false;
}

bool TSurface::HasNodesElements() const { return FNodes && FNodes->Count() > 0 && FElements && FElements->Count() > 0; }

TLocationLimits TSurface::CoOrdLimits() const { return FNodes->CoOrdLimits(0); }

std::vector<double> TSurface::ElevationLimits() const { return FNodes->ElevationLimits(); }

double TSurface::ElevationMax() const { return FNodes->MaxElevation(); }

double TSurface::ElevationMin() const { return FNodes->MinElevation(); }

// --- Elevations

double TSurface::Elevation(const TCoOrd& CoOrd) const {
  return FElements ? FElements->Elevation(CoOrd) : std::numeric_limits<double>::quiet_NaN();
}

double TSurface::ElevationFromElement(const TCoOrd& CoOrd, TElementSurface* StartElement) const {
  for (const TElementSurface* element = StartElement; element; element = element->Next())
    if (element->PointInArea(CoOrd) != ieOut) return element->Elevation(CoOrd.x, CoOrd.y);
  // Not beyond the start: the point may still lie in a triangle before it;
  // outside the TIN the answer is NaN like every elevation there, never a
  // z that would pass for the surface's.
  return Elevation(CoOrd);
}

bool TSurface::ElementBelowSurface(const TElement& Element) const {
  for (int i = 0; i < Element.NodeCount(); ++i) {
    const TNode3D* node = Element.GetNode(i);
    if (!node) continue;
    const double z = Elevation(node->CoOrd);
    if (!std::isnan(z) && node->CoOrd.z > z) return false;
  }
  return true;
}

void TSurface::NodeListElevationOperation(const TElevationOperation& ElevationOperation, TListNode3D& NodeList) const {
  FElements->PreparePointIndex();
  ParallelFor(0, NodeList.Count(), [&](int64_t i) {
    TNode3D* node = NodeList.GetNode(static_cast<int>(i));
    ElevationOperation(FElements->Elevation(node->CoOrd), node);
  });
}

// --- Selection, run data and flags

void TSurface::SelectNodesElevationBetween(double MinElevation, double MaxElevation) {
  FNodes->SelectNodesElevationRange(MinElevation, MaxElevation);
}

void TSurface::SelectNodesElevationGreater(double Elevation) { FNodes->SelectElevationGreater(Elevation); }

void TSurface::SelectNodesElevationLess(double Elevation) { FNodes->SelectElevationLess(Elevation); }

void TSurface::InitialiseNodesElements() {
  FNodes->InitialiseRunData();
  FElements->ClearElementStatusData();
}

void TSurface::ResetDepositionRunData() {
  FNodes->InitialiseRunData();
  FElements->ClearElementStatus();
}

void TSurface::ClearMarkedFront() { FElements->FinaliseFlags(); }

void TSurface::CoOrdsChanged() {
  if (Platform().IsUIThread()) {
    FNodes->glSetData();
    FBreakLines->glSetData();
  } else {
    // A task's work: the buffers wait for its last step (see glSetData);
    // the nodes' nearest-item index goes now.
    FNodes->ClosestIndexReset();
  }
  FElements->CoOrdsChanged();
}

void TSurface::ValidateNodeElements(const IUpdateUIPtr& /*UpdateUI*/) { FElements->GenerateBoundary(); }

// --- Break-line entry

TBreakLine* TSurface::AddBreakLine(TBreakLineType BreakLineType, bool Closed) {
  if (!FBreakLines) return nullptr;
  return FBreakLines->Add(std::make_unique<TBreakLine>(BreakLineType, Closed, FNodes, FElements));
}

void TSurface::AddCoOrdsLine(bool GenerateBreakLine, std::span<const TCoOrd> CoOrds) {
  if (CoOrds.empty()) return;
  TBreakLine* line = GenerateBreakLine && FBreakLines ? AddBreakLine(bltCrest, false) : nullptr;
  for (const TCoOrd& coOrd : CoOrds) {
    auto* node = static_cast<TNodeSurface*>(FNodes->AddData(coOrd));
    if (line) line->Add(node);
  }
}

int TSurface::Verify(TSetSurfaceVerifyScope Scope, int ListIndex, TVerifyNode& RootNode) {
  const int nodes = FNodes->Verify(ListIndex, RootNode);
  const int elements = FElements->Verify(Scope, ListIndex, RootNode);
  return std::max(nodes, elements);
}

// --- Stream and file

void TSurface::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  // The nodes go with the read; lines held now would keep only fragments of
  // themselves (every node they hold is let go): they go first.
  if (Action == rwRead) FBreakLines->RemoveAll();
  TSurface3D::StreamData(Action, Version, Stream, UpdateUI);
  if (Version >= TFileVersion::Create(1, 10)) FBreakLines->StreamData(Action, Version, FNodes, Stream);
}

void TSurface::StreamSurfaceFile(TModeRW Action, const IUpdateUIPtr& UpdateUI, TStream& Stream) {
  if (Action == rwWrite) {
    if (UpdateUI)
      UpdateUI->Initialise(QStringLiteral("Writing Vesk Surface File"), 0,
                           static_cast<int>(std::min<int64_t>(GetStreamDataCount(), INT32_MAX)));
    try {
      const TFileVersion version = TFileVersion::Create();
      TFileVerify::Stream(VerifyText, version, &Stream);
      StreamData(rwWrite, version, Stream, UpdateUI);
    } catch (...) {
      if (UpdateUI) UpdateUI->Finalise();
      throw;
    }
    if (UpdateUI) UpdateUI->Finalise();
    return;
  }
  if (Action != rwRead) return;
  TFileVerify verify;
  Stream.SetPosition(0);
  if (!verify.Verify(VerifyText, &Stream)) {
    MessageDlg(QStringLiteral("The selected file is not a valid Vesk Surface File."), mtError, {mbOK});
    return;
  }
  if (UpdateUI)
    UpdateUI->Initialise(QStringLiteral("Reading Vesk Surface File"), 0, static_cast<int>(std::min<int64_t>(Stream.Size(), INT32_MAX)));
  try {
    // Into a surface of its own: only a whole read replaces what is here.
    TSurface read;
    read.StreamData(rwRead, verify.Version, Stream, UpdateUI);
    const bool graphics = GraphicsInitialised();
    // The lists read take the place of the lists here, which die with the
    // scratch surface: the set of surfaces listing the old node list lists
    // the new one instead.
    TListNodeSurface* old = FNodes;
    SwapLists(read);
    if (auto* parent = dynamic_cast<TArraySurface*>(old->GetParent())) parent->NodesReplaced(old, FNodes);
    if (graphics) InitialiseGraphics();
    if (FNodes->HasValues() && !FElements->Buffers.empty()) FElements->Buffers[0]->ValueIndex = FNodes->ValueIndex();
  } catch (...) {
    if (UpdateUI) UpdateUI->Finalise();
    throw;
  }
  if (UpdateUI) UpdateUI->Finalise();
  // Read, but not all of it was sound: said what was left out.
  if (FElements->LastReadDropped().Count() > 0)
    MessageDlg(FElements->LastReadDropped().Text(), mtWarning, {mbOK});
}

void TSurface::StreamNodesElements(TFileVersion Version, const IUpdateUIPtr& UpdateUI, TStream& Stream) {
  FNodes->ReadData(Version, Stream, UpdateUI);
  FElements->ReadData(Version, Stream, UpdateUI);
}

QString TTriangulationReport::Text() const {
  QStringList parts;
  int coincident = 0, invalid = 0, collinear = 0;
  for (const TNode& node : NotInserted) {
    if (node.Reason == nrCoincident) ++coincident;
    if (node.Reason == nrInvalid) ++invalid;
    if (node.Reason == nrCollinear) ++collinear;
  }
  if (coincident > 0)
    parts << QStringLiteral("%1 node(s) coincide with another node and were not triangulated.").arg(coincident);
  if (invalid > 0) parts << QStringLiteral("%1 node(s) have no valid position and were not triangulated.").arg(invalid);
  if (collinear > 0)
    parts << QStringLiteral("%1 node(s) lie on one line: no triangle can be formed.").arg(collinear);
  if (!Segments.empty())
    parts << QStringLiteral("%1 break-line segment(s) could not be honoured.").arg(Segments.size());
  return parts.join(QLatin1Char(' '));
}
