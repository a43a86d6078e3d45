// Sections, draping and trimming of any triangulated surface. A string is
// followed segment by segment: each segment's crossings with the triangle
// edges come from a walk over the index mesh, and the elevations of the
// string's own nodes from the point index, so the cost is what the string
// crosses, not the size of the TIN. One walk object serves a whole command,
// so its buffers (and the table of points taken) are filled and kept
// rather than made per segment or per section. A point
// coinciding (within 1e-4 in x and y) with one already taken is left out,
// found through a hash of the points taken.
#include <QString>
#include <cmath>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "core/SysUtils.h"
#include "geometry/Lines.h"
#include "geometry/ListNode3DLine.h"
#include "surface/CrossSection.h"
#include "surface/Section.h"
#include "surface/SectionPoints.h"
#include "surface/SectionWalk.h"
#include "surface/Surface3D.h"
#include "surface/XSectionData.h"

namespace {

// The string T (a node string class) along the points of a string (closed:
// back to the first): each point with the surface elevation at it (NaN off
// the surface), and between them where each segment crosses the triangle
// edges (with the edges' elevations there). The nodes are made once every
// point is known.
template <class T>
std::unique_ptr<T> SectionAlongPoints(const TListElementSurface& Elements, std::span<const TCoOrd> Points, bool Closed,
                                      const IUpdateUIPtr& UpdateUI, TSectionWalk& Walk, TSectionPoints& taken) {
  auto result = std::make_unique<T>();
  const int count = static_cast<int>(Points.size());
  taken.Clear();
  const auto append = [&](const TCoOrd& CoOrd) { taken.Take(CoOrd); };
  const auto appendOnSurface = [&](TCoOrd CoOrd) {
    if (taken.Coincident(CoOrd)) return;
    CoOrd.z = Elements.Elevation(CoOrd);
    append(CoOrd);
  };
  if (UpdateUI) UpdateUI->Initialise(QStringLiteral("Extracting long section..."), 0, count - 1);
  try {
    for (int i = 0; i < count; ++i) {
      const TCoOrd& point = Points[static_cast<std::size_t>(i)];
      const TCoOrd* successor = i + 1 < count ? &Points[static_cast<std::size_t>(i) + 1] : nullptr;
      const TCoOrd* next = successor ? successor : (Closed && count >= 2 ? &Points[0] : nullptr);
      if (next) {
        appendOnSurface(point);
        for (const TCoOrd& crossing : Walk.Crossings(point, *next)) append(crossing);
        if (successor) appendOnSurface(*successor);
      }
      if (UpdateUI) UpdateUI->SetProgress(i);
    }
    if constexpr (std::is_base_of_v<TSection, T>)
      result->AddPoints(taken.Taken());
    else
      for (const TCoOrd& p : taken.Taken()) result->Add(p);
  } catch (...) {
    if (UpdateUI) UpdateUI->Finalise();
    throw;
  }
  if (UpdateUI) UpdateUI->Finalise();
  return result;
}

template <class T>
std::unique_ptr<T> SectionAlongString(const TListElementSurface& Elements, const TListNode3DLine* Line,
                                      const IUpdateUIPtr& UpdateUI, TSectionWalk& Walk, TSectionPoints& taken) {
  if (!Line) return std::make_unique<T>();
  std::vector<TCoOrd> points(static_cast<std::size_t>(Line->Count()));
  for (int i = 0; i < Line->Count(); ++i) points[static_cast<std::size_t>(i)] = Line->GetNode(i)->CoOrd;
  return SectionAlongPoints<T>(Elements, points, Line->Closed(), UpdateUI, Walk, taken);
}

// A cross section at P (chainage C) from OffsetLeft on the left to
// OffsetRight on the right.
std::unique_ptr<TXSection> CutCrossSection(const TListElementSurface& Elements, const TXSectionData& Data,
                                           const TCoOrd& P, const TVector3& Left, double Chainage, TSectionWalk& Walk,
                                           TSectionPoints& Taken) {
  const TCoOrd crossLine[2] = {P + static_cast<double>(Data.OffsetLeft) * Left,
                               P + static_cast<double>(-Data.OffsetRight) * Left};
  std::unique_ptr<TXSection> section = SectionAlongPoints<TXSection>(Elements, crossLine, false, nullptr, Walk, Taken);
  section->Chainage = Chainage;
  section->CoOrd = P;
  const QString description = QStringLiteral("Chainage ") + FormatFloat(QStringLiteral("#,##0.0"), Chainage);
  section->SetDescription(description);
  section->Section()->SetDescription(description);
  section->GenerateSection();
  return section;
}

// The sections of segment Index; Data's running fields carry on to the next
// segment. Positions go along the segment in plan, so that a section stands
// at its chainage (and a vertex section on its vertex) on a sloping
// alignment too; their elevation follows the segment.
void ExtractXSectionsSegment(const TListElementSurface& Elements, int Index, TXSectionData& Data,
                             const IUpdateUIPtr& UpdateUI, TXSectionArray& Result, TSectionWalk& Walk,
                             TSectionPoints& Taken) {
  const std::vector<TNode3D*> edge = Data.Edge(Index);
  if (edge.size() != 2 || !edge[0] || !edge[1]) return;
  const TCoOrd a = edge[0]->CoOrd, b = edge[1]->CoOrd;
  const auto length = static_cast<float>(a.Dist2D(b));
  const TVector3 plan = TVector3::Create(a, b).PlanVector().Normalise();
  const TVector3 left = plan.NormalVector(wsLeft).Normalise();
  const auto at = [&](double Distance) {
    TCoOrd p = a + Distance * plan;
    p.z = length > 0 ? a.z + (b.z - a.z) * (Distance / length) : a.z;
    return p;
  };
  while (length > Data.Distance) {
    Result.Add(CutCrossSection(Elements, Data, at(Data.Distance), left, Data.Chainage, Walk, Taken));
    Data.SectionCut(Data.Chainage);
    Data.NextEdgeSection();
    if (UpdateUI) UpdateUI->SetProgress(Data.GetProgress());
  }
  Data.Distance -= length;
  if (Data.AddVertex(Index)) {
    const float chainage = Data.Chainage - Data.Distance;
    Result.Add(CutCrossSection(Elements, Data, at(length), left, chainage, Walk, Taken));
    Data.SectionCut(chainage);
  }
}

}  // namespace

// --- ISurface3D

void ISurface3D::TrimElev(TElevStatus ElevStatus, double Elevation) {
  TListElementSurface* elements = GetElements();
  if (!elements) return;
  elements->InsertNodes(Elevation);
  // A triangle missing a corner has no status; it goes too.
  elements->DisposeData([elements, ElevStatus, Elevation](int i) {
    const TElementSurface* element = elements->GetElement(i);
    return !element->Valid() || element->ElevStatus(Elevation) == ElevStatus;
  });
}

void ISurface3D::Drape(TListNode3DLine& Line, const IUpdateUIPtr& UpdateUI) {
  if (UpdateUI) UpdateUI->UpdateStatus(QStringLiteral("Draping string to surface..."));
  TSectionWalk walk(*GetElements());
  TSectionPoints taken;
  std::unique_ptr<TListNode3DLine> draped = SectionAlongString<TListNode3DLine>(*GetElements(), &Line, UpdateUI, walk, taken);
  Line.AssignFrom(*draped);
}

std::unique_ptr<TSection> ISurface3D::ExtractLSection(const TListNode3DLine* Line, const IUpdateUIPtr& UpdateUI) {
  if (!Line) return nullptr;
  TSectionWalk walk(*GetElements());
  TSectionPoints taken;
  std::unique_ptr<TSection> section = SectionAlongString<TSection>(*GetElements(), Line, UpdateUI, walk, taken);
  section->SetClosed(Line->Closed());
  section->SetAlignment(*Line);
  section->GenerateSection();
  return section;
}

std::unique_ptr<TXSectionArray> ISurface3D::ExtractXSections(const TXSectionData& Data, const IUpdateUIPtr& UpdateUI) {
  if (!Data.Valid()) return nullptr;
  TXSectionData running = Data;
  auto result = std::make_unique<TXSectionArray>(running.Alignment);
  if (UpdateUI) UpdateUI->Initialise(QStringLiteral("Extracting Cross Sections..."), 0, 100);
  try {
    TSectionWalk walk(*GetElements());
    TSectionPoints taken;
    for (int i = 0; i < running.Segments(); ++i)
      ExtractXSectionsSegment(*GetElements(), i, running, UpdateUI, *result, walk, taken);
  } catch (...) {
    if (UpdateUI) UpdateUI->Finalise();
    throw;
  }
  if (UpdateUI) UpdateUI->Finalise();
  return result;
}
