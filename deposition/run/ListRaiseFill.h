// All raise results of a deposition run, in raise order, held by the
// deposition surface.
//
// TListRaiseFill owns the result columns (output options of the settings
// section "FillOutputOptions") and their number formats, the ponds of every
// deposition sequence, the pond planes shown for the active raise, and the
// four date series of beach-head elevations. It is the read-only grid source
// of the results table, the source of the clipboard and export texts, draws
// the raises as the four quadrants of a graph (each quadrant plots one
// output option against another, chosen in the paint options), recomputes
// every raise after loading (RunFill), and writes and reads its block at the
// end of the deposition result file: the last four bytes of the file give
// the block's start.
//
// TDepositionPaintOptions are the list's pens and the options on the four
// half-axes: quadrant 0 plots (XPos, YPos), 1 (XNeg, YPos), 2 (XNeg, YNeg),
// 3 (XPos, YNeg).
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

#include "core/HelperVCL.h"
#include "deposition/run/DepositionOutputOptions.h"
#include "deposition/run/RaiseFill.h"
#include "deposition/run/ResultPondData.h"
#include "render/IRender.h"
#include "render/IStageCapacityData.h"
#include "render/ListDataVisual.h"
#include "render/RenderOptions.h"

class TArrayEmbankmentFill;
class TArrayMaterial;
class TListDate;
class TListSurfacePlaneVol;
class TMaterial;
class TVectorFillOutput;

class TDepositionPaintOptions : public TRenderOptionsNode {
 public:
  // Up to 1.22 three pens: the pen, the active pen and the active options'
  // pen; later the node options' stream. The axis options and the secondary
  // pen are not stored.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  // XNeg for quadrants 1 and 2, else XPos; YNeg for quadrants 2 and 3, else
  // YPos.
  TOutputOption XParam(int Index) const { return Index == 1 || Index == 2 ? XNeg : XPos; }
  TOutputOption YParam(int Index) const { return Index == 2 || Index == 3 ? YNeg : YPos; }

  TPen SecondaryPen;
  TOutputOption XNeg = ooRateOfRise;
  TOutputOption XPos = ooDate;
  TOutputOption YNeg = ooCumulativeTons;
  TOutputOption YPos = ooMaxDepElevation;

 protected:
  // The base defaults, then the pen 3 wide and a green dashed secondary pen
  // 3 wide.
  void Initialise() override;
};

namespace ListRaiseFillDetail {
class TNamedPlaces;
}

class TListRaiseFill : public TListDataVisualEdit, public IRenderIndex, public IStageCapacityData {
 public:
  // The columns (read from the settings), then the list, its formats over
  // the columns and empty sequence ponds; no active raise, no surface value.
  TListRaiseFill(TArrayEmbankmentFill* AEmbankmentResults, TArrayMaterial* AMaterials);
  // The columns are written back to the settings.
  ~TListRaiseFill() override;

  // --- Items

  std::unique_ptr<TListData> NewList() const override;
  // A raise behind the last one, over the list's materials, embankment
  // results and columns.
  std::unique_ptr<TData> NewData() override;
  TRaiseFill* Raise(int Index) const { return static_cast<TRaiseFill*>(Items(Index)); }
  TRaiseFill* BaseRaise() const { return static_cast<TRaiseFill*>(TListData::BaseData()); }
  TRaiseFill* FinalRaise() const { return static_cast<TRaiseFill*>(TListData::FinalData()); }
  // The raise at RaiseIndex; nullptr outside the list.
  TRaiseFill* Active() const;
  int RaiseIndex() const { return FActiveIndex; }
  void SetRaiseIndex(int Value) { FActiveIndex = Value; }
  // Takes the raise out without freeing it and hands it over; the grid's
  // active row stays within the list. nullptr when it is not in the list.
  std::unique_ptr<TRaiseFill> Remove(TRaiseFill* RaiseFill);
  // Frees the last raise.
  void RemoveLast();
  // Every raise, the date series and the sequence ponds; the active ponds
  // freed; no surface value.
  void Clear();
  // A new pond list for a sequence (the list keeps it).
  TListResultPondData* AddSequencePondList() { return SequencePonds->AddDepositionPonds(); }
  TListSurfacePlaneVol* ActivePonds() const { return FActivePonds.get(); }
  // The list takes Value (nullptr for none); the planes it held are freed.
  void SetActivePonds(std::unique_ptr<TListSurfacePlaneVol> Value);
  TArrayMaterial* Materials() const { return FMaterials; }
  // Also every raise's materials.
  void SetMaterials(TArrayMaterial* Value);
  TDepositionPaintOptions* RenderData();

  // --- Queries

  // The last raise's end date; the materials' start date without raises.
  TDateTime EndDate() const;
  // The cumulative tonnage (volume) of raise number Lift (from 1), of the
  // last raise for 0 or a number past the list; 0 without raises.
  double Tonnage(int Lift) const;
  double Volume(int Lift) const;
  double TonnageCumulative() const;
  bool UsesMaterial(const TMaterial* Material) const;
  // The vector fill lines of every raise in order, numbered from 1.
  QString GetSequenceFillText(QChar Separator, const TVectorFillOutput& Output, const TMaterial* Material) const;

  // --- Recomputing

  // Embankment allocations reset, every raise solved again in order (each
  // starting at its predecessor's new end date), the date series rebuilt,
  // the embankment fill dates set.
  void RunFill();
  // The four date series rebuilt from the raises' end dates and beach-head
  // elevations: the lowest and highest where they are not 0 (green, blue),
  // and both for every raise (red, lime).
  void GenerateMinMaxDateData();
  // The same from each raise's {least, greatest} beach head, in list order.
  void GenerateMinMaxDateData(const std::vector<std::pair<double, double>>& BeachHeads);
  TListDate* MinBeachDateData() const { return FMinBeachDateData.get(); }
  TListDate* MaxBeachDateData() const { return FMaxBeachDateData.get(); }
  TListDate* MinBoundaryElevation() const { return FMinBoundaryElevation.get(); }
  TListDate* MaxBoundaryElevation() const { return FMaxBoundaryElevation.get(); }

  // --- Grid and texts (read-only)

  void InitialiseDataFormats() override;
  // The cell of raise RecordNumber (from 1) in column DataIndex, with the
  // column's format: the date format for ooDate, the number format of the
  // column's option otherwise, values from the raise's active record; empty
  // outside the list and for ooNone.
  QString DataToString(int RecordNumber, int DataIndex) override;
  QString FieldToString(int Record, int Field) override { return DataToString(Record, Field); }
  void StringToData(int, int, const QString&) override {}
  void StringToField(int, int, const QString&) override {}
  bool DoMouseUpdate(TMouseUpdate) override { return false; }
  // No editing, adding, deleting or inserting.
  bool Supports(TDataListFunction) const override { return false; }
  TVeskDataTypes DataType(int ValueType) const override;
  // The headings of the columns.
  QStringList FieldHeadings() const override;
  // The parameter text of the column's option; empty past the last column.
  QString GetColHeading(int Col) const override;
  QString ParameterText(int DataType) const override;
  // The heading line and every raise's row, each ended by CR LF.
  QString ClipboardString() override;
  // The headings and every raise's printed cells; a column of no option has
  // neither heading nor cells, so the cells stay under their headings. When
  // some raise has notes a last column "Notes" holds each raise's notes.
  TPrintTable PrintStrings() override;
  // For the graph's rate of rise the largest value that the next raise
  // follows within 5.0 (isolated spikes do not stretch the axis), when
  // there are more than two raises; otherwise the largest value.
  double MaxDataValue(TDataOutputType OutputType, int ValueType) override;
  // The smallest stored raise: Area, EndDate, two counts, the total record,
  // the closing byte.
  int64_t MinStoredItemSize() const override { return 8 + 8 + 4 + 4 + TFillRecord::StoredSize + 1; }

  // --- Drawing: the four quadrants

  std::unique_ptr<TRenderOptions> CreatePaintOptions() override;
  void SetRenderIndex(int Value) override { FRenderIndex = Value; }
  int RenderIndex() const { return FRenderIndex; }
  // The quadrant's (x, y, 0) per raise in list order, Singles.
  std::vector<float> glGetCoOrds(int Index);
  void glBuffersCreate() override;
  void glBuffersDestroy() override;
  // Each quadrant's coordinates into its buffer.
  void glSetData() override;
  // The quadrant RenderIndex as a line strip with the raises as points;
  // nothing without a shader, raises or buffers.
  void Render(const TGLUniforms& Uniforms) override;
  // The quadrant's options across x and up y, z 0; (-1, -1, 0) to (1, 1, 0)
  // without raises (and on an axis no raise has a number for).
  TLocationLimits CoOrdLimits(int Index) override;
  TLocationLimits RenderLimits(int Index) override { return CoOrdLimits(Index); }
  // Axis 1 the parameter text of the quadrant's x option, axis 2 of its y
  // option; empty for the date and for none.
  QString alLabel(int Axis) override;
  TGLMargins alOffset(int Axis) override;
  // The active raise's pond planes, when there are any.
  void RenderPonds(const TGLUniforms& Uniforms);
  void RenderResultPond(const TGLUniforms& Uniforms) { RenderPonds(Uniforms); }
  const std::vector<unsigned>& VBO() const { return FVBO; }

  // --- The stage-capacity graph's view of the list

  IRender* GraphRender() override { return this; }
  IAxisLabelData* GraphLabels() override { return this; }
  void GraphSetData() override { glSetData(); }
  TRenderOptionsNode* GraphOptions() override { return RenderData(); }
  // XPos, XNeg, YPos, YNeg of the paint options; a value outside the 30
  // quantities is refused (the option stays).
  int GraphQuantity(TStageCapacityAxis Axis) const override;
  void SetGraphQuantity(TStageCapacityAxis Axis, int Value) override;
  QStringList GraphQuantityNames() const override { return OutputOptionHeadings(); }

  // --- Stored form: the raise block at the end of the result file

  // Writing: from 1.7 SurfaceValueIndex, the sequence ponds, the list (from
  // 1.1 the description, from 1.8 the formats, the raises, from 1.2 two
  // flags), then at the end of the stream the block's start as Int32. A
  // block that would start beyond 2 GiB is refused with EWriteError before
  // anything is written. Reading: the start from the last four bytes, the
  // same items (the list emptied first), then the date series and RunFill.
  // A damaged block raises EReadError and leaves the list empty.
  //
  // The block reading takes is the one the last four bytes name when it
  // reads whole and is followed by a word naming its start (as every block
  // written is) and, unless that word ends the stream, by a seal that holds
  // (RaiseBlockSeal.h); a file cut or torn while a raise was stored has its last
  // word from the unfinished store, and then the whole block with the most
  // raises found anywhere in the stream is read (LocateBlock); a finished
  // file whose last word is damaged, the block before that word. Only when
  // there is none is the named block read as it stands.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;

  // Where a whole raise block stands: its start, the position of the word
  // after it (which names the start) and its raises.
  // A block that does not end the stream is whole only with its seal
  // behind its word (RaiseBlockSeal.h); ChainEnd is then where the seal
  // ends the chain of records, else -1, and SlotRoom how far apart the
  // run's slots start, else 0.
  struct TBlockPlace {
    int64_t Start = -1;
    int64_t End = -1;
    int32_t Raises = 0;
    int64_t ChainEnd = -1;
    int64_t SlotRoom = 0;
    bool Found() const { return Start >= 0; }
  };
  // The block at Start read through at Version without keeping anything:
  // where it ends and its raises. Nothing when it does not read. Bounds,
  // when given, gets where the raises start and where each ends.
  TBlockPlace ParseBlockAt(TFileVersion Version, TStream& Stream, int64_t Start,
                           std::vector<int64_t>* Bounds = nullptr) const;
  // The block reading takes (above), none starting before MinStart; of
  // whole blocks found by a search, the one with the most raises and, of
  // those, the last in the stream; without any, so of the unsealed ones;
  // without those, DamagedEndBlock's. Nothing when no block is found.
  TBlockPlace LocateBlock(TFileVersion Version, TStream& Stream, int64_t MinStart) const;
  // What the parsed block at Place, followed by its word, is worth: whole
  // when it ends the stream or the seal behind its word holds (Place.ChainEnd
  // then set), broken when a seal stands there that does not hold, else
  // unsealed (a block forced to the disk before it was named, with bytes
  // written after it: a search takes one only when it finds no whole block).
  enum class TBlockTrust : uint8_t { Broken, Unsealed, Whole };
  // Where the last read of the block took it from: the block the last
  // word names or the one a search found; nothing when no whole block was
  // found (the named one read as it stands) or the read failed.
  const TBlockPlace& ReadPlace() const { return FReadPlace; }
  TBlockTrust BlockTrust(TFileVersion Version, TStream& Stream, TBlockPlace& Place) const;

  // The block as StreamData writes it, in parts, for a writer that keeps
  // the raises it wrote: everything before the raises (through their
  // count), one raise, and what follows the raises (without the word that
  // names the block's start).
  void WriteBlockHead(TFileVersion Version, TStream& Stream);
  void WriteBlockRaise(int Index, TFileVersion Version, TStream& Stream);
  void WriteBlockTail(TFileVersion Version, TStream& Stream);

  static const QString BlockTooFarError;

  // The model's embankment results; not owned.
  TArrayEmbankmentFill* EmbankmentResults;
  // The result columns, in column order; every raise refers to them.
  std::unique_ptr<TDepositionOutputOptions> OutputOptions;
  std::unique_ptr<TListDepositionPonds> SequencePonds;
  // The surface node value holding the pre-run elevations; -1 for none.
  int32_t SurfaceValueIndex = -1;

 protected:
  // Hands a raise entering the list the list's columns.
  void DataEntered(TData* Data) override;

 private:
  void WriteBlock(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI);
  void ReadBlock(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI);
  // The block at Start into the (empty) list, without recomputing; nothing
  // is read at or beyond Limit.
  void ReadBlockAt(TFileVersion Version, TStream& Stream, int64_t Start, int64_t Limit, const IUpdateUIPtr& UpdateUI);
  // ParseBlockAt reading nothing at or beyond Limit and, with a Budget, no
  // more bytes than it holds (taken from it): a search parses many places.
  TBlockPlace ParseBlockIn(TFileVersion Version, TStream& Stream, int64_t Start, int64_t Limit, int64_t* Budget,
                           std::vector<int64_t>* Bounds = nullptr) const;
  // The whole block the last word names (ParseBlockAt, followed by its
  // word); nothing when it is not whole. Of a sealed block in a run's
  // slots, NewestSlot's.
  TBlockPlace NamedBlock(TFileVersion Version, TStream& Stream, int64_t MinStart) const;
  // Named, a whole sealed block in one of a run's three slots, or the block
  // in another of them, whole, sealed with the same slot room, with more
  // raises whose first ones are Named's raises byte for byte: when only the
  // last word of a store reached the disk before a power cut, it names a
  // slot still holding an older block whose seal holds, while the slot
  // forced to the disk last holds more.
  TBlockPlace NewestSlot(TFileVersion Version, TStream& Stream, const TBlockPlace& Named, int64_t MinStart) const;
  // The block that ends right before the last word of the stream's data
  // (which ends at DataEnd) and starts where a word of the stream names (or
  // at MinStart; Named are the places words name), of those the one with
  // the most raises: a finished file's block when its last word is damaged.
  // LocateBlock's last resort, parsing no more than Budget bytes in all.
  TBlockPlace DamagedEndBlock(TFileVersion Version, TStream& Stream, int64_t MinStart, int64_t DataEnd,
                              const ListRaiseFillDetail::TNamedPlaces& Named, int64_t& Budget) const;
  // The spike-filtered largest rate of rise; NaN when the filter does not
  // apply.
  double FilteredMaxRateOfRise() const;
  void glDrawSeries(int VertexCount);

  int FActiveIndex = -1;
  TBlockPlace FReadPlace;
  std::unique_ptr<TListSurfacePlaneVol> FActivePonds;
  TArrayMaterial* FMaterials;
  int FRenderIndex = 0;
  std::vector<unsigned> FVBO;
  // The vertices each buffer holds.
  std::array<int, 4> FVertexCount{};
  std::unique_ptr<TListDate> FMaxBeachDateData;
  std::unique_ptr<TListDate> FMaxBoundaryElevation;
  std::unique_ptr<TListDate> FMinBeachDateData;
  std::unique_ptr<TListDate> FMinBoundaryElevation;
};
