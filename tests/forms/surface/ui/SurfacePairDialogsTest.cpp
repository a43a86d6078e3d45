// "Surfaces", "Grid Volume" and "Merge Surfaces": what they offer on opening
// (remembered choices and their fall-backs), what OK answers or refuses.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "forms/surface/ui/DlgSurfaces.h"
#include "tests/core/ui/WidgetTesting.h"
#include "tests/forms/surface/ui/DialogTestSupport.h"

using namespace SurfaceFormDialogTests;

namespace {

class SurfacePairDialogs : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    Forget();
  }
  void TearDown() override {
    Forget();
    DialogTest::TearDown();
  }
  // A new run: nothing remembered.
  static void Forget() {
    TDlgSurfaces::RememberedIndex = {-1, -1};
    TDlgSurfaceGrid::RememberedSpacing = 5;
    TDlgSurfaceMerge::RememberedSource = TDlgSurfaceMerge::RememberedDestination = -1;
  }
};

}  // namespace

// First use with three surfaces: the volume combo on the last, the base on
// the first; swap then OK exchanges the pair; the choice is remembered.
TEST_F(SurfacePairDialogs, FirstUseSwapAndRemember) {
  const auto surfaces = Document(3);
  TDataSurfaces data;
  {
    TDlgSurfaces dialog(&data, {}, surfaces.get(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Surfaces"));
    EXPECT_EQ(dialog.lblSurface1->text(), QStringLiteral("Volume Surface"));
    EXPECT_EQ(dialog.lblSurface2->text(), QStringLiteral("Base Surface"));
    EXPECT_EQ(dialog.btnSwapSurfaces->toolTip(), QStringLiteral("Swap the surfaces"));
    EXPECT_EQ(dialog.cbxSurface1->count(), 3);
    EXPECT_EQ(dialog.cbxSurface1->currentIndex(), 2);
    EXPECT_EQ(dialog.cbxSurface2->currentIndex(), 0);
    dialog.SetLabels({QStringLiteral("Upper Surface")});
    EXPECT_EQ(dialog.lblSurface1->text(), QStringLiteral("Upper Surface"));
    EXPECT_EQ(dialog.lblSurface2->text(), QStringLiteral("Base Surface"));
    SaveDialogScreenshot(dialog, QStringLiteral("surfaces"));
    dialog.btnSwapSurfaces->click();
    dialog.btnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(data.Surface[0], surfaces->GetSurface(0));
    EXPECT_EQ(data.Surface[1], surfaces->GetSurface(2));
    EXPECT_TRUE(data.Valid());
  }
  EXPECT_EQ(TDlgSurfaces::RememberedIndex[0], 0);
  EXPECT_EQ(TDlgSurfaces::RememberedIndex[1], 2);
  // A remembered index beyond the surfaces falls back (last, first).
  TDlgSurfaces::RememberedIndex = {1, 5};
  const auto two = Document(2);
  TDlgSurfaces again(&data, {}, two.get(), nullptr);
  EXPECT_EQ(again.cbxSurface1->currentIndex(), 1);
  EXPECT_EQ(again.cbxSurface2->currentIndex(), 0);
}

// One surface in both combos is refused with the message and the dialog
// stays open with the base combo focused, unless duplicates are allowed.
TEST_F(SurfacePairDialogs, OneSurfaceTwice) {
  const auto surfaces = Document(2);
  for (const bool allow : {false, true}) {
    SCOPED_TRACE(allow ? "duplicates allowed" : "duplicates refused");
    Scripted().Reset();
    TDataSurfaces data;
    TDlgSurfaces dialog(&data, allow ? TSurfaceSelectOptionsSet{soAllowDuplicate} : TSurfaceSelectOptionsSet{},
                        surfaces.get(), nullptr);
    ASSERT_TRUE(ShowActive(dialog));
    dialog.cbxSurface1->setCurrentIndex(1);
    dialog.cbxSurface2->setCurrentIndex(1);
    if (!allow) Scripted().Answer(mrOk);
    dialog.btnOk->click();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, allow);
    EXPECT_EQ(data.Valid(), allow);
    if (!allow) {
      ASSERT_EQ(Scripted().Asked().size(), 1u);
      EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("The source and destination surfaces cannot be the same."));
      EXPECT_EQ(Scripted().Asked()[0].Type, mtError);
      EXPECT_TRUE(dialog.cbxSurface2->hasFocus());
      EXPECT_TRUE(dialog.isVisible());
    }
  }
}

// The entry shows the dialog only with two or more surfaces; fewer give the
// duplicated first surface with soAllowDuplicate, else nothing.
TEST_F(SurfacePairDialogs, TheEntryAsksOnlyWhenThereIsAChoice) {
  struct TCase {
    int Count;
    bool Allow;
    bool Shown;
    bool Confirm;
    int First, Second;  // surfaces answered; -2 no answer, -1 a null entry
  };
  const TCase cases[] = {
      {0, false, false, true, -2, -2}, {0, true, false, true, -1, -1}, {1, false, false, true, -2, -2},
      {1, true, false, true, 0, 0},    {2, false, true, true, 1, 0},   {3, false, true, false, -2, -2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Count << " surfaces" << (c.Allow ? ", duplicates allowed" : ""));
    Forget();
    const auto surfaces = Document(c.Count);
    bool shown = false;
    if (c.Shown)
      WhenShown<TDlgSurfaces>(
          [&c](TDlgSurfaces& d) {
            EXPECT_EQ(d.lblSurface1->text(), QStringLiteral("Model"));
            EXPECT_EQ(d.lblSurface2->text(), QStringLiteral("Base"));
            (c.Confirm ? d.btnOk : d.btnCancel)->click();
          },
          &shown);
    const auto answer =
        TDlgSurfaces::Surfaces({QStringLiteral("Model"), QStringLiteral("Base")},
                               c.Allow ? TSurfaceSelectOptionsSet{soAllowDuplicate} : TSurfaceSelectOptionsSet{},
                               surfaces.get());
    QApplication::processEvents();
    EXPECT_EQ(shown, c.Shown);
    if (c.First == -2) {
      EXPECT_EQ(answer, nullptr);
      continue;
    }
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->Surface[0], c.First < 0 ? nullptr : surfaces->GetSurface(c.First));
    EXPECT_EQ(answer->Surface[1], c.Second < 0 ? nullptr : surfaces->GetSurface(c.Second));
  }
}

// "Grid Volume": a spacing not above zero is refused; 2.5 is answered and
// offered at the next opening.
TEST_F(SurfacePairDialogs, GridSpacing) {
  const auto surfaces = Document(2);
  {
    TDataSurfacesGrid data;
    TDlgSurfaceGrid dialog(&data, surfaces.get(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Grid Volume"));
    EXPECT_EQ(dialog.lblGridSpacing->text(), QStringLiteral("Grid Spacing"));
    EXPECT_EQ(dialog.lblSurface1->text(), QStringLiteral("Volume Surface"));
    EXPECT_EQ(dialog.edtGridSpacing->text(), QStringLiteral("5.00"));
    EXPECT_EQ(data.Spacing, 5);
    SaveDialogScreenshot(dialog, QStringLiteral("grid-volume"));
    for (const char* refused : {"-2", "0", "0.0000000000001", "spacing"}) {
      SCOPED_TRACE(refused);
      Scripted().Reset();
      Scripted().Answer(mrOk);
      Type(dialog.edtGridSpacing, QLatin1String(refused));
      dialog.btnOk->click();
      EXPECT_NE(dialog.result(), QDialog::Accepted);
      ASSERT_EQ(Scripted().Asked().size(), 1u);
      EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("The grid spacing must be greater than zero"));
    }
    EXPECT_EQ(data.Spacing, 5);
    Type(dialog.edtGridSpacing, QStringLiteral("2.5"));
    dialog.btnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(data.Spacing, 2.5);
    EXPECT_TRUE(data.Valid());
  }
  EXPECT_EQ(TDlgSurfaceGrid::RememberedSpacing, 2.5);
  // Equal surfaces are refused before the spacing is looked at.
  Scripted().Reset();
  WhenShown<TDlgSurfaceGrid>([](TDlgSurfaceGrid& d) {
    EXPECT_EQ(d.edtGridSpacing->text(), QStringLiteral("2.50"));
    d.cbxSurface2->setCurrentIndex(d.cbxSurface1->currentIndex());
    Scripted().Answer(mrOk);
    Type(d.edtGridSpacing, QStringLiteral("-1"));
    d.btnOk->click();
    EXPECT_EQ(Scripted().Asked().back().Text, QStringLiteral("The source and destination surfaces cannot be the same."));
    d.cbxSurface2->setCurrentIndex(0);
    d.cbxSurface1->setCurrentIndex(1);
    Type(d.edtGridSpacing, QStringLiteral("1,250"));
    d.btnOk->click();
  });
  const auto chosen = TDlgSurfaceGrid::SurfacesGrid(surfaces.get());
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->Spacing, 1250);
  EXPECT_EQ(chosen->Surface[0], surfaces->GetSurface(1));
  EXPECT_EQ(Scripted().Asked().size(), 1u);
  WhenShown<TDlgSurfaceGrid>([](TDlgSurfaceGrid& d) { d.btnCancel->click(); });
  EXPECT_EQ(TDlgSurfaceGrid::SurfacesGrid(surfaces.get()), nullptr);
  // A remembered spacing of zero shows 5 and leaves the data at its value.
  TDlgSurfaceGrid::RememberedSpacing = 0;
  TDataSurfacesGrid data;
  TDlgSurfaceGrid zero(&data, surfaces.get(), nullptr);
  EXPECT_EQ(zero.edtGridSpacing->Value(), 5);
  EXPECT_EQ(data.Spacing, 0);
  EXPECT_FALSE(data.Valid());
}

// "Merge Surfaces": the first opening offers the last (active 0) or the
// active surface as source and the first as destination; a merge is
// remembered; a remembered source that was deleted falls back.
TEST_F(SurfacePairDialogs, Merge) {
  const auto surfaces = Document(3);
  {
    TDlgSurfaceMerge dialog(nullptr, surfaces.get());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Merge Surfaces"));
    EXPECT_EQ(dialog.cbxSource->currentIndex(), 2);
    EXPECT_EQ(dialog.cbxDestination->currentIndex(), 0);
    EXPECT_TRUE(dialog.rbMergeAll->isChecked());
    EXPECT_EQ(dialog.rbMergeGreater->text(), QStringLiteral("Merge Elevation > Base Elevation"));
    SaveDialogScreenshot(dialog, QStringLiteral("merge-surfaces"));
    dialog.cbxSource->setCurrentIndex(0);
    Scripted().Answer(mrOk);
    dialog.btnOk->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Scripted().Asked().back().Text, QStringLiteral("The source and destination surfaces cannot be the same."));
    EXPECT_EQ(TDlgSurfaceMerge::RememberedSource, -1);
  }
  struct TCase {
    bool Greater, Less;
    TMergeType Expected;
  };
  for (const TCase& c : {TCase{false, false, mtAll}, TCase{true, false, mtGreater}, TCase{false, true, mtLess}}) {
    WhenShown<TDlgSurfaceMerge>([&c](TDlgSurfaceMerge& d) {
      d.cbxSource->setCurrentIndex(1);
      d.cbxDestination->setCurrentIndex(0);
      if (c.Greater) d.rbMergeGreater->click();
      if (c.Less) d.rbMergeLess->click();
      d.btnOk->click();
    });
    const auto choice = TDlgSurfaceMerge::Execute(surfaces.get());
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->Source, surfaces->GetSurface(1));
    EXPECT_EQ(choice->Destination, surfaces->GetSurface(0));
    EXPECT_EQ(choice->MergeType, c.Expected);
  }
  {
    TDlgSurfaceMerge dialog(nullptr, surfaces.get());
    EXPECT_EQ(dialog.cbxSource->currentIndex(), 1);
    EXPECT_EQ(dialog.cbxDestination->currentIndex(), 0);
  }
  // Surface 2 deleted: the source falls back to the active surface, or to
  // the last when the active one is the first.
  TDlgSurfaceMerge::RememberedSource = 2;
  const auto two = Document(2);
  for (const int active : {0, 1}) {
    two->SetActiveIndex(active);
    TDlgSurfaceMerge dialog(nullptr, two.get());
    EXPECT_EQ(dialog.cbxSource->currentIndex(), 1) << "active " << active;
  }
  const auto four = Document(4);
  four->SetActiveIndex(2);
  TDlgSurfaceMerge::RememberedSource = 7;
  TDlgSurfaceMerge dialog(nullptr, four.get());
  EXPECT_EQ(dialog.cbxSource->currentIndex(), 2);
  WhenShown<TDlgSurfaceMerge>([](TDlgSurfaceMerge& d) { d.btnCancel->click(); });
  EXPECT_FALSE(TDlgSurfaceMerge::Execute(four.get()).has_value());
}
