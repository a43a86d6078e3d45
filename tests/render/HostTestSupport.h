// What the view-host tests set up around a host, as the views and the
// surface editor do: drawables with known limits, a filled disc, a view and
// its window control, mouse actions, axes with value texts and titles, and
// the uniforms of a terrain view and of a 2D graph.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/AxisData.h"
#include "core/HelperVCL.h"
#include "core/IData.h"
#include "core/IMAMouse.h"
#include "render/Axis.h"
#include "render/GLAxisLabel.h"
#include "render/GLBOShape.h"
#include "render/GLFontManager.h"
#include "render/GLGrid.h"
#include "render/GLRender2D.h"
#include "render/GLRenderSphere.h"
#include "render/GLTextList.h"
#include "render/GLUniformLighting.h"
#include "render/IShader.h"
#include "render/IShaderManager.h"
#include "render/IView.h"
#include "render/Shape.h"
#include "render/Sphere.h"
#include "render/UniformModel.h"
#include "render/UniformProjection.h"
#include "render/UniformView.h"
#include "render/ViewControl.h"

// A window control of a fixed size.
class THostTestOwner : public IViewControl {
 public:
  THostTestOwner(int AWidth, int AHeight) : W(AWidth), H(AHeight) {}
  int Width() const override { return W; }
  int Height() const override { return H; }
  int W, H;
};

// A view that counts its redraws.
class THostTestView : public IView {
 public:
  TColor GetColour() const override { return Colour; }
  void Render() override { ++Renders; }
  void SetColour(TColor Value) override { Colour = Value; }
  void SetView() override {}
  TCoOrd WorldCoOrd(int, int) override { return {}; }
  void ZoomExtents() override {}
  TColor Colour = clGray;
  int Renders = 0;
};

// A drawable that only draws (no limits): counts its draws.
class THostPlainItem : public virtual IRender {
 public:
  bool HasRenderData(const IRender* Data) const override { return SameRenderObject(Data, this); }
  void Render(const TGLUniforms&) override { ++Renders; }
  bool GetVisible() const override { return Visible; }
  void SetVisible(bool Value) override { Visible = Value; }
  bool Visible = true;
  int Renders = 0;
};

// A data list of fixed limits (the same in every view).
class THostLimitsItem : public THostPlainItem, public IRenderList {
 public:
  explicit THostLimitsItem(const TLocationLimits& ALimits) : Limits(ALimits) {}
  void glResetData() override {}
  void glSetData() override {}
  bool GraphicsInitialised() const override { return Initialised > 0; }
  void InitialiseGraphics() override { ++Initialised; }
  TLocationLimits RenderLimits(int Index) override {
    LastIndex = Index;
    return Limits;
  }
  TLocationLimits GetCoOrdLimits() override { return Limits; }
  IDataCoOrd* GetClosest(const TCoOrd&) override { return nullptr; }
  TClosestData GetClosestSnap(const TCoOrd&, TSnapData*) override { return {}; }
  int GetCount() const override { return 1; }
  void SetCount(int) override {}
  TLocationLimits Limits;
  int Initialised = 0;
  int LastIndex = -1;
};

// A filled disc of one colour on the plane z = Z, drawn with the host's
// uniforms by the vertex program.
class THostDisc : public virtual IRender {
 public:
  THostDisc(double ARadius, const TCoOrd& ACentre, TColor AColour) : Colour(AColour) {
    Disc.SetBO(TDisc(static_cast<float>(ARadius), ACentre).GetBO(TMatrix3D::Identity(), eoAntiClockwise, 0));
  }
  bool HasRenderData(const IRender* Data) const override { return SameRenderObject(Data, this); }
  void Render(const TGLUniforms& Uniforms) override {
    if (!Visible) return;
    IShader& shader = *ShaderManager->GetShader(shVertex);
    Disc.SetShader(&shader);
    shader.SetUniforms(Uniforms);
    shader.SetColour(Colour);
    Disc.RenderFill();
    Disc.SetShader(nullptr);
  }
  bool GetVisible() const override { return Visible; }
  void SetVisible(bool Value) override { Visible = Value; }
  TGLBOShape Disc;
  TColor Colour;
  bool Visible = true;
};

// A mouse action answering to one set of keys, bound to one command, and
// answering maStatus with Status.
class THostMouseAction : public IMAMouse {
 public:
  explicit THostMouseAction(TShiftState AShift, const QObject* ACommand = nullptr) : Shift(AShift), Command(ACommand) {}
  TMouseActionType GetActionType() const override { return matZoom; }
  TCursor GetCursor() const override { return crDefault; }
  TShiftState GetShift() const override { return Shift; }
  bool HasAction(const QObject* AAction) const override { return AAction && AAction == Command; }
  bool HasShift(TShiftState Value) const override { return Shift.SubsetOf(Value); }
  TMouseActionStatus MouseAction(TMouseAction, TShiftState, TPoint, TPoint) override { return Status; }
  void MouseCancel() override {}
  void SetActionType(TMouseActionType) override {}
  void SetCursor(TCursor) override {}
  void SetShift(TShiftState Value) override { Shift = Value; }
  bool Supports(TShiftState Value) const override { return HasShift(Value); }
  TShiftState Shift;
  const QObject* Command;
  TMouseActionStatus Status = masWorking;
};

// An X and a Y axis over the ranges, each with value texts (black, size 10,
// "Arial") and optionally a title, set as each other's normal axis, in a
// grid. Fonts need the GL context of the test.
struct THostAxes {
  std::shared_ptr<TXAxis> X;
  std::shared_ptr<TYAxis> Y;
  std::shared_ptr<TGLXAxisText> XValues;
  std::shared_ptr<TGLYAxisText> YValues;
  std::shared_ptr<TGLAxisLabelX> XTitle;
  std::shared_ptr<TGLAxisLabelY> YTitle;

  std::unique_ptr<TGLGrid> MakeGrid(double XMin, double XMax, double YMin, double YMax, bool Titles,
                                    std::shared_ptr<IGLFont> Font) {
    X = std::make_shared<TXAxis>(std::make_unique<TAxisData>(adPos, XMin, XMax));
    Y = std::make_shared<TYAxis>(std::make_unique<TYAxisData>(adPos, YMin, YMax));
    X->SetNormalAxis(Y.get());
    Y->SetNormalAxis(X.get());
    XValues = std::make_shared<TGLXAxisText>(clBlack, 0.0f, 10, Font);
    YValues = std::make_shared<TGLYAxisText>(clBlack, 0.0f, 10, Font);
    X->SetAxisValues(XValues);
    Y->SetAxisValues(YValues);
    if (Titles) {
      XTitle = std::make_shared<TGLAxisLabelX>(Font, nullptr);
      YTitle = std::make_shared<TGLAxisLabelY>(Font, nullptr);
      X->SetAxisLabel(XTitle);
      Y->SetAxisLabel(YTitle);
    }
    return std::make_unique<TGLGrid>(slProportional, std::vector<std::shared_ptr<IAxis>>{X, Y});
  }
};

// The uniforms, spheres and lighting of a terrain view as the surface
// editor makes them: view, data and previous spheres, the plan and the
// perspective camera, the orthographic and the perspective projection and a
// model uniform of z scale 5 based at the plan camera's target.
struct THostTerrainSetup {
  std::shared_ptr<TSphere> SphereView = std::make_shared<TSphere>();
  std::shared_ptr<TSphere> SphereData = std::make_shared<TSphere>();
  std::shared_ptr<TSphere> SpherePrevious = std::make_shared<TSphere>();
  std::shared_ptr<TGLUniformViewPlan> Plan = std::make_shared<TGLUniformViewPlan>(SphereView);
  std::shared_ptr<TGLUniformViewPerspective> Perspective =
      std::make_shared<TGLUniformViewPerspective>(SphereView, SphereData);
  std::shared_ptr<TGLUniformProjectionOrthographic> Ortho =
      std::make_shared<TGLUniformProjectionOrthographic>(SphereView, SphereData);
  std::shared_ptr<TGLUniformProjectionPerspective> PerspectiveProjection =
      std::make_shared<TGLUniformProjectionPerspective>(SphereView, SphereData);
  std::shared_ptr<TGLUniformModel> Model;
  std::shared_ptr<TGLUniformLighting> Lighting = std::make_shared<TGLUniformLighting>();

  explicit THostTerrainSetup(float ScaleZ = 5) {
    SphereView->SetRadius(100);
    SphereData->SetRadius(100);
    Model = std::make_shared<TGLUniformModel>(ScaleZ, [plan = Plan.get()] { return plan->GetViewTo(); });
  }

  // The editor's order: model, camera, projection, depth test, grid, owner,
  // window size.
  template <class THost>
  std::shared_ptr<THost> MakeHost(std::unique_ptr<TGLGrid> Grid, IViewControl* Owner, int Width, int Height) {
    auto host = std::make_shared<THost>(clGray, SpherePrevious, SphereData, SphereView);
    host->SetGLModelUniform(Model);
    host->SetGLViewData(Plan);
    host->SetGLProjection(Ortho);
    host->SetGLLighting(Lighting);
    host->SetGrid(std::move(Grid));
    host->SetOwner(Owner);
    host->SetWindowSize(Width, Height);
    return host;
  }
};

// A 2D graph's limits, camera, projection and model uniform.
struct THost2DSetup {
  TLocationLimits Limits = TLocationLimits::Create({0, 0, 0}, {100, 100, 0});
  TLocationLimits Previous;
  std::shared_ptr<TGLUniformModel> Model = std::make_shared<TGLUniformModel>(1.0f, nullptr);
  std::shared_ptr<TGLUniformView2D> View = std::make_shared<TGLUniformView2D>(1.0, &Limits);
  std::shared_ptr<TUniformProjection2D> Projection = std::make_shared<TUniformProjection2D>(&Limits);

  THost2DSetup() { Previous.Invalidate(std::numeric_limits<double>::quiet_NaN()); }

  std::shared_ptr<TGLRender2D> MakeHost(std::unique_ptr<TGLGrid> Grid, IViewControl* Owner, int Width, int Height) {
    auto host = std::make_shared<TGLRender2D>(clWhite, &Previous, &Limits);
    host->SetGLModelUniform(Model);
    host->SetGLViewData(View);
    host->SetGLProjection(Projection);
    if (Grid) host->SetGrid(std::move(Grid));
    host->SetOwner(Owner);
    host->SetWindowSize(Width, Height);
    return host;
  }
};
