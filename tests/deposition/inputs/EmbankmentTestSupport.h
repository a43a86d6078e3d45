// What the embankment tests share: flat ground, crest strings from points,
// the volume of a straight wall in closed form and the volume and footprint
// of a generated wall.
#pragma once

#include <memory>
#include <vector>

#include "surface/DTMStrings.h"
#include "surface/FillData.h"
#include "surface/Surface.h"

namespace EmbankmentTest {

// Level ground at Elevation over +-Half in x and y, nodes every Spacing.
inline std::shared_ptr<TSurface> FlatGround(double Elevation, double Half = 200, double Spacing = 20) {
  auto surface = std::make_shared<TSurface>();
  for (double x = -Half; x <= Half + 1e-9; x += Spacing)
    for (double y = -Half; y <= Half + 1e-9; y += Spacing) surface->Nodes()->AddData(TCoOrd(x, y, Elevation));
  surface->Triangulate(nullptr);
  return surface;
}

inline std::unique_ptr<TDTMString> Crest(const std::vector<TCoOrd>& Points, bool Closed = false) {
  auto crest = std::make_unique<TDTMString>();
  for (const TCoOrd& p : Points) crest->AddData(p);
  crest->SetClosed(Closed);
  return crest;
}

// A straight wall of length L, crest width W and height H with faces of
// slope Su and Sd (rise over run): L (W H + H^2 (1/Su + 1/Sd) / 2).
inline double StraightWallVolume(double L, double W, double H, double Su, double Sd) {
  return L * (W * H + H * H * (1 / Su + 1 / Sd) / 2);
}

inline double WallVolume(ISurface& Wall, ISurface& Base) {
  TFillData fill;
  const std::vector<double> limits = Wall.ElevationLimits();
  Wall.TINVolume(&fill, limits, &Base, nullptr);
  return fill.Fill.Volume;
}

inline double PlanArea(const ISurface& Surface) {
  double area = 0;
  const TListElementSurface& elements = *Surface.GetElements();
  for (int i = 0; i < elements.Count(); ++i) area += elements.GetElement(i)->Area2D();
  return area;
}

}  // namespace EmbankmentTest
