// The surface editor over a small terrain for the command tests: a shown
// window in the terrain module whose first surface holds the nodes the test
// gives (triangulated when asked), the view fitted to them. Helpers run a
// step while a pick waits and wait for the form's tasks.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "core/Exceptions.h"
#include "exchange/ProjectionDatabase.h"
#include "forms/surface/FrmSurface.h"
#include "render/GLRenderSphere.h"
#include "surface/ArraySurface.h"
#include "surface/DTMStrings.h"
#include "surface/ListElementSurface.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/UserDriver.h"
#include "views/View.h"
#include "waterplanes/ModelDataSurface.h"

namespace SurfaceCommandTest {

class TFrmCommandSurface : public TFrmSurface {
 public:
  void InitialiseModelData() override {
    FModel = TModelData::Create<TModelDataSurfaceDocument>(&GetProjectionParams);
    Surfaces = FModel->Surfaces.get();
    StringArray = FModel->Strings.get();
    PondArray = FModel->Ponds.get();
    Surfaces->Add();
  }
  void StreamProject(TModeRW, TFileVersion, TStream&) override { throw EVesk(QStringLiteral("no projects")); }
};

// Nodes on a regular lattice of Step over [0, Width] x [0, Height], z from F.
inline std::vector<TCoOrd> Lattice(double Width, double Height, double Step,
                                   const std::function<double(double, double)>& F) {
  std::vector<TCoOrd> points;
  const int nx = static_cast<int>(std::lround(Width / Step)), ny = static_cast<int>(std::lround(Height / Step));
  for (int i = 0; i <= nx; ++i)
    for (int j = 0; j <= ny; ++j) points.push_back(TCoOrd(i * Step, j * Step, F(i * Step, j * Step)));
  return points;
}

class SurfaceCommandFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    // The form's tasks call the UI thread, which serves them while a test
    // waits (WaitForSurfaceTasks).
    Scripted().SetServingUIThread(true);
    Form.reset(TFrmData::Create<TFrmCommandSurface>());
    Form->resize(800, 600);
    Form->show();
    ASSERT_TRUE(User::WaitExposed(Form.get()));
    Form->SetActiveModule(TFrmSurface::ModuleTerrain);
    QApplication::processEvents();
  }
  void TearDown() override {
    if (Form) Form->WaitForSurfaceTasks();
    Form.reset();
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().SetServingUIThread(false);
    Scripted().Reset();
  }

  // The first surface holds Points (triangulated when asked); the view is
  // fitted to the model.
  ISurfacePtr Load(const std::vector<TCoOrd>& Points, bool Triangulate) {
    const ISurfacePtr surface = Form->GetActiveSurface();
    surface->GetNodesSurface()->AddCoOrds(Points);
    if (Triangulate) surface->Triangulate(nullptr);
    Fit();
    return surface;
  }
  // A second surface of the document.
  ISurfacePtr AddSurface(const std::vector<TCoOrd>& Points, bool Triangulate) {
    const int active = Form->SurfaceIndex();
    const ISurfacePtr surface = Form->Surfaces->Add();
    surface->GetNodesSurface()->AddCoOrds(Points);
    if (Triangulate) surface->Triangulate(nullptr);
    Form->Surfaces->SetActiveIndex(active);
    return surface;
  }
  TDTMString* AddString(const std::vector<TCoOrd>& Points, bool Closed = false) {
    auto string = std::make_unique<TDTMString>();
    string->AddCoOrds(Points);
    string->SetClosed(Closed);
    TDTMString* made = string.get();
    Form->StringArray->Add(std::move(string));
    return made;
  }
  void Fit() {
    Form->FinaliseDataLoad();
    Form->GLView->MakeCurrent();
    Form->RDDTM->ZoomExtents();
    Form->RDDTM->SetViews();
    Form->GLView->Render();
    QApplication::processEvents();
  }
  // Step runs once the pick that follows waits in the event loop.
  static void WhilePicking(std::function<void()> Step) { QTimer::singleShot(0, std::move(Step)); }
  // Act runs on the next modal dialog once it shows (polled every 20 ms).
  static void CloseModalWhenShown(std::function<void(QDialog*)> Act) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, Act] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        timer->stop();
        timer->deleteLater();
        Act(dialog);
      }
    });
    timer->start(20);
  }
  // The window as the display shows it, kept when VESK_SCREENSHOT_DIR names
  // a folder.
  void SaveWindowScreenshot(const QString& Name) {
    Form->GLView->Render();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    const QImage picture = Form->screen()->grabWindow(Form->winId()).toImage();
    EXPECT_FALSE(picture.isNull());
    QDir().mkpath(folder);
    EXPECT_TRUE(picture.save(QDir(folder).filePath(Name + QStringLiteral(".png"))));
  }
  // A left click at a pixel of the view.
  void Click(int X, int Y) {
    Form->GLView->MouseDown(Qt::LeftButton, {ssLeft}, X, Y);
    Form->GLView->MouseUp(Qt::LeftButton, {}, X, Y);
  }
  void Escape() { QTest::keyClick(Form->GLView, Qt::Key_Escape); }
  // The window pixel of a world point.
  QPoint Pixel(const TCoOrd& P) {
    const TPoint p = Form->GLView->ScreenLocation(TPoint3D{float(P.x), float(P.y), float(P.z)});
    return {p.X, p.Y};
  }
  // Clicks at the world points, then confirms (a digitised line).
  void Digitise(const std::vector<TCoOrd>& Points, bool Confirm = true) {
    for (const TCoOrd& p : Points) {
      const QPoint pixel = Pixel(p);
      Click(pixel.x(), pixel.y());
    }
    if (Confirm)
      Form->actConfirmExecute();
    else
      Form->actCancelExecute();
  }

  std::unique_ptr<TFrmCommandSurface> Form;
};

}  // namespace SurfaceCommandTest
