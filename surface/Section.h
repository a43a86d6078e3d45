// A long section: the 3D points of a surface taken along an alignment
// string, a copy of that alignment, and the profile (TSectionLine, a line of
// chainage and elevation) that the long-section window draws and edits.
// Cross sections (TXSection) derive from it.
//
// Stored form: the section string's own (node list, then the closed byte),
// then the profile's in the same form. The alignment copy is not stored.
#pragma once

#include <QString>
#include <memory>
#include <span>

#include "geometry/ListNode3DLine.h"

// The profile: node x is a chainage, y an elevation.
class TSectionLine : public T2DLineNodeList {
 public:
  std::unique_ptr<TListData> NewList() const override;
  std::unique_ptr<TListNode3DLine> CloneEmpty() const override;
  // Appends a node at each point, as Add(CoOrd) would one after another.
  void AddPoints(std::span<const TCoOrd> Points);
  // "Chainage", "Elevation", other columns empty.
  QString GetColHeading(int Col) const override;
  QStringList FieldHeadings() const override;
  // Axis 1 "Chainage", axis 2 "Elevation".
  QString alLabel(int Axis) override;

  static const QString ChainageText;
  static const QString ElevationText;
};

class TSection : public TListNode3DLine {
 public:
  // An empty string with an empty profile drawn in green and an empty
  // alignment copy.
  TSection();
  ~TSection() override;

  std::unique_ptr<TListData> NewList() const override;
  std::unique_ptr<TListNode3DLine> CloneEmpty() const override;

  // Appends a node at each point, as Add(CoOrd) would one after another.
  void AddPoints(std::span<const TCoOrd> Points);

  // The alignment copy (never nullptr).
  TListNode3DLine* Alignment() const { return FAlignment.get(); }
  // The copy emptied, then a copy of each node of AAlignment in order.
  void SetAlignment(const TListNode3DLine& AAlignment);
  // The profile (never nullptr).
  TSectionLine* Section() const { return FSection; }
  TColor SectionColour() const;  // the profile's pen colour
  void SetSectionColour(TColor Value);

  // Appends the profile of the section's points: chainage along them in plan
  // less GetOffset, their elevations; a closed section ends at its first
  // point again. Nothing for fewer than two points.
  void GenerateSection();
  // The chainage of the alignment measured from the first section point.
  virtual double GetOffset() const { return 0; }

  void glSetData() override;
  // The string itself, or its profile.
  bool HasRenderData(const IRender* Data) const override;
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;

  // The profile handed to a new owner (a set of profiles); the section still
  // shows it and must not outlive that owner's copy.
  std::unique_ptr<TSectionLine> ReleaseSection();
  // The section shows Profile, owned elsewhere; a profile it owned is freed.
  void ShowSection(TSectionLine* Profile);
  bool OwnsSection() const { return FSectionOwned != nullptr; }

 private:
  std::unique_ptr<TListNode3DLine> FAlignment;
  std::unique_ptr<TSectionLine> FSectionOwned;
  TSectionLine* FSection = nullptr;
};
