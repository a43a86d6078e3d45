// Fuzz target of the DXF import into a surface. The first byte chooses the
// settings (faces as triangles or nodes, node interpolation along lines and
// faces, the spacing), the rest is the DXF file. Besides crashes, hangs and
// memory errors it checks that
// - a drawing is either imported or refused with the program's own error;
// - every triangle has three different nodes of the surface, runs
//   counter-clockwise (or is flat), and is listed once by each of its nodes,
//   and no node lists a triangle that does not use it;
// - no two nodes lie within 1e-4 of each other in x and y afterwards;
// - a node deleted from what was imported, the surface triangulated again
//   and another node deleted leave every link true.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "exchange/DXFImport.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SurfaceFuzzChecks.h"
#include "surface/DXFImportNodes.h"
#include "surface/ImportDXFSurface.h"
#include "surface/Surface.h"

namespace SurfaceDXFImportFuzzTarget {

void Check(const TSurface& Surface) {
  const TListNodeSurface& nodes = *Surface.Nodes();
  SurfaceFuzzChecks::CheckTriangleLinks(nodes, *Surface.Elements());
  // Coincident nodes, by a sort on x (the inputs are small).
  std::vector<TCoOrd> points;
  for (int i = 0; i < nodes.Count(); ++i) points.push_back(nodes.GetNode(i)->CoOrd);
  std::sort(points.begin(), points.end(), [](const TCoOrd& l, const TCoOrd& r) { return l.x < r.x; });
  for (std::size_t i = 0; i < points.size(); ++i)
    for (std::size_t j = i + 1; j < points.size() && points[j].x - points[i].x <= 1e-4; ++j)
      if (std::fabs(points[j].y - points[i].y) <= 1e-4) FuzzFailure("two nodes coincide after the import");
}

// Interpolation is tried only on drawings of modest extent, so that a
// spacing of 1 cannot ask for more points than a fuzz run can hold.
bool Modest(const TListDXFEntities& Entities) {
  const auto within = [](const std::vector<TCoOrd>& CoOrds) {
    return std::all_of(CoOrds.begin(), CoOrds.end(),
                       [](const TCoOrd& c) { return std::fabs(c.x) <= 1e4 && std::fabs(c.y) <= 1e4 && std::fabs(c.z) <= 1e4; });
  };
  for (const auto& e : Entities.Lines)
    if (!within(e->GetCoOrds())) return false;
  for (const auto& e : Entities.PolyLines)
    if (!within(e->GetCoOrds()) || e->GetCoOrds().size() > 1000) return false;
  for (const auto& e : Entities.LWPolylines)
    if (!within(e->GetCoOrds()) || e->GetCoOrds().size() > 1000) return false;
  for (const auto& e : Entities.Faces)
    if (!within(e->CoOrds)) return false;
  return Entities.Lines.size() + Entities.PolyLines.size() + Entities.LWPolylines.size() + Entities.Faces.size() < 2000;
}

}  // namespace SurfaceDXFImportFuzzTarget

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace SurfaceDXFImportFuzzTarget;
  if (Size < 1) return 0;
  const uint8_t options = Data[0];
  const QString file = FuzzWriteFile("surface-import.dxf", Data + 1, Size - 1);
  std::unique_ptr<TListDXFEntities> entities;
  try {
    entities = TDXFImport(file).Import(nullptr);
  } catch (const EVesk&) {
    return 0;
  }
  if (!entities) FuzzFailure("a file that exists gave no entity list");
  TDXFImportNodes settings;
  settings.SetImportFaceOption(options & 1 ? ifoElements : ifoNodes);
  if (Modest(*entities)) {
    static constexpr double Spacings[] = {1, 5, 20, 100};
    settings.LineInterpolate = (options & 2) != 0;
    settings.FaceInterpolate = (options & 4) != 0;
    settings.LineInterpolateSpacing = settings.FaceInterpolateSpacing = Spacings[(options >> 3) & 3];
  }
  TSurface surface;
  try {
    TImportDXFSurface(nullptr, entities.get(), &surface).ImportEntities(settings, nullptr);
  } catch (const EVesk&) {
    return 0;
  }
  Check(surface);
  SurfaceFuzzChecks::EditAfterRead(surface, true);
  return 0;
}
