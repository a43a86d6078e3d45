// A graph form for the tests: its view shows a 2D host over 0..100 x
// 0..100 (white), its data are a set of node strings and a set of points,
// and its closest editable list is searched over both sets.
#pragma once

#include "geometry/ListNode3DLine.h"
#include "render/ArrayListData.h"
#include "tests/support/UserDriver.h"
#include "tests/views/ViewsTestSupport.h"
#include "views/FrmGraphData.h"
#include "views/View.h"

using TStringSet = TArrayListData<TListNode3DLine>;
using TNodeSet = TArrayListData<TListNode3D>;

class TFrmTestGraph : public TFrmGraphData {
 public:
  explicit TFrmTestGraph(QWidget* AOwner = nullptr) : TFrmGraphData(AOwner) {}
  ~TFrmTestGraph() override { StopStatusCoOrds(); }

  void InitialiseViews() override {
    GLView->MakeCurrent();
    Host = Setup.Make(clWhite);
    GLView->SetRenderData(Host);
  }
  // A plan graph: points lie at z 0 (the view's depth is no elevation).
  TCoOrd GetWorldCoOrd(int X, int Y) override {
    TCoOrd p = TFrmGraphData::GetWorldCoOrd(X, Y);
    p.z = 0;
    return p;
  }
  bool GetZoomPrevInitialised() override { return ZoomPrev; }
  void SetZoomPrevInitialised(bool Value) override { ZoomPrev = Value; }
  TClosestEdit GetClosestEdit(const TCoOrd& CoOrd) override {
    std::vector<TClosestEdit> candidates;
    for (IContainerDataList* array : Arrays)
      for (int i = 0; i < array->GetListCount(); ++i) {
        array->SetActiveIndex(i);
        IListDataEdit* list = array->GetActiveDataList();
        candidates.push_back(TClosestEdit::Create(list->ClosestDistance(CoOrd), list));
      }
    if (FDataArray) FDataArray->SetActiveDataList(FDataList);
    return TClosestEdit::GetClosest(candidates);
  }
  // Another set's list: the form shows that set.
  bool NavigateToDataList(IListDataEdit* List) override {
    for (IContainerDataList* array : Arrays)
      if (array != FDataArray)
        for (int i = 0; i < array->GetListCount(); ++i) {
          array->SetActiveIndex(i);
          if (array->GetActiveDataList() == List) {
            SetDataArray(array);
            return true;
          }
        }
    return TFrmGraphData::NavigateToDataList(List);
  }
  TCoOrd StatusCoOrd(const TCoOrd& CoOrd) override {
    StatusCalls.fetch_add(1);
    if (StatusThreadIsUI) *StatusThreadIsUI = Platform().IsUIThread();
    return {CoOrd.x, CoOrd.y, StatusZ};
  }
  void DataUndone() override {
    ++Undone;
    TFrmGraphData::DataUndone();
  }

  TTest2DHost Setup;
  std::shared_ptr<TGLRender2D> Host;
  bool ZoomPrev = false;
  std::vector<IContainerDataList*> Arrays;
  std::atomic<int> StatusCalls{0};
  std::atomic<bool>* StatusThreadIsUI = nullptr;
  double StatusZ = std::numeric_limits<double>::quiet_NaN();
  int Undone = 0;
};

// A shown graph form (900 x 640) with one string of three nodes and a set
// of points, the strings shown and drawn in the view.
class TGraphFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    ModelDataChanged = false;
    RemoveSettings();
    Form.reset(TFrmData::Create<TFrmTestGraph>());
    Form->Arrays = {&Lines, &Points};
    Form->resize(900, 640);
    Form->show();
    ASSERT_TRUE(User::WaitExposed(Form.get()));
    // The layout settles before pixels and world points are compared.
    QTest::qWait(20);
    QApplication::processEvents();
    auto* line = dynamic_cast<TListNode3DLine*>(Lines.AddNew(0));
    for (const TCoOrd& p : {TCoOrd{20, 20, 1}, TCoOrd{50, 60, 2}, TCoOrd{80, 20, 3}}) line->Add(p);
    auto* points = dynamic_cast<TListNode3D*>(Points.AddNew(0));
    for (const TCoOrd& p : {TCoOrd{10, 90, 0}, TCoOrd{90, 90, 0}}) points->Add(p);
    Lines.SetActiveIndex(0);
    Points.SetActiveIndex(0);
    Form->SetDataArray(&Lines);
    Form->AddDataListGraph(0);
    QApplication::processEvents();
    Form->GLView->SetGLViewport();
    Form->Host->SetViews();
  }
  void TearDown() override {
    Form.reset();
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
    ModelDataChanged = false;
    RemoveSettings();
  }
  static void RemoveSettings() {
    QFile::remove(IniFolder() + DefaultIniName());
    QFile::remove(IniFolder() + QStringLiteral("Vesk Data Form.ini"));
  }
  TListNode3DLine* Line() const { return Lines.GetDataArray(0); }
  TListNode3D* PointList() const { return Points.GetDataArray(0); }
  TPoint Pixel(double X, double Y) const { return Form->GLView->ScreenLocation({float(X), float(Y), 0}); }
  void Press(double X, double Y, TShiftState Keys = {}) {
    const TPoint p = Pixel(X, Y);
    TShiftState down = Keys;
    down.Include(ssLeft);
    Form->GLView->MouseDown(Qt::LeftButton, down, p.X, p.Y);
    Form->GLView->MouseUp(Qt::LeftButton, Keys, p.X, p.Y);
  }
  // Whether anything but white is drawn within a pixel of world (X, Y).
  bool DrawnNear(double X, double Y) {
    Form->GLView->Render();
    QApplication::processEvents();
    const QImage image = Form->GLView->CopyToBitmap();
    const TPoint p = Pixel(X, Y);
    EXPECT_EQ(image.width(), Form->GLView->width());
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const QPoint q(p.X + dx, p.Y + dy);
        if (image.rect().contains(q) && image.pixelColor(q) != QColor(Qt::white)) return true;
      }
    return false;
  }

  TStringSet Lines;
  TNodeSet Points;
  std::unique_ptr<TFrmTestGraph> Form;
};
