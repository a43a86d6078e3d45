// The surface display commands: the model boundary shown for one frame, the
// element drawing toggles of the grid's "Elements" pop-up, the colour
// editors of the triangles and of a value set (through the "Values" dialog
// and "Set Value Colour..."), the value shading modes and the copy of the
// surface's shading into the value shading.
#include "tests/forms/surface/SurfaceCommandFixture.h"

#include <QComboBox>
#include <QMenu>

#include "core/IntervalShading.h"
#include "core/ValueArray.h"
#include "forms/surface/ui/DlgValueArray.h"
#include "render/RenderOptions.h"

namespace SurfaceCommandTest {
namespace {

// How many pixels differ between two pictures of the same size.
int DifferentPixels(const QImage& A, const QImage& B) {
  EXPECT_EQ(A.size(), B.size());
  if (A.size() != B.size()) return -1;
  int count = 0;
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x) count += A.pixel(x, y) != B.pixel(x, y);
  return count;
}

// Installs a shading editor for the life of a test: it records what it was
// given and sets the colours the user would pick.
class TShadingEditor {
 public:
  TShadingEditor(TColor Start, TColor End) {
    SetIntervalShadingEditor([this, Start, End](TIntervalShading& Shading, int ValueIndex, const QString&,
                                                const TZRange& ZRange, const std::function<void()>& Update) {
      Edited = &Shading;
      Index = ValueIndex;
      Range = ZRange ? ZRange(ValueIndex) : std::vector<float>{};
      Shading.SetStartColour(Start);
      Shading.SetEndColour(End);
      if (Update) Update();
    });
  }
  ~TShadingEditor() { SetIntervalShadingEditor(nullptr); }

  TIntervalShading* Edited = nullptr;
  int Index = -2;
  std::vector<float> Range;
};

class SurfaceDisplayCommands : public SurfaceCommandFixture {
 protected:
  void TearDown() override {
    TDlgValueArray::ShowModalHook = nullptr;
    SurfaceCommandFixture::TearDown();
  }
  // 121 nodes 10 m apart, z = x / 10 + 2, triangulated.
  ISurfacePtr LoadLattice() { return Load(Lattice(100, 100, 10, [](double x, double) { return x / 10 + 2; }), true); }
  QImage Picture() {
    Form->GLView->Invalidate();
    return Form->GLView->CopyToBitmap();
  }
};

TEST_F(SurfaceDisplayCommands, ModelBoundaryIsShownForOneFrameOnly) {
  const ISurfacePtr surface = LoadLattice();
  TListElementSurface* elements = surface->GetElements();
  ASSERT_TRUE(elements->BoundaryEdgeList);
  const QImage before = Picture();
  Form->Action(QStringLiteral("actShowModelBoundary"))->trigger();
  // The frame drawn by the command carries the boundary's pen...
  const QImage shown = Form->GLView->CopyToBitmap();
  EXPECT_GT(DifferentPixels(before, shown), 100);
  // ... and the view does not keep it: the next frame is the surface alone.
  EXPECT_FALSE(Form->GLView->HasDataList(elements->BoundaryEdgeList.get()));
  EXPECT_EQ(DifferentPixels(before, Picture()), 0);
}

TEST_F(SurfaceDisplayCommands, ElementsPopUpTogglesItsOwnFlagAndRedraws) {
  const ISurfacePtr surface = LoadLattice();
  TListElementSurface* elements = surface->GetElements();
  const auto options = [&] { return elements->ElementOptions()->Options; };
  ASSERT_TRUE(elements->ElementOptions());
  struct TCase {
    const char* Name;
    QAction* Item;
    std::function<bool()> State;
  };
  const TCase cases[] = {
      {"Visible", Form->ElementsVisibleMenu, [&] { return elements->GetVisible(); }},
      {"Border Visible", Form->mnuElementBorderVisible, [&] { return options().Contains(epElement); }},
      {"Elevation Shading", Form->ElevationShadingMenu, [&] { return options().Contains(epFill); }},
      {"Contours Visible", Form->ElementsContoursVisibleMenu, [&] { return options().Contains(epContour); }},
  };
  const auto states = [&] {
    std::vector<bool> all;
    for (const TCase& c : cases) all.push_back(c.State());
    return all;
  };
  for (size_t k = 0; k < std::size(cases); ++k) {
    const TCase& c = cases[k];
    SCOPED_TRACE(c.Name);
    Form->ElementsVisualMenuClick();
    const std::vector<bool> before = states();
    EXPECT_EQ(c.Item->isChecked(), before[k]) << "the pop-up shows the flag";
    const QImage picture = Picture();
    c.Item->trigger();
    // Its own flag flips, no other.
    std::vector<bool> expected = before;
    expected[k] = !expected[k];
    EXPECT_EQ(states(), expected);
    Form->ElementsVisualMenuClick();
    EXPECT_EQ(c.Item->isChecked(), expected[k]);
    // A second toggle brings the flags and the picture back.
    c.Item->trigger();
    EXPECT_EQ(states(), before);
    EXPECT_EQ(DifferentPixels(picture, Picture()), 0);
  }
}

TEST_F(SurfaceDisplayCommands, TriangleColoursAreEditedOverTheElevationRange) {
  const ISurfacePtr surface = LoadLattice();
  TListElementSurface* elements = surface->GetElements();
  const QImage before = Picture();
  TShadingEditor editor(clRed, clBlue);
  Form->ElementsColourMenuClick();
  // The triangles' own shading, offered the elevations 2 to 12.
  EXPECT_EQ(editor.Edited, elements->ElementOptions()->IntervalData.get());
  EXPECT_EQ(editor.Index, -1);
  ASSERT_EQ(editor.Range.size(), 2u);
  EXPECT_FLOAT_EQ(editor.Range[0], 2);
  EXPECT_FLOAT_EQ(editor.Range[1], 12);
  EXPECT_EQ(elements->ElementOptions()->IntervalData->StartColour(), clRed);
  EXPECT_EQ(elements->ElementOptions()->IntervalData->EndColour(), clBlue);
  EXPECT_GT(DifferentPixels(before, Picture()), 0) << "the new colours are drawn";
}

TEST_F(SurfaceDisplayCommands, ValueSetColoursMarkTheProjectAndShadingCopies) {
  const ISurfacePtr surface = LoadLattice();
  TListNodeSurface* nodes = surface->GetNodesSurface();
  TListElementSurface* elements = surface->GetElements();
  const auto menuOpened = [&] {
    Form->mniSurfaceShadingClick();
    return std::vector<bool>{Form->mniShadingValueElevation->isEnabled(), Form->mniShadingValueElevation->isChecked(),
                             Form->mniShadingValueDepth->isEnabled(), Form->mniShadingValueDepth->isChecked(),
                             Form->Action(QStringLiteral("mniShadingSurfaceToValue"))->isEnabled()};
  };
  // No value sets: neither mode item can be chosen, nor the copy.
  EXPECT_EQ(menuOpened(), (std::vector<bool>{false, false, false, false, false}));

  Form->CopyElevationsToValues(QStringLiteral("levels"));
  Form->CopyElevationsToValues(QStringLiteral("more levels"));
  surface->SetValueIndex(1);
  Form->SetDataChanged(false);
  TShadingEditor editor(clYellow, clNavy);
  const TColor otherColour = nodes->ValueArray->GetIntervalData(1)->StartColour();

  // The "Values" dialog's "Set Colour" on the set chosen there.
  TDlgValueArray::ShowModalHook = [](TDlgValueArray& Dialog) {
    Dialog.FmeValueArray->cbxValues->setCurrentIndex(1);
    Dialog.FmeValueArray->mnuColourClick();
    return int(QDialog::Accepted);
  };
  Form->actValueManageExecute();
  EXPECT_EQ(editor.Edited, nodes->ValueArray->GetIntervalData(0));
  EXPECT_EQ(editor.Index, 0);
  EXPECT_EQ(nodes->ValueArray->GetIntervalData(0)->StartColour(), clYellow);
  EXPECT_EQ(nodes->ValueArray->GetIntervalData(1)->StartColour(), otherColour) << "the other set is left alone";
  EXPECT_TRUE(Form->GetDataChanged()) << "a colour edit is a change to save";

  // "Set Value Colour...": none chosen is refused, a set is edited.
  {
    TShadingEditor second(clLime, clMaroon);
    Form->SetDataChanged(false);
    TDlgValueArray::ShowModalHook = [](TDlgValueArray& Dialog) {
      Dialog.FmeValueArray->cbxValues->setCurrentIndex(0);
      return int(QDialog::Accepted);
    };
    Scripted().Answer(mrOk);
    Form->actSetValueColourExecute();
    EXPECT_EQ(Scripted().Asked().back().Text, QStringLiteral("A value set is required."));
    EXPECT_EQ(second.Edited, nullptr);
    EXPECT_FALSE(Form->GetDataChanged());
    TDlgValueArray::ShowModalHook = [](TDlgValueArray& Dialog) {
      Dialog.FmeValueArray->cbxValues->setCurrentIndex(2);
      return int(QDialog::Accepted);
    };
    Form->actSetValueColourExecute();
    EXPECT_EQ(second.Edited, nodes->ValueArray->GetIntervalData(1));
    EXPECT_EQ(nodes->ValueArray->GetIntervalData(1)->EndColour(), clMaroon);
    EXPECT_TRUE(Form->GetDataChanged());
  }

  // The shading modes: a new set is shaded by depth; to value and back to
  // depth, a second switch to depth changes nothing. The set's values lie
  // x / 50 + 1 below the surface: values 1 to 9, depths 1 to 3.
  for (int i = 0; i < nodes->Count(); ++i) {
    TNode* node = nodes->GetNode(i);
    node->SetValue(1, static_cast<float>(node->CoOrd.z - (node->CoOrd.x / 50 + 1)));
  }
  TIntervalShading* shading = nodes->ValueArray->GetIntervalData(1);
  ASSERT_EQ(shading->Option, ioElevationDifferenceNotZero);
  EXPECT_EQ(menuOpened(), (std::vector<bool>{true, false, false, true, true}));
  Form->mniShadingValueElevation->trigger();
  EXPECT_EQ(shading->Option, ioElevation);
  EXPECT_FLOAT_EQ(shading->StartElevation(), 1);
  EXPECT_FLOAT_EQ(shading->EndElevation(), 9);
  EXPECT_EQ(menuOpened(), (std::vector<bool>{false, true, true, false, true}));
  Form->mniShadingValueDepth->trigger();
  EXPECT_EQ(shading->Option, ioElevationDifferenceNotZero);
  EXPECT_FLOAT_EQ(shading->StartElevation(), 1);
  EXPECT_FLOAT_EQ(shading->EndElevation(), 3);
  shading->SetElevations({-1, 1});
  Form->SetValueShadingDepth(true);
  EXPECT_EQ(shading->Option, ioElevationDifferenceNotZero);
  EXPECT_FLOAT_EQ(shading->StartElevation(), -1) << "already by depth: left as it is";

  // The surface's shading copied into the current set's, by elevation.
  const TIntervalShading& surfaceShading = *elements->ElementOptions()->IntervalData;
  Form->Action(QStringLiteral("mniShadingSurfaceToValue"))->trigger();
  EXPECT_EQ(shading->Option, ioElevation);
  EXPECT_EQ(shading->StartColour(), surfaceShading.StartColour());
  EXPECT_EQ(shading->EndColour(), surfaceShading.EndColour());
  EXPECT_FLOAT_EQ(shading->StartElevation(), surfaceShading.StartElevation());
  EXPECT_FLOAT_EQ(shading->EndElevation(), surfaceShading.EndElevation());
  EXPECT_EQ(shading->IntervalCount(), surfaceShading.IntervalCount());
}

}  // namespace
}  // namespace SurfaceCommandTest
