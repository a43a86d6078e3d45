// What one terrain view shows and the matrices it draws with: the surfaces,
// strings and ponds, the legend with its value bars, the axes arrows, the
// lighting, the model and both camera uniforms and the host. The surface
// editor fills it for its terrain view; its view settings dialog calls
// SetView after every change. The terrain host reaches the settings parts
// of the base; none of the objects is owned here.
#pragma once

#include <functional>
#include <memory>

#include "render/ViewEditors.h"

class IGLRender;
class IGLUniformLighting;
class IGLUniformModel;
class TArrayDTMString;
class TArraySurface;
class TArraySurfacePlaneVol;
class TGLUniformViewPerspective;
class TGLUniformViewPlan;

class TDataViewDTM : public TDataViewDTMParts {
 public:
  // OnSetView (when set), then the matrices of the model, the plan camera
  // and the perspective camera are made again, in that order (each when
  // set).
  void SetView();

  std::shared_ptr<IGLUniformLighting> Lighting;
  std::function<void()> OnSetView;
  TArraySurfacePlaneVol* Ponds = nullptr;
  std::shared_ptr<IGLRender> RenderData;
  TArrayDTMString* Strings = nullptr;
  TArraySurface* Surfaces = nullptr;
  std::shared_ptr<IGLUniformModel> UniformModel;
  std::shared_ptr<TGLUniformViewPerspective> UniformViewPerspective;
  std::shared_ptr<TGLUniformViewPlan> UniformViewPlan;
};
