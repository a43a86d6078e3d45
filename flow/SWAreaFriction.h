// Friction areas: closed polygons on the terrain, each with a friction law
// of its own (Manning or Bingham) that overrides the model's default law
// for the cells whose triangle centroid it holds. The array of areas
// answers the law at a plan point; where areas overlap the later one wins.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "flow/Sf2D.h"
#include "geometry/ListNode3DLine.h"
#include "surface/ArrayListNode3DLine.h"

// Raises EReadError unless Model is a stored friction model: -1 (no law), 0
// (Manning) or 1 (Bingham). Owner names what holds it in the message.
void CheckStoredFrictionModel(int32_t Model, const QString& Owner);

class TSWAreaFriction : public TNodeListArea {
 public:
  // The polygon with a Manning law of the default roughness.
  TSWAreaFriction();

  std::unique_ptr<TListData> NewList() const override { return std::make_unique<TSWAreaFriction>(); }
  std::unique_ptr<TListNode3DLine> CloneEmpty() const override { return std::make_unique<TSWAreaFriction>(); }
  QString Descriptor() const override { return QStringLiteral("Friction Area"); }

  // 0 Manning, 1 Bingham, -1 without a law.
  int FrictionModel() const { return Friction ? Friction->FrictionModel() : -1; }
  // Nothing for the current model; otherwise a new law of that model with
  // its default parameters (0 Manning, 1 Bingham), or no law for any other
  // value. The previous law and its parameters are dropped.
  void SetFrictionModel(int Value);

  // The polygon's stored form, the Int32 friction model (-1 without a law),
  // then the law's own data when the area has one. Reading refuses
  // (EReadError) a node whose x or y is not a finite number and a model
  // other than -1, 0 and 1.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;

  // Shared by every cell of the area during a run.
  ISf2DPtr Friction;
};

// The friction areas of a flow model.
class TArrayAreaFriction : public TArrayListNode3DLine<TSWAreaFriction> {
 public:
  // Whatever the stored kind: a new friction area.
  std::unique_ptr<TSWAreaFriction> CreateList(int ListType) override;
  // The law of the last area whose polygon holds the plan point (inside or
  // on its boundary); nullptr when none does, or when that area has no law.
  ISf2DPtr GetSf(const TCoOrd& CoOrd) const;
};

// The areas' laws prepared for many look-ups (one per cell when a run is
// set up): each area's box, and its edges sorted into bands of y, so that a
// point meets only the edges of its band. Answers what GetSf answers.
// Holds copies of the polygons: the areas may change or go afterwards.
class TAreaFrictionIndex {
 public:
  explicit TAreaFrictionIndex(const TArrayAreaFriction& Areas);
  ISf2DPtr GetSf(const TCoOrd& CoOrd) const;

 private:
  struct TArea {
    double XMin, XMax, YMin, YMax;
    double BandY0 = 0, BandHeight = 1;
    int Bands = 0;
    // Edge j runs from Points[j] to Points[j + 1] (the last back to 0).
    std::vector<T2DCoOrd> Points;
    // Band b holds the edges BandEdges[BandStart[b] .. BandStart[b + 1]).
    std::vector<uint32_t> BandStart;
    std::vector<uint32_t> BandEdges;
    ISf2DPtr Law;
  };
  static TInElement Locate(const TArea& Area, const TCoOrd& P);
  // The band of Area that holds y (the nearest for y outside the box).
  static int Band(const TArea& Area, double Y);

  // In array order; searched from the last.
  std::vector<TArea> FAreas;
};
