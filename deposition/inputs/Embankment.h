// An embankment described by wall data: an upstream and a downstream crest
// string with the slope of each face. TEmbankment turns one wall into a
// triangulated surface: each face runs down from its crest at its slope
// until it meets the base terrain (its toe), the crest and toe points go
// into a new surface, boundary strings enclose the wall's footprint and the
// surface triangulates itself against the base model. The surface editor's
// embankment wizard builds a surface from two picked strings with it; the
// cyclone embankment builds one wall per raise.
//
// Crest strings are references to strings owned elsewhere and are not
// stored: a stored wall keeps its slopes and crest elevations only.
//
// Stored form of an embankment: the wall data list (the data-list form:
// description from 1.1, Int32 count, the walls), then the crest
// interpolation: up to 1.8 an Int32 segment count and 8 bytes that carry
// nothing; from 1.9 a kind byte (0 segment count, 1 total count, 2 spacing)
// and the interpolation's own form. A wall is its upstream face, then its
// downstream face; a face is 8 bytes of slope (a Single, then 4 zero
// bytes), 8 bytes of crest elevation (a Single, the toe data's break-line
// flag, 3 zero bytes) and an Int32 crest reference written as -1.
#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "core/IUpdateUI.h"
#include "core/ListData.h"
#include "core/Object.h"
#include "surface/DTMStrings.h"
#include "surface/Surface.h"
#include "surface/ToePointData.h"

class TLineInterpolate;
class TVerifyNode;

// A new, empty surface for each generation; the caller of the function owns
// it.
using TSurfaceGenerator = std::function<ISurfacePtr()>;

// One face of a wall.
class TEmbankmentStringData : public TObject {
 public:
  TEmbankmentStringData();
  ~TEmbankmentStringData() override;

  // The face slope, always a fall: writing stores -|Value|.
  double Slope() const { return ToeData->Slope; }
  void SetSlope(double Value);

  // The references the generation works with (not owned).
  void Initialise(TToePointOptions* AToeOptions, TLineInterpolate* AInterpolateData, ISurface* ABaseModel,
                  ISurface* ASurface);
  // The crest's interpolated points into the surface as one break line, then
  // the toe points cast down the face onto the base model into ToeNodes (no
  // toes without a base model). Nothing without a crest.
  void GenerateNodes(TListNode3DLine* ToeNodes, TListNode3DLine* OppCrest);
  // The side of the crest the toe lies on: opposite the other crest.
  // wsNone when a string is missing or has fewer than two nodes, or when
  // the other crest's nodes do not all lie on one side.
  TWhichSide ToeSide(TListNode3DLine* OppCrest) const;
  // The face's messages as children of TreeNode (when given); True when it
  // passes.
  bool Verify(bool VerifyCrestStrings, TVerifyNode* TreeNode) const;
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);

  ISurface* BaseModel = nullptr;
  TLineInterpolate* InterpolateData = nullptr;
  ISurface* Surface = nullptr;
  TToePointOptions* ToeOptions = nullptr;
  TDTMString* Crest = nullptr;
  // Owned; its Slope is the face slope, its Elevation (NaN when unset) the
  // elevation of the crest's interpolated points.
  std::unique_ptr<TToePointData> ToeData;
};

class TWallData : public TData {
 public:
  TWallData();

  bool CrestsValid() const { return UpstreamData->Crest && DownstreamData->Crest; }
  // A new, empty toe string, closed when the face's crest is.
  std::unique_ptr<TDTMString> GetUpstreamToeString() const;
  std::unique_ptr<TDTMString> GetDownstreamToeString() const;
  void Initialise(TToePointOptions* ToeOptions, TLineInterpolate* InterpolateData, ISurface* BaseModel,
                  ISurface* Surface);
  // The face with the other face's crest as the opposite crest.
  void GenerateUpstreamNodes(TListNode3DLine* ToeNodes);
  void GenerateDownstreamNodes(TListNode3DLine* ToeNodes);
  // "Upstream Crest" and "Downstream Crest" under TreeNode (when given),
  // each face's messages under its node; 2 when either face fails, else 0.
  int Verify(bool VerifyCrestStrings, TVerifyNode* TreeNode) const;
  // The upstream face, then the downstream face.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  TDTMString* UpstreamCrest() const { return UpstreamData->Crest; }
  void SetUpstreamCrest(TDTMString* Value) { UpstreamData->Crest = Value; }
  TDTMString* DownstreamCrest() const { return DownstreamData->Crest; }
  void SetDownstreamCrest(TDTMString* Value) { DownstreamData->Crest = Value; }
  double UpstreamSlope() const { return UpstreamData->Slope(); }
  void SetUpstreamSlope(double Value) { UpstreamData->SetSlope(Value); }
  double DownstreamSlope() const { return DownstreamData->Slope(); }
  void SetDownstreamSlope(double Value) { DownstreamData->SetSlope(Value); }
  float UpstreamElevation() const { return UpstreamData->ToeData->Elevation; }
  void SetUpstreamElevation(float Value) { UpstreamData->ToeData->Elevation = Value; }
  float DownstreamElevation() const { return DownstreamData->ToeData->Elevation; }
  void SetDownstreamElevation(float Value) { DownstreamData->ToeData->Elevation = Value; }
  TWallData* Next() const { return dynamic_cast<TWallData*>(TData::Next()); }
  TWallData* Previous() const { return dynamic_cast<TWallData*>(TData::Previous()); }

  std::unique_ptr<TEmbankmentStringData> DownstreamData;
  std::unique_ptr<TEmbankmentStringData> UpstreamData;
};

class TWallDataList : public TListData {
 public:
  std::unique_ptr<TListData> NewList() const override { return std::make_unique<TWallDataList>(); }
  std::unique_ptr<TData> NewData() override { return std::make_unique<TWallData>(); }
  // Two faces of 20 bytes.
  int64_t MinStoredItemSize() const override { return 40; }

  // 2 without a message for an empty list; otherwise a "Wall Data" node per
  // wall showing the highest severity reached up to it, and that severity.
  int Verify(TVerifyNode* TreeNode) const;

  TWallData* BaseData() const { return dynamic_cast<TWallData*>(TListData::BaseData()); }
  TWallData* FinalData() const { return dynamic_cast<TWallData*>(TListData::FinalData()); }

  // Whether verification requires crest strings.
  bool VerifyCrestStrings = true;
};

class TEmbankment : public TObject {
 public:
  // Toe options that consider points above the base only (points below it
  // take its elevation), a 30 m node spacing along the crests, and one wall.
  explicit TEmbankment(TSurfaceGenerator ASurfaceGenerator);
  ~TEmbankment() override;
  TEmbankment(const TEmbankment&) = delete;
  TEmbankment& operator=(const TEmbankment&) = delete;

  const ISurfacePtr& BaseModel() const { return FBaseModel; }
  // Also makes the crest interpolation test elevations against Value.
  void SetBaseModel(ISurfacePtr Value);
  // The first wall; nullptr when the list is empty.
  TWallData* WallData() const { return WallDataList->BaseData(); }

  // The embankment surface of one wall (a new surface from the generator,
  // the caller's); nullptr when either crest is missing. Raises EVesk when
  // the crests and toes give no footprint (a crest without nodes, a closed
  // downstream crest beside an open upstream one, a toe ring of fewer than
  // three points), rather than triangulating without one.
  // Progress over 0 to 100 goes to UpdateUI (may be nullptr; the caller
  // initialises it, so a worker never waits for the UI thread here) as each
  // face's toes and then the triangulation are done. Cancel is looked at
  // between those steps: once set, the partly built surface is dropped and
  // the answer is nullptr.
  ISurfacePtr GenerateEmbankment(TWallData* AWallData, const IUpdateUIPtr& UpdateUI = nullptr,
                                 const std::atomic<bool>* Cancel = nullptr);
  // The walls' messages and, for a base model without triangles, "At least
  // one element must be defined in the BaseData Model"; 0 or 2.
  virtual int Verify(TVerifyNode* TreeNode);
  // Reading replaces the interpolation and leaves its options at points
  // below and above the surface.
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI);

  TSurfaceGenerator SurfaceGenerator;
  std::unique_ptr<TToePointOptions> ToeOptions;
  std::unique_ptr<TLineInterpolate> InterpolateData;
  std::unique_ptr<TWallDataList> WallDataList;

  static const QString FootprintError;
  static const QString FootprintOpenError;

 private:
  // The closed strings round the footprint of a wall whose toes were
  // generated into UpstreamToe and DownstreamToe.
  static std::vector<std::unique_ptr<TListNode3DLine>> BoundaryStrings(const TWallData& Wall,
                                                                        const TListNode3DLine& UpstreamToe,
                                                                        const TListNode3DLine& DownstreamToe);
  void ApplyBaseModel();

  ISurfacePtr FBaseModel;
};
