// "Data Validation" (the one window of a check's messages) and the "Data
// File Version" dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "tests/core/ui/WidgetTesting.h"
#include "views/DlgDataFileVersion.h"
#include "views/FrmVerifyResults.h"

namespace {

// A check's messages: a list heading with two problems, one pointing at
// node 4 of list 1, and a heading without problems.
TVerifyNode Messages(std::weak_ptr<TDataNavigate>* Kept = nullptr) {
  TVerifyNode root;
  TVerifyNode& nodes = root.AddChild(QStringLiteral("Nodes"));
  nodes.SetImages(VerifyImageError);
  TVerifyNode& duplicate = nodes.AddChild(QStringLiteral("Duplicate node 5"));
  duplicate.Data = std::make_shared<TDataNavigate>(4, 1, 0);
  if (Kept) *Kept = duplicate.Data;
  nodes.AddChild(QStringLiteral("Too few nodes"));
  root.AddChild(QStringLiteral("Triangles")).SetImages(VerifyImageValid);
  return root;
}

QTreeWidgetItem* Find(QTreeWidget& Tree, const QString& Text) {
  const QList<QTreeWidgetItem*> found = Tree.findItems(Text, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.first();
}

}  // namespace

// Two checks in a row: the second GetForm answers the same window, emptied,
// with the first check's items let go; its callback and place stay those
// it was made with. Clicking a message hands its item to the callback;
// one without an item does nothing.
TEST(VerifyResults, OneWindowReusedPerCheck) {
  std::vector<std::pair<int, int>> visited;
  QWidget owner;
  TFrmVerifyResults* form = TFrmVerifyResults::GetForm(
      [&](const TDataNavigate& Data) { visited.emplace_back(Data.ListData.ListIndex, Data.ListData.DataIndex); },
      QPoint(40, 50), &owner);
  ASSERT_EQ(TFrmVerifyResults::Current(), form);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Data Validation"));
  EXPECT_EQ(form->pos(), QPoint(40, 50));
  std::weak_ptr<TDataNavigate> first;
  form->AddMessages(Messages(&first));
  form->Expand();
  ASSERT_TRUE(ShowActive(*form));
  ASSERT_EQ(form->tvVerify->topLevelItemCount(), 2);
  QTreeWidgetItem* duplicate = Find(*form->tvVerify, QStringLiteral("Duplicate node 5"));
  ASSERT_NE(duplicate, nullptr);
  EXPECT_TRUE(duplicate->parent()->isExpanded());
  SaveDialogScreenshot(*form, QStringLiteral("DataValidation"));

  for (const char* text : {"Too few nodes", "Duplicate node 5", "Nodes"}) {
    QTreeWidgetItem* item = Find(*form->tvVerify, QLatin1String(text));
    const QRect rect = form->tvVerify->visualItemRect(item);
    QTest::mouseClick(form->tvVerify->viewport(), Qt::LeftButton, {}, rect.center());
  }
  ASSERT_EQ(visited.size(), 1u);
  EXPECT_EQ(visited[0], std::make_pair(1, 4));

  form->Collapse();
  EXPECT_FALSE(form->tvVerify->topLevelItem(0)->isExpanded());

  TFrmVerifyResults* again = TFrmVerifyResults::GetForm(nullptr, QPoint(300, 300), &owner);
  EXPECT_EQ(again, form);
  EXPECT_EQ(form->tvVerify->topLevelItemCount(), 0);
  EXPECT_TRUE(first.expired()) << "the first check's items are let go";
  EXPECT_EQ(form->pos(), QPoint(40, 50));
  form->AddMessages(Messages());
  form->Expand();
  form->tvVerify->setCurrentItem(Find(*form->tvVerify, QStringLiteral("Duplicate node 5")));
  form->tvVerifyClick();
  EXPECT_EQ(visited.size(), 2u) << "the callback of the window's making";

  // Freed with its owner, the window is forgotten: the next check makes one.
  delete form;
  EXPECT_EQ(TFrmVerifyResults::Current(), nullptr);
  TFrmVerifyResults* made = TFrmVerifyResults::GetForm(nullptr, QPoint(0, 0), &owner);
  EXPECT_NE(made, nullptr);
  made->AddMessages(Messages());
  made->tvVerify->setCurrentItem(Find(*made->tvVerify, QStringLiteral("Duplicate node 5")));
  made->tvVerifyClick();  // no callback: nothing happens
  EXPECT_EQ(visited.size(), 2u);
}

// Each preset answers its version; the preset checked at opening is applied
// at once, so "Ok" straight away answers 1.10; a free choice answers what
// the lists show; "Cancel" answers -1.-1.
TEST(DataFileVersion, PresetsAndFreeChoice) {
  struct TCase {
    const char* Button;
    const char* Minor;  // chosen in the list for the free choice
    bool Confirm;
    int Major, MinorExpected;
  };
  for (const TCase& c : {TCase{nullptr, nullptr, true, 1, 10}, TCase{"<= Version 1.2.3.005", nullptr, true, 1, 8},
                         TCase{"<= Version 1.2.3.255", nullptr, true, 1, 9},
                         TCase{">= Version 1.2.3.256", nullptr, true, 1, 10},
                         TCase{"User Defined Data File Version", "18", true, 1, 18},
                         TCase{"<= Version 1.2.3.255", nullptr, false, -1, -1}}) {
    SCOPED_TRACE(c.Button ? c.Button : "as opened");
    bool shown = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = dynamic_cast<TDlgDataFileVersion*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      shown = true;
      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Data File Version"));
      EXPECT_EQ(dialog->lblNativeMajor->text(), QStringLiteral("1"));
      EXPECT_EQ(dialog->lblNativeMinor->text(), QStringLiteral("27"));
      EXPECT_TRUE(dialog->rbVersion256->isChecked());
      EXPECT_FALSE(dialog->cbxMinorVersion->isEnabled());
      if (c.Button) {
        for (QRadioButton* b : dialog->findChildren<QRadioButton*>())
          if (b->text() == QLatin1String(c.Button)) b->click();
        const bool free = QLatin1String(c.Button).startsWith(QLatin1String("User"));
        EXPECT_EQ(dialog->cbxMinorVersion->isEnabled(), free);
        EXPECT_EQ(dialog->cbxMajorVersion->isEnabled(), free);
      }
      if (c.Minor) dialog->cbxMinorVersion->setCurrentIndex(dialog->cbxMinorVersion->findText(QLatin1String(c.Minor)));
      SaveDialogScreenshot(*dialog, QStringLiteral("DataFileVersion"));
      (c.Confirm ? dialog->btnOk : dialog->btnCancel)->click();
    });
    const TFileVersion version = TDlgDataFileVersion::Execute(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ(version.Major, c.Major);
    EXPECT_EQ(version.Minor, c.MinorExpected);
  }
}
