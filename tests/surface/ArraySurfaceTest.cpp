#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/Stream.h"
#include "exchange/ListDXFEntities.h"
#include "geometry/DataNavigate.h"
#include "surface/ArraySurface.h"
#include "surface/DXFImportNodes.h"
#include "surface/ImportDXFSurface.h"
#include "tests/support/ScriptedPlatform.h"

// Names of its own, apart from the other sources of its compiled batch.
namespace ArraySurfaceTest {

namespace {

// A surface holding Nodes nodes along the x axis (none for 0).
ISurfacePtr SurfaceOf(int Nodes) {
  auto surface = std::make_shared<TSurface>();
  for (int i = 0; i < Nodes; ++i) surface->Nodes()->AddData({double(i), double(i % 2), 1});
  return surface;
}

// Both arrays in step: entry i of the base set is the node list of
// surface i.
void ExpectInStep(const TArraySurface& Array) {
  ASSERT_EQ(Array.SurfaceCount(), Array.Count());
  for (int i = 0; i < Array.Count(); ++i)
    EXPECT_EQ(Array.GetNodes(i), Array.Surfaces[static_cast<std::size_t>(i)]->GetNodesSurface()) << i;
}

TSetSurfaceVerifyScope AllScope() { return {svsNodes, svsElements, svsElementShape}; }

}  // namespace

TEST(ArraySurface, EmptyAddingAndTheActiveSurface) {
  TArraySurface array;
  EXPECT_EQ(array.ActiveIndex(), 0);
  EXPECT_EQ(array.ActiveSurface(), nullptr);
  EXPECT_EQ(array.LastSurface(), nullptr);
  EXPECT_TRUE(array.AllVisible());
  EXPECT_TRUE(array.AllHidden());
  EXPECT_FALSE(array.HasElements());
  EXPECT_EQ(array.DXFImportAction(), ImportActionAppend);
  EXPECT_TRUE(array.ActiveUndoRedoItems().empty());
  TVerifyNode tree;
  EXPECT_EQ(array.Verify(AllScope(), nullptr, tree), 0);
  ASSERT_EQ(tree.Children.size(), 1u);
  EXPECT_EQ(tree.Children[0]->Text, QStringLiteral("Surface"));
  EXPECT_TRUE(tree.Children[0]->Children.empty());
  EXPECT_EQ(array.Verify({}, nullptr, tree), 0);
  EXPECT_EQ(tree.Children.size(), 1u);

  // The first surface becomes active; later ones leave it so.
  const ISurfacePtr first = array.Add();
  EXPECT_EQ(array.ActiveSurface(), first);
  const ISurfacePtr shared = SurfaceOf(3);
  array.Add(shared);
  array.Add(ISurfacePtr());
  EXPECT_EQ(array.Count(), 2);
  EXPECT_EQ(array.ActiveSurface(), first);
  EXPECT_EQ(array.LastSurface(), shared);
  EXPECT_EQ(array.Position(shared), 1);
  EXPECT_TRUE(array.HasSurfaceModel(shared));
  EXPECT_FALSE(array.HasSurfaceModel(SurfaceOf(1)));
  EXPECT_EQ(array.ActiveUndoRedoItems(), TObjectArray({first->GetElements(), first->GetNodes()}));
  // The grids' way: a whole new surface, the active one unchanged, the set
  // changed.
  array.SetDataChanged(false);
  IListDataEdit* added = array.AddNew(array.DetermineNewDataType());
  EXPECT_EQ(array.Count(), 3);
  EXPECT_EQ(added, static_cast<IListDataEdit*>(array.GetNodes(2)));
  EXPECT_EQ(array.GetNodes(2)->GetParent(), &array);
  EXPECT_EQ(array.ActiveIndex(), 0);
  EXPECT_TRUE(array.DataChanged());
  ExpectInStep(array);
  EXPECT_EQ(array.GetSurface(3), nullptr);
  EXPECT_EQ(array.GetSurface(-1), nullptr);
  EXPECT_EQ(array.GetNodes(5), nullptr);

  // Placing a bare node list would part it from its surface: refused, the
  // set as it was.
  EXPECT_THROW(array.Add(std::make_unique<TListNodeSurface>()), EVesk);
  EXPECT_THROW(array.Insert(0, std::make_unique<TListNodeSurface>()), EVesk);
  EXPECT_THROW(array.SetDataArray(0, std::make_unique<TListNodeSurface>()), EVesk);
  EXPECT_THROW(array.SetNodes(0, array.GetNodes(1)), EVesk);
  EXPECT_EQ(array.Count(), 3);
  ExpectInStep(array);
}

TEST(ArraySurface, RemovingMovingAndNullSurfaces) {
  {
    // The first of three removed while active: the last surface is active.
    TArraySurface array;
    const ISurfacePtr a = SurfaceOf(1), b = SurfaceOf(2), c = SurfaceOf(3);
    for (const ISurfacePtr& s : {a, b, c}) array.Add(s);
    array.SetDataChanged(false);
    array.Remove(0);
    EXPECT_EQ(array.ActiveIndex(), 1);
    EXPECT_EQ(array.ActiveSurface(), c);
    EXPECT_TRUE(array.DataChanged());
    // The removed surface lives on with whoever holds it, lists and all.
    EXPECT_EQ(a->GetNodes()->Count(), 1);
    // Removal by list through the container contract.
    EXPECT_EQ(array.Remove(static_cast<IListDataEdit*>(c->GetNodesSurface())), 1);
    EXPECT_EQ(array.Remove(static_cast<IListDataEdit*>(a->GetNodesSurface())), -1);
    EXPECT_EQ(array.ActiveSurface(), b);
    ExpectInStep(array);
    array.SetDataChanged(false);
    array.RemoveAll();
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.ActiveIndex(), -1);
    EXPECT_FALSE(array.DataChanged());
    EXPECT_EQ(b->GetNodes()->Count(), 2);
  }
  {
    TArraySurface array;
    const ISurfacePtr a = SurfaceOf(1), b = SurfaceOf(2), c = SurfaceOf(3);
    for (const ISurfacePtr& s : {a, b, c}) array.Add(s);
    array.MoveDown();  // index 0: nothing
    EXPECT_EQ(array.Surfaces, std::vector<ISurfacePtr>({a, b, c}));
    array.SetActiveIndex(2);
    array.MoveUp();  // the last: nothing
    EXPECT_EQ(array.Surfaces, std::vector<ISurfacePtr>({a, b, c}));
    array.MoveDown();
    EXPECT_EQ(array.Surfaces, std::vector<ISurfacePtr>({a, c, b}));
    EXPECT_EQ(array.ActiveIndex(), 1);
    ExpectInStep(array);
    array.SetActiveIndex(0);
    array.MoveUp();
    EXPECT_EQ(array.Surfaces, std::vector<ISurfacePtr>({c, a, b}));
    EXPECT_EQ(array.ActiveSurface(), a);
    ExpectInStep(array);
  }
  {
    TArraySurface array;
    const ISurfacePtr a = SurfaceOf(2), b = SurfaceOf(0), c = SurfaceOf(3), d = SurfaceOf(0);
    for (const ISurfacePtr& s : {a, b, c, d}) array.Add(s);
    array.DisposeNullSurfaces();
    EXPECT_EQ(array.Surfaces, std::vector<ISurfacePtr>({a, c}));
    EXPECT_EQ(array.ActiveSurface(), c);
    ExpectInStep(array);
  }
}

TEST(ArraySurface, VisibilityVerifyAndClosestList) {
  TArraySurface array;
  const ISurfacePtr a = SurfaceOf(3), b = SurfaceOf(3), c = SurfaceOf(3);
  for (const ISurfacePtr& s : {a, b, c}) array.Add(s);
  array.HideAllElements();
  EXPECT_FALSE(array.AllHidden());
  EXPECT_TRUE(array.AllElementsHidden());
  array.HideAll();
  EXPECT_TRUE(array.AllHidden());
  EXPECT_FALSE(array.AllVisible());
  array.ShowAllNodes();
  EXPECT_TRUE(array.AllNodesVisible());
  EXPECT_FALSE(array.AllVisible());
  array.ShowAll();
  EXPECT_TRUE(array.AllVisible());

  // Numbers of surfaces the filter passes over are skipped, not reused.
  TVerifyNode tree;
  array.Verify(AllScope(), [&](const ISurfacePtr& s) { return s != b; }, tree);
  ASSERT_EQ(tree.Children.size(), 1u);
  const TVerifyNode& top = *tree.Children[0];
  ASSERT_EQ(top.Children.size(), 2u);
  EXPECT_EQ(top.Children[0]->Text, QStringLiteral("Surface 1"));
  EXPECT_EQ(top.Children[1]->Text, QStringLiteral("Surface 3"));

  // A node list and a break line at the same distance: the node list.
  TBreakLine* line = a->AddBreakLine(bltGeneral, false);
  line->Add(a->GetNodesSurface()->GetNodeSurface(0));
  line->Add(a->GetNodesSurface()->GetNodeSurface(1));
  // Hidden break lines are passed over.
  EXPECT_NE(array.GetClosestEdit({0.5, 0.25, 0}).Data, static_cast<IListDataEdit*>(line));
  line->SetVisible(true);
  const TCoOrd probe(0, -1, 0);
  const TClosestEdit tie = array.GetClosestEdit(probe);
  EXPECT_EQ(tie.Data, static_cast<IListDataEdit*>(a->GetNodesSurface()));
  EXPECT_EQ(tie.Distance, 1);
  // A break line strictly nearer wins.
  const TClosestEdit nearer = array.GetClosestEdit({0.5, 0.25, 0});
  EXPECT_EQ(nearer.Data, static_cast<IListDataEdit*>(line));
  array.RemoveAllBreakLines();
  EXPECT_EQ(a->GetBreakLines()->Count(), 0);
  EXPECT_EQ(a->GetNodesSurface()->GetNodeSurface(0)->BreakNodeCount, 0);
}

namespace {

std::vector<uint8_t> Written(const std::function<void(TStream&)>& Write) {
  TMemoryStream stream;
  Write(stream);
  return stream.Bytes();
}

template <class T>
void Append(std::vector<uint8_t>& Bytes, T Value) {
  uint8_t raw[sizeof(T)];
  std::memcpy(raw, &Value, sizeof(T));
  Bytes.insert(Bytes.end(), raw, raw + sizeof(T));
}

}  // namespace

// Count, the set's changed byte from 1.16, then per surface a type byte 0
// and the surface's own stream; read back into new surfaces, list 0 active.
TEST(ArraySurface, StoredLayout) {
  for (const int minor : {15, 16, 27}) {
    const TFileVersion version = TFileVersion::Create(1, minor);
    TArraySurface array;
    array.Add(SurfaceOf(2));
    array.Add(SurfaceOf(3));
    array.SetActiveIndex(1);
    array.SetDataChanged(true);
    std::vector<uint8_t> expected;
    Append<int32_t>(expected, 2);
    if (minor >= 16) Append<uint8_t>(expected, 1);
    for (int i = 0; i < 2; ++i) {
      Append<uint8_t>(expected, 0);
      const std::vector<uint8_t> body =
          Written([&](TStream& s) { array.GetSurface(i)->StreamData(rwWrite, version, s, nullptr); });
      expected.insert(expected.end(), body.begin(), body.end());
    }
    const std::vector<uint8_t> bytes = Written([&](TStream& s) { array.StreamData(rwWrite, version, s, nullptr); });
    EXPECT_EQ(bytes, expected) << "1." << minor;

    TArraySurface read;
    TMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(0);
    read.StreamData(rwRead, version, stream, nullptr);
    EXPECT_EQ(stream.Position(), static_cast<int64_t>(bytes.size()));
    ASSERT_EQ(read.Count(), 2);
    ExpectInStep(read);
    EXPECT_EQ(read.ActiveIndex(), 0);
    EXPECT_EQ(read.GetSurface(1)->GetNodes()->Count(), 3);
    EXPECT_EQ(read.GetNodes(0)->GetParent(), &read);
    EXPECT_EQ(Written([&](TStream& s) { read.StreamData(rwWrite, version, s, nullptr); }).size(), bytes.size());
    EXPECT_EQ(read.GetStreamDataCount(), array.GetStreamDataCount());
  }
  // A stored surface read through the free operation.
  const ISurfacePtr source = SurfaceOf(4);
  const std::vector<uint8_t> body =
      Written([&](TStream& s) { source->StreamData(rwWrite, CurrentFileVersion(), s, nullptr); });
  TMemoryStream stream;
  stream.Write(body.data(), static_cast<int64_t>(body.size()));
  stream.SetPosition(0);
  EXPECT_EQ(CreateSurfaceStream(rwRead, CurrentFileVersion(), stream, nullptr)->GetNodes()->Count(), 4);
}

// "Generate new data structure(s)" puts the import into a new surface.
TEST(ArraySurface, DXFImportIntoTheActiveOrANewSurface) {
  TListDXFEntities entities;
  auto point = std::make_unique<TCADPoint>();
  point->Layer = QStringLiteral("0");
  point->CoOrd = TCoOrd(5, 5, 5);
  entities.Points.push_back(std::move(point));
  const TDXFImportNodesDialog previous =
      SetDXFImportNodesDialog([](TListDXFEntities*, TDXFImportNodes&) { return true; });

  TArraySurface array;
  EXPECT_EQ(array.DXFImport(ImportActionAppend, &entities, nullptr, nullptr), nullptr);  // no surface
  array.Add(SurfaceOf(2));
  Scripted().AnswerTask({static_cast<TModalResult>(ImportActionNewData)});
  const int action = array.DXFImportAction();
  EXPECT_EQ(action, ImportActionNewData);
  ASSERT_FALSE(Scripted().Asked().empty());
  EXPECT_EQ(Scripted().Asked().back().Buttons.size(), 5u);
  EXPECT_TRUE(array.DXFImport(action, &entities, nullptr, nullptr));
  EXPECT_EQ(array.Count(), 2);
  EXPECT_EQ(array.ActiveIndex(), 1);
  EXPECT_EQ(array.GetSurface(0)->GetNodes()->Count(), 2);
  EXPECT_EQ(array.GetSurface(1)->GetNodes()->Count(), 1);
  ExpectInStep(array);
  // Appended again: the point merges into the node already there.
  EXPECT_TRUE(array.DXFImport(ImportActionAppend, &entities, nullptr, nullptr));
  EXPECT_EQ(array.GetSurface(1)->GetNodes()->Count(), 1);
  SetDXFImportNodesDialog(previous);
  Scripted().Reset();
}

}  // namespace ArraySurfaceTest
