// The contract of a view host: what an OpenGL view asks of the object it
// draws through. A host draws its drawables in z-order with its uniforms,
// maps GL coordinates to world points and back, zooms, keeps the three
// stacks of mouse actions a view picks from (zoom, data list, system), its
// axes grid and the window control it draws in. A host array answers the
// same contract over several hosts sharing one window.
#pragma once

#include <memory>
#include <vector>

#include "core/IMAMouse.h"
#include "core/StreamData.h"
#include "core/Vars.h"
#include "render/GLMargins.h"
#include "render/IRender.h"

class IAxisLabelData;
class IGLUniformLighting;
class IGLUniformModel;
class IGLUniformProjection;
class IGLUniformView;
class IView;
class IViewControl;
class QObject;
class TDXF;
class TGLGrid;
class TStream;

class IGLRender {
 public:
  virtual ~IGLRender() = default;

  virtual void AddGraphData(std::shared_ptr<IRender> VisualData) = 0;
  // The value kinds of the axes under a GL point: x and y, and z in a 3D view.
  virtual std::vector<TValueType> AxisTypes(const TPoint3D& GLCoOrd) = 0;
  virtual void BringForward(const IRender* DataList) = 0;
  virtual void BringToFront(const IRender* DataList) = 0;
  // Drops the newest zoom action, else the newest data-list action.
  virtual void CancelAction() = 0;
  // Drops a finished action from whichever stack holds it.
  virtual void DisposeAction(const IMAMouse* Action) = 0;
  // Shows the host's settings dialog for the view.
  virtual void Edit(IView* View) = 0;
  virtual void ExportDXF(TDXF& DXF) = 0;
  virtual TLocationLimits GetDataLimits(TGraphDataSelect GraphDataSelect) = 0;
  // The GL depth at which the screen point (X, Y) shows the elevation.
  virtual float GetGLZ(const TVector3D& GLCoOrd, float Elevation) = 0;
  // The GL position of a world point.
  virtual TPoint3D GLLocation(const TPoint3D& CoOrd) = 0;
  virtual bool HasDataList(const IRender* DataList) = 0;
  virtual bool InGLRange(const TPoint3D& GLCoOrd) = 0;
  virtual TMatrix3D InverseMatrix() = 0;
  // Model . view . projection: world points to GL coordinates.
  virtual TMatrix3D Matrix() = 0;
  // The action for a state of buttons and keys: zoom actions first, then
  // data-list actions, then system actions, newest first in each; nullptr
  // when none answers.
  virtual IMAMousePtr MouseAction(TShiftState Shift) = 0;
  virtual void MouseActionAdd(TMouseActionType ActionType, IMAMousePtr MouseAction) = 0;
  // Drops the newest action bound to a menu command; False when none is.
  virtual bool MouseActionDispose(const QObject* Action) = 0;
  // Empties the stacks of the kinds named.
  virtual void MouseActionsCancel(const std::vector<TMouseActionType>& ActionTypes) = 0;
  // Drops every action that answers that it is complete.
  virtual void MouseActionsValidate() = 0;
  virtual void RemoveAllData() = 0;
  virtual bool RemoveData(const IRender* Data) = 0;
  virtual void Render() = 0;
  virtual void SendBackward(const IRender* DataList) = 0;
  virtual void SendToBack(const IRender* DataList) = 0;
  // Rebuilds the view matrix, then the projection matrix.
  virtual void SetView() = 0;
  // Refits the grid and re-derives margins and every matrix.
  virtual void SetViews() = 0;
  virtual void SetWindowSize(int AWidth, int AHeight) = 0;
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) = 0;
  // The uniform sources model, view, projection and lighting, in that order
  // (an entry is empty where the host has no such source).
  virtual TGLUniforms Uniforms() = 0;
  // The world point of a GL coordinate (X, Y, Z, W) as a view passes it.
  virtual TPoint3D WorldCoOrd(const TVector3D& GLCoOrd) = 0;
  virtual void ZoomExtents() = 0;
  virtual void ZoomPrevious() = 0;
  // The host the pointer was last over; the host itself for a single host.
  virtual IGLRender* GetActive() = 0;
  // The source of the axes' titles; not owned.
  virtual void SetAxisLabelData(IAxisLabelData* Value) = 0;
  // The background colour.
  virtual TColor GetColour() const = 0;
  virtual void SetColour(TColor Value) = 0;
  virtual std::shared_ptr<IGLUniformLighting> GetGLLighting() = 0;
  virtual void SetGLLighting(std::shared_ptr<IGLUniformLighting> Value) = 0;
  virtual std::shared_ptr<IGLUniformModel> GetGLModelUniform() = 0;
  virtual void SetGLModelUniform(std::shared_ptr<IGLUniformModel> Value) = 0;
  // The margins around the data area in GL units.
  virtual TGLMargins GetGLOffset() = 0;
  virtual std::shared_ptr<IGLUniformProjection> GetGLProjection() = 0;
  virtual void SetGLProjection(std::shared_ptr<IGLUniformProjection> Value) = 0;
  virtual std::shared_ptr<IGLUniformView> GetGLViewData() = 0;
  virtual void SetGLViewData(std::shared_ptr<IGLUniformView> Value) = 0;
  // The axes grid; owned by the host.
  virtual TGLGrid* GetGrid() = 0;
  // The window control the host draws in; not owned.
  virtual IViewControl* GetOwner() const = 0;
  virtual void SetOwner(IViewControl* Value) = 0;
  virtual int GetViewIndex() const = 0;
  virtual void SetViewIndex(int Value) = 0;
  virtual bool GetVisible() const = 0;
  virtual void SetVisible(bool Value) = 0;
};

using IGLRenderPtr = std::shared_ptr<IGLRender>;
