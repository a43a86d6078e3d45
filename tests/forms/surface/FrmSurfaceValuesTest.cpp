// The surface editor's node value, display and surface-level commands:
// identified-node copies between surfaces (into the destination's own value
// set), value sets deleted last first, the value-set dialog, break lines
// deleted with undo, undo items let go by a merge and by unit conversion,
// scale and translate by kind, boundary loops as strings, and intersection
// lines with their nodes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "core/CancelOp.h"
#include "core/ValueArray.h"
#include "exchange/ProjectionDatabase.h"
#include "forms/surface/ui/DlgValueArray.h"
#include "forms/surface/FrmSurface.h"
#include "surface/ArraySurface.h"
#include "surface/BreakLine.h"
#include "surface/BreakLineList.h"
#include "surface/DTMStrings.h"
#include "surface/ListElementSurface.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/UserDriver.h"
#include "waterplanes/ModelDataSurface.h"

namespace SurfaceValuesTests {

class TValuesForm : public TFrmSurface {
 public:
  void InitialiseModelData() override {
    FModel = TModelData::Create<TModelDataSurfaceDocument>(&GetProjectionParams);
    Surfaces = FModel->Surfaces.get();
    StringArray = FModel->Strings.get();
    PondArray = FModel->Ponds.get();
    Surfaces->Add();
  }
  void StreamProject(TModeRW, TFileVersion, TStream&) override {}
  int DeleteValue(int ValueIndex) override {
    Deleted.push_back(ValueIndex);
    return TFrmSurface::DeleteValue(ValueIndex);
  }
  std::vector<int> Deleted;
};

ISurfacePtr Fill(TFrmSurface& Form, int Index, const std::vector<TCoOrd>& Nodes) {
  while (Form.Surfaces->Count() <= Index) Form.Surfaces->Add();
  ISurfacePtr surface = Form.Surfaces->GetSurface(Index);
  auto* terrain = dynamic_cast<TSurface*>(surface.get());
  for (const TCoOrd& p : Nodes) terrain->Nodes()->AddData(p);
  terrain->Triangulate(nullptr);
  return surface;
}

std::vector<TCoOrd> Grid(double X0, double Y0, double Size, int N, const std::function<double(double, double)>& Z) {
  std::vector<TCoOrd> nodes;
  for (int j = 0; j <= N; ++j)
    for (int i = 0; i <= N; ++i) nodes.push_back({X0 + Size * i, Y0 + Size * j, Z(X0 + Size * i, Y0 + Size * j)});
  return nodes;
}

class SurfaceValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    // The form's tasks call the UI thread, which serves them while a test
    // waits (WaitForSurfaceTasks).
    Scripted().SetServingUIThread(true);
    Form.reset(TFrmData::Create<TValuesForm>());
    Form->resize(1000, 700);
    Form->show();
    ASSERT_TRUE(User::WaitExposed(Form.get()));
    Form->SetActiveModule(TFrmSurface::ModuleTerrain);
  }
  void TearDown() override {
    TDlgValueArray::ShowModalHook = nullptr;
    if (Form) Form->WaitForSurfaceTasks();
    Form.reset();
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().SetServingUIThread(false);
    Scripted().Reset();
  }
  std::unique_ptr<TValuesForm> Form;
};

TEST_F(SurfaceValuesTest, IdentifiedNodeCopiesWriteTheDestinationsValueSet) {
  // The active surface (0) has two value sets with set 1 current; the
  // destination (1) has one set, current 0: its values go there.
  const ISurfacePtr active = Fill(*Form, 0, Grid(0, 0, 10, 2, [](double x, double) { return x; }));
  for (const char* name : {"a", "b"}) active->GetNodesSurface()->ElevationsToValues(QString::fromLatin1(name));
  active->SetValueIndex(1);
  // Destination nodes: inside the source (value from the source), within
  // 1e-4 of it (keeps its own z), outside (unchanged), not identified.
  const ISurfacePtr destination = Fill(*Form, 1, {{5, 5, 1}, {12, 2, 12.00005}, {40, 40, 3}, {5, 15, 9}, {15, 15, 8}});
  TListNodeSurface* nodes = destination->GetNodesSurface();
  nodes->ElevationsToValues(QStringLiteral("d"));
  destination->SetValueIndex(0);
  for (int i = 0; i < nodes->Count(); ++i) nodes->GetNode(i)->SetValue(0, -1);
  const auto node = [&](double X, double Y) -> TNode3D* {
    for (int i = 0; i < nodes->Count(); ++i)
      if (nodes->GetNode(i)->CoOrd.x == X && nodes->GetNode(i)->CoOrd.y == Y) return nodes->GetNode(i);
    return nullptr;
  };
  for (const auto& [x, y] : {std::pair{5.0, 5.0}, {12.0, 2.0}, {40.0, 40.0}, {5.0, 15.0}}) node(x, y)->Marked = true;
  ASSERT_EQ(Form->SurfaceIndex(), 0);

  Form->CopyElevationsToIDValues(active, destination);
  const struct {
    double X, Y;
    float Value;
  } rows[] = {{5, 5, 5}, {12, 2, 12.00005f}, {40, 40, -1}, {5, 15, 5}, {15, 15, -1}};
  for (const auto& row : rows) EXPECT_EQ(node(row.X, row.Y)->GetValue(0), row.Value) << row.X << " " << row.Y;
  EXPECT_EQ(active->GetNodesSurface()->ValueCount(), 2) << "the active surface is not written";

  // Same surface: each identified node's own elevation.
  Form->CopyElevationsToIDValues(destination, destination);
  EXPECT_EQ(node(40, 40)->GetValue(0), 3);
  // No current value set: nothing.
  destination->SetValueIndex(-1);
  node(5, 5)->SetValue(0, -7);
  Form->CopyElevationsToIDValues(active, destination);
  EXPECT_EQ(node(5, 5)->GetValue(0), -7);

  // Values to elevations: the source's current set where the node lies.
  active->SetValueIndex(0);
  Form->CopyValuesToIDElevations(active, destination);
  EXPECT_EQ(node(5, 5)->CoOrd.z, 5);
  EXPECT_EQ(node(40, 40)->CoOrd.z, 3) << "outside the source";
  EXPECT_EQ(node(15, 15)->CoOrd.z, 8) << "not identified";
  EXPECT_TRUE(Form->GetDataChanged());
}

TEST_F(SurfaceValuesTest, ValueSetsDeletedLastFirstAndChosenInTheDialog) {
  const ISurfacePtr surface = Fill(*Form, 0, Grid(0, 0, 10, 2, [](double x, double) { return x; }));
  for (const char* name : {"first", "second", "third"}) Form->CopyElevationsToValues(QString::fromLatin1(name));
  surface->SetValueIndex(1);

  // The dialog: "None" and one item per set, the current one selected.
  TDlgValueArray dialog(nullptr, Form->GetValueActions(), surface);
  QComboBox* combo = dialog.FmeValueArray->cbxValues;
  ASSERT_EQ(combo->count(), 4);
  EXPECT_EQ(combo->itemText(0), QStringLiteral("None"));
  EXPECT_EQ(combo->currentText(), QStringLiteral("2"));
  EXPECT_EQ(dialog.FmeValueArray->edtDescriptor->text(), QStringLiteral("second"));
  // A new name is a change the editor marks.
  dialog.FmeValueArray->edtDescriptor->setText(QStringLiteral("renamed"));
  dialog.FmeValueArray->edtDescriptorChange();
  EXPECT_TRUE(dialog.DataChanged());
  EXPECT_EQ(surface->GetNodesSurface()->ValueArray->GetDescriptor(1), QStringLiteral("renamed"));
  combo->setCurrentIndex(0);
  EXPECT_FALSE(dialog.FmeValueArray->edtDescriptor->isEnabled());
  EXPECT_EQ(dialog.ValueIndex(), -1);
  dialog.SetValueIndex(7);
  EXPECT_EQ(combo->currentIndex(), 0) << "an index out of range falls back to None";

  // OK answers the choice, Cancel the current set whatever was chosen.
  const struct {
    int Choose, Result, Expected;
  } rows[] = {{0, QDialog::Accepted, -1}, {3, QDialog::Accepted, 2}, {3, QDialog::Rejected, 1}};
  for (const auto& row : rows) {
    TDlgValueArray::ShowModalHook = [&](TDlgValueArray& D) {
      D.FmeValueArray->cbxValues->setCurrentIndex(row.Choose);
      return row.Result;
    };
    EXPECT_EQ(TDlgValueArray::GetValueIndex(Form->GetValueActions(), surface), row.Expected) << row.Choose;
  }

  // Delete all: confirmed, sets 2, 1, 0 in that order, no set current.
  Scripted().Answer(mrYes);
  Form->DeleteAllValues();
  EXPECT_EQ(Form->Deleted, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(surface->GetValueIndex(), -1);
  EXPECT_EQ(surface->GetNodesSurface()->ValueCount(), 0);
}

TEST_F(SurfaceValuesTest, BreakLinesDeletedWithUndo) {
  const ISurfacePtr surface = Fill(*Form, 0, Grid(0, 0, 10, 3, [](double, double) { return 1.0; }));
  TBreakLine* line = surface->AddBreakLine(TBreakLineType{}, false);
  TListNodeSurface* nodes = surface->GetNodesSurface();
  line->Add(static_cast<TNodeSurface*>(nodes->GetNode(0)));
  line->Add(static_cast<TNodeSurface*>(nodes->GetNode(5)));
  const ISurfacePtr other = Fill(*Form, 1, Grid(0, 0, 10, 1, [](double, double) { return 2.0; }));
  TBreakLine* otherLine = other->AddBreakLine(TBreakLineType{}, false);
  otherLine->Add(static_cast<TNodeSurface*>(other->GetNodesSurface()->GetNode(0)));
  otherLine->Add(static_cast<TNodeSurface*>(other->GetNodesSurface()->GetNode(3)));

  Form->DeleteActiveBreakLines();
  EXPECT_EQ(surface->GetBreakLines()->Count(), 0);
  EXPECT_EQ(other->GetBreakLines()->Count(), 1);
  Form->GetUndoRedo()->DoUndo();
  ASSERT_EQ(surface->GetBreakLines()->Count(), 1);
  EXPECT_EQ(surface->GetBreakLines()->Items(0), line) << "the same line object, whole";
  EXPECT_EQ(line->Count(), 2);

  Form->DeleteAllBreakLines();
  EXPECT_EQ(surface->GetBreakLines()->Count() + other->GetBreakLines()->Count(), 0);
  Form->GetUndoRedo()->DoUndo();
  EXPECT_EQ(surface->GetBreakLines()->Count(), 1);
  EXPECT_EQ(other->GetBreakLines()->Count(), 1);
}

TEST_F(SurfaceValuesTest, MergeAndUnitConversionLetGoOfUndoItemsOfTheirSurfaces) {
  const ISurfacePtr destination = Fill(*Form, 0, Grid(0, 0, 10, 3, [](double, double) { return 1.0; }));
  const ISurfacePtr source = Fill(*Form, 1, Grid(5, 5, 10, 2, [](double, double) { return 2.0; }));
  const auto undoable = [&] { return Form->GetUndoRedo()->UndoStack().Count() > 0; };
  // An item that names the surface's nodes (their elevations as they were).
  const auto edit = [&](const ISurfacePtr& Surface) {
    Form->GetUndoRedo()->Add(Surface->GetNodesSurface()->GetUndoElevations([] {}));
    ASSERT_TRUE(undoable());
  };

  edit(source);
  Form->MergeSurfaces(mtAll, destination, source);
  EXPECT_FALSE(undoable()) << "the merge re-sorted the source's nodes";
  EXPECT_GT(destination->GetNodesSurface()->Count(), 16);
  EXPECT_TRUE(Form->GetDataChanged());

  // Units there and back: the co-ordinates return, the project is changed,
  // items recorded at the old co-ordinates are gone.
  const TCoOrd before = destination->GetNodesSurface()->GetNode(3)->CoOrd;
  edit(destination);
  Form->SetDataChanged(false);
  Form->ConvertUnits(true);
  EXPECT_TRUE(Form->GetDataChanged());
  EXPECT_FALSE(undoable());
  EXPECT_NEAR(destination->GetNodesSurface()->GetNode(3)->CoOrd.x, before.x * 0.3048, 1e-9);
  Form->ConvertUnits(false);
  const TCoOrd after = destination->GetNodesSurface()->GetNode(3)->CoOrd;
  EXPECT_NEAR(after.x, before.x, 1e-9);
  EXPECT_NEAR(after.y, before.y, 1e-9);
  EXPECT_NEAR(after.z, before.z, 1e-9);
}

TEST_F(SurfaceValuesTest, ScaleAndTranslateByKind) {
  const ISurfacePtr surface = Fill(*Form, 0, Grid(0, 0, 10, 1, [](double, double) { return 1.0; }));
  auto string = std::make_unique<TDTMString>();
  string->Add(TCoOrd{1, 1, 1});
  string->Add(TCoOrd{2, 2, 2});
  TDTMString* s = string.get();
  Form->StringArray->Add(std::move(string));
  const auto nodeX = [&] { return surface->GetNodesSurface()->GetNode(1)->CoOrd.x; };
  const auto stringX = [&] { return static_cast<TNode3D*>(s->Items(1))->CoOrd.x; };
  const struct {
    const char* Name;
    unsigned long Kinds;
    double NodeX, StringX;
  } rows[] = {{"nothing", 0, 10, 2}, {"nodes", 2, 20, 2}, {"strings", 1, 20, 4}, {"both", 3, 40, 8}};
  for (const auto& row : rows) {
    Form->ScaleData(std::bitset<256>(row.Kinds), {2, 2, 1});
    EXPECT_EQ(nodeX(), row.NodeX) << row.Name;
    EXPECT_EQ(stringX(), row.StringX) << row.Name;
  }
  Form->TranslateData(Form->AllDataTypes(), {-40, 0, 0});
  EXPECT_EQ(nodeX(), 0);
  EXPECT_EQ(stringX(), -32);
  EXPECT_NEAR(surface->Elevation({-10, 10, 0}), 1, 1e-9) << "the surface answers at its new place";
}

TEST_F(SurfaceValuesTest, BoundaryLoopsBecomeNumberedStrings) {
  // A grid with its middle triangles taken out: an outer and an inner loop.
  const ISurfacePtr surface = Fill(*Form, 0, Grid(0, 0, 10, 4, [](double, double) { return 1.0; }));
  auto* terrain = dynamic_cast<TSurface*>(surface.get());
  for (int i = terrain->Elements()->Count() - 1; i >= 0; --i) {
    const TLocationLimits l = terrain->Elements()->GetElement(i)->Limits();
    if (l.Minimum.x >= 10 && l.Maximum.x <= 30 && l.Minimum.y >= 10 && l.Maximum.y <= 30)
      Form->GetUndoRedo()->Add(terrain->GetUndoDeleteElement(i, nullptr));
  }
  Form->RegenerateModelBoundary();
  ASSERT_EQ(Form->BoundaryToStrings(), 2);
  ASSERT_EQ(Form->StringArray->Count(), 2);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(Form->StringArray->GetDataArray(i)->GetDescription(), QStringLiteral("Surface Boundary %1").arg(i + 1));
}

TEST_F(SurfaceValuesTest, IntersectionLinesAsStringsAndNodes) {
  const ISurfacePtr first = Fill(*Form, 0, Grid(0, 0, 10, 4, [](double x, double) { return x / 10; }));
  const ISurfacePtr second = Fill(*Form, 1, Grid(0, 0, 10, 4, [](double, double) { return 2.05; }));
  // The receiver already holds a node where the line x = 20.5 starts.
  const ISurfacePtr receiver = Fill(*Form, 2, {{20.5, 0, 2.05}});
  ASSERT_TRUE(Form->SurfaceIntersection(first, second, 0.01f, true, receiver));
  Form->WaitForSurfaceTasks();
  ASSERT_EQ(Form->LastIntersectionLines(), 1);
  EXPECT_EQ(Form->StringArray->Count(), 1);
  const int lineNodes = Form->StringArray->GetDataArray(0)->Count();
  EXPECT_EQ(receiver->GetNodesSurface()->Count(), lineNodes) << "the coincident node is not added twice";
  for (int i = 0; i < receiver->GetNodesSurface()->Count(); ++i)
    EXPECT_NEAR(receiver->GetNodesSurface()->GetNode(i)->CoOrd.x, 20.5, 1e-9);
  // Neither strings nor nodes: computed and dropped.
  ASSERT_TRUE(Form->SurfaceIntersection(first, second, 0.01f, false, nullptr));
  Form->WaitForSurfaceTasks();
  EXPECT_EQ(Form->LastIntersectionLines(), 1);
  EXPECT_EQ(Form->StringArray->Count(), 1);
  // Esc, confirmed, while the task waits for its first report: nothing is
  // added, and the surfaces are free again.
  ASSERT_TRUE(Form->SurfaceIntersection(first, second, 0.01f, true, receiver));
  Scripted().Answer(mrYes);
  CancelOp.Confirm();
  Form->WaitForSurfaceTasks();
  EXPECT_EQ(Scripted().Asked().back().Text, QStringLiteral("Do you want to cancel the surface intersection?"));
  EXPECT_EQ(Form->LastIntersectionLines(), -1);
  EXPECT_EQ(Form->StringArray->Count(), 1);
  EXPECT_EQ(receiver->GetNodesSurface()->Count(), lineNodes);
  EXPECT_FALSE(Form->GetWorking());
  EXPECT_NO_THROW(first->WorkState().CheckEdit());
}

}  // namespace SurfaceValuesTests
