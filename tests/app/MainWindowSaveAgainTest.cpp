// Page edits over the basin project, made in the grid as a user makes them,
// that left the document other than its file gives back: a row of the side
// slope deleted (the vectors' nodes stood on the template as it was), two
// nodes of the closed deposition line deleted (its vectors kept the turn of
// four nodes), a row of the slope under deposition points (saving dropped
// their vectors, out of date, and their sequence entries from the project
// shown). After each, File | Save, the file opened again through File |
// Open and File | Save once more write the same bytes; and the project saved
// with the slope's row gone runs as the edited one did before it was saved.
// Nodes and points edited in the grid have their vectors made again, in the
// project as edited and as saved and opened.
#include <QFile>

#include "core/ui/VirtualStringGrid.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionVectorsList.h"
#include "deposition/geometry/RunData.h"
#include "deposition/inputs/VectorSlope.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/RaiseFill.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/TempDir.h"

using namespace MainWindowRun;

namespace {

class MainWindowSaveAgain : public MainWindowRunTest {
 protected:
  // Deletes the grid's rows one after the other: each clicked, then the
  // tool bar's "Delete Row".
  void DeleteRows(const QStringList& Page, const std::vector<int>& Records) {
    ASSERT_TRUE(User::Menu(*Form, Page));
    for (const int record : Records) {
      ASSERT_TRUE(User::ClickCell(*Form->DataGrid, record, 0));
      ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Delete Row")));
    }
  }
  // File | Save over the project's own file: "File Exists" is answered
  // Overwrite when the file is there.
  QByteArray Save() {
    if (QFile::exists(Project()))
      Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerSave), true});
    EXPECT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Save")}));
    EXPECT_FALSE(Form->GetDataChanged());
    return ReadFileBytes(Project());
  }
  void Open() {
    Scripted().AnswerOpen({Project()});
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Open")}));
    ASSERT_EQ(Form->FilesMenu()->DataFileName(), Project());
  }
  // Where two files part, for the failure's message.
  static QString FirstDifference(const QByteArray& A, const QByteArray& B) {
    qsizetype at = 0;
    while (at < A.size() && at < B.size() && A[at] == B[at]) ++at;
    return QStringLiteral("%1 and %2 bytes, first difference at %3").arg(A.size()).arg(B.size()).arg(at);
  }
  // Saved, opened and saved again: the same bytes.
  void ExpectStoredAsOpened() {
    const QByteArray saved = Save();
    Open();
    const QByteArray savedAgain = Save();
    EXPECT_TRUE(saved == savedAgain) << FirstDifference(saved, savedAgain).toStdString();
  }
  // The automatic run with the template's check refused: "Deposition
  // Vectors cannot be generated due to data errors", then Yes to "Do you
  // want to run the model using existing Vectors?". Answers each raise's
  // volume.
  std::vector<double> RunWithTheSlopeRefused() {
    SetMode(drmAutomatic);
    Scripted().Reset();
    Scripted().Answer(mrOk);
    Scripted().Answer(mrYes);
    RunAndWait();
    QStringList asked;
    for (const TAskedDialog& dialog : Scripted().Asked()) asked << dialog.Text;
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Deposition Vectors cannot be generated due to data errors"),
                                  QStringLiteral("Do you want to run the model using existing Vectors?")}));
    Scripted().Reset();
    std::vector<double> volumes;
    for (int i = 0; i < Results().Count(); ++i) volumes.push_back(Results().Raise(i)->Volume());
    return volumes;
  }
};

TEST_F(MainWindowSaveAgain, SlopeRowDeleted) {
  // The template (0, 0), (2, 1) left with one node.
  DeleteRows({QStringLiteral("Edit"), QStringLiteral("Vector Slopes")}, {2});
  ASSERT_EQ(Form->ModelTD()->SideSlopes->GetDataArray(0)->Count(), 1);
  ExpectStoredAsOpened();
}

// With deposition points whose vectors the slope's row leaves out of date:
// saving changes nothing of the project shown (the points keep their
// vectors and the sequence its entries), the project opened again has the
// sequence's entries in their places (the points' without vectors, which
// are made again before the next run, as in the project saved), and saved
// once more it writes the same bytes.
TEST_F(MainWindowSaveAgain, SlopeRowDeletedUnderPoints) {
  TModelDataVeskTD& model = *Form->ModelTD();
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Deposition Nodes")}));
  const std::pair<const char*, const char*> points[] = {{"90", "100"}, {"110", "100"}};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(User::TypeCell(*Form->DataGrid, i + 1, 0, QString::fromLatin1(points[i].first)));
    ASSERT_TRUE(User::TypeCell(*Form->DataGrid, i + 1, 1, QString::fromLatin1(points[i].second)));
  }
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Deposition Vectors"),
                                 QStringLiteral("Generate Changed")}));
  ASSERT_EQ(model.DepositionNodes->Count(), 2);
  ASSERT_TRUE(model.DepositionNodes->HasVectors());
  const TDepositionVectorsList& sequence = *model.DepositionVectorArray->VectorSequence;
  const int entries = sequence.Count();
  ASSERT_GT(entries, 2);
  const auto withVectors = [](const TDepositionVectorsList& Sequence) {
    int count = 0;
    for (int i = 0; i < Sequence.Count(); ++i) count += Sequence.Entry(i)->Vector() ? 1 : 0;
    return count;
  };
  ASSERT_EQ(withVectors(sequence), entries);

  DeleteRows({QStringLiteral("Edit"), QStringLiteral("Vector Slopes")}, {2});
  ASSERT_TRUE(model.DepositionNodes->VectorDataChanged());
  const QByteArray saved = Save();
  EXPECT_EQ(sequence.Count(), entries) << "saving changed the project shown";
  EXPECT_EQ(withVectors(sequence), entries);
  EXPECT_TRUE(model.DepositionNodes->HasVectors());

  Open();
  const TDepositionVectorsList& opened = *Form->ModelTD()->DepositionVectorArray->VectorSequence;
  EXPECT_EQ(opened.Count(), entries);
  EXPECT_EQ(withVectors(opened), entries - 2);
  EXPECT_TRUE(Form->ModelTD()->DepositionNodes->VectorDataChanged());
  const QByteArray savedAgain = Save();
  EXPECT_TRUE(saved == savedAgain) << FirstDifference(saved, savedAgain).toStdString();
}

TEST_F(MainWindowSaveAgain, ClosedLineLeftWithTwoNodes) {
  DeleteRows({QStringLiteral("Edit"), QStringLiteral("Deposition Lines/Boundaries")}, {2, 2});
  ASSERT_EQ(Form->ModelTD()->DepositionLines->Line(0)->Count(), 2);
  ExpectStoredAsOpened();
}

// A line's node or a point typed, pasted over or put back by Edit | Undo in
// the grid leaves the vectors made from it out of date, so that they are
// made again before the next run; and so they are in the project saved and
// opened again (the points' file holds no vectors for them then).
TEST_F(MainWindowSaveAgain, NodesEditedInTheGridHaveTheirVectorsMadeAgain) {
  TModelDataVeskTD& model = *Form->ModelTD();
  const QStringList points = {QStringLiteral("Edit"), QStringLiteral("Deposition Nodes")};
  const QStringList lines = {QStringLiteral("Edit"), QStringLiteral("Deposition Lines/Boundaries")};
  ASSERT_TRUE(User::Menu(*Form, points));
  ASSERT_TRUE(User::TypeCell(*Form->DataGrid, 1, 0, QStringLiteral("100")));
  ASSERT_TRUE(User::TypeCell(*Form->DataGrid, 1, 1, QStringLiteral("100")));
  enum TEdit { edType, edPaste, edUndo };
  struct TCase {
    const char* Name;
    bool Points;
    TEdit Edit;
    int Record;
    const char* Text;
  };
  const TCase cases[] = {
      {"point typed", true, edType, 1, "110"},
      {"point pasted over", true, edPaste, 1, "120\t100\r\n"},
      {"point's paste undone", true, edUndo, 1, ""},
      {"line node typed", false, edType, 1, "65"},
      {"line node pasted over", false, edPaste, 2, "138\t62\t104\r\n"},
      {"line node's paste undone", false, edUndo, 2, ""},
  };
  const auto outOfDate = [&model](bool Points) {
    return Points ? model.DepositionNodes->VectorDataChanged() : model.DepositionLines->Line(0)->VectorDataChanged();
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Deposition Vectors"),
                                   QStringLiteral("Generate Changed")}));
    ASSERT_FALSE(outOfDate(c.Points));
    ASSERT_TRUE(User::Menu(*Form, c.Points ? points : lines));
    ASSERT_TRUE(User::ClickCell(*Form->DataGrid, c.Record, 0));
    switch (c.Edit) {
      case edType: ASSERT_TRUE(User::TypeCell(*Form->DataGrid, c.Record, 0, QString::fromLatin1(c.Text))); break;
      case edPaste:
        Scripted().SetClipboardText(QString::fromLatin1(c.Text));
        Scripted().Answer(mrOk);  // "Overwrite existing data?"
        ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Paste")}));
        break;
      case edUndo: ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Undo")})); break;
    }
    EXPECT_TRUE(outOfDate(c.Points));
    Scripted().Reset();
  }
  // The last edit left the line out of date; a point typed once more the
  // points.
  ASSERT_TRUE(User::Menu(*Form, points));
  ASSERT_TRUE(User::TypeCell(*Form->DataGrid, 1, 1, QStringLiteral("105")));
  ASSERT_TRUE(outOfDate(true) && outOfDate(false));
  Save();
  Open();
  EXPECT_TRUE(Form->ModelTD()->DepositionNodes->VectorDataChanged());
  EXPECT_TRUE(Form->ModelTD()->DepositionLines->Line(0)->VectorDataChanged());
}

// The run of the saved project makes the raises of the edited one.
TEST_F(MainWindowSaveAgain, ProjectSavedWithoutTheSlopesRowRunsAsBefore) {
  DeleteRows({QStringLiteral("Edit"), QStringLiteral("Vector Slopes")}, {2});
  ASSERT_EQ(Form->ModelTD()->SideSlopes->GetDataArray(0)->Count(), 1);
  Save();
  const std::vector<double> edited = RunWithTheSlopeRefused();
  ASSERT_FALSE(edited.empty());
  // The first run's results are not the subject: they are not loaded with
  // the project, and their file goes.
  Scripted().Answer(mrNo);
  Open();
  Scripted().Reset();
  ASSERT_TRUE(QFile::remove(ResultFile()));
  ASSERT_EQ(Results().Count(), 0);
  const std::vector<double> opened = RunWithTheSlopeRefused();
  ASSERT_EQ(opened.size(), edited.size());
  for (size_t i = 0; i < edited.size(); ++i) EXPECT_NEAR(opened[i], edited[i], 1e-6 * edited[i]) << i;
}

}  // namespace
