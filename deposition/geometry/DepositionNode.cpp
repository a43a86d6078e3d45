#include "deposition/geometry/DepositionNode.h"

#include <cmath>
#include <limits>

#include "core/StreamData.h"
#include "deposition/geometry/FrontDeposition.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ProfileLinear.h"
#include "surface/ElementSurface.h"
#include "surface/ListElementSurface.h"
#include "surface/ListSurfaceElement.h"
#include "surface/Surface.h"

namespace DepositionNodeText {
constexpr TFileVersion kEnabledStored = TFileVersion::Create(1, 23);
}  // namespace DepositionNodeText

// --- The stored node

TDepositionNode::TDepositionNode(TMaterial* AMaterial) : Material(AMaterial) { SetEnabled(true); }

TDepositionNode::TDepositionNode(TMaterial* AMaterial, TListSurfaceElement* AAssessedElements, ISurface* ASurface)
    : TDepositionNode(AMaterial) {
  AssessedElements = AAssessedElements;
  Surface = ASurface;
}

QString TDepositionNode::Descriptor() const { return QStringLiteral("Deposition Node"); }

void TDepositionNode::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (Action != rwRead && Action != rwWrite) return;
  TNodeSurface::StreamData(Action, Version, Stream);
  if (Version >= DepositionNodeText::kEnabledStored) {
    ::StreamValue(Action, Stream, FEnabled);
    ::StreamValue(Action, Stream, FDepositionOrder);
  } else if (Action == rwRead) {
    FEnabled = true;
    FDepositionOrder = 1.0f;
  }
}

TListElementSurface* TDepositionNode::SurfaceElements() const { return Surface ? Surface->GetElements() : nullptr; }

TListNodeSurface* TDepositionNode::SurfaceNodes() const { return Surface ? Surface->GetNodesSurface() : nullptr; }

// --- The node run

TDepositionNodeRun::TDepositionNodeRun(TMaterial* AMaterial, TListSurfaceElement* AAssessedElements, ISurface* ASurface)
    : TDepositionNode(AMaterial, AAssessedElements, ASurface), FTouched(std::make_shared<TTouched>()) {}

TDepositionNodeRun::~TDepositionNodeRun() = default;

TDepositionNodeRun* TDepositionNodeRun::CreateChild(const TCoOrd& NodeCoOrd) {
  auto child = std::make_unique<TDepositionNodeRun>(Material, AssessedElements, Surface);
  child->ParentNode = this;
  child->FTouched = FTouched;
  child->FOnAssessElement = FOnAssessElement;
  child->FOnProcessElement = FOnProcessElement;
  child->BeachHeadElevation = BeachHeadElevation;
  child->Chainage = Chainage + CoOrd.Dist2D(NodeCoOrd);
  child->CoOrd = NodeCoOrd;
  child->CoOrd.z = Material ? Material->BeachElevation(static_cast<float>(child->Chainage), static_cast<float>(BeachHeadElevation))
                            : std::numeric_limits<double>::quiet_NaN();
  ChildNodes.push_back(std::move(child));
  return ChildNodes.back().get();
}

bool TDepositionNodeRun::UpdateNodeRunData(TNode3D* ANode) {
  if (ANode->RunData().FinalData.SourceNode == this) return true;
  if (!Material) return false;
  TChainageElevationData data;
  data.Chainage = Chainage + CoOrd.Dist2D(ANode->CoOrd);
  data.Elevation = Material->BeachElevation(static_cast<float>(data.Chainage), static_cast<float>(BeachHeadElevation));
  data.SourceNode = this;
  return ANode->UpdateRunData(data);
}

namespace DepositionNodeText {

// A node as a reset leaves it: nothing a front writes has reached it since.
bool Untouched(TNode3D* Node) {
  const TNodeDepositionData& data = Node->RunData();
  return Node->RunState == rsNone && !data.FinalData.DataSet && !data.ProcessorNode && data.SecondaryNodes.empty();
}

}  // namespace DepositionNodeText

void TDepositionNodeRun::TouchElement(TElementSurface* Element) {
  // Called before a front marks the triangle or writes to its nodes: each
  // triangle is listed the first time any source enters it, each node the
  // first time a triangle of it is entered (a node refused by every source
  // may be listed again; the reset does not mind).
  if (Element->ElementStatus && Element->ElementStatus->ProcessedType != ptNone) return;
  FTouched->Elements.push_back(Element);
  for (int i = 0; i < 3; ++i)
    if (TNode3D* node = Element->Node(i); DepositionNodeText::Untouched(node)) FTouched->Nodes.push_back(node);
}

void TDepositionNodeRun::TouchNode(TNode3D* Node) { FTouched->Nodes.push_back(Node); }

void TDepositionNodeRun::ResetRunData() {
  TTouched& touched = *FTouched;
  if (touched.Whole) {
    // Nothing is known of what earlier work left on the surface.
    Surface->GetElements()->InitialiseElementStatus();
    Surface->InitialiseNodesElements();
    touched.Whole = false;
  } else {
    for (TElementSurface* element : touched.Elements) element->ElementStatus->ClearData(nullptr);
    for (TNode3D* node : touched.Nodes) node->InitialiseRunData();
  }
  touched.Elements.clear();
  touched.Nodes.clear();
}

void TDepositionNodeRun::ResetPreRunElevations() {
  const auto reset = [](TNode3D* Node) {
    TNodeDepositionData& data = Node->RunData();
    Node->CoOrd.z = data.Elevation;
    data.FinalData.Elevation = data.Elevation;
  };
  for (TNode3D* node : FTouched->Nodes) reset(node);
  if (Surface) Surface->GetElements()->LocatorReset();
}

double TDepositionNodeRun::MaxChainage() const {
  double highest = -std::numeric_limits<double>::infinity();
  const auto take = [&highest](const TNode3D* Node) {
    if (!Node->HasRunData()) return;
    const TChainageElevationData& data = Node->RunData().FinalData;
    if (data.DataSet) highest = std::max(highest, data.Chainage);
  };
  for (const TNode3D* node : FTouched->Nodes) take(node);
  return highest;
}

double TDepositionNodeRun::RunDeposition() {
  if (!Surface) return -std::numeric_limits<double>::infinity();
  ResetRunData();
  {
    TFrontDepositionWave wave(this, Surface);
    wave.SetEvents(nullptr, FOnAssessElement, FOnProcessElement);
    wave.SetRootNodeValue(FlowSourceNode);
    wave.Run();
  }
  return MaxChainage();
}

std::unique_ptr<TComplexBeachData> TDepositionNodeRun::GetBeachData(double BeachLength) const {
  if (std::isinf(BeachLength) || !Material) return nullptr;
  return Material->GetBeachData(BeachLength, CoOrd.z);
}

void TDepositionNodeRun::ProfileIteration(TVectorFill* VectorFill) {
  // The zones of a run are kept by the vector fill; the zone profiles point
  // at them, and the final run scales the master shapes onto them.
  const auto keep = [this, VectorFill](std::unique_ptr<TComplexBeachData> Zones) {
    if (VectorFill)
      VectorFill->SetComplexBeachData(std::move(Zones));
    else
      FBeachData = std::move(Zones);
  };
  SetForceLinearFall(true);
  int iteration = 0;
  TProfileConverge converge = pcConverged;
  double length = 0;
  do {
    ++iteration;
    BeachHeadElevation = CoOrd.z;
    Chainage = 0;
    Material->ResetBeachData();
    length = RunDeposition();
    keep(GetBeachData(length));
    converge = Material->ValidateProfile(iteration);
    if (converge != pcConverged) ResetPreRunElevations();
  } while (converge == pcNotConverged);
  FConverge = converge;
  FIterations = iteration;
  if (!Material->RunMasterProile()) return;
  if (std::isinf(length) || converge == pcNotConverging) {
    Material->ResetProfileVariableSlopes();
    return;
  }
  SetForceLinearFall(false);
  BeachHeadElevation = CoOrd.z;
  Chainage = 0;
  ResetPreRunElevations();
  length = RunDeposition();
  keep(GetBeachData(length));
}

void TDepositionNodeRun::AssessRaisedElements() {
  // A node the beach raised may be left suspended in the last generation of
  // its front: the triangles beyond it were never entered, so never
  // assessed, yet they rose with it. Their fill counts all the same.
  if (!FOnAssessElement) return;
  for (TNode3D* node : FTouched->Nodes) {
    if (!node->HasRunData() || !(node->CoOrd.z != node->RunData().Elevation)) continue;
    for (TNodeContainer* container : node->Elements)
      if (TElementSurface* element = TElementSurface::AsSurfaceTriangle(container)) FOnAssessElement(element);
  }
}

std::vector<TFillResult> TDepositionNodeRun::Run(double PondElevation, TVectorFill* VectorFill) {
  if (!Material) return {};
  // However the run ends, master profiles fall as their shapes say again,
  // and no zone profile is left pointing at zones another object owns.
  struct TRestore {
    TMaterial* Material;
    ~TRestore() {
      SetForceLinearFall(false);
      Material->ResetBeachData();
    }
  } restore{Material};
  Material->SetInitialBeachSlopes(CoOrd.z);
  ProfileIteration(VectorFill);
  AssessRaisedElements();
  std::vector<TFillResult> bands = Material->GetFillData(PondElevation);
  try {
    if (AssessedElements)
      for (TElementSurface* element : AssessedElements->Items) element->DepositionFillVolume(bands, true);
  } catch (...) {
    FillDataArray::FreeFillResultData(bands);
    throw;
  }
  return bands;
}
