// A deposition vector: one discharge location of a deposition line, path or
// point set, with the line along which its discharge point climbs as the
// facility is raised.
//
// At each raise the run sets the vector's raise elevation from its raise
// elevation record (SetLiftElevation); the vector moves its discharge
// coordinate to it (SetNodeCoOrd: the geometry of the climb belongs to the
// subclasses, the slope, corner and path vectors), or stops at its maximum
// elevation. When its turn comes in a deposition sequence the vector runs a
// node run from that coordinate (RunNode) and hands the zone fills to its
// vector fill. TDepositionVector is the abstract base of those subclasses;
// the file also holds the vector-generation settings of a line
// (TDepositionVectorData), the display options of vectors and a few
// routines over arrays of vectors.
//
// Status: vsActive until a raise would pass the maximum elevation; the first
// such raise stops the vector exactly at its maximum, the next one ends its
// active life as vsMaxElev (the maximum is its target) or vsBuried (it is
// not). A raise below the maximum makes it active again.
//
// Threads: RunNode, SetLiftElevation and CreateVectorFill run on the
// deposition run's worker thread (one node run at a time: see
// DepositionNode.h); glSetData and Render on the UI thread with the view's
// context current.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/BlockPool.h"
#include "core/IUpdateUI.h"
#include "deposition/inputs/BeachData.h"
#include "render/DataVisual.h"
#include "render/RenderOptions.h"
#include "waterplanes/Front.h"

class ISurface;
class TArrayMaterial;
class TDTMString;
class TDepositionNodeRun;
class TElevationPond;
class TNodeRunArrays;
class TGLBO;
class TListElementSurface;
class TListNode3DLine;
class TListRaiseElev;
class TListSurfaceElement;
class TMaterial;
class TNode3D;
class TRaiseElev;
class TStream;
class TVectorFill;
struct TVectorData;

// Stored as one byte.
enum TVectorStatus : uint8_t { vsActive, vsMaxElev, vsBuried };
// The kind of vectors a line or point list generates.
enum TVectorType : uint8_t { vtVectorPoint, vtVectorBoundary };
// Vectors at a spacing or by a number of points (one byte in files).
enum TVectorGenType : uint8_t { vgtInterval, vgtNoPoints };

// The vector-generation settings of one deposition line.
struct TDepositionVectorData {
  // The number of vectors (vgtNoPoints).
  int32_t Count = 5;
  TVectorGenType GenType = vgtInterval;
  // The spacing of vectors (vgtInterval).
  double Spacing = 100.0;
  // Stored only.
  int32_t SurfaceVectorsPerSide = 3;

  // GenType (1 byte; a kind beyond vgtNoPoints is refused), Spacing
  // (Double), Count and SurfaceVectorsPerSide (Int32); no version gate.
  void StreamData(TModeRW Action, TStream& Stream);
};

// Vectors are drawn in yellow, 3 pixels wide, with the editable drawings'
// inverting pen.
class TPaintOptionsDepositionVector : public TRenderOptionsNode {
 public:
  void SetDefaultPen() override;
};

class TDepositionVector : public TDataVisual {
 public:
  // A generation makes and frees tens of thousands of vectors and corners.
  VESK_BLOCK_ALLOCATED
  // Enabled and active, no record, material or materials.
  TDepositionVector();
  // The same with the three references (none owned).
  TDepositionVector(TRaiseElev* ARaiseElev, TMaterial* AMaterial, TArrayMaterial* AMaterials);
  // Frees the path, the triangles, the vertex buffer and a raise elevation
  // record made for this vector (Interpolated).
  ~TDepositionVector() override;

  // "Deposition Vector".
  QString Descriptor() const override { return QStringLiteral("Deposition Vector"); }
  // The discharge coordinate.
  TCoOrd GetCoOrd() const override { return NodeCoOrd; }

  // --- Operations of the subclasses

  // The vertices of the drawn vector, three Singles each.
  virtual std::vector<float> glGetCoOrds() const = 0;
  virtual void SetMaxElevation(float Value) { FMaxElevation = Value; }
  // Below the maximum: active at that elevation. At or above it: first the
  // maximum, then (already there) vsMaxElev or vsBuried. ElevRaise becomes
  // the rise when the old elevation lay within the vector's range. A NaN
  // elevation (a lift the record cannot place) changes nothing.
  virtual void SetRaiseElevation(double Value);
  // The point of the climb line at an elevation.
  virtual TCoOrd CoOrdElevation(double Elevation) const = 0;
  // A node run at NodeCoOrd with the vector's material over Surface (the
  // caller's); nullptr when NodeCoOrd is not a point.
  virtual std::unique_ptr<TDepositionNodeRun> GenerateNode(TFrontElementEvent OnAssessElement,
                                                           TFrontElementEvent OnProcessElement,
                                                           TListSurfaceElement* AssessedElements, ISurface* Surface);
  // Whether the vector makes a node run at all (GenerateNode gives one).
  virtual bool GeneratesNode() const;
  // The first node of the vector's own triangle (Elements) that holds
  // NodeCoOrd, or where none does, of the surface's triangle there
  // (SurfaceElements, when given); nullptr when neither holds it or the
  // triangle is a barrier.
  virtual TNode3D* GetSourceNode(TListElementSurface* SurfaceElements);
  // Elements := the surface triangles the path crosses (none without a path).
  virtual void Initialise(ISurface* Surface);
  // RaiseElevation above the record's elevation of the previous lift.
  virtual double RaiseHeight(int Lift) const;
  // Moves NodeCoOrd to the current raise elevation.
  virtual void SetNodeCoOrd() = 0;
  // Order (Int32 before 1.23, Single after), Status, NodeCoOrd,
  // RaiseElevation, MinElevation and MaxElevation (Doubles up to 1.26,
  // Singles from 1.27), TargetMaxElevation, ElevRaise, the record's number
  // in RaiseElevs (from 1, 0 none), the material's position in Materials
  // (-1 none) and from 1.23 Enabled. Reading sets the limits without the
  // writers; a file before 1.23 leaves the vector enabled.
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, TListRaiseElev* RaiseElevs,
                          TArrayMaterial* AMaterials, const IUpdateUIPtr& UpdateUI);
  using TDataVisual::StreamData;

  // --- State

  // Enabled and vsActive.
  bool DepositionActive() const { return FEnabled && Status == vsActive; }
  // DepositionActive, the raise elevation strictly above the minimum and
  // the material has throughput.
  bool Active() const;
  // vsActive, the raise elevation within the limits and in the record's
  // bands (a vector without a record has no bands).
  bool RaiseElevationValid() const;
  bool CanRun() const { return Active() && RaiseElevationValid(); }
  // No record, or the record was edited.
  bool RaiseElevChanged() const;
  // The record's lift of the minimum elevation; 0 without a record.
  int MinLiftIndex() const;
  // The climb line at the record's elevation of a lift.
  TCoOrd CoOrdRaiseIndex(int RaiseIndex) const;
  // The climb line at the raise elevation.
  TCoOrd RaiseElevationCoOrd() const { return CoOrdElevation(FRaiseElevation); }
  // The raise elevation of the lift, then SetNodeCoOrd; nothing without a
  // record.
  void SetLiftElevation(int Lift);
  // StartElevation + (the lift's elevation - StartElevation) x Ratio, then
  // SetNodeCoOrd; nothing without a record.
  void SetLiftElevation(int LiftIndex, double StartElevation, double Ratio);
  // The material's upstream cyclone deposition; False without a material.
  bool UpstreamCycloneDeposition() const;

  // --- Run

  // The order between two ends: Orders[0] + t (Orders[1] - Orders[0]), t
  // the plan distance from CoOrds[0] to the vector over the length of the
  // ends (Single).
  void OrderInterpolate(const float Orders[2], const TCoOrd CoOrds[2]);
  // Set by the vector lists before a run.
  void InitialiseRunData(int ALineIndex, std::shared_ptr<TElevationPond> APond);
  // A new fill result for the vector (identity, material, pond, the
  // coordinate at the raise elevation), kept as SequenceFill; the sequence's
  // fill list owns it.
  std::unique_ptr<TVectorFill> CreateVectorFill();
  // What the vector's fill result is made from (a sequence makes it in its
  // own store; the caller keeps it as SequenceFill).
  TVectorData VectorFillData() const;
  // The vector's deposition step: a node run (GenerateNode) at the pond's
  // elevation into SequenceFill. Whatever happens, the zone fills are freed,
  // the assessed triangles lose mark 6 and the list is emptied, and the node
  // run is freed. Answers how the profile iteration ended: pcNotConverging
  // (the beach was taken back and the fill is zero) is for the caller to
  // report; pcConverged when no node run was made.
  TProfileConverge RunNode(const TFrontElementEvent& OnAssessElement, const TFrontElementEvent& OnProcessElement,
                           TListSurfaceElement* AssessedElements, ISurface* Surface);
  // The same step over the surface's flat arrays (NodeRunArrays.h), which
  // give the node run's beach and fill. The callbacks then hear of each
  // triangle it assessed, and entered, once, in the order first met (the
  // lists they keep end as the node run on the objects leaves them).
  TProfileConverge RunNode(TNodeRunArrays& Engine, const TFrontElementEvent& OnAssessElement,
                           const TFrontElementEvent& OnProcessElement, TListSurfaceElement* AssessedElements,
                           ISurface* Surface);
  // The last RunNode made a node run that found no flow source, so laid
  // nothing.
  bool SourceMissed() const { return FSourceMissed; }
  // Why no flow source is found at the discharge point over SurfaceElements:
  // "its discharge point (x, y) lies outside the terrain", "... lies in a
  // barrier triangle", or "no surface node about its discharge point (x,
  // y) can start its beach".
  QString SourceMissReason(TListElementSurface* SurfaceElements) const;

  // --- Drawing (UI thread, the view's context current)

  // The vertex buffer (made on first use) := glGetCoOrds.
  void glSetData();
  // The buffer on attribute Index as one line strip; the attribute is
  // released however drawing ends. Nothing before glSetData.
  void Render(int Index);

  // --- Properties

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  float ManualElevation() const { return FManualElevation; }
  // Stores the value and moves NodeCoOrd to it on the climb line.
  void SetManualElevation(float Value);
  TMaterial* Material() const { return FMaterial; }
  void SetMaterial(TMaterial* Value) { FMaterial = Value; }
  TListNode3DLine* Path() const { return FPath.get(); }
  // Replaces (frees) the path.
  void SetPath(std::unique_ptr<TListNode3DLine> Value);
  TListSurfaceElement* Elements() const { return FElements.get(); }
  // Replaces (frees) the triangle list.
  void SetElements(std::unique_ptr<TListSurfaceElement> Value);
  float MaxElevation() const { return FMaxElevation; }
  float MinElevation() const { return FMinElevation; }
  // Both the minimum and the raise elevation.
  void SetMinElevation(float Value);
  // The raise elevation back on the vector's start, active, nothing raised:
  // as the vector was made, its manual elevation and limits kept.
  void StartOver();
  float Order() const { return FOrder; }
  void SetOrder(float Value) { FOrder = Value; }
  double RaiseElevation() const { return FRaiseElevation; }
  TGLBO* VBO() const { return FVBO.get(); }

  TDepositionVector* Next() const { return dynamic_cast<TDepositionVector*>(TData::Next()); }
  TDepositionVector* Previous() const { return dynamic_cast<TDepositionVector*>(TData::Previous()); }

  // The fields lie in the order that leaves no gap between them (a
  // generation makes tens of thousands of vectors): the one-byte fields in
  // the bytes the base leaves after its last one, four-byte fields in
  // pairs, and the sequence's mark last, so that a slope vector's one-byte
  // fields take the bytes after it.
  TVectorStatus Status = vsActive;

 protected:
  bool FEnabled = true;
  bool FSourceMissed = false;

 public:
  // The index the vector lists give their vectors before a run (the vector
  // fill's embankment index); -1 at creation.
  int LineIndex = -1;
  int ID = -1;
  // The pond whose elevation the run uses.
  std::shared_ptr<TElevationPond> Pond;
  // The fill result of the current sequence; owned by the sequence's fill
  // list.
  TVectorFill* SequenceFill = nullptr;
  // The rise of the raise elevation at its last change.
  double ElevRaise = 0;
  // The model's materials; not owned.
  TArrayMaterial* Materials = nullptr;
  // The current discharge coordinate.
  TCoOrd NodeCoOrd;
  // The raise elevation record; not owned, unless Interpolated.
  TRaiseElev* RaiseElev = nullptr;
  // The elevation the vector is meant to reach.
  double TargetMaxElevation = 0;

 protected:
  std::unique_ptr<TListSurfaceElement> FElements;
  float FManualElevation = 0;
  float FOrder = 0;
  TMaterial* FMaterial = nullptr;
  std::unique_ptr<TListNode3DLine> FPath;
  float FMaxElevation = 0;
  float FMinElevation = 0;
  std::unique_ptr<TGLBO> FVBO;
  double FRaiseElevation = 0;

 private:
  friend class TDepositionVectorsList;
  // The last pass of a vector sequence that marked the vector (see
  // TDepositionVectorsList); not stored.
  uint32_t FSequenceMark = 0;
};

// --- Arrays of vectors

// Appends V unless it is nullptr.
void AppendVector(std::vector<TDepositionVector*>& Vectors, TDepositionVector* V);
// Frees every vector; the entries become nullptr (the array keeps its length).
void FreeVectors(std::vector<TDepositionVector*>& Vectors);
// The lift of Elevation in the record with the highest maximum elevation
// among the vectors' records (the first of equal ones); 0 without vectors
// or records.
int GetVectorsRaiseIndex(const std::vector<TDepositionVector*>& Vectors, double Elevation);
// A new string (the caller's), closed as asked, through every vector's
// climb line at that lift, in order.
std::unique_ptr<TDTMString> GetVectorString(const std::vector<TDepositionVector*>& Vectors, bool Closed,
                                            double Elevation);
