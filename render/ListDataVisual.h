// The owning lists of drawable items: the list drawn in the OpenGL views,
// exported to DXF, shown in the property editor and searched for the item
// nearest to a point (TListDataVisual), and the same list edited in the list
// grid with the columns of its extension grids (TListDataVisualEdit).
//
// The base fixes the protocol; descendants own the buffers and the drawing:
// - Graphics start uninitialised (Shader nullptr). Whoever shows the list
//   calls InitialiseGraphics once a view has made the shader manager; it
//   fetches the shader, lets the descendant create its buffers
//   (glBuffersCreate) and fill them (glSetData).
// - Every change of the items is followed by glSetData (directly by the
//   editing code, through glResetData, after an undo through OnUndo, and on
//   the target of AssignTo). A descendant's glSetData begins by calling
//   TListDataVisual::glSetData(), which tells the nearest-item search that
//   the items changed.
// - A descendant's destructor calls glBuffersDestroy (C++ does not dispatch
//   virtual calls from the base destructor).
//
// The logic lives in ListDataVisual.cpp; the GL calls of the base are in
// ListDataVisualGL.cpp, so the logic builds and is tested without a context.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <utility>
#include <mutex>
#include <vector>

#include "core/IProperty.h"
#include "core/ListData.h"
#include "core/ListDataEdit.h"
#include "exchange/IDXFExport.h"
#include "render/DataVisual.h"
#include "render/IAxis.h"
#include "render/IRender.h"
#include "render/RenderOptions.h"

class TValueListStrings;

class TListDataVisual : public TListData,
                        public virtual IRenderList,
                        public virtual IRenderColour,
                        public IListUndo,
                        public IDXFExport,
                        public IProperty,
                        public IAxisLabelData {
 public:
  // Lists shorter than this are searched item by item; longer ones through
  // a plan index of their items.
  static constexpr int ClosestIndexMinCount = 2048;

  // Not focused, visible, not graphic-active, no shader; owning its items.
  // The paint options are made by CreatePaintOptions on first use.
  TListDataVisual();
  // Frees the paint options; the descendant has freed its buffers.
  ~TListDataVisual() override;

  // --- Virtual operations

  // The list's own paint options; called once, on first use.
  virtual std::unique_ptr<TRenderOptions> CreatePaintOptions() = 0;
  // The headings of the list's own columns.
  virtual QStringList FieldHeadings() const = 0;
  // Frees the descendant's buffers; nothing in the base.
  virtual void glBuffersDestroy() {}
  // (minimum, maximum) of the items' data value Index in index order;
  // (+infinity, -infinity) for an empty list. A NaN value replaces both ends
  // and the next value replaces the NaN again.
  virtual std::array<double, 2> DataValueRange(int Index);
  // Hands Value to every item and takes it over, freeing the old options.
  // Nothing happens when Value holds the options the list already has.
  virtual void SetPaintOptions(std::unique_ptr<TRenderOptions> Value);
  // Empty: the list gives no axis titles.
  QString alLabel(int Axis) override;
  // Axis 1: 2 character heights on top; axis 2: 2 on the left; else none.
  TGLMargins alOffset(int Axis) override;
  // (0, 0, 0) to (100, 100, 0) in the base.
  virtual TLocationLimits CoOrdLimits(int Index);
  // When visible, every item's ExportDXF along the chain.
  void ExportDXF(TDXF& DXF) override;
  // The item with the least Dist2DSqr to CoOrd; of equal distances the one
  // with the lower index; an item whose distance is NaN never wins; nullptr
  // for an empty list. No pick tolerance.
  IDataCoOrd* GetClosest(const TCoOrd& CoOrd) override;
  // With an active snap request the record of CoOrd and GetClosest(CoOrd);
  // otherwise of CoOrd and no item. Initialised in both cases.
  TClosestData GetClosestSnap(const TCoOrd& CoOrd, TSnapData* Snap) override;
  virtual TPointsArray GetConnectedPoints();
  // Reads Descriptor + " Visible" back, then the paint options' rows.
  void GetProperties(TValueListStrings& Editor) override;
  virtual TWhichSide GetSide(const TCoOrd& CoOrd);
  // Mouse editing hooks (add, drag, insert, remove): descendants answer with
  // the items next to the point being edited.
  // A click adds a point: marks the data changed in the base.
  virtual void glAddClick(const TCoOrd& CoOrd);
  virtual std::vector<TData*> glAddData();
  virtual void glAddMove();
  // Creates the descendant's buffers; nothing in the base.
  virtual void glBuffersCreate() {}
  // Data alone; empty for nullptr.
  virtual std::vector<TData*> glDragData(TDataVisual* Data);
  virtual std::vector<TData*> glInsertData(TDataVisual* Data);
  // Marks the data changed and answers no undo item in the base.
  virtual TUndoPtr glRemove();
  // Sends the items to the list's buffers. Descendants override it and call
  // this first: it drops the plan index of the nearest-item search.
  void glSetData() override = 0;
  bool HasRenderData(const IRender* Data) const override { return SameRenderObject(Data, this); }
  // Creates the GL structures once (glStructuresCreate), then glSetData.
  void InitialiseGraphics() override;
  // Draws nothing in the base.
  void Render(const TGLUniforms& Uniforms) override;
  TLocationLimits RenderLimits(int Index) override { return CoOrdLimits(Index); }
  // Appends the heading Descriptor + " Properties", the row Descriptor +
  // " Visible" (a True/False pick list), then the paint options' rows.
  void SetProperties(TValueListStrings& Editor) override;
  // Takes the points-and-lines shader of the shader manager (none before a
  // view has made the manager).
  virtual void SetShader();
  // True while Dist2DSqr of every item is the plan distance of its CoOrd, so
  // GetClosest may answer from the plan index. A list whose items measure
  // otherwise answers False.
  virtual bool ClosestByCoOrd() const { return true; }

  // --- Overrides of the data list

  // The plan distance to the nearest item with a location: +infinity for
  // an empty list, NaN when no item has a usable location.
  float ClosestDistance(const TCoOrd& CoOrd) override;
  // FieldHeadings, then the headings of every active extension grid.
  QStringList DataHeadings() const override;
  // Below FieldCount the list's own heading; beyond, the heading of the
  // extension grid that holds the column, or empty text.
  QString GetDataHeading(int Col) const override;
  // Copies the items, then refreshes the target's drawing when it is a
  // drawable list.
  void AssignTo(TListData& DataList) override;
  void SetCount(int Value) override { TListData::SetCount(Value); }
  // The data list's stream, then from version 1.2 the visible and the
  // graphic-active flags (one byte each).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;

  // --- Operations

  void glStructuresCreate();
  // False also while the drawing is held (HoldGLData): every refresh of a
  // held list sends nothing.
  bool GraphicsInitialised() const override { return Shader != nullptr && FGLDataHeld == 0; }
  // A step that changes the list in several calls, each of which would
  // send it whole (a new value set: made, then shown by the node list, then
  // by the triangle list), holds its drawing and sends it once at its end.
  // Holds nest; the caller sends the drawing after the last release.
  void HoldGLData(bool Hold) { FGLDataHeld += Hold ? 1 : (FGLDataHeld > 0 ? -1 : 0); }
  // glSetData once the graphics are initialised; the nearest-item search
  // looks again in any case.
  void glResetData() override;
  // After an undo or redo changed the list: its drawing follows.
  void OnUndo() override { glResetData(); }
  // Visible and holding at least one item.
  bool IsShown() const { return FVisible && HasData(); }
  // The item whose CoOrd is nearest in plan (PlanDistSqr), the first of
  // equal ones; the first item when none has a usable location; nullptr for
  // an empty list.
  TDataVisual* PlanGetClosest(const TCoOrd& CoOrd);
  // Drops the plan index of the nearest-item search; for code that moves
  // items of a list without refreshing its drawing (glSetData, glResetData).
  void ClosestIndexReset();

  // IRenderColour: the colour of the paint options' pen.
  TColor GetColour() const override;
  void SetColour(TColor Value) override;
  bool GetVisible() const override { return FVisible; }
  void SetVisible(bool Value) override { FVisible = Value; }
  bool GetFocused() const { return FFocused; }
  void SetFocused(bool Value) { FFocused = Value; }
  bool Focused() const { return FFocused; }
  bool Visible() const { return FVisible; }
  TLocationLimits GetCoOrdLimits() override { return CoOrdLimits(0); }
  int GetCount() const override { return Count(); }

  // The first and last item as drawable items: BaseData raises
  // std::bad_cast when the first item is of another kind; FinalData answers
  // nullptr then. Both nullptr for an empty list.
  TDataVisual* BaseData() const;
  TDataVisual* FinalData() const;
  // The options' active pen while GraphicActive, else their pen.
  const TPen& Pen();
  // The options, made on first use.
  TRenderOptions* PaintOptions();
  static void SetglPenMode(TPenMode Value) { TDataVisual::SetglPenMode(Value); }

  // The list is the one being edited with the mouse.
  bool GraphicActive = false;
  // The descendant's position attribute location.
  int glAttributePosition = -1;
  IShader* Shader = nullptr;

 protected:
  // Hands the item the list's paint options.
  void DataEntered(TData* Data) override;
  void DataEnteredRange(int First, int Last) override;
  // Value becomes the list's options without reaching the items; answers
  // the options it replaces.
  std::unique_ptr<TRenderOptions> ReplacePaintOptions(std::unique_ptr<TRenderOptions> Value) {
    FPaintOptionsMade = true;
    return std::exchange(FPaintOptions, std::move(Value));
  }
  // The active extension grid that shows column Col (counted over the
  // list's own columns first) and the column within it; nullptr when none.
  IListGridExtend* FindExtensionGrid(int Col, int& LocalCol) const;

 private:
  struct TClosestIndex;
  // The plan index of the items, built when asked for and missing or out
  // of date; nullptr while the list is too short for one.
  const TClosestIndex* ClosestIndex();
  // The nearest item with a finite PlanDistSqr, from the index or a scan;
  // Index -1 when none.
  struct TPlanNearest {
    int Index = -1;
    float DistSqr = 0;
  };
  TPlanNearest PlanNearest(const TCoOrd& CoOrd);

  bool FFocused = false;
  std::unique_ptr<TRenderOptions> FPaintOptions;
  bool FPaintOptionsMade = false;
  bool FVisible = true;
  int FGLDataHeld = 0;
  std::unique_ptr<TClosestIndex> FClosestIndex;
  // Searches of an unchanged list may run on several threads at once: the
  // lock guards only the index's publishing, never its build (which runs a
  // parallel loop).
  std::mutex FClosestIndexLock;
};

class TListDataVisualEdit : public TListDataEditForwards<TListDataVisual> {
 public:
  TListDataVisualEdit() = default;

  // The text of the list's own column Field of record Record (from 1).
  virtual QString FieldToString(int Record, int Field) = 0;
  // Parses Text into the list's own column Field of record Record (from 1).
  virtual void StringToField(int Record, int Field, const QString& Text) = 0;
  // The views refresh the drawing after a mouse-down add, not while the
  // mouse moves.
  bool DoMouseUpdate(TMouseUpdate Action) override { return Action == maAddDown; }

  // The list's own columns plus those of every active extension grid.
  int FieldCount() const override;
  // Own columns through FieldToString; beyond them the extension grid that
  // holds the column, "No List" when none does, empty text for a list
  // without extension grids.
  QString DataToString(int Record, int Col) override;
  // Own columns through StringToField; beyond them the extension grid that
  // holds the column; nothing when none does.
  void StringToData(int Record, int Col, const QString& Text) override;

  // The contracts' operations that the drawable list already has.
  bool GetVisible() const override { return TListDataVisual::GetVisible(); }
  void SetVisible(bool Value) override { TListDataVisual::SetVisible(Value); }
  bool GetFocused() const override { return TListDataVisual::GetFocused(); }
  void SetFocused(bool Value) override { TListDataVisual::SetFocused(Value); }
};
