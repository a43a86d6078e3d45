// Several view hosts in one OpenGL window. The array answers the host
// contract itself, so a view holds it as its only host, and passes each
// request on to every host or to the active one: the topmost visible host
// under the pointer, chosen by every WorldCoOrd, so that zoom, mouse-action
// and data requests go to the graph the user works in. Hosts are drawn in
// list order, so later ones lie on top.
#pragma once

#include <memory>
#include <vector>

#include "render/IGLRender.h"

// The host contract and the array contracts are virtual bases, so that a
// derived array (the stage-capacity graph) can answer its own array
// contract on top of TGLRenderArray with one set of host operations.
class IGLRenderArray : public virtual IGLRender {
 public:
  // Appends a host; it takes the array's owner and window size.
  virtual void Add(IGLRenderPtr RenderData) = 0;
  virtual int GetActiveIndex() = 0;
  // The host at Index; nullptr outside the list.
  virtual IGLRender* GetRD(int Index) = 0;
};

// An array that can rebuild its hosts (the stage-capacity graph's).
class IGLRenderArrayReset : public virtual IGLRenderArray {
 public:
  virtual void Reset() = 0;
};

class TGLRenderArray : public virtual IGLRenderArray {
 public:
  // Visible, no hosts, no active host.
  explicit TGLRenderArray(TColor AColour);
  ~TGLRenderArray() override;
  TGLRenderArray(const TGLRenderArray&) = delete;
  TGLRenderArray& operator=(const TGLRenderArray&) = delete;

  // --- Own operations

  void Add(IGLRenderPtr RenderData) override;
  int Count() const { return static_cast<int>(List.size()); }
  int GetActiveIndex() override { return FActiveIndex; }
  IGLRender* GetRD(int Index) override;
  // The host under a GL point; nullptr when none is.
  IGLRender* GetRenderData(const TPoint3D& GLCoOrd);
  // The host under the point becomes active (none: -1).
  void SetActiveIndex(const TPoint3D& GLCoOrd);
  int ActiveIndex() const { return FActiveIndex; }
  void SetActiveIndex(int Value) { FActiveIndex = Value; }
  // The active host's camera rebuilds its view and matrix.
  void SetViewData();
  // Releases every host; the active index stays as it is.
  void Dispose();
  // The index of the topmost visible host whose GL range holds P; -1 when
  // none does.
  int IndexAt(const TPoint3D& P);

  // --- IGLRender operations the stage-capacity array overrides

  void DisposeAction(const IMAMouse* Action) override;
  void Edit(IView* View) override;
  void MouseActionAdd(TMouseActionType ActionType, IMAMousePtr MouseAction) override;
  bool MouseActionDispose(const QObject* Action) override;
  void MouseActionsCancel(const std::vector<TMouseActionType>& ActionTypes) override;
  void MouseActionsValidate() override;
  void CancelAction() override;
  void SetViews() override;
  void ZoomPrevious() override;

  // --- Every host, in list order

  void BringForward(const IRender* DataList) override;
  void BringToFront(const IRender* DataList) override;
  void SendBackward(const IRender* DataList) override;
  void SendToBack(const IRender* DataList) override;
  void RemoveAllData() override;
  // Every host is asked; True when any removed the item.
  bool RemoveData(const IRender* Data) override;
  bool HasDataList(const IRender* DataList) override;
  void SetView() override;
  // Stored first, for hosts added later.
  void SetWindowSize(int AWidth, int AHeight) override;
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;
  void ZoomExtents() override;
  void SetAxisLabelData(IAxisLabelData* Value) override;
  // While the array is visible; each host tests its own visibility.
  void Render() override;
  void SetOwner(IViewControl* Value) override;

  // --- The active host (a neutral answer without one)

  // To the active host; with none active (the pointer over no host, or an
  // index past the end), to the first host, which becomes active. An empty
  // array has no host to take the item.
  void AddGraphData(std::shared_ptr<IRender> VisualData) override;
  void ExportDXF(TDXF& DXF) override;
  TLocationLimits GetDataLimits(TGraphDataSelect GraphDataSelect) override;
  float GetGLZ(const TVector3D& GLCoOrd, float Elevation) override;
  TPoint3D GLLocation(const TPoint3D& CoOrd) override;
  TMatrix3D InverseMatrix() override;
  TMatrix3D Matrix() override;
  IMAMousePtr MouseAction(TShiftState Shift) override;
  TGLUniforms Uniforms() override;
  std::shared_ptr<IGLUniformLighting> GetGLLighting() override;
  void SetGLLighting(std::shared_ptr<IGLUniformLighting> Value) override;
  std::shared_ptr<IGLUniformModel> GetGLModelUniform() override;
  void SetGLModelUniform(std::shared_ptr<IGLUniformModel> Value) override;
  // Zero margins without an active host.
  TGLMargins GetGLOffset() override;
  std::shared_ptr<IGLUniformProjection> GetGLProjection() override;
  void SetGLProjection(std::shared_ptr<IGLUniformProjection> Value) override;
  std::shared_ptr<IGLUniformView> GetGLViewData() override;
  void SetGLViewData(std::shared_ptr<IGLUniformView> Value) override;
  TGLGrid* GetGrid() override;
  int GetViewIndex() const override;
  void SetViewIndex(int Value) override;

  // --- The array's own answers

  // The axis kinds of the host under the point; none without one.
  std::vector<TValueType> AxisTypes(const TPoint3D& GLCoOrd) override;
  // Every point belongs to the array.
  bool InGLRange(const TPoint3D&) override { return true; }
  // The topmost visible host under the point becomes active and answers;
  // NaN components when there is none.
  TPoint3D WorldCoOrd(const TVector3D& GLCoOrd) override;
  // nullptr without hosts; an active index outside the list becomes 0.
  IGLRender* GetActive() override;
  TColor GetColour() const override { return FColour; }
  void SetColour(TColor Value) override { FColour = Value; }
  IViewControl* GetOwner() const override { return FOwner; }
  bool GetVisible() const override { return FVisible; }
  void SetVisible(bool Value) override { FVisible = Value; }

  // The hosts in drawing order.
  std::vector<IGLRenderPtr> List;
  int WindowHeight = 0;
  int WindowWidth = 0;

 protected:
  // The host GetActive answers, without moving the active index.
  IGLRender* ActiveHost() const;

  int FActiveIndex = -1;
  TColor FColour;
  IViewControl* FOwner = nullptr;
  bool FVisible = true;
};
