// The flat graph form and the long-section window: the wheel and zoom tools
// on the form's limits, sections added and read from their files, and the
// files written by name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTest>

#include "core/FileVerify.h"
#include "render/GLRender2D.h"
#include "render/GLRenderArray.h"
#include "surface/ArraySection.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserDriver.h"
#include "tests/views/ViewsTestSupport.h"
#include "views/FrmSection.h"
#include "views/View.h"

namespace {

// The section is handed to its own SetAlignment, so its points double as its alignment; the points
// must be in place before that and before GenerateSection. The caller owns the result.
std::unique_ptr<TSection> MakeSection(std::initializer_list<TCoOrd> Points) {
  auto section = std::make_unique<TSection>();
  for (const TCoOrd& p : Points) section->Add(p);
  section->GenerateSection();
  section->SetAlignment(*section);
  return section;
}

// The stored string at the start of a file.
QString Header(const QString& FileName) {
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  const QByteArray bytes = file.readAll();
  if (bytes.size() < 4) return QString::fromLatin1(bytes);
  // The count is little-endian in the first two bytes; bytes 2 and 3 are skipped. The casts to
  // uint8_t keep a byte of 0x80 or more from turning negative. Bytes 0x16, 0 give 22, the length
  // of "Vesk Long Section 1.27". A count past the end of the file answers just what is there,
  // since mid() clips.
  const int count = static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8;
  return QString::fromLatin1(bytes.mid(4, count));
}

class SectionFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    Form = TFrmData::Create<TFrmSection>();
    // TearDown deletes the form, so closing it must not free it first.
    Form->setAttribute(Qt::WA_DeleteOnClose, false);
    Form->resize(900, 640);
    Form->show();
    ASSERT_TRUE(User::WaitExposed(Form));
    QApplication::processEvents();
  }
  void TearDown() override {
    delete Form;
    // Checked after the form is gone, so a scripted answer left over from any stage of the test,
    // closing included, fails it.
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  // Both sections run in steps of 50 in plan (30 by 40), giving lengths of 100 and 50. Their three
  // and two points tell them apart after saving and reading.
  void AddTwo() {
    Form->AddSection(MakeSection({{0, 0, 10}, {30, 40, 12}, {60, 80, 11}}));
    Form->AddSection(MakeSection({{0, 0, 9}, {30, 40, 14}}));
  }
  // Heights are not compared. The default tolerance suits limits that were set directly; limits
  // that went through a zoom factor are given a looser one.
  void ExpectLimits(const TLocationLimits& L, double X0, double Y0, double X1, double Y1, double Tolerance = 1e-9) {
    EXPECT_NEAR(L.Minimum.x, X0, Tolerance);
    EXPECT_NEAR(L.Minimum.y, Y0, Tolerance);
    EXPECT_NEAR(L.Maximum.x, X1, Tolerance);
    EXPECT_NEAR(L.Maximum.y, Y1, Tolerance);
  }

  TTempDir Dir;
  TFrmSection* Form = nullptr;
};

TEST_F(SectionFormTest, WheelZoomsAboutTheCentreAndZoomPreviousSwaps) {
  Form->Limits = TLocationLimits::Create({0, 0, 0}, {100, 50, 0});
  // A new form's previous extent is all zero: "Zoom Previous" keeps the view.
  Form->actGraphZoomPreviousExecute();
  ExpectLimits(Form->Limits, 0, 0, 100, 50);

  EXPECT_TRUE(Form->WheelZoom(TFrm2DGraph::WheelUpFactor));
  // The extent shrinks to 95% about the centre (50, 25): 100 by 50 becomes 95 by 47.5, so x runs
  // from 50 - 47.5 to 50 + 47.5. The wheel down below must undo exactly this.
  ExpectLimits(Form->Limits, 2.5, 1.25, 97.5, 48.75, 1e-4);
  EXPECT_TRUE(Form->WheelZoom(TFrm2DGraph::WheelDownFactor));
  ExpectLimits(Form->Limits, 0, 0, 100, 50, 1e-4);

  Form->LimitsPrevious = TLocationLimits::Create({10, 10, 0}, {20, 30, 0});
  // The current limits become the previous ones in the same step, which is why a second call
  // returns to 0..100 by 0..50.
  Form->actGraphZoomPreviousExecute();
  ExpectLimits(Form->Limits, 10, 10, 20, 30);
  Form->actGraphZoomPreviousExecute();
  ExpectLimits(Form->Limits, 0, 0, 100, 50, 1e-4);

  // Nor is an unset one.
  Form->SetZoomPrevInitialised(false);
  EXPECT_FALSE(Form->GetZoomPrevInitialised());
  Form->actGraphZoomPreviousExecute();
  ExpectLimits(Form->Limits, 0, 0, 100, 50, 1e-4);
}

TEST_F(SectionFormTest, ZoomToolsReplaceEachOtherAndNeedTheGraphActive) {
  Form->actGraphZoomOutExecute();
  Form->actGraphZoomInExecute();
  EXPECT_TRUE(Form->actGraphZoomIn->isChecked());
  EXPECT_FALSE(Form->actGraphZoomOut->isChecked());
  // MouseActionDispose answers whether the command had a tool to remove, so it serves here as the
  // test for one. False shows that zooming in had already removed the zoom-out tool.
  EXPECT_FALSE(Form->GLView->MouseActionDispose(Form->actGraphZoomOut));
  EXPECT_TRUE(Form->GLView->MouseActionDispose(Form->actGraphZoomIn));

  // Another host active: the wheel is not handled and no window tool is made.
  Form->GLView->MakeCurrent();
  auto other = std::make_shared<TGLRender2D>(clWhite, nullptr, nullptr);
  Form->RDView->Add(other);
  Form->RDView->SetActiveIndex(1);
  Form->Limits = TLocationLimits::Create({0, 0, 0}, {100, 50, 0});
  EXPECT_FALSE(Form->WheelZoom(TFrm2DGraph::WheelUpFactor));
  ExpectLimits(Form->Limits, 0, 0, 100, 50);
  Form->actGraphZoomWindowExecute();
  EXPECT_FALSE(Form->actGraphZoomWindow->isChecked());
  EXPECT_FALSE(Form->GLView->MouseActionDispose(Form->actGraphZoomWindow));
  Form->RDView->SetActiveIndex(0);
  // The same call with the graph active again does make a tool, so the refusal above came from the
  // active index alone.
  Form->actGraphZoomWindowExecute();
  EXPECT_TRUE(Form->GLView->MouseActionDispose(Form->actGraphZoomWindow));
}

TEST_F(SectionFormTest, SectionsAreAddedOpenedAndReplaced) {
  TListNode3DLine anyLine;
  anyLine.Add({1, 2, 3});
  anyLine.Add({4, 5, 6});
  // Without sections any line is accepted as the alignment; once sections are present, a line that
  // differs from theirs is not.
  EXPECT_TRUE(Form->HasAlignment(anyLine));
  AddTwo();
  TArraySection* sections = Form->ArraySection();
  ASSERT_EQ(sections->Count(), 2);
  EXPECT_EQ(sections->GetActiveIndex(), 1);
  EXPECT_EQ(Form->cbxList->count(), 2);
  EXPECT_EQ(Form->cbxList->currentIndex(), 1);
  EXPECT_FALSE(Form->HasAlignment(anyLine));
  // The profile is drawn and the view framed on it (chainage 0 to 100).
  EXPECT_TRUE(Form->RD2D->HasDataList(sections->GetDataArray(0)->Section()));
  EXPECT_LE(Form->Limits.Minimum.x, 0);
  EXPECT_GE(Form->Limits.Maximum.x, 100);

  const QString single = Dir.File(QStringLiteral("one.vsklsc"));
  const QString set = Dir.File(QStringLiteral("two.vskalsc"));
  ASSERT_TRUE(Form->FileSave(TFileVersion(), single));  // the active (second) section
  ASSERT_TRUE(Form->FileSave(TFileVersion(), set));

  // A single section joins those shown; a set replaces them, the first active.
  ASSERT_TRUE(Form->FileOpen(single));
  ASSERT_EQ(sections->Count(), 3);
  // Two points identify the second section of AddTwo, the active one when the file was saved.
  EXPECT_EQ(sections->GetDataArray(2)->Count(), 2);
  EXPECT_EQ(sections->GetActiveIndex(), 2);
  ASSERT_TRUE(Form->FileOpen(set));
  // Fetched again, because opening a set replaces the sections and the earlier pointer may not
  // survive that.
  sections = Form->ArraySection();
  ASSERT_EQ(sections->Count(), 2);
  EXPECT_EQ(sections->GetActiveIndex(), 0);
  EXPECT_EQ(Form->cbxList->count(), 2);
  EXPECT_EQ(Form->DataList(), static_cast<IListDataEdit*>(sections->GetDataArray(0)->Section()));
  EXPECT_EQ(sections->GetDataArray(0)->Count(), 3);
  EXPECT_EQ(sections->GetDataArray(1)->SectionColour(), TArraySection::SectionColour(1));
  EXPECT_TRUE(Form->RD2D->HasDataList(sections->GetDataArray(1)->Section()));
  Form->GLView->Render();
  SaveWindowScreenshot(*Form, QStringLiteral("LongSection"));
}

TEST_F(SectionFormTest, SavedFileFollowsTheExtensionInAnyCase) {
  AddTwo();
  struct Case {
    const char* Name;
    QString Header;  // empty: the text export of the profile
  } cases[] = {
      {"a.lsc", QStringLiteral("Vesk Long Section 1.27")},   {"b.LSC", QStringLiteral("Vesk Long Section 1.27")},
      {"c.VskLsc", QStringLiteral("Vesk Long Section 1.27")}, {"d.vskalsc", QStringLiteral("Array Vesk Section 1.27")},
      {"e.VSKALSC", QStringLiteral("Array Vesk Section 1.27")}, {"f.txt", QString()},
  };
  for (const Case& c : cases) {
    const QString name = Dir.File(QString::fromLatin1(c.Name));
    ASSERT_TRUE(Form->FileSave(TFileVersion(), name)) << c.Name;
    // A text export has no length bytes, so Header takes its first characters for a count and
    // answers an arbitrary slice. Only the absence of the section name can be checked.
    if (c.Header.isEmpty())
      EXPECT_FALSE(Header(name).startsWith(QStringLiteral("Vesk"))) << c.Name;
    else
      EXPECT_EQ(Header(name), c.Header) << c.Name;
  }
}

TEST_F(SectionFormTest, NothingToSaveAndUnreadableFilesAreRefused) {
  // No section: the existing file keeps its bytes.
  const QString kept = Dir.File(QStringLiteral("kept.lsc"));
  {
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old bytes");
  }
  // The answer is queued before the call because the message appears during it.
  Scripted().Answer(mrOk);
  EXPECT_FALSE(Form->FileSave(TFileVersion(), kept));
  QFile file(kept);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("old bytes"));

  // A section file of a newer version is refused after the newer-version
  // message; it is not imported as text.
  AddTwo();
  const QString newer = Dir.File(QStringLiteral("newer.vsklsc"));
  {
    QFile out(newer);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    const QByteArray text("Vesk Long Section 1.28");
    // The explicit size of 4 keeps the zero bytes, at which a plain string conversion would stop.
    // 0x16 is 22, the length of the text that follows.
    out.write(QByteArray("\x16\0\0\0", 4) + text + QByteArray("\x02\0\0\0", 4));
  }
  Scripted().Answer(mrOk);
  EXPECT_FALSE(Form->FileOpen(newer));
  // One message from the refused save and one from this open; a further one would mean the file
  // was tried in some other way.
  ASSERT_EQ(Scripted().Asked().size(), 2u);
  EXPECT_EQ(Scripted().Asked()[1].Text, MsgNewerFileVersion);
  // The refused file leaves the two sections, and the points of the second, as they were.
  EXPECT_EQ(Form->ArraySection()->Count(), 2);
  EXPECT_EQ(Form->ArraySection()->GetDataArray(1)->Section()->Count(), 2);
}

}  // namespace
