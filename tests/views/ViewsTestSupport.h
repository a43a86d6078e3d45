// What the view and form tests set up: a view with a 2D host over the
// square 0..100 x 0..100 and a filled rectangle in it, mouse actions that
// record what they are handed, and a data form over point lists and node
// strings.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScreen>
#include <QDir>
#include <QFile>
#include <QTest>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "core/FileData.h"
#include "core/FileVerify.h"
#include "core/ProgressData.h"
#include "core/VeskIniFile.h"
#include "core/SysUtils.h"
#include "core/ui/VirtualStringGrid.h"
#include "geometry/ListNode3DLine.h"
#include "geometry/Node3D.h"
#include "render/ArrayListData.h"
#include "render/GLBOShape.h"
#include "render/GLRender2D.h"
#include "render/IShader.h"
#include "render/IShaderManager.h"
#include "render/Shape.h"
#include "render/UniformModel.h"
#include "render/UniformProjection.h"
#include "render/UniformView.h"
#include "tests/core/PointList.h"
#include "tests/core/ui/WidgetTesting.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/UserDriver.h"
#include "views/FrmData.h"
#include "views/MAMouse.h"
#include "views/View.h"

// A filled axis-aligned rectangle of one colour at z = 0 in world units.
class TTestRectangle : public virtual IRender {
 public:
  TTestRectangle(double X0, double Y0, double X1, double Y1, TColor AColour) : Colour(AColour) {
    TBO bo;
    bo.VBO = {static_cast<float>(X0), static_cast<float>(Y0), 0, static_cast<float>(X1), static_cast<float>(Y0), 0,
                   static_cast<float>(X1), static_cast<float>(Y1), 0, static_cast<float>(X0), static_cast<float>(Y1), 0};
    bo.EBO = {0, 1, 2, 0, 2, 3};
    Shape.SetBO(bo);
  }
  bool HasRenderData(const IRender* Data) const override { return SameRenderObject(Data, this); }
  void Render(const TGLUniforms& Uniforms) override {
    IShader& shader = *ShaderManager->GetShader(shVertex);
    Shape.SetShader(&shader);
    shader.SetUniforms(Uniforms);
    shader.SetColour(Colour);
    Shape.RenderFill();
    Shape.SetShader(nullptr);
  }
  bool GetVisible() const override { return true; }
  void SetVisible(bool) override {}
  TGLBOShape Shape;
  TColor Colour;
};

// A 2D graph's limits, camera and projection, and its host.
struct TTest2DHost {
  TLocationLimits Limits = TLocationLimits::Create({0, 0, 0}, {100, 100, 0});
  TLocationLimits Previous;
  std::shared_ptr<TGLUniformModel> Model = std::make_shared<TGLUniformModel>(1.0f, nullptr);
  std::shared_ptr<TGLUniformView2D> View = std::make_shared<TGLUniformView2D>(1.0, &Limits);
  std::shared_ptr<TUniformProjection2D> Projection = std::make_shared<TUniformProjection2D>(&Limits);

  TTest2DHost() { Previous.Invalidate(std::numeric_limits<double>::quiet_NaN()); }
  // The view's context must be current.
  std::shared_ptr<TGLRender2D> Make(TColor Colour) {
    auto host = std::make_shared<TGLRender2D>(Colour, &Previous, &Limits);
    host->SetGLModelUniform(Model);
    host->SetGLViewData(View);
    host->SetGLProjection(Projection);
    return host;
  }
};

// A mouse action recording the events it is handed and answering each kind
// of event with a chosen status.
class TRecordingAction : public TMAMouse {
 public:
  TRecordingAction(TShiftState AShift, TMouseActionType AType, QString AName = QString())
      : TMAMouse(AShift, AType), Name(std::move(AName)) {}
  ~TRecordingAction() override {
    if (Destroyed) ++*Destroyed;
  }
  TCursor DefaultCursor() const override { return crZoomIn; }
  TMouseActionStatus MouseAction(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size) override {
    Events.push_back({Action, Shift, Location, Size});
    switch (Action) {
      case maMouseDown: return Down;
      case maMouseMove: return Move;
      case maMouseUp: return Up;
      case maStatus: return Status;
    }
    return masWorking;
  }
  struct TEvent {
    TMouseAction Action;
    TShiftState Shift;
    TPoint Location, Size;
  };
  QString Name;
  std::vector<TEvent> Events;
  TMouseActionStatus Down = masWorking, Move = masWorking, Up = masWorking, Status = masWorking;
  int* Destroyed = nullptr;
};

// A view of the given size in a window of its own, shown, with a 2D host
// over 0..100 x 0..100 on a white background.
class TViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    Window = std::make_unique<QWidget>();
    Window->setWindowTitle(QStringLiteral("Vesk TD view test"));
    View = new TViewGL(Window.get(), clWhite, nullptr);
    View->setGeometry(0, 0, Width, Height);
    Window->resize(Width, Height);
    Window->show();
    ASSERT_TRUE(User::WaitExposed(Window.get()));
    View->OpenGLInit();
    ASSERT_TRUE(View->MakeCurrent());
    Host = Setup.Make(clWhite);
    View->SetRenderData(Host);
    View->SetGLViewport();
    Host->SetViews();
  }
  void TearDown() override {
    if (View && View->MakeCurrent()) Rectangle.reset();
    Host.reset();
    Window.reset();
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  // A red rectangle over the world box, drawn from now on.
  void AddRectangle(double X0, double Y0, double X1, double Y1, TColor Colour = clRed) {
    ASSERT_TRUE(View->MakeCurrent());
    Rectangle = std::make_shared<TTestRectangle>(X0, Y0, X1, Y1, Colour);
    View->AddGraphData(Rectangle);
  }
  // Draws now and lets the window system catch up.
  void Draw() {
    View->Render();
    QApplication::processEvents();
  }

  int Width = 200, Height = 100;
  TTest2DHost Setup;
  std::unique_ptr<QWidget> Window;
  TViewGL* View = nullptr;
  std::shared_ptr<TGLRender2D> Host;
  std::shared_ptr<TTestRectangle> Rectangle;
};

// Saves the window as the display shows it (OpenGL views included, which a
// widget's own grab leaves out) when VESK_SCREENSHOT_DIR names a folder.
inline void SaveWindowScreenshot(QWidget& Window, const QString& Name) {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  const QImage picture = Window.screen()->grabWindow(Window.winId()).toImage();
  EXPECT_FALSE(picture.isNull());
  QDir().mkpath(folder);
  EXPECT_TRUE(picture.save(QDir(folder).filePath(Name + QStringLiteral(".png"))));
}

// Sets of lists the form shows.
using TPointArray = TArrayListData<TPointList>;
using TStringArray = TArrayListData<TListNode3DLine>;

// The root form with what the tests need to see of it.
class TFrmTestData : public TFrmData {
 public:
  explicit TFrmTestData(QWidget* AOwner = nullptr) : TFrmData(AOwner) {}
  bool DataUsed(int Index) override { return Used.contains(Index); }
  void DataUndone() override {
    ++Undone;
    TFrmData::DataUndone();
  }
  std::set<int> Used;
  int Undone = 0;
};

// A fresh form, scripted answers cleared, the project unchanged; the form
// is freed at the end.
class TFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    ModelDataChanged = false;
    RemoveSettings();
    Form.reset(TFrmData::Create<TFrmTestData>());
  }
  void TearDown() override {
    Form.reset();
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
    ModelDataChanged = false;
    RemoveSettings();
  }
  // The program's settings file and the form's environment file go, so no
  // case sees what another left.
  static void RemoveSettings() {
    QFile::remove(IniFolder() + DefaultIniName());
    QFile::remove(IniFolder() + QStringLiteral("Vesk Data Form.ini"));
  }
  // The point array with lists of the given X values, list 0 active, shown.
  void ShowPoints(const std::vector<std::vector<double>>& Lists) {
    for (const std::vector<double>& xs : Lists) {
      auto* list = dynamic_cast<TPointList*>(Points.AddNew(0));
      for (double x : xs) list->AddPoint(x, 10 * x, 0);
    }
    Points.SetActiveIndex(0);
    Form->SetDataArray(&Points);
  }
  TPointList* PointsList(int Index) const { return Points.GetDataArray(Index); }
  // Where the user's keys go in the grid: its cell editor while one is open.
  QWidget* GridKeys() const {
    return Form->DataGrid->CellEditor() ? Form->DataGrid->CellEditor() : static_cast<QWidget*>(Form->DataGrid);
  }
  QStringList ChooserTexts() const {
    QStringList texts;
    for (int i = 0; i < Form->cbxList->count(); ++i) texts << Form->cbxList->itemText(i);
    return texts;
  }

  TPointArray Points;
  std::unique_ptr<TFrmTestData> Form;
};
