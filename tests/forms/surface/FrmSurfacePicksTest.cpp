// The interactive picks as a user answers them: a click, Esc, a second pick
// asked while one waits, strings picked by distance, the side of a string,
// a line digitised and confirmed or cancelled.
#include "tests/forms/surface/SurfaceCommandFixture.h"

#include <QDialog>
#include <QListWidget>
#include <cmath>

#include "geometry/ListNode3DLine.h"

namespace SurfaceCommandTest {
namespace {

class SurfacePicks : public SurfaceCommandFixture {
 protected:
  void SetUp() override {
    SurfaceCommandFixture::SetUp();
    // A plane rising 0.1 per metre eastward over 100 m by 100 m.
    Load(Lattice(100, 100, 10, [](double x, double) { return 5 + 0.1 * x; }), true);
  }
};

TEST_F(SurfacePicks, GetCoOrdTakesTheClickOnTheSurfaceAndEscGivesNaN) {
  const int x = Form->GLView->width() / 2 + 17, y = Form->GLView->height() / 2 - 11;
  const TCoOrd world = Form->GLView->WorldCoOrd(x, y);
  ASSERT_TRUE(world.Valid());

  WhilePicking([&] {
    EXPECT_TRUE(Form->Picking());
    EXPECT_TRUE(Form->StatusMessage().endsWith(QStringLiteral("Pick a point - Esc to cancel...")));
    // One pick at a time: a second answers empty at once.
    EXPECT_TRUE(std::isnan(Form->GetCoOrd(QStringLiteral("another")).x));
    Click(x, y);
  });
  const TCoOrd p = Form->GetCoOrd(QStringLiteral("Pick a point"));
  EXPECT_NEAR(p.x, world.x, 1e-9);
  EXPECT_NEAR(p.y, world.y, 1e-9);
  EXPECT_NEAR(p.z, 5 + 0.1 * world.x, 1e-6) << "the elevation comes from the active surface";
  EXPECT_FALSE(Form->Picking());
  EXPECT_TRUE(Form->StatusMessage().isEmpty());

  WhilePicking([&] { Escape(); });
  const TCoOrd none = Form->GetCoOrd(QStringLiteral("Pick a point"));
  EXPECT_TRUE(std::isnan(none.x) && std::isnan(none.y) && std::isnan(none.z));
  // The view's own tools work again: no pick action is left on its stack.
  WhilePicking([&] { Click(x, y); });
  EXPECT_TRUE(Form->GetCoOrd(QStringLiteral("again")).Valid());
}

TEST_F(SurfacePicks, SelectStringTakesTheNearestVisibleStringFirstOnTies) {
  const int x = Form->GLView->width() / 2, y = Form->GLView->height() / 2;
  const TCoOrd c = Form->GLView->WorldCoOrd(x, y);
  const auto vertical = [&](double At) {
    return std::vector<TCoOrd>{TCoOrd(At, c.y - 30, 0), TCoOrd(At, c.y + 30, 0)};
  };
  // One string: taken without a click.
  TDTMString* first = AddString(vertical(c.x - 4));
  EXPECT_EQ(Form->SelectString(QPoint(), false, QStringLiteral("Select")), first);

  TDTMString* second = AddString(vertical(c.x + 4));
  TDTMString* third = AddString(vertical(c.x + 2.5));
  struct TCase {
    const char* Name;
    std::vector<TDTMString*> Hidden;
    TDTMString* Expected;
  };
  const TCase cases[] = {
      {"the nearest", {}, third},
      {"equal distances: the earlier", {third}, first},
      {"a far one when it is the only one shown", {first, third}, second},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (int i = 0; i < Form->StringArray->Count(); ++i) Form->StringArray->GetDataArray(i)->SetVisible(true);
    for (TDTMString* s : c.Hidden) s->SetVisible(false);
    WhilePicking([&] { Click(x, y); });
    EXPECT_EQ(Form->SelectString(QPoint(), false, QStringLiteral("Select")), c.Expected);
  }

  // The user's choice overrides the click: the list offers every string.
  for (int i = 0; i < Form->StringArray->Count(); ++i) Form->StringArray->GetDataArray(i)->SetVisible(true);
  WhilePicking([&] {
    Click(x, y);
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(dialog);
      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("String"));
      auto* list = dialog->findChild<QListWidget*>(QStringLiteral("lbItems"));
      ASSERT_TRUE(list);
      EXPECT_EQ(list->count(), 3);
      EXPECT_EQ(list->currentRow(), 2) << "the picked string is preselected";
      list->setCurrentRow(1);
      dialog->accept();
    });
  });
  EXPECT_EQ(Form->SelectString(QPoint(), true, QStringLiteral("Select")), second);

  WhilePicking([&] { Escape(); });
  EXPECT_EQ(Form->SelectString(QPoint(), false, QStringLiteral("Select")), nullptr);

  // Nothing shown: the reason, and no pick.
  for (int i = 0; i < Form->StringArray->Count(); ++i) Form->StringArray->GetDataArray(i)->SetVisible(false);
  Scripted().Answer(mrOk);
  EXPECT_EQ(Form->SelectString(QPoint(), false, QStringLiteral("Select")), nullptr);
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("No strings are visible."));
}

TEST_F(SurfacePicks, SelectStringSideAnswersTheSideClicked) {
  // A string running north through the middle of the view.
  const int x = Form->GLView->width() / 2, y = Form->GLView->height() / 2;
  const TCoOrd c = Form->GLView->WorldCoOrd(x, y);
  TDTMString* string = AddString({TCoOrd(c.x, c.y - 30, 0), TCoOrd(c.x, c.y + 30, 0)});
  // Pixels either side of the string, and the world points under them.
  const int west = x - 40, east = x + 40;
  const TCoOrd westPoint = Form->GLView->WorldCoOrd(west, y), eastPoint = Form->GLView->WorldCoOrd(east, y);
  ASSERT_LT(westPoint.x, c.x);
  ASSERT_GT(eastPoint.x, c.x);
  WhilePicking([&] { Click(west, y); });
  EXPECT_EQ(Form->GetStringSide(string), string->GetSide(westPoint));
  WhilePicking([&] { Click(east, y); });
  EXPECT_EQ(Form->GetStringSide(string), string->GetSide(eastPoint));
  EXPECT_NE(string->GetSide(westPoint), string->GetSide(eastPoint));
  WhilePicking([&] { Escape(); });
  EXPECT_EQ(Form->GetStringSide(string), wsNone);
  EXPECT_EQ(Form->GetStringSide(nullptr), wsNone);
}

TEST_F(SurfacePicks, GetUserLineDigitisesAnAreaOrEndsOnCancel) {
  Form->Action(QStringLiteral("actNodes"))->trigger();
  const std::vector<TCoOrd> corners{TCoOrd(20, 20, 0), TCoOrd(80, 20, 0), TCoOrd(80, 80, 0), TCoOrd(20, 80, 0)};

  WhilePicking([&] {
    EXPECT_TRUE(Form->ConfirmActive());
    EXPECT_TRUE(Form->Action(QStringLiteral("actAreaLines"))->isChecked());
    Digitise(corners);
  });
  TListNode3DLine* area = Form->GetUserLine(Form->Action(QStringLiteral("actAreaLines")));
  ASSERT_TRUE(area);
  EXPECT_TRUE(area->IsArea());
  ASSERT_EQ(area->Count(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(area->GetNode(i)->CoOrd.x, corners[i].x, 0.5);
    EXPECT_NEAR(area->GetNode(i)->CoOrd.y, corners[i].y, 0.5);
  }
  EXPECT_FALSE(Form->ConfirmActive());
  EXPECT_TRUE(Form->Action(QStringLiteral("actNodes"))->isChecked()) << "the page before the pick comes back";
  EXPECT_FALSE(Form->actGraphAdd->isChecked());
  // The digitising left no undo item that names the line.
  EXPECT_TRUE(Form->GetUndoRedo()->UndoStack().GetDependentItems(area).empty());

  WhilePicking([&] { Digitise({TCoOrd(10, 10, 0), TCoOrd(30, 10, 0)}, false); });
  EXPECT_EQ(Form->GetUserLine(Form->Action(QStringLiteral("actLines"))), nullptr);
  EXPECT_FALSE(Form->ConfirmActive());
  EXPECT_TRUE(Form->Action(QStringLiteral("actNodes"))->isChecked());
}

}  // namespace
}  // namespace SurfaceCommandTest
