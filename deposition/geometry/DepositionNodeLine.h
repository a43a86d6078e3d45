// The node of a deposition line (and the base of a deposition point): a
// deposition node that names the side-slope template and the raise
// elevation record of the vectors made at it, besides its material. It
// owns nothing: the three references point into the model's lists (held in
// the shared TVecParams). While the node is in a list, the model refuses to
// free what it names; a node an undo item keeps taken out goes with that
// item when one of them is freed (INamedObjects).
//
// The user sees the references as small whole numbers (1-based positions,
// 0 for none) in grids, the property editor, the clipboard and exports; a
// number beyond a list's end grows the list. Growing is capped and asks the
// user first when ten or more items would be made (DepositionRefs below),
// so a mistyped number never floods the model with items.
//
// Stored form: the deposition node's, then Int32 material index (0-based,
// -1 none), Int32 vector slope index (0-based, -1 none), Int32 raise record
// number (1-based, 0 none). Indices that do not resolve read as none.
#pragma once

#include <QString>

#include "core/NamedObjects.h"
#include "deposition/geometry/DepositionNode.h"

class TRaiseElev;
class TVectorSlope;

// Growing the model's lists from a typed number.
namespace DepositionRefs {
// The largest list a typed number may grow a model list to.
constexpr int MaxAutoCreate = 1000;
// Whether a list of Count items may grow to Number items: False above the
// cap; asks (Yes/No) when ten or more would be made; True otherwise.
bool MayGrow(int Count, int Number, const QString& Kind);
// The 1-based number of Material in Materials, 0 when absent.
int MaterialNo(TArrayMaterial* Materials, const TMaterial* Material);
int SlopeNo(TVectorSlopeArray* Slopes, const TVectorSlope* Slope);
int RaiseElevNo(TListRaiseElev* Raises, const TRaiseElev* Record);
// The item at a 1-based number, growing the list (MayGrow) when the number
// is beyond its end; nullptr when the number is below 1 or growing was
// refused.
TMaterial* MaterialAt(TArrayMaterial* Materials, int Number);
TVectorSlope* SlopeAt(TVectorSlopeArray* Slopes, int Number);
TRaiseElev* RaiseElevAt(TListRaiseElev* Raises, int Number);
}  // namespace DepositionRefs

// Grid fields of deposition nodes (also the undo actions of GetUndo).
constexpr int DepositionFieldMaterial = 3;
constexpr int DepositionFieldSlope = 4;
constexpr int DepositionFieldRaiseElev = 5;
constexpr int DepositionFieldOrder = 6;
constexpr int DepositionFieldAngle = 6;
constexpr int DepositionPointFieldOrder = 7;

class TDepositionNodeLine : public TDepositionNode, public INamedObjects {
 public:
  // Material and slope as given; the raise record is the table's first,
  // made when the table is empty. Without VecParams (working copies of the
  // vector code) the node names no record.
  explicit TDepositionNodeLine(TVecParams* AVecParams = nullptr, TMaterial* AMaterial = nullptr,
                               TVectorSlope* ASideSlope = nullptr);

  TArrayMaterial* Materials() const;
  TListRaiseElev* RaiseElevations() const;
  TVectorSlopeArray* SideSlopes() const;
  TVecParams* VecParams() const { return FVecParams; }

  TRaiseElev* RaiseElev() const { return FRaiseElev; }
  void SetRaiseElev(TRaiseElev* Value) { FRaiseElev = Value; }
  TVectorSlope* VectorSlope() const { return FSideSlope; }
  void SetVectorSlope(TVectorSlope* Value) { FSideSlope = Value; }
  // The record's highest elevation; 0 without a record or elevations.
  double MaxElevation() const;
  // Overwrites the record's highest elevation (shared by every node, path
  // and point naming it); nothing without a record or elevations.
  void SetMaxElevation(double Value);
  // The raise table changed, or the node's slope did.
  bool VectorDataChanged() const;
  virtual bool LineDeposition() const { return true; }

  // The material, the template and the raise record: an undo item holding
  // the node taken out of its list goes when one of them is freed.
  void NamedObjects(TIdentitySet& Objects) const override;

  // The numbers shown to the user (0 for none).
  int MaterialNo() const;
  int SlopeNo() const;
  int RaiseElevNo() const;

  // The node's coordinate text, then TAB material, TAB slope, TAB raise
  // numbers (CSV: commas).
  QString ASCIIText() const override;
  QString CSVText() const override;
  // x, y, z, then the material, slope and raise numbers (see the class
  // comment); the first missing or out-of-range number ends the paste.
  TUndoPtr ClipboardPaste(bool GetUndo, QString& Text, const TOnUndo& OnUndo) override;
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;
  // The node's rows, then "Material", "Vector Slope" and "Raise Elev."
  // with pick lists.
  void SetProperties(TValueListStrings& Editor) override;
  // The node's rows, then the three numbers (growing the lists as above).
  // A number that is no integer raises EConvertError; rows before it stay.
  void GetProperties(TValueListStrings& Editor) override;
  // 3, 4, 5: the material, slope and raise items; others as the node.
  IUndoPtr GetUndo(int Action, const TOnUndo& AOnUndo) override;
  TUndoPtr GetUndoPaste(const TOnUndo& OnUndo) override;

  TDepositionNodeLine* Next() const { return dynamic_cast<TDepositionNodeLine*>(TData::Next()); }

  // The side-slope template of the vectors from this node; not owned.
  TVectorSlope* FSideSlope = nullptr;
  // The raise elevation record; not owned.
  TRaiseElev* FRaiseElev = nullptr;
  TDepositionNodeType NodeType = dntNone;

 protected:
  TVecParams* FVecParams = nullptr;
};
