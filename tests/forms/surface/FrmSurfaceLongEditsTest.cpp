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
#include "surface/ListElementSurface.h"
#include "tests/support/GLDriver.h"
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
    KeepGLDriverLoaded();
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
  QByteArray text = "<?xml version=\"1.0\"?>\n<LandXML version=\"1.2\"><Surfaces><Surface name=\"Survey\">"
                    "<Definition surfType=\"TIN\"><Pnts>\n";
  constexpr int side = 60;
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i)
      text += "<P id=\"" + QByteArray::number(j * side + i + 1) + "\">" + QByteArray::number(2000 + 10 * j) + " " +
              QByteArray::number(1000 + 10 * i) + " 7</P>\n";
  text += "</Pnts><Faces>\n";
  for (int j = 0; j + 1 < side; ++j)
    for (int i = 0; i + 1 < side; ++i) {
      const int a = j * side + i + 1;
      text += "<F>" + QByteArray::number(a) + " " + QByteArray::number(a + 1) + " " + QByteArray::number(a + side + 1) +
              "</F>\n<F>" + QByteArray::number(a) + " " + QByteArray::number(a + side + 1) + " " +
              QByteArray::number(a + side) + "</F>\n";
    }
  text += "</Faces></Definition></Surface></Surfaces></LandXML>\n";
  const QString file = WriteFile(QStringLiteral("survey.xml"), text);
  const int surfaces = Form->Surfaces->Count();
  Scripted().AnswerOpen({file});
  const std::function<void()> release = HoldPool();
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Import"), QStringLiteral("LandXML")}));
  PressEscape(CancelLandXML, release);
  EXPECT_EQ(Form->Surfaces->Count(), surfaces);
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

}  // namespace FrmSurfaceLongEditsTest
