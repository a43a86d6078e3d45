// The point item of the model: a drawable item with a 3D coordinate, the
// elevations a deposition run remembers to detect and roll back changes,
// and an array of extra values (an earlier surface's elevation, so a node
// can be shaded by the difference). Node lists, 3D nodes, string vertices
// and surface nodes all build on it.
//
// A node is owned by the list that holds it and is not reference counted:
// its undo and property contracts are entry points into the node itself.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/IProperty.h"
#include "core/IUndoData.h"
#include "core/ValueArray.h"
#include "core/Vars.h"
#include "render/DataVisual.h"

class TDXF;
class TIntervalShading;
class TRenderOptionsNode;

enum TNodeElevationType : uint8_t { netNone, netSurface, netString, netUser };
// Which node of a group of coincident nodes survives (the last is spelt so
// in stored settings and by callers).
enum TSelectNode : uint8_t { snUser, snAverage, snLowest, snHigest };
// Which nodes a node list removes.
enum TNodeAction : uint8_t { naAll, naDuplicated, naElement, naNoElement };

class TNode;
class TNodeDepositionData;
// A filter of nodes handed to node-list operations.
using TNodeValid = std::function<bool(const TNode&)>;

// A pending elevation of a deposition vector run.
class TNodeElevationChangeData {
 public:
  double ChangeElevation() const { return FChangeElevation; }
  // Stores Value and marks the change.
  void SetChangeElevation(double Value) {
    FChangeElevation = Value;
    Changed = true;
  }
  // The larger of Value and the stored elevation (a NaN stored elevation is
  // simply replaced), then SetChangeElevation.
  void SetMaxElevation(double Value);
  // The same with the smaller.
  void SetMinElevation(double Value);
  // NaN and unchanged.
  void Initialise() {
    FChangeElevation = std::numeric_limits<double>::quiet_NaN();
    Changed = false;
  }

  bool Changed = false;

 private:
  double FChangeElevation = 0;
};

// The elevations a node remembers during a deposition run. NaN means "not
// set": the changed-tests then report a change for any numeric z.
struct TNodeState {
  double LiftElevation = 0;
  double RunElevation = std::numeric_limits<double>::quiet_NaN();
  double SequenceElevation = 0;
  TNodeElevationChangeData VectorRunElevationChanged;
};

// The code, tag and selection flags of a 3D node, made with the first of
// them to be stored (terrains read from points carry none).
struct TNodeLabels {
  QString Code;
  QString Tag;
  std::vector<uint8_t> Selected;

  bool Empty() const { return Code.isEmpty() && Tag.isEmpty() && Selected.empty(); }
};

// What few nodes carry, in one block made on a node's first use of any of
// it: the remembered elevations and (3D nodes) the data of a deposition run
// and the labels. A terrain of millions of nodes holds none until a run.
struct TNodeExtra {
  TNodeExtra();
  ~TNodeExtra();
  TNodeExtra(const TNodeExtra&) = delete;
  TNodeExtra& operator=(const TNodeExtra&) = delete;

  TNodeState State;
  std::unique_ptr<TNodeDepositionData> RunData;
  std::unique_ptr<TNodeLabels> Labels;
};

struct TNodeExtraLink;

// A text of a 3D node (Which 0: its code, 1: its tag) read and written as a
// QString field though held in the node's block of rarely used data, and
// taking no room in the node. It reaches the block through its own address,
// which is the node's link to the block (TNodeExtraLink): it is never
// copied or moved out of the node.
template <int Which>
class TNodeText {
 public:
  TNodeText() = default;
  TNodeText(const TNodeText&) = delete;
  TNodeText& operator=(const TNodeText& Other) { return *this = Other.Text(); }
  // An empty text frees nothing else the block holds.
  TNodeText& operator=(const QString& Value);
  TNodeText& operator=(const char* Value) { return *this = QString::fromUtf8(Value); }

  const QString& Text() const;
  operator const QString&() const { return Text(); }
  bool isEmpty() const { return Text().isEmpty(); }
  qsizetype size() const { return Text().size(); }
  int toInt(bool* Ok = nullptr) const { return Text().toInt(Ok); }
  friend bool operator==(const TNodeText& A, const QString& B) { return A.Text() == B; }
  friend bool operator==(const TNodeText& A, const char* B) { return A.Text() == QString::fromUtf8(B); }

 private:
  TNodeExtraLink& Link() { return *reinterpret_cast<TNodeExtraLink*>(this); }
  const TNodeExtraLink& Link() const { return *reinterpret_cast<const TNodeExtraLink*>(this); }
};

// One byte per selection slot of a 3D node (the 3D node list hands out the
// slots; most hand out none), held in the node's block of rarely used data
// like its texts. Reads as a byte vector.
class TNodeSelection {
 public:
  TNodeSelection() = default;
  TNodeSelection(const TNodeSelection&) = delete;
  TNodeSelection& operator=(const TNodeSelection&) = delete;

  std::size_t size() const { return Bytes().size(); }
  bool empty() const { return size() == 0; }
  uint8_t operator[](std::size_t Index) const { return Bytes()[Index]; }
  const std::vector<uint8_t>& Bytes() const;
  TNodeSelection& operator=(const std::vector<uint8_t>& Values);
  void push_back(uint8_t Value);
  // Nothing outside the slots.
  void Erase(std::size_t Index);
  friend bool operator==(const TNodeSelection& A, const std::vector<uint8_t>& B) { return A.Bytes() == B; }

 private:
  TNodeExtraLink& Link() { return *reinterpret_cast<TNodeExtraLink*>(this); }
  const TNodeExtraLink& Link() const { return *reinterpret_cast<const TNodeExtraLink*>(this); }
};

// A node's one word for what few nodes carry: the block of rarely used
// data, made on first use. The texts and selection flags of a 3D node share
// its address and take no room of their own (the node's fields Code, Tag
// and Selected).
struct TNodeExtraLink {
  // The labels, made on first use (Create) or nullptr.
  TNodeLabels* Labels(bool Create);
  // Frees the labels once they hold nothing.
  void DropEmptyLabels();

  [[no_unique_address]] TNodeText<0> Code;
  [[no_unique_address]] TNodeText<1> Tag;
  [[no_unique_address]] TNodeSelection Selected;
  // Owned: the node frees it.
  mutable TNodeExtra* FExtra = nullptr;
};

static_assert(std::is_standard_layout_v<TNodeExtraLink> && sizeof(TNodeExtraLink) == sizeof(void*) &&
                  offsetof(TNodeExtraLink, Code) == 0 && offsetof(TNodeExtraLink, Tag) == 0 &&
                  offsetof(TNodeExtraLink, Selected) == 0,
              "a node's texts and selection flags take no room beside its link to the rarely used data");

class TNode : public TDataVisual, public IUndoData, public IProperty, protected TNodeExtraLink {
 public:
  // At (0, 0, 0), no values, the remembered elevations as TNodeState starts.
  TNode();
  ~TNode() override;
  // The plain constructor (a descendant's own set-up included), then the
  // coordinate.
  explicit TNode(const TCoOrd& ACoOrd) : TNode() { CoOrd = ACoOrd; }

  // --- Coordinate and values

  TCoOrd GetCoOrd() const override { return CoOrd; }
  void SetCoOrd(const TCoOrd& Value) override { CoOrd = Value; }
  // 0: x, 1: y, 2: z; NaN for any other type.
  double GetDataValue(int ValueType) const override;
  // 0, 1, 2 set x, y, z; other types are ignored.
  void SetDataValue(int ValueType, double Value) override;
  // Index -1 or -2: z; otherwise the value array (NaN out of range).
  virtual float GetValue(int Index) const;
  // Index -1 sets z; otherwise the value array.
  void SetValue(int Index, float Value);
  // z - GetValue(Index), in single precision.
  float GetValueDelta(int Index) const { return static_cast<float>(CoOrd.z - GetValue(Index)); }
  // Writes Value into the value array at Index.
  void SetValueDelta(int Index, float Value) { ValueArray.SetValue(Index, Value); }
  // As GetValue and SetValue, but only -1 means z.
  float GetValueElev(int Index) const;
  void SetValueElev(int Index, float Value);
  // (x, y, GetValue(ValIndex)).
  virtual TCoOrd ValueCoOrd(int ValIndex) const { return {CoOrd.x, CoOrd.y, GetValue(ValIndex)}; }
  // (x, y, GetValueDelta(Index)).
  virtual TCoOrd ValueDeltaCoOrd(int Index) const { return {CoOrd.x, CoOrd.y, GetValueDelta(Index)}; }
  // True for -1; otherwise whether the stored value differs from z (same
  // value with the default tolerance).
  bool ValueActive(int ValueIndex) const;
  // ValueIndex is the value set the paint options show, or it is -1 and the
  // node's delta at the shown set exceeds 0.01 in size.
  bool IsValueNode(int ValueIndex) const;
  // Appends z as a new value.
  void ElevationToValue() { ValueArray.AddValue(CoOrd.z); }
  // z := value Index; nothing for an index outside the values.
  void ValueToElevation(int Index);
  // Binds the list's value types; the values follow their count.
  void InitialiseValueTypes(TValueTypeArray* ValueTypes) { ValueArray.SetValueTypeArray(ValueTypes); }
  // Resizes the values to the bound value types.
  void InitialiseValueArray();

  // --- Elevation states (set and cleared by the deposition run through the
  // whole-list operations)

  void SetLiftElevations() { EditState().LiftElevation = CoOrd.z; }
  void ClearLiftElevations() { EditState().LiftElevation = std::numeric_limits<double>::quiet_NaN(); }
  bool LiftElevationChanged() const { return !SameValue(CoOrd.z, State().LiftElevation); }
  void SetPreRunElevation() { EditState().RunElevation = CoOrd.z; }
  void ClearRunElevations() {
    if (FExtra) FExtra->State.RunElevation = std::numeric_limits<double>::quiet_NaN();
  }
  void ResetStateInitialElevation() { CoOrd.z = State().RunElevation; }
  void SetSequenceElevations() { EditState().SequenceElevation = CoOrd.z; }
  void ClearSequenceElevations() { EditState().SequenceElevation = std::numeric_limits<double>::quiet_NaN(); }
  bool SequenceElevationChanged() const { return !SameValue(CoOrd.z, State().SequenceElevation); }
  // The remembered elevations: as TNodeState starts until a run first
  // stores one (a terrain of millions of nodes holds none until then).
  const TNodeState& State() const { return FExtra ? FExtra->State : InitialState(); }
  // The node's own record, made on first use.
  TNodeState& EditState() { return Extra().State; }
  // z := the pending elevation of the vector run, when one was set.
  void UpdateElevationStateChange();

  // --- Plan geometry (x and y only)

  using TData::CoIncident;
  using TData::WhichSide;
  // x and y each the same value as ACoOrd's within Epsilon.
  bool CoIncident(const TCoOrd& ACoOrd, double Epsilon) const { return CoOrd.Coincident2D(ACoOrd, Epsilon); }
  double PlanDistance(const TCoOrd& ACoOrd) const { return CoOrd.Dist2D(ACoOrd); }
  // Over 1 (x), 2 (x, y) or 3 (x, y, z) dimensions; NaN for any other count.
  double SqrDistance(const TCoOrd& ACoOrd, int Dimensions) const;
  // The plan bearing to JoinCoOrd, anticlockwise from +x, in [0, 2 pi).
  double JoinAngle(const TCoOrd& JoinCoOrd) const;
  // 0 for nullptr.
  double JoinAngle(const TNode* Node) const;
  // Side of the node relative to the directed line StartPoint -> EndPoint:
  // wsOn within 1e-5 of the unnormalised cross product.
  TWhichSide WhichSide(const TCoOrd& StartPoint, const TCoOrd& EndPoint) const;
  TWhichSide WhichSide(const TNode& StartPoint, const TNode& EndPoint) const {
    return WhichSide(StartPoint.CoOrd, EndPoint.CoOrd);
  }
  void Scale(const TCoOrd& Factors);
  void Translate(const TCoOrd& Translation) { CoOrd = CoOrd + Translation; }
  // No component NaN or infinite.
  bool ValidCoOrd() const { return CoOrd.Valid(); }

  // --- Drawing and export

  // The coordinate as three Singles.
  virtual TPoint3D glCoOrds() const { return CoOrd.GLCoOrd(); }
  // Grey without shading; the shading's colour of GetValue(ValIndex) for
  // elevation shading; of the delta at the paint options' value set for the
  // difference shadings.
  virtual TColor ColourVertex(int ValIndex, const TIntervalShading* IntervalData) const;
  // One point on layer "NODES".
  void ExportDXF(TDXF& DXF) override;
  // The point, only when Index is below the value count and the value is active.
  void ExportDXFActiveValue(int Index, TDXF& DXF);
  // Whether a group of coincident nodes keeps this one by default: True
  // (a 3D node answers whether it belongs to an element).
  virtual bool IsListDefault() const { return true; }
  // The node audit may remove this node: AuditID or the node is not marked.
  virtual bool ValidAuditNode(bool AuditID) const { return AuditID || !Marked; }

  // --- Property editor

  // "Data Properties" heading, then "x", "y" and "z" as "#,##0.000".
  void SetProperties(TValueListStrings& Editor) override;
  // Reads "x", "y", "z" back. All three are read before any is applied: a
  // text that is no number raises EConvertError and leaves the node as it
  // was.
  void GetProperties(TValueListStrings& Editor) override;

  // --- Undo

  // 100: the whole coordinate, 1100 x, 1101 y, 1102 z, and the grid's
  // fields 0, 1, 2 (x, y, z); nullptr otherwise.
  IUndoPtr GetUndo(int Action, const TOnUndo& AOnUndo) override;
  // The coordinate before a paste.
  TUndoPtr GetUndoPaste(const TOnUndo& OnUndo) override;

  // --- Copy and store

  // The marked flag, then x, y and z (values and states are not copied).
  void AssignTo(IData* Data) override;
  // From version 1.6 the value array, then x, y, z (Doubles).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  // The neighbours in the owning list; nullptr at the ends.
  TNode* Next() const { return AsNode(TData::Next()); }
  TNode* Previous() const { return AsNode(TData::Previous()); }
  uint32_t DataKinds() const override { return TDataVisual::DataKinds() | dkNode; }
  // Data as a node; nullptr when it is none (or nullptr).
  static TNode* AsNode(TData* Data) { return Data && Data->IsKind(dkNode) ? static_cast<TNode*>(Data) : nullptr; }
  // The list's options as node options; nullptr in no node list.
  TRenderOptionsNode* NodePaintOptions() const;
  // The value set the paint options show; -1 (the elevations) without options.
  int PaintValueIndex() const;

  TCoOrd CoOrd;
  TValueArray ValueArray{nullptr};

 protected:
  // The block of rarely used data, made on first use; nullptr until then
  // for ExtraIfAny.
  TNodeExtra& Extra() const {
    if (!FExtra) FExtra = new TNodeExtra;
    return *FExtra;
  }
  TNodeExtra* ExtraIfAny() const { return FExtra; }

 private:
  static const TNodeState& InitialState();
};
