/*
 * Keeps the flow state of a surface node together with the deepest and the fastest state it has
 * had, and moves them through streams. A node fed by cells needs Initialise first, which gathers
 * the cells of the node's triangles and works out their weights. SetU then blends the cells'
 * states into the node's own, and SetMaxValues compares that state with the two records. Cells and
 * weights are matched by position, so neither list may be reordered alone.
 */
#include "flow/USWNode.h"

#include <cmath>

#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/FileVerify.h"
#include "core/Stream.h"
#include "flow/ListUSWFV.h"
#include "geometry/Node3D.h"
#include "surface/ElementSurface.h"

namespace USWNode {

// Readers and writers test this same version; if one side differed, whatever follows the state in
// the stream would be read out of place.
const TFileVersion MaximaVersion = TFileVersion::Create(1, 27);

}  // namespace USWNode

// ---------------------------------------------------------------------------
// TUSWNode

void TUSWNode::InitialiseResults() {
  FU.Initialise();
  MaxDepth.Initialise();
  MaxVel.Initialise();
}

float TUSWNode::RecordedSpeed(const TU2D& U) {
  if (U.h == 0) return 0;
  const double h = U.h;
  return static_cast<float>(std::sqrt(static_cast<float>((static_cast<double>(U.uh) * U.uh + static_cast<double>(U.vh) * U.vh) / (h * h))));
}

void TUSWNode::SetMaxValues() {
  if (FU.h > MaxDepth.U.h) MaxDepth.U = FU;
  if (FU.h >= 0.05f) {
    const float speed = FU.Velocity();
    // A recorded depth of 0 means no record yet, so the first state that is deep enough is taken
    // even at speed 0.
    const bool faster = MaxVel.U.h == 0 || speed > RecordedSpeed(MaxVel.U);
    if (faster && speed <= TUSW::MaxSpeed) MaxVel.U = FU;
  }
}

void TUSWNode::StreamMaxima(TModeRW Action, TStream& Stream) {
  if (Action == rwRead) {
    MaxDepth.ReadData(Stream);
    MaxVel.ReadData(Stream);
  } else {
    MaxDepth.WriteData(Stream);
    MaxVel.WriteData(Stream);
  }
}

void TUSWNode::StreamData(TModeRW Action, TStream& Stream) {
  if (Action != rwRead && Action != rwWrite) return;
  FU.StreamData(Action, Stream);
  // Runs on writing too, so DeltaH counts from 0 again after a save as after a load.
  H0 = FU.h;
  if (FileVerifier->Version >= USWNode::MaximaVersion) StreamMaxima(Action, Stream);
}

void TUSWNode::ReadResults(const TFileVerify& FileVerify, TStream& Stream) {
  FU.StreamData(rwRead, Stream);
  if (FileVerify.Version >= USWNode::MaximaVersion) StreamMaxima(rwRead, Stream);
}

void TUSWNode::WriteResults(const TFileVerify& FileVerify, TStream& Stream) {
  FU.StreamData(rwWrite, Stream);
  if (FileVerify.Version >= USWNode::MaximaVersion) StreamMaxima(rwWrite, Stream);
}

// ---------------------------------------------------------------------------
// TUSWNodeFV

void TUSWNodeFV::SetElev(const TNode3D& Node) { Elev = static_cast<float>(Node.CoOrd.z - (FU.h > 0 ? FU.h : 0.0f)); }

std::vector<float> TUSWNodeFV::PseudoLaplacianWeights(const std::vector<float>& Dx, const std::vector<float>& Dy) {
  const size_t count = Dx.size();
  std::vector<float> weights(count, count ? 1.0f / static_cast<float>(count) : 0.0f);
  if (count == 0) return weights;
  float Rx = 0, Ry = 0, Ixx = 0, Iyy = 0, Ixy = 0;
  for (size_t i = 0; i < count; ++i) {
    Rx += Dx[i];
    Ry += Dy[i];
    Ixx += Dx[i] * Dx[i];
    Iyy += Dy[i] * Dy[i];
    Ixy += Dx[i] * Dy[i];
  }
  const float D = Ixx * Iyy - Ixy * Ixy;
  // Offsets that do not span the plane leave the weights undefined (D is
  // 0, or rounding noise of Ixx Iyy): equal weights.
  if (!(std::fabs(D) > 1e-5f * Ixx * Iyy)) return weights;
  // The multipliers make the weighted offsets sum to 0 in x and in y. Offsets (1,0), (0,1),
  // (-2,-2) give Rx = Ry = -1, Ixx = Iyy = 5, Ixy = 4, D = 9 and both lambdas 1/9; the raw weights
  // 10/9, 10/9, 5/9 become 0.4, 0.4, 0.2.
  const float lambdaX = (Ixy * Ry - Iyy * Rx) / D;
  const float lambdaY = (Ixy * Rx - Ixx * Ry) / D;
  std::vector<float> w(count);
  float W = 0;
  for (size_t i = 0; i < count; ++i) {
    // Nothing clips the weights: offsets (1,0), (0,1), (1,1) end as 1, 1, -1, so a node's depth
    // can fall below the depths of its cells.
    w[i] = 1 + lambdaX * Dx[i] + lambdaY * Dy[i];
    W += w[i];
  }
  if (!(std::fabs(W) > 1e-4f) || !std::isfinite(W)) return weights;
  const float inverse = static_cast<float>(1.0 / W);
  for (size_t i = 0; i < count; ++i) weights[i] = w[i] * inverse;
  return weights;
}

void TUSWNodeFV::Initialise(const TListUSWElementFV& UElements, const TNode3D& Node) {
  // Reads the depth in FU, so the node's initial state must be set before this call.
  SetElev(Node);
  UElement.clear();
  std::vector<float> dx, dy;
  for (TNodeContainer* container : Node.Elements) {
    const auto* triangle = dynamic_cast<const TElementSurface*>(container);
    if (!triangle) continue;
    const int index = triangle->DataIndex();
    if (index < 0 || index >= UElements.Count())
      throw EVesk(QStringLiteral("The flow cells do not match the triangles of the surface: triangle %1 has no cell.")
                      .arg(index + 1));
    UElement.push_back(UElements.Items(index));
    const TCoOrd c = triangle->Centroid();
    dx.push_back(static_cast<float>(c.x - Node.CoOrd.x));
    dy.push_back(static_cast<float>(c.y - Node.CoOrd.y));
  }
  w = PseudoLaplacianWeights(dx, dy);
  InitialiseMaxDepth();
}

void TUSWNodeFV::SetU() {
  // Capping each partial sum would make the state depend on the order of
  // the cells; the sum is capped once.
  TU2D sum;
  const size_t count = UElement.size();
  for (size_t j = 0; j < count; ++j) sum = sum + w[j] * UElement[j]->U();
  TUSW::SetU(sum);
}
