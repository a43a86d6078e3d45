// The vectors of one deposition line, of the set of deposition paths or of
// the set of deposition points, in the order they were generated
// (TListDepositionVector, owning), and the run's plain list of such lists
// (TListDepositionVectors). The list answers what the run driver and the
// pond control ask of a group of vectors (active vectors, orders, elevation
// extremes, valid raise elevations), draws its vectors and stores them.
// The slope list (ListDepositionVectorSlope.h) is the descendant of lines
// and points; it continues from the last vector to the first in a closed
// string.
#pragma once

#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "deposition/geometry/DepositionVector.h"
#include "render/ListDataVisual.h"

class TListElementSurface;
class TListSurfaceElement;

class TListDepositionVector : public TListDataVisualEdit {
 public:
  explicit TListDepositionVector(TListRaiseElev* ARaiseElevs = nullptr);

  QString Descriptor() const override { return QStringLiteral("Deposition Vector"); }
  // "X", "Y", "Z", "Min Elev", "Max Elev"; empty beyond.
  QString GetColHeading(int Col) const override;
  QStringList FieldHeadings() const override { return {}; }
  std::unique_ptr<TListData> NewList() const override;
  // The base list holds vectors of any kind and makes none itself.
  std::unique_ptr<TData> NewData() override;
  // Every vector's line buffer.
  void glSetData() override;
  // Every vector's line strip with the list's pen; nothing without a shader
  // or its "position" attribute.
  void Render(const TGLUniforms& Uniforms) override;
  QString FieldToString(int, int) override { return QString(); }
  void StringToField(int, int, const QString&) override {}

  // The vector after Vector (Next); the slope list wraps in a closed string.
  virtual TDepositionVector* NextVector(TDepositionVector* Vector) const;
  virtual void SetBarrierElements() {}
  // The triangles SetBarrierElements makes barriers; nullptr for none.
  virtual const TListSurfaceElement* BarrierElements() const { return nullptr; }
  virtual void SetBoundaries(ISurface* Surface) { (void)Surface; }
  // The plan segments of the deposition barriers (the model's boundary
  // strings) for the run being prepared: a beach does not start beyond one.
  std::vector<std::pair<TCoOrd, TCoOrd>> BarrierSegments;
  // Int32 count, each vector's own stored form, from 1.23 Enabled (1 byte).
  // Reading makes each vector through NewData.
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, TListRaiseElev* RaiseElevs,
                          TArrayMaterial* Materials, const IUpdateUIPtr& UpdateUI);
  using TListDataVisualEdit::StreamData;

  bool Enabled() const { return FEnabled; }
  // Also every vector's flag.
  void SetEnabled(bool Value);
  TDepositionVector* BaseData() const { return static_cast<TDepositionVector*>(TListData::BaseData()); }
  TDepositionVector* FinalData() const { return static_cast<TDepositionVector*>(TListData::FinalData()); }
  TDepositionVector* Vector(int Index) const { return static_cast<TDepositionVector*>(Items(Index)); }

  // --- Queries ("active": enabled and vsActive)

  TDepositionVector* FirstActive() const;
  TDepositionVector* LastActive() const;
  // After Vector, stepping with NextVector, the first active vector before
  // coming back to Vector; nullptr for nullptr or none.
  TDepositionVector* GetNextActive(TDepositionVector* Vector) const;
  int DepositionActiveCount() const;
  // -infinity for an empty list.
  double GetMaxOrder() const;
  double MaxElevation() const;
  // +infinity for an empty list.
  double MinElevation() const;
  // Over the vectors whose raise elevation is valid: the largest (0 when
  // none) and the smallest (+infinity when none).
  double MaxRaiseElevation() const;
  double MinRaiseElevation() const;
  bool ValidRaiseElevation() const;
  bool RaiseElevationsChanged() const;

  // --- Run preparation

  void InitialiseRun(ISurface* Surface);
  void InitialiseVectors(int Index, const std::shared_ptr<TElevationPond>& Pond);

  // The model's raise elevation table; not owned.
  TListRaiseElev* RaiseElevs;

 protected:
  // Circle markers of size 5 with the vectors' pen.
  std::unique_ptr<TRenderOptions> CreatePaintOptions() override;

  bool FEnabled = true;
};

// The lists of a run (not owned), in the run's order.
class TListDepositionVectors {
 public:
  void Add(TListDepositionVector* List) { Lists.push_back(List); }
  int Count() const { return static_cast<int>(Lists.size()); }

  double MaxElevation() const;
  double MinElevation() const;
  void SetBarrierElements();
  // Hands Segments to every list (BarrierSegments).
  void SetBarrierSegments(const std::vector<std::pair<TCoOrd, TCoOrd>>& Segments);
  void SetBoundaries(ISurface* SurfaceModel);
  // Numbers every vector of every list from 0 with one counter.
  void SetVectorID();

  std::vector<TListDepositionVector*> Lists;
};
