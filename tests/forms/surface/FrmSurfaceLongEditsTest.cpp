// Long edits of the surface editor's nodes as a user starts them from the
// menus (a CSV import, a paste over the node grid, a LandXML import): each
// runs as a task with the progress shown, Esc asks whether to stop it, and
// a stopped one leaves the nodes, the triangles and the undo history as
// they were. The same edit then runs to its end.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <future>
#include <set>
#include <tuple>

#include "core/CancelOp.h"
#include "core/Parallel.h"
#include "core/ui/VirtualStringGrid.h"
#include "forms/surface/FrmSurface.h"
#include "surface/ArraySurface.h"
#include "surface/BreakLineList.h"
#include "surface/ListElementSurface.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/UserDriver.h"
#include "waterplanes/ModelDataSurface.h"

namespace FrmSurfaceLongEditsTest {

// The editor over a document of its own, as the main window holds it.
class TFrmLongEdits : public TFrmSurface {
 public:
  void InitialiseModelData() override {
    FModel = TModelData::Create<TModelDataSurfaceDocument>(&GetProjectionParams);
    Surfaces = FModel->Surfaces.get();
    StringArray = FModel->Strings.get();
    PondArray = FModel->Ponds.get();
    Surfaces->Add();
  }
  void StreamProject(TModeRW, TFileVersion, TStream&) override {}
};

using TNodes = std::vector<std::tuple<double, double, double>>;
using TTriangles = std::multiset<std::multiset<std::tuple<double, double, double>>>;

// The answer of the import's question what to do with the nodes there.
TTaskDialogResult ImportChoice(int Action) {
  TTaskDialogResult answer;
  answer.Result = static_cast<TModalResult>(Action);
  return answer;
}

const QString CancelImport = QStringLiteral("Do you want to cancel the import?");
const QString CancelPaste = QStringLiteral("Do you want to cancel the paste?");
const QString CancelLandXML = QStringLiteral("Do you want to cancel the LandXML import?");

class LongEditsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    ASSERT_TRUE(Folder.isValid());
    Form.reset(TFrmData::Create<TFrmLongEdits>());
    Form->resize(1100, 760);
    Form->show();
    ASSERT_TRUE(User::WaitExposed(Form.get()));
    ASSERT_TRUE(User::Choose(*Form->cbxModule, QStringLiteral("Digitial Terrain Model")));
    // A triangulated square of nine nodes, and one edit of a node's
    // elevation made in the grid, the last step to undo.
    Surface = Form->GetActiveSurface();
    ASSERT_TRUE(Surface);
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) Surface->GetNodes()->AddData({100.0 * i, 100.0 * j, 10.0 + i + j});
    Surface->Triangulate(nullptr);
    Form->FinaliseDataLoad();
    ASSERT_GT(Surface->GetElements()->Count(), 0);
    ASSERT_TRUE(User::TypeCell(*Form->DataGrid, 5, 2, QStringLiteral("25")));
    ASSERT_EQ(Form->UndoRedo->UndoStack().Count(), 1);
    Before = Nodes();
    BeforeTriangles = Triangles();
    Scripted().Reset();
  }
  void TearDown() override {
    ReleasePool();  // a case that stopped short of its Esc
    Form->WaitForSurfaceTasks();
    Form.reset();
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }

  QString WriteFile(const QString& Name, const QByteArray& Bytes) const {
    QFile file(Folder.filePath(Name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
    return file.fileName();
  }
  TNodes Nodes() const {
    TNodes nodes;
    TListNodeSurface* list = Surface->GetNodesSurface();
    for (int i = 0; i < list->Count(); ++i) {
      const TCoOrd p = list->GetNode(i)->CoOrd;
      nodes.emplace_back(p.x, p.y, p.z);
    }
    return nodes;
  }
  TTriangles Triangles() const {
    TTriangles triangles;
    TListElementSurface* list = Surface->GetElements();
    for (int i = 0; i < list->Count(); ++i) {
      std::multiset<std::tuple<double, double, double>> corners;
      for (int k = 0; k < 3; ++k) {
        const TCoOrd p = list->GetElement(i)->GetNode(k)->CoOrd;
        corners.insert({p.x, p.y, p.z});
      }
      triangles.insert(corners);
    }
    return triangles;
  }
  // Keeps the form's pool busy until the answer is called: a task handed
  // over meanwhile waits its turn, bound to Esc, however fast its work.
  std::function<void()> HoldPool() {
    const int size = Form->ThreadPool->Size();
    Form->ThreadPool->SetSize(1);
    auto gate = std::make_shared<std::promise<void>>();
    Form->ThreadPool->Run([open = gate->get_future().share()] { open.wait(); });
    PoolHeld = [this, gate, size] {
      gate->set_value();
      Form->ThreadPool->SetSize(size);
    };
    return [this] { ReleasePool(); };
  }
  void ReleasePool() {
    if (!PoolHeld) return;
    const std::function<void()> release = std::move(PoolHeld);
    PoolHeld = nullptr;
    release();
  }
  std::function<void()> PoolHeld;
  // Esc while the work runs (or waits to): the question is asked and
  // answered Yes; Answered runs after the answer.
  void PressEscape(const QString& Question, const std::function<void()>& Answered = {}) {
    ASSERT_TRUE(CancelOp.IsInitialised()) << "the work runs as a task";
    EXPECT_EQ(CancelOp.CancelText(), Question);
    EXPECT_TRUE(Form->GetWorking());
    // The grid shows the list as it stood and asks it nothing while the
    // task changes it, also when the window is grabbed (a grab paints
    // whether updates are on or not).
    EXPECT_TRUE(Form->DataGrid->Held());
    Form->grab();
    Scripted().Answer(mrYes);
    User::Keys(*Form, Qt::Key_Escape);
    if (Answered) Answered();
    Form->WaitForSurfaceTasks();
    ASSERT_FALSE(Scripted().Asked().empty());
    EXPECT_EQ(Scripted().Asked().back().Text, Question);
  }
  // The nodes, triangles and undo history as before the work; the edit
  // made before it still undoes.
  void ExpectAsBefore() {
    EXPECT_EQ(Nodes(), Before);
    EXPECT_EQ(Triangles(), BeforeTriangles);
    EXPECT_FALSE(Form->GetWorking());
    EXPECT_FALSE(CancelOp.IsInitialised());
    EXPECT_FALSE(Form->ProgressBar->isVisible());
    EXPECT_FALSE(Form->DataGrid->Held());
    ASSERT_EQ(Form->UndoRedo->UndoStack().Count(), 1);
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Undo")}));
    EXPECT_EQ(std::get<2>(Nodes()[4]), 12.0) << "the grid's edit is undone";
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Redo")}));
    EXPECT_EQ(Nodes(), Before);
  }
  // A LandXML file of one TIN surface: a grid of Side x Side points and its
  // triangles.
  static QByteArray LandXMLText(int Side) {
    QByteArray text = "<?xml version=\"1.0\"?>\n<LandXML version=\"1.2\"><Surfaces><Surface name=\"Survey\">"
                      "<Definition surfType=\"TIN\"><Pnts>\n";
    for (int j = 0; j < Side; ++j)
      for (int i = 0; i < Side; ++i)
        text += "<P id=\"" + QByteArray::number(j * Side + i + 1) + "\">" + QByteArray::number(2000 + 10 * j) + " " +
                QByteArray::number(1000 + 10 * i) + " 7</P>\n";
    text += "</Pnts><Faces>\n";
    for (int j = 0; j + 1 < Side; ++j)
      for (int i = 0; i + 1 < Side; ++i) {
        const int a = j * Side + i + 1;
        text += "<F>" + QByteArray::number(a) + " " + QByteArray::number(a + 1) + " " +
                QByteArray::number(a + Side + 1) + "</F>\n<F>" + QByteArray::number(a) + " " +
                QByteArray::number(a + Side + 1) + " " + QByteArray::number(a + Side) + "</F>\n";
      }
    text += "</Faces></Definition></Surface></Surfaces></LandXML>\n";
    return text;
  }
  // The surfaces of the document and, of each, its nodes, triangles and
  // break lines (the nodes of each line).
  struct TTerrain {
    std::vector<ISurfacePtr> Surfaces;
    std::vector<std::tuple<int, int, std::vector<int>>> Lists;
    friend bool operator==(const TTerrain&, const TTerrain&) = default;
  };
  TTerrain Terrain() const {
    TTerrain terrain;
    for (int i = 0; i < Form->Surfaces->Count(); ++i) {
      const ISurfacePtr surface = Form->Surfaces->Surfaces[static_cast<size_t>(i)];
      terrain.Surfaces.push_back(surface);
      std::vector<int> lines;
      for (int l = 0; l < surface->GetBreakLines()->Count(); ++l)
        lines.push_back(surface->GetBreakLines()->Items(l)->Count());
      terrain.Lists.emplace_back(surface->GetNodes()->Count(), surface->GetElements()->Count(), lines);
    }
    return terrain;
  }
  // The answers of the questions asked so far.
  static QStringList AskedTexts() {
    QStringList texts;
    for (const TAskedDialog& dialog : Scripted().Asked()) texts << dialog.Text;
    return texts;
  }
  // Esc while the work waits behind the held pool, its question left up
  // until the work has ended behind it, then answered Yes: the answer is
  // told that the work had already finished.
  void PressEscapeAnsweredLate(const QString& Question, const std::function<void()>& Release) {
    ASSERT_TRUE(CancelOp.IsInitialised()) << "the work runs as a task";
    ASSERT_EQ(CancelOp.CancelText(), Question);
    Scripted().AnswerAfter(
        [this, Release] {
          Release();
          Form->WaitForSurfaceTasks();
          EXPECT_FALSE(CancelOp.IsInitialised()) << "the question outlived its work";
        },
        mrYes);
    Scripted().Answer(mrOk);
    User::Keys(*Form, Qt::Key_Escape);
    Form->WaitForSurfaceTasks();
  }

  // Rows of x, y, z (with Separator), n of them.
  static QByteArray Rows(int Count, char Separator) {
    QByteArray text;
    for (int i = 0; i < Count; ++i)
      text += QByteArray::number(1000 + i) + Separator + QByteArray::number(2000 + i % 7) + Separator + "5\r\n";
    return text;
  }

  QTemporaryDir Folder;
  std::unique_ptr<TFrmLongEdits> Form;
  ISurfacePtr Surface;
  TNodes Before;
  TTriangles BeforeTriangles;
};

// File | Import | CSV replacing the nodes (with undo): stopped, the old
// nodes and triangles are back; run to its end, the file's nodes replace
// them and one undo brings both back.
TEST_F(LongEditsTest, CSVImportRunsAsATaskThatEscStops) {
  const QString file = WriteFile(QStringLiteral("points.csv"), Rows(20000, ','));
  Scripted().AnswerOpen({file});
  Scripted().AnswerTask(ImportChoice(ImportActionDeleteWithUndo));
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Import"),
                                 QStringLiteral("Comma Delimited File (csv)")}));
  PressEscape(CancelImport);
  ExpectAsBefore();

  Scripted().Reset();
  Scripted().AnswerOpen({file});
  Scripted().AnswerTask(ImportChoice(ImportActionDeleteWithUndo));
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Import"),
                                 QStringLiteral("Comma Delimited File (csv)")}));
  Form->WaitForSurfaceTasks();
  EXPECT_EQ(Surface->GetNodesSurface()->Count(), 20000);
  EXPECT_EQ(Surface->GetElements()->Count(), 0);
  EXPECT_FALSE(Form->ProgressBar->isVisible());
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Undo")}));
  EXPECT_EQ(Nodes(), Before);
  EXPECT_EQ(Triangles(), BeforeTriangles);
}

// Edit | Paste over the node grid from its first row (asked first whether
// to overwrite): stopped, the rows written over and the triangles taken
// are back; run to its end, one undo brings both back.
TEST_F(LongEditsTest, PasteRunsAsATaskThatEscStops) {
  Scripted().SetClipboardText(QString::fromLatin1(Rows(20000, '\t')));
  ASSERT_TRUE(User::ClickCell(*Form->DataGrid, 1, 0));
  Scripted().Answer(mrOk);  // "Overwrite existing data?"
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Paste")}));
  PressEscape(CancelPaste);
  EXPECT_EQ(Scripted().Asked().front().Text, QStringLiteral("Overwrite existing data?"));
  ExpectAsBefore();

  Scripted().Reset();
  ASSERT_TRUE(User::ClickCell(*Form->DataGrid, 1, 0));
  Scripted().Answer(mrOk);
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Paste")}));
  Form->WaitForSurfaceTasks();
  EXPECT_EQ(Surface->GetNodesSurface()->Count(), 20000);
  EXPECT_EQ(Surface->GetElements()->Count(), 0) << "nodes moved from under their triangles";
  EXPECT_EQ(Form->UndoRedo->UndoStack().Count(), 2);
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Undo")}));
  EXPECT_EQ(Nodes(), Before);
  EXPECT_EQ(Triangles(), BeforeTriangles);
}

// File | Import | LandXML: the surface is read apart and added only when
// the whole file was read; stopped, nothing is added. The file is read in
// moments, so the read waits behind a busy pool until Esc was answered.
TEST_F(LongEditsTest, LandXMLImportRunsAsATaskThatEscStops) {
  constexpr int side = 60;
  const QString file = WriteFile(QStringLiteral("survey.xml"), LandXMLText(side));
  // A break line on the terrain there, which a stopped import leaves as it
  // was.
  TBreakLine* line = Surface->AddBreakLine(bltCrest, false);
  line->Add(Surface->GetNodesSurface()->GetNodeSurface(0));
  line->Add(Surface->GetNodesSurface()->GetNodeSurface(4));
  const TTerrain terrain = Terrain();
  const int surfaces = Form->Surfaces->Count();
  Scripted().AnswerOpen({file});
  const std::function<void()> release = HoldPool();
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Import"), QStringLiteral("LandXML")}));
  PressEscape(CancelLandXML, release);
  EXPECT_EQ(Form->Surfaces->Count(), surfaces);
  EXPECT_TRUE(Terrain() == terrain);
  ExpectAsBefore();

  Scripted().Reset();
  Scripted().AnswerOpen({file});
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Import"), QStringLiteral("LandXML")}));
  Form->WaitForSurfaceTasks();
  ASSERT_EQ(Form->Surfaces->Count(), surfaces + 1);
  const ISurfacePtr read = Form->Surfaces->LastSurface();
  EXPECT_EQ(read->GetNodes()->Count(), side * side);
  EXPECT_EQ(read->GetElements()->Count(), 2 * (side - 1) * (side - 1));
  EXPECT_TRUE(Form->GetDataChanged());
}

// Esc's question left up while the LandXML import ends behind it: a Yes
// then keeps the imported terrain and says that the import had already
// finished; the next import runs to its end and the one after it is
// stopped by its own Esc as ever.
TEST_F(LongEditsTest, LandXMLImportEndedBehindItsQuestionIsKept) {
  constexpr int side = 30;
  const QString file = WriteFile(QStringLiteral("survey.xml"), LandXMLText(side));
  const int surfaces = Form->Surfaces->Count();
  Scripted().AnswerOpen({file});
  const std::function<void()> release = HoldPool();
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Import"), QStringLiteral("LandXML")}));
  PressEscapeAnsweredLate(CancelLandXML, release);
  EXPECT_EQ(AskedTexts(), (QStringList{CancelLandXML, QStringLiteral("The LandXML import had already finished.")}));
  ASSERT_EQ(Scripted().Asked().size(), 2u);
  EXPECT_EQ(Scripted().Asked()[1].Type, mtInformation);
  ASSERT_EQ(Form->Surfaces->Count(), surfaces + 1);
  EXPECT_EQ(Form->Surfaces->LastSurface()->GetNodes()->Count(), side * side);
  EXPECT_EQ(Form->Surfaces->LastSurface()->GetElements()->Count(), 2 * (side - 1) * (side - 1));
  EXPECT_TRUE(Form->GetDataChanged());
  EXPECT_FALSE(CancelOp.IsInitialised());
  EXPECT_FALSE(Form->GetWorking());

  // The late Yes stops nothing that follows.
  Scripted().Reset();
  Scripted().AnswerOpen({file});
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Import"), QStringLiteral("LandXML")}));
  Form->WaitForSurfaceTasks();
  EXPECT_TRUE(Scripted().Asked().empty());
  ASSERT_EQ(Form->Surfaces->Count(), surfaces + 2);
  EXPECT_EQ(Form->Surfaces->LastSurface()->GetNodes()->Count(), side * side);

  const TTerrain twice = Terrain();
  Scripted().Reset();
  Scripted().AnswerOpen({file});
  const std::function<void()> again = HoldPool();
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Import"), QStringLiteral("LandXML")}));
  PressEscape(CancelLandXML, again);
  EXPECT_EQ(AskedTexts(), QStringList{CancelLandXML});
  EXPECT_TRUE(Terrain() == twice);
}

// The other long edits of the nodes whose question can outlive them: left
// up until the edit has ended, a Yes keeps it (one undo takes it back) and
// says that it had already finished.
TEST_F(LongEditsTest, AYesAfterAnEditEndedKeepsItAndSaysSo) {
  const QString csv = WriteFile(QStringLiteral("points.csv"), Rows(3000, ','));
  struct TCase {
    const char* Name;
    std::function<void()> Start;
    QString Question;
    QString Finished;
  };
  const TCase cases[] = {
      {"CSV import",
       [&] {
         Scripted().AnswerOpen({csv});
         Scripted().AnswerTask(ImportChoice(ImportActionDeleteWithUndo));
         ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Import"),
                                        QStringLiteral("Comma Delimited File (csv)")}));
       },
       CancelImport, QStringLiteral("The import had already finished.")},
      {"paste",
       [&] {
         Scripted().SetClipboardText(QString::fromLatin1(Rows(3000, '\t')));
         ASSERT_TRUE(User::ClickCell(*Form->DataGrid, 1, 0));
         Scripted().Answer(mrOk);  // "Overwrite existing data?"
         ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Paste")}));
       },
       CancelPaste, QStringLiteral("The paste had already finished.")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Scripted().Reset();
    const std::function<void()> release = HoldPool();
    c.Start();
    PressEscapeAnsweredLate(c.Question, release);
    const QStringList asked = AskedTexts();
    ASSERT_GE(asked.size(), 2);
    EXPECT_EQ(asked.mid(asked.size() - 2), (QStringList{c.Question, c.Finished}));
    EXPECT_EQ(Surface->GetNodesSurface()->Count(), 3000);
    EXPECT_FALSE(CancelOp.IsInitialised());
    ASSERT_EQ(Form->UndoRedo->UndoStack().Count(), 2);
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Undo")}));
    EXPECT_EQ(Nodes(), Before);
    EXPECT_EQ(Triangles(), BeforeTriangles);
  }
}

}  // namespace FrmSurfaceLongEditsTest
