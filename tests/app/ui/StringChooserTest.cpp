// "Select String": the list ("N/A" then the strings in array order), the
// string written and read back, keys ignored, and what OK and Cancel give.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "app/ui/DlgGetDTMString.h"
#include "surface/DTMStrings.h"

namespace {

// Opens the string chooser over an array of three named strings and checks what its list shows and
// which string it returns. The array owns its strings, so expected results are compared as
// pointers taken from it, while Stray is a string the array does not hold. Position 0 means no
// string, which puts array index i at position i + 1.
class StringChooser : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"Crest", "Toe", "Barrier"}) {
      auto string = std::make_unique<TDTMString>();
      string->SetDescription(QString::fromLatin1(name));
      Strings.Add(std::move(string));
    }
  }
  TArrayDTMString Strings;
  TDTMString Stray;
};

}  // namespace

TEST_F(StringChooser, ListsNoneThenTheStringsAndSelectsTheCurrent) {
  struct TCase {
    const char* Name;
    TDTMString* Current;
    int Item;
    TDTMString* Read;
  };
  // The last string has index 2 and so position 3. A current string missing from the array falls
  // back to "N/A" and reads as null.
  const TCase cases[] = {
      {"none", nullptr, 0, nullptr},
      {"first", Strings.GetDataArray(0), 1, Strings.GetDataArray(0)},
      {"last", Strings.GetDataArray(2), 3, Strings.GetDataArray(2)},
      {"not offered", &Stray, 0, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDlgGetDTMString dialog(nullptr, c.Current, &Strings);
    ASSERT_EQ(dialog.StringsComboBox->count(), 4);
    EXPECT_EQ(dialog.StringsComboBox->itemText(0), QStringLiteral("N/A"));
    EXPECT_EQ(dialog.StringsComboBox->itemText(2), QStringLiteral("Toe"));
    EXPECT_EQ(dialog.StringsComboBox->currentIndex(), c.Item);
    EXPECT_EQ(dialog.DTMString(), c.Read);
  }
  EXPECT_EQ(TDlgGetDTMString(nullptr, nullptr, &Strings).windowTitle(), QStringLiteral("Select String"));
}

TEST_F(StringChooser, WithoutStringsTheListIsEmptyAndOkGivesNone) {
  // A current string is passed although there is no array, so the null result shows that it is not
  // handed back unlisted.
  TDlgGetDTMString dialog(nullptr, Strings.GetDataArray(1), nullptr);
  EXPECT_EQ(dialog.StringsComboBox->count(), 0);
  dialog.btnOk->click();
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(dialog.DTMString(), nullptr);
}

TEST_F(StringChooser, ClearSelectsNoneAndKeysChangeNothing) {
  TDlgGetDTMString dialog(nullptr, Strings.GetDataArray(1), &Strings);
  dialog.show();
  dialog.StringsComboBox->setFocus();
  // The selection starts on the middle string, so Up, Down and End each have somewhere to go, and
  // B would match "Barrier".
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_B}) QTest::keyClick(dialog.StringsComboBox, key);
  EXPECT_EQ(dialog.DTMString(), Strings.GetDataArray(1));
  dialog.btnClear->click();
  EXPECT_EQ(dialog.StringsComboBox->currentIndex(), 0);
  EXPECT_EQ(dialog.DTMString(), nullptr);
  // Cancel gives 2: the caller keeps its string.
  dialog.btnCancel->click();
  EXPECT_EQ(dialog.result(), 2);
}
