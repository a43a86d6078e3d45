// The vector sequence: the model-wide, user-ordered list of references to
// deposition vectors, whatever line, path or point group made them, each
// with the elevation its vector is raised to in a manual run. The grid
// shows different columns by run mode (automatic: X, Y, Order; manual:
// Order and the editable Deposition Elevation). A vector appears once: the
// sequence always refuses a vector it already holds.
//
// The sequence is stored against the lists the model document hands over
// (the lines' lists in line order, the path list from 1.14, the point
// list): per entry the manual elevation, the index of the first list
// holding the vector and its record number there.
//
// Also here: the pond control's functions over an array of vector lists
// (mean, maximum and minimum raise elevation).
#pragma once

#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "deposition/geometry/DepositionVector.h"
#include "geometry/ListList.h"

class TListDepositionVector;

class TDepositionVectorListData : public TListListData {
 public:
  // One entry a vector, made again with every generation.
  VESK_BLOCK_ALLOCATED
  TDepositionVectorListData() = default;

  // The vector SetVector stored, without a cast (the sequence asks every
  // entry when lines leave and rejoin it); an item stored another way is
  // asked what it is.
  TDepositionVector* Vector() const {
    return FVector && FData == static_cast<TObject*>(FVector) ? FVector : dynamic_cast<TDepositionVector*>(FData);
  }
  // Stores the reference and takes the vector's start elevation as the
  // manual elevation (nothing more for nullptr).
  void SetVector(TDepositionVector* Value);
  // The vector's manual elevation; NaN without a vector.
  double Elevation() const;
  // Sets the vector's manual elevation (and moves its node); nothing
  // without a vector.
  void SetElevation(double Value);
  // FRaised, or the elevation is the vector's maximum.
  bool Raised() const;
  // By run mode, tab-separated: automatic x, y, order; manual order,
  // elevation; nothing in the cancel states.
  QString GetText() const override;
  // The vector's node; NaN without a vector.
  TCoOrd GetCoOrd() const override;
  // The manual elevation (Double), the index of the first list of Vectors
  // holding the vector (Int32, -1 none) and its record number there (Int32,
  // 0 none). An entry whose vector no list holds is written as it reads
  // back: without a vector, elevation 0.
  void StreamData(const std::vector<TListDepositionVector*>& Vectors, TModeRW Action, TFileVersion Version,
                  TStream& Stream);
  using TListListData::StreamData;

  TDepositionVectorListData* Next() const { return static_cast<TDepositionVectorListData*>(TData::Next()); }
  TDepositionVectorListData* Previous() const { return static_cast<TDepositionVectorListData*>(TData::Previous()); }

  bool FRaised = false;

 private:
  TDepositionVector* FVector = nullptr;
};

class TDepositionVectorsList : public TListList {
 public:
  // Visible; duplicates always refused.
  TDepositionVectorsList();
  // The list-of-lists form: not visible.
  TDepositionVectorsList(bool ACheckDuplicates, TListType AListType);

  std::unique_ptr<TListData> NewList() const override;
  std::unique_ptr<TData> NewData() override;
  TDepositionVectorListData* NewData(TDepositionVector* Vector);
  QString GetColHeading(int Col) const override;
  // True exactly in drmAutomatic.
  bool MonitorDataChanged() const override;
  QStringList FieldHeadings() const override;
  // Invalidated: the sequence adds nothing to a view's extent.
  TLocationLimits CoOrdLimits(int Index) override;
  void glSetData() override {}
  // The active entry's vector in red, 7 pixels wide.
  void Render(const TGLUniforms& Uniforms) override;
  QString FieldToString(int RecordNumber, int DataIndex) override;
  // Manual modes, column 1: the entry's elevation; anything else ignored.
  void StringToField(int RecordNumber, int DataIndex, const QString& Text) override;

  // A new entry for Vector (its elevation the vector's start elevation);
  // nullptr when the sequence already holds Vector.
  TDepositionVectorListData* Add(TDepositionVector* Vector);
  TListListData* Add(TObject* Data) override;
  void AddVectorList(const TListDepositionVector& Vectors);
  // AddVectorList of each list in turn, the sequence's own vectors gathered
  // once for all of them.
  void AddVectorLists(const std::vector<const TListDepositionVector*>& Lists);
  // Frees every entry of Vector (nothing for nullptr).
  void RemoveVector(const TDepositionVector* Vector);
  void RemoveVectors(const TListDepositionVector* Vectors);
  // RemoveVectors of every list in one walk of the sequence.
  void RemoveVectorLists(const std::vector<const TListDepositionVector*>& Lists);
  // Frees every entry that has lost its vector.
  void RemoveEmptyEntries();
  bool Sequential() const;
  bool MultiMaterial() const;
  float MaxOrder() const;
  TDepositionVectorListData* BaseData() const { return static_cast<TDepositionVectorListData*>(TListData::BaseData()); }
  TDepositionVectorListData* FinalData() const {
    return static_cast<TDepositionVectorListData*>(TListData::FinalData());
  }
  TDepositionVectorListData* Entry(int Index) const { return static_cast<TDepositionVectorListData*>(Items(Index)); }
  // Before the sequence is stored with Vectors (the lists it is stored
  // against): each vector of those lists that an entry names has its node
  // put at the entry's elevation, where reading the entry puts it. A node
  // left elsewhere (a run's raise, a template or path edited since) would
  // be stored where no file opened again has it.
  void PlaceNodesAsStored(const std::vector<TListDepositionVector*>& Vectors);
  // Count, then each entry (see TDepositionVectorListData). Reading appends;
  // a damaged count is refused before anything is added.
  void StreamData(const std::vector<TListDepositionVector*>& Vectors, TModeRW Action, TFileVersion Version,
                  TStream& Stream);
  using TListList::StreamData;

 protected:
  void InitialiseDataFormats() override;
  std::unique_ptr<TRenderOptions> CreatePaintOptions() override;

 private:
  bool Contains(const TDepositionVector* Vector) const;
  // A stamp for one pass's marks on its vectors.
  static uint32_t NewMark();
};

// --- Pond control over an array of lists (nullptr lists skipped)

bool VectorListsHaveValidRaiseElevation(const std::vector<TListDepositionVector*>& Lists);
// NaN unless some list has a valid raise elevation; the mean over the
// vectors of those lists that are active (or at their maximum) and above
// their minimum; NaN when none counts.
double MeanRaiseElevationOfVectorLists(const std::vector<TListDepositionVector*>& Lists);
double MaxRaiseElevationOfVectorLists(const std::vector<TListDepositionVector*>& Lists);
double MinRaiseElevationOfVectorLists(const std::vector<TListDepositionVector*>& Lists);
