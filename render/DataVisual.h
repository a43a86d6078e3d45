// The data item that has a location and is drawn: nodes, elements, strings,
// dates, materials and the other items of the model's drawable lists derive
// from it. The item answers the paint options of the list that holds it (the
// list owns them and hands them to every item that enters it); the item does
// not store them: see TData::HandedOptions.
#pragma once

#include "core/Data.h"
#include "core/HelperVCL.h"

class TDXF;
class TRenderOptions;

class TDataVisual : public TData, public virtual IDataCoOrd {
 public:
  TDataVisual() = default;

  TDataVisual* DataVisual() override { return this; }
  uint32_t DataKinds() const override { return dkVisual; }

  // Where the item is; each kind of item says it.
  TCoOrd GetCoOrd() const override = 0;
  // Nothing in the base: items whose location follows from other data
  // ignore it.
  void SetCoOrd(const TCoOrd& Value) override;
  // The squared plan distance from CoOrd to ACoOrd (PlanDistSqr: double
  // precision, rounded to single). A kind of item that measures otherwise
  // has its list answer False to ClosestByCoOrd, so that nearest-item
  // searches ask every item.
  virtual double Dist2DSqr(const TCoOrd& ACoOrd) const;
  // Writes the item into a DXF file; nothing in the base.
  virtual void ExportDXF(TDXF& DXF);
  // The screen points the item joins to; none in the base.
  virtual TPointsArray GetConnectedPoints() const;

  TCoOrd CoOrd() const { return GetCoOrd(); }
  // The chain links of the owning list as drawable items; nullptr at an end
  // or where an item of another kind stands.
  TDataVisual* Next() const;
  TDataVisual* Previous() const;
  // The options of the list that holds the item; not owned. nullptr while
  // the item is in no drawable list and was given none. An item taken out of
  // a list keeps answering the options it had there.
  TRenderOptions* PaintOptions() const { return HandedOptions(); }
  // Options for this item alone until a drawable list takes it in (or hands
  // its items other options).
  void SetPaintOptions(TRenderOptions* Value) { HandOptions(Value); }
  // The fixed-function logic operation of the editable drawings: XOR for
  // pmXor and pmNotXor, plain copying for every other mode. A GL context
  // must be current.
  static void SetglPenMode(TPenMode Value);

  // Takes the bytes the base leaves after its last field; a descendant's
  // first small field (an element's node count) takes those after it.
  bool Visible = true;
};
