// The value texts of the stage-capacity graph's four half-axes as drawn:
// the upper and lower vertical axes, and the two halves of the horizontal
// axis, all meet at the one origin in the middle of the view. Each text's
// box is taken from the glyph quads it draws, put through its quadrant's
// projection to window pixels; no two boxes may overlap, whatever the
// results and the window size.
#include "render/GLGrid.h"
#include "render/GLTextList.h"
#include "render/Helpers.h"
#include "render/IAxis.h"
#include "render/IGLFont.h"
#include "tests/support/UserDriver.h"
#include "tests/views/StageCapacityTestList.h"
#include "tests/views/ViewsTestSupport.h"
#include "views/GLRenderSC.h"

namespace {

struct TDrawnText {
  QString Where;
  QString Text;
  QRectF Box;
};

class StageCapacityLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    Window = std::make_unique<QWidget>();
    Window->setWindowTitle(QStringLiteral("Vesk TD stage-capacity labels"));
    View = new TViewGL(Window.get(), clWhite, nullptr);
    Window->show();
    ASSERT_TRUE(User::WaitExposed(Window.get()));
    View->OpenGLInit();
    ASSERT_TRUE(View->MakeCurrent());
    RD = std::make_shared<TGLRenderSC>(TGLRenderSC::BackgroundColour, nullptr);
    View->SetRenderData(RD);
  }
  void TearDown() override {
    if (View && View->MakeCurrent()) {
      RD->SetListRaiseFill(nullptr);
      List.reset();
    }
    View->SetRenderData(nullptr);
    RD.reset();
    Window.reset();
    Scripted().Reset();
  }
  void Show(std::unique_ptr<TStageCapacityTestList> Raises, QSize Size) {
    ASSERT_TRUE(View->MakeCurrent());
    RD->SetListRaiseFill(nullptr);
    List = std::move(Raises);
    Window->resize(Size);
    View->setGeometry(0, 0, Size.width(), Size.height());
    QApplication::processEvents();
    ASSERT_TRUE(View->MakeCurrent());
    View->SetGLViewport();
    RD->SetListRaiseFill(List.get());
    RD->ZoomExtents();
    View->Render();
  }
  // The window-pixel box of every text the axis draws, from the quads of
  // its glyphs as the text lays them out.
  std::vector<TDrawnText> Drawn(int Quadrant, bool Horizontal) {
    std::vector<TDrawnText> drawn;
    TGLGrid* grid = RD->Grid(Quadrant);
    IAxis* axis = Horizontal ? grid->XAxis() : grid->YAxis();
    auto* texts = dynamic_cast<TGLAxisText*>(axis->GetFontValues());
    if (!texts || !texts->GetVisible()) return drawn;
    const QSize size = View->size();
    IGLRender& host = *RD->GetRD(Quadrant);
    for (int i = 0; i < texts->Count(); ++i) {
      if (!texts->TextDrawn(i)) continue;
      TGLTextCoOrd& text = texts->Items(i);
      double left = std::numeric_limits<double>::infinity(), top = left, right = -left, bottom = -left;
      TPoint3D pen = text.OffsetCoOrd();
      for (QChar c : text.GetText()) {
        const TCharacter ch = text.GetFont()->GetCharacter(c);
        const std::vector<float> v = text.GetVertices(pen, ch);
        pen = pen + ToPoint3D(text.GLAdvanceX(c));
        if (ch.Size[0] == 0 || ch.Size[1] == 0) continue;
        for (size_t k = 0; k + 2 < v.size(); k += 3) {
          const TPoint3D gl = host.GLLocation({v[k], v[k + 1], v[k + 2]});
          const QPointF p((gl.X + 1) * size.width() / 2, (1 - gl.Y) * size.height() / 2);
          left = std::min(left, p.x());
          right = std::max(right, p.x());
          top = std::min(top, p.y());
          bottom = std::max(bottom, p.y());
        }
      }
      const QRectF box = left < right && top < bottom ? QRectF(QPointF(left, top), QPointF(right, bottom)) : QRectF();
      drawn.push_back({QStringLiteral("quadrant %1 %2").arg(Quadrant).arg(Horizontal ? "x" : "y"), text.GetText(), box});
    }
    return drawn;
  }

  std::unique_ptr<QWidget> Window;
  TViewGL* View = nullptr;
  std::shared_ptr<TGLRenderSC> RD;
  std::unique_ptr<TStageCapacityTestList> List;
};

std::string Text(const QRectF& Box) {
  return QStringLiteral("(%1, %2 to %3, %4)").arg(Box.left()).arg(Box.top()).arg(Box.right()).arg(Box.bottom()).toStdString();
}

std::unique_ptr<TStageCapacityTestList> Raises(int Count, double Elevation0, double Rise, double Tonnage,
                                               std::array<int, 4> Quantity = {0, 3, 1, 2}) {
  auto list = std::make_unique<TStageCapacityTestList>();
  list->Quantity = Quantity;
  for (int k = 0; k < Count; ++k)
    list->AddRaise(45000.0 + 61 * k, Elevation0 + Rise * k, Tonnage * k, 1.5 + 0.25 * (k % 7));
  return list;
}

TEST_F(StageCapacityLabels, NoTwoValueTextsOverlapAtTheSharedOrigin) {
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TStageCapacityTestList>()> Make;
    QSize Size;
    bool LowerShown;  // room for the lower axes' values beside the origin's
  };
  const TCase cases[] = {
      {"one raise", [] { return Raises(1, 100, 0, 0); }, {500, 400}, false},
      {"two raises", [] { return Raises(2, 100, 3, 250000); }, {500, 400}, false},
      {"many raises", [] { return Raises(40, 100, 0.37, 125000); }, {800, 600}, true},
      {"many raises, a small window", [] { return Raises(40, 100, 0.37, 125000); }, {320, 260}, false},
      {"levels that are not round", [] { return Raises(12, 1150.37, 1.113, 7777.7); }, {700, 500}, true},
      // Tonnage along the upper horizontal axis, elevation below: numbers
      // on every half-axis.
      {"numbers on every axis", [] { return Raises(9, 99.95, 0.5, 33333.3, {2, 3, 1, 1}); }, {640, 480}, true},
      {"a large window", [] { return Raises(25, 100, 0.6, 80000); }, {1400, 1000}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Show(c.Make(), c.Size);
    std::vector<TDrawnText> all;
    for (const auto& [quadrant, horizontal] : {std::pair{0, true}, {0, false}, {2, true}, {2, false}}) {
      const std::vector<TDrawnText> axis = Drawn(quadrant, horizontal);
      // The upper right keeps its values; the lower left shows values too
      // where the graph leaves room.
      if (quadrant == 0 || c.LowerShown) {
        EXPECT_FALSE(axis.empty()) << quadrant << (horizontal ? " x" : " y");
      }
      all.insert(all.end(), axis.begin(), axis.end());
    }
    for (size_t i = 0; i < all.size(); ++i) {
      EXPECT_FALSE(all[i].Box.isEmpty()) << all[i].Where.toStdString() << " " << all[i].Text.toStdString();
      for (size_t j = i + 1; j < all.size(); ++j)
        EXPECT_FALSE(all[i].Box.intersects(all[j].Box))
            << all[i].Where.toStdString() << " \"" << all[i].Text.toStdString() << "\" and "
            << all[j].Where.toStdString() << " \"" << all[j].Text.toStdString() << "\" " << Text(all[i].Box) << " "
            << Text(all[j].Box);
    }
  }
  QImage picture = View->CopyToBitmap();
  const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
  if (!folder.isEmpty()) picture.save(QDir(folder).filePath(QStringLiteral("stage-capacity-labels.png")));
}

}  // namespace
