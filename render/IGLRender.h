// The contract of a view host: the drawables it holds in z-order, its
// uniforms and matrices, its background colour and visibility. Mouse actions,
// the axes grid, axis labels and the owning window join the contract with the
// view host itself.
#pragma once

#include <memory>
#include <vector>

#include "core/StreamData.h"
#include "core/Vars.h"
#include "render/GLMargins.h"
#include "render/IRender.h"

class IGLUniformLighting;
class IGLUniformModel;
class IGLUniformProjection;
class IGLUniformView;
class IView;
class TDXF;
class TStream;

class IGLRender {
 public:
  virtual ~IGLRender() = default;

  virtual void AddGraphData(std::shared_ptr<IRender> VisualData) = 0;
  virtual std::vector<TValueType> AxisTypes(const TPoint3D& GLCoOrd) = 0;
  virtual void BringForward(const IRender* DataList) = 0;
  virtual void BringToFront(const IRender* DataList) = 0;
  virtual void CancelAction() = 0;
  virtual void Edit(IView* View) = 0;
  virtual void ExportDXF(TDXF& DXF) = 0;
  virtual TLocationLimits GetDataLimits(TGraphDataSelect GraphDataSelect) = 0;
  virtual float GetGLZ(const TVector3D& GLCoOrd, float Elevation) = 0;
  virtual TPoint3D GLLocation(const TPoint3D& CoOrd) = 0;
  virtual bool HasDataList(const IRender* DataList) = 0;
  virtual bool InGLRange(const TPoint3D& GLCoOrd) = 0;
  virtual TMatrix3D InverseMatrix() = 0;
  virtual TMatrix3D Matrix() = 0;
  virtual void RemoveAllData() = 0;
  virtual bool RemoveData(const IRender* Data) = 0;
  virtual void Render() = 0;
  virtual void SendBackward(const IRender* DataList) = 0;
  virtual void SendToBack(const IRender* DataList) = 0;
  virtual void SetView() = 0;
  virtual void SetViews() = 0;
  virtual void SetWindowSize(int AWidth, int AHeight) = 0;
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) = 0;
  // The uniform sources model, view, projection and lighting, in that order
  // (an entry is empty where the host has no such source).
  virtual TGLUniforms Uniforms() = 0;
  virtual TPoint3D WorldCoOrd(const TVector3D& GLCoOrd) = 0;
  virtual void ZoomExtents() = 0;
  virtual void ZoomPrevious() = 0;
  virtual IGLRender* GetActive() = 0;
  // The background colour.
  virtual TColor GetColour() const = 0;
  virtual void SetColour(TColor Value) = 0;
  virtual std::shared_ptr<IGLUniformLighting> GetGLLighting() = 0;
  virtual void SetGLLighting(std::shared_ptr<IGLUniformLighting> Value) = 0;
  virtual std::shared_ptr<IGLUniformModel> GetGLModelUniform() = 0;
  virtual void SetGLModelUniform(std::shared_ptr<IGLUniformModel> Value) = 0;
  virtual TGLMargins GetGLOffset() = 0;
  virtual std::shared_ptr<IGLUniformProjection> GetGLProjection() = 0;
  virtual void SetGLProjection(std::shared_ptr<IGLUniformProjection> Value) = 0;
  virtual std::shared_ptr<IGLUniformView> GetGLViewData() = 0;
  virtual void SetGLViewData(std::shared_ptr<IGLUniformView> Value) = 0;
  virtual int GetViewIndex() const = 0;
  virtual void SetViewIndex(int Value) = 0;
  virtual bool GetVisible() const = 0;
  virtual void SetVisible(bool Value) = 0;
};
