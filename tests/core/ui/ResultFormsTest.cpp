// The small forms of result files: the index picker, the summary frame and
// the "File Exists" dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "core/FileResult.h"
#include "core/FileVerify.h"
#include "core/UpdateUI.h"
#include "core/ui/DlgFileExists.h"
#include "core/ui/FmeIndexResult.h"
#include "core/ui/FmeResultSummary.h"
#include "tests/support/TempDir.h"

namespace {

class TIndexFile : public TFileResult {
 public:
  QString GetDefaultExt() const override { return QStringLiteral("res"); }
  QString GetFilter() const override { return QStringLiteral("Vesk TD Result File|*.res|"); }
  QString VerifyString() const override { return QStringLiteral("Vesk Result File"); }
  void InitialiseInterval() override { Interval = TInterval::Create(int32_t(1)); }
  void WriteIndexData() override { DataFileStream->WriteValue(Index); }
  void ReadIndexData(const IUpdateUIPtr&) override {}

  // A file holding records with these indexes.
  void Write(const QString& Name, std::initializer_list<int32_t> Indexes) {
    StreamInitialise(TFileMode::fmCreate, Name);
    InitialiseWrite(*FileVerifier);
    // The position is taken after InitialiseWrite and before the first record, so the offset
    // passed on is where the records begin.
    ResultOffsetWrite({DataFileStream->Position()});
    for (int32_t index : Indexes) {
      // WriteIndexData takes its value from this member, not from an argument, so it has to be set
      // before the record is written.
      Index = index;
      IndexDataWrite(0);
    }
    StreamFinalise(Name);
  }
};

class TCountingUpdateUI : public TUpdateUI {
 public:
  TCountingUpdateUI() : TUpdateUI(nullptr, nullptr, nullptr) {}
  void Finalise() override { ++Finalised; }
  int Finalised = 0;
};

TEST(ResultFormsTest, IndexPickerListsTheStoredIndexes) {
  TTempDir dir;
  auto file = TFileResult::Create<TIndexFile>();
  TFmeIndexResult frame;
  struct TCase {
    std::initializer_list<int32_t> Indexes;
    int Selected;
    bool Enabled;
  };
  // An empty file selects nothing, a single record is selected but leaves no choice to make, and
  // three records select the last, position 2. The frame is reused from case to case, so a list
  // that was added to instead of replaced would give 4 entries in the last round.
  for (const TCase& c : {TCase{{}, -1, false}, TCase{{7}, 0, false}, TCase{{3, 4, 5}, 2, true}}) {
    const QString name = dir.File(QStringLiteral("run%1.res").arg(c.Indexes.size()));
    file->Write(name, c.Indexes);
    frame.SetFileResult(*file);
    EXPECT_EQ(frame.Count(), static_cast<int>(c.Indexes.size()));
    EXPECT_EQ(frame.ActiveIndex(), c.Selected);
    EXPECT_EQ(frame.ComboBox()->isEnabled(), c.Enabled);
  }
  EXPECT_EQ(frame.ComboBox()->currentText(), QStringLiteral("5"));
  frame.Clear();
  EXPECT_EQ(frame.Count(), 0);
  EXPECT_TRUE(frame.ComboBox()->currentText().isEmpty());
  EXPECT_FALSE(frame.ComboBox()->isEnabled());
}

TEST(ResultFormsTest, ChoosingAnIndexShowsThatResult) {
  TTempDir dir;
  auto file = TFileResult::Create<TIndexFile>();
  file->Write(dir.File(QStringLiteral("run.res")), {3, 4, 5});
  TFmeIndexResult frame;
  frame.SetFileResult(*file);
  auto progress = std::make_shared<TCountingUpdateUI>();
  frame.SetUpdateUI(progress);
  EXPECT_EQ(progress->Finalised, 1) << "setting the progress interface finalises it";
  std::vector<int> shown;
  // The callback gets the position in the list, not the stored index: the record with index 3
  // arrives here as 0.
  frame.ViewUpdate = [&](int position) {
    EXPECT_EQ(progress->Finalised, 1) << "the view is updated before the progress ends";
    shown.push_back(position);
  };
  // Emitting the signal does not move the combo box itself, which still stands on the last entry,
  // so the frame has to take the position from the signal's argument.
  Q_EMIT frame.ComboBox()->activated(0);
  EXPECT_EQ(shown, std::vector<int>{0});
  EXPECT_EQ(frame.ActiveIndex(), 0);
  EXPECT_EQ(progress->Finalised, 2);
}

class TTestSummary : public TFmeResultSummary {
 public:
  void CopyToClipboard() override { ++Copied; }
  void Clear() override { ++Cleared; }
  void Refresh() override {}
  int Copied = 0, Cleared = 0;
};

TEST(ResultFormsTest, SummaryCloseAndCopy) {
  TTestSummary summary;
  summary.show();
  summary.CopyAction()->trigger();
  EXPECT_EQ(summary.Copied, 1);
  int closed = 0;
  // With a handler set, the close button leaves everything to it: the frame stays visible and is
  // not cleared. Without one the frame clears and hides itself, as the second click shows.
  summary.OnClose = [&] { ++closed; };
  summary.CloseButton()->click();
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(summary.isVisible());
  EXPECT_EQ(summary.Cleared, 0);
  summary.OnClose = nullptr;
  summary.CloseButton()->click();
  EXPECT_FALSE(summary.isVisible());
  EXPECT_EQ(summary.Cleared, 1);
}

TEST(ResultFormsTest, FileExistsButtonsSetTheSaveOption) {
  struct TCase {
    const char* Caption;
    TSaveOption Option;
  };
  for (const TCase& c : {TCase{"Overwrite Existing File", fsoOverwrite}, TCase{"Select New File", fsoSelectNewFile},
                         TCase{"Don't Save", fsoDontSave}, TCase{"Cancel Model Run", fsoCancel}}) {
    // A new dialog is made for each button, so the starting option fsoAppend is checked every time
    // and no earlier click can leak into the next case.
    TDlgFileExists dialog(QStringLiteral("/data/site/model.res"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("File Exists"));
    EXPECT_EQ(dialog.SaveOption(), fsoAppend);
    QPushButton* pressed = nullptr;
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == QLatin1String(c.Caption)) pressed = button;
    ASSERT_NE(pressed, nullptr) << c.Caption;
    pressed->click();
    EXPECT_EQ(dialog.SaveOption(), c.Option);
    // Even "Cancel Model Run" ends as Accepted; the caller has to look at SaveOption to tell the
    // answers apart.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  TDlgFileExists dialog(QStringLiteral("/data/site/model.res"));
  QStringList texts;
  for (QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("File Name: model.res")));
  // Closing without a button keeps the option the dialog started with.
  dialog.reject();
  EXPECT_EQ(dialog.SaveOption(), fsoAppend);
}

}  // namespace
