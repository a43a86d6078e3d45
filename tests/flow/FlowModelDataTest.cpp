// The data of a flow model: which surface and value it takes, what
// deleting a surface or a value does to it, its stored form at the version
// gates, and its verification.
#include <gtest/gtest.h>

#include "core/Exceptions.h"
#include "core/FileVerify.h"
#include "flow/ModelDataSW.h"
#include "geometry/DataNavigate.h"
#include "tests/flow/FlowDocumentSupport.h"

namespace FlowModelDataTest {

using namespace FlowTest;

// Three surfaces: without values, with four values showing the fourth,
// with values but none shown.
class FlowModelData : public ::testing::Test {
 protected:
  void SetUp() override {
    Plain = AddGridSurface(Surfaces, 3, 2, 1, FlatBed());
    Shown = AddGridSurface(Surfaces, 4, 2, 1, FlatBed(5));
    for (int i = 0; i < 4; ++i) Shown->GetNodesSurface()->ElevationsToValues(QStringLiteral("v%1").arg(i));
    Shown->SetValueIndex(3);
    Hidden = AddGridSurface(Surfaces, 2, 2, 1, FlatBed());
    Hidden->GetNodesSurface()->ElevationsToValues(QStringLiteral("v"));
    Hidden->SetValueIndex(-1);
  }
  std::shared_ptr<TModelDataSWFV> Model(TArraySurface* Over) { return TModelDataSWFV::Create(Over, nullptr); }

  TArraySurface Surfaces;
  ISurfacePtr Plain, Shown, Hidden;
};

TEST_F(FlowModelData, SurfaceAndValueIndex) {
  TArraySurface none;
  auto empty = Model(&none);
  EXPECT_EQ(empty->Surface(), nullptr);
  EXPECT_EQ(empty->ValueIndex(), -100);
  EXPECT_EQ(empty->UNode.Count(), 0);

  // One rule, whichever way the surface is chosen: the value shown, else
  // the first value, else none.
  auto model = Model(&Surfaces);
  EXPECT_EQ(model->Surface(), Plain);
  EXPECT_EQ(model->ValueIndex(), -100);
  EXPECT_EQ(model->UNode.Count(), 12);
  // The flow nodes follow with their initial depths from the value.
  Shown->GetNodesSurface()->GetNode(0)->SetValue(3, 5 - 2.5f);
  model->SetSurface(Shown);
  EXPECT_EQ(model->ValueIndex(), 3);
  EXPECT_EQ(model->UNode.ValueIndex(), 3);
  EXPECT_EQ(model->UNode.Items(0)->h(), 2.5f);
  EXPECT_EQ(model->SurfaceIndex(), 1);
  model->SetSurface(Hidden);
  EXPECT_EQ(model->ValueIndex(), 0);
  model->SetSurfaceIndex(7);
  EXPECT_EQ(model->Surface(), nullptr);
  EXPECT_EQ(model->ValueIndex(), -100);
  EXPECT_EQ(model->UNode.ValueIndex(), -100);
  TArraySurface shownFirst;
  shownFirst.Add(Shown);
  EXPECT_EQ(Model(&shownFirst)->ValueIndex(), 3);

  // Deleting the value in use leaves no value and the depths as they are.
  model->SetSurface(Shown);
  model->UNode.Items(2)->Seth(1.5f);
  model->DeleteValue(Plain, 3);
  EXPECT_EQ(model->ValueIndex(), 3) << "another surface";
  model->DeleteValue(Shown, 3);
  EXPECT_EQ(model->ValueIndex(), -100);
  EXPECT_EQ(model->UNode.Items(2)->h(), 1.5f);
}

// The model's surface deleted: its lines and flow nodes follow the surface
// chosen instead, and the deleted surface's grid lets go of the flow
// columns.
TEST_F(FlowModelData, DeletingTheModelsSurface) {
  auto model = Model(&Surfaces);
  model->Boundaries()->AddNew(swbHead);
  model->SetSurface(Shown);
  TFDBoundaryLine* line = model->BoundaryLines()->AddNewLine();
  line->Add(Shown->GetNodesSurface()->GetNode(0) ? static_cast<TNodeSurface*>(Shown->GetNodesSurface()->GetNode(0))
                                                 : nullptr);
  ASSERT_EQ(Shown->GetNodesSurface()->ListExtend().size(), 1u);
  model->DeleteSurface(Plain);
  EXPECT_EQ(model->Surface(), Shown) << "not the model's surface";
  model->DeleteSurface(Shown);
  EXPECT_EQ(model->Surface(), Plain);
  EXPECT_EQ(model->BoundaryLines()->Count(), 0);
  EXPECT_EQ(model->BoundaryLines()->Nodes(), Plain->GetNodesSurface());
  EXPECT_TRUE(Shown->GetNodesSurface()->ListExtend().empty());
  ASSERT_EQ(Plain->GetNodesSurface()->ListExtend().size(), 1u);
  EXPECT_EQ(model->UNode.Count(), Plain->GetNodesSurface()->Count());
  EXPECT_EQ(model->UNode.Surface().get(), static_cast<ISurface3D*>(Plain.get()));
  // Freed, the model takes its columns off the grid.
  model.reset();
  EXPECT_TRUE(Plain->GetNodesSurface()->ListExtend().empty());
}

TEST_F(FlowModelData, StoredLayoutAtTheVersionGates) {
  struct TCase {
    TFileVersion Version;
    const char* Hex;
  };
  const TCase cases[] = {
      // 1.25: no surface index, no node data, no face data.
      {TFileVersion::Create(1, 25), "00000000" "0ad7233d" "9cffffff" "0000000000" "0000000000" "00000000"
                                    "01000000"},
      // 1.26: the surface index (none) and the node count.
      {TFileVersion::Create(1, 26), "00000000" "0ad7233d" "ffffffff" "9cffffff" "0000000000" "0000000000"
                                    "00000000" "01000000" "00000000"},
      // 1.27: the faces' default boundary (No Flow) too.
      {TFileVersion::Create(1, 27), "00000000" "0ad7233d" "ffffffff" "9cffffff" "0000000000" "0000000000"
                                    "00000000" "01000000" "00000000" "04000000"},
  };
  TArraySurface none;
  for (const TCase& c : cases) {
    TVersionScope scope(c.Version);
    TFileVerify verify(c.Version);
    auto model = Model(&none);
    model->SetUnsteadyModel(1);
    TMemoryStream stream;
    ASSERT_TRUE(model->StreamData(rwWrite, verify, stream, nullptr));
    const QByteArray bytes = StreamBytes(stream);
    EXPECT_EQ(bytes.toHex(), QByteArray(c.Hex)) << c.Version.ToString().toStdString();

    // A stored scheme of 7 reads as the midpoint rule, stored again as 1.
    QByteArray seven = QByteArray::fromHex(c.Hex);
    const int scheme = c.Version >= TFileVersion::Create(1, 26) ? 30 : 26;
    seven.replace(scheme, 4, QByteArray::fromHex("07000000"));
    auto back = Model(&none);
    TMemoryStream in(std::vector<uint8_t>(seven.begin(), seven.end()));
    ASSERT_TRUE(back->StreamData(rwRead, verify, in, nullptr));
    EXPECT_EQ(in.Position(), in.Size());
    EXPECT_EQ(back->UnsteadyModel(), 1);
    EXPECT_EQ(back->ValueIndex(), -100);
    TMemoryStream again;
    back->StreamData(rwWrite, verify, again, nullptr);
    EXPECT_EQ(StreamBytes(again), bytes);
  }
}

// A model of every part written, read into a fresh model over the same
// surfaces and written again gives the same bytes; an older file keeps the
// first surface.
TEST_F(FlowModelData, ReadBackWhole) {
  auto model = Model(&Surfaces);
  model->SetSurface(Shown);
  model->SetValueIndex(2);
  auto bingham = std::make_shared<TSf2DBingham>();
  bingham->Ty = 50;
  model->SetSf(bingham);
  auto area = std::make_unique<TSWAreaFriction>();
  area->AddData({0, 0, 0});
  area->AddData({2, 0, 0});
  area->AddData({0, 2, 0});
  model->AreaFriction()->Add(std::move(area));
  model->Boundaries()->AddNew(swbHead);
  model->Boundaries()->AddNew(swbFlux);
  model->Boundaries()->SetActiveIndex(1);
  TFDBoundaryLine* line = model->BoundaryLines()->AddNewLine();
  line->Add(static_cast<TNodeSurface*>(Shown->GetNodesSurface()->GetNode(0)));
  line->Add(static_cast<TNodeSurface*>(Shown->GetNodesSurface()->GetNode(1)));
  model->SetUnsteadyModel(2);
  model->UNode.Items(3)->SetU({0.5f, 0.1f, 0});

  TFileVerify verify;
  TMemoryStream stream;
  model->StreamData(rwWrite, verify, stream, nullptr);
  const QByteArray bytes = StreamBytes(stream);
  auto back = Model(&Surfaces);
  stream.SetPosition(0);
  back->StreamData(rwRead, verify, stream, nullptr);
  EXPECT_EQ(back->Surface(), Shown);
  EXPECT_EQ(back->ValueIndex(), 2);
  EXPECT_EQ(back->Sf()->FrictionModel(), 1);
  ASSERT_EQ(back->BoundaryLines()->Count(), 1);
  EXPECT_EQ(back->BoundaryLines()->Items(0)->Boundary(), back->Boundaries()->GetDataArray(1));
  EXPECT_EQ(back->UnsteadyModel(), 2);
  EXPECT_EQ(back->UNode.Items(3)->h(), 0.5f);
  TMemoryStream again;
  back->StreamData(rwWrite, verify, again, nullptr);
  EXPECT_EQ(StreamBytes(again), bytes);

  // A stored surface index outside the document selects none; the lines
  // and nodes are then read against no nodes.
  QByteArray outside = bytes;
  const int position = 4 + 16 + 0;  // after the Bingham law's model and four values
  outside.replace(position, 4, QByteArray::fromHex("09000000"));
  auto lost = Model(&Surfaces);
  TMemoryStream in(std::vector<uint8_t>(outside.begin(), outside.end()));
  lost->StreamData(rwRead, verify, in, nullptr);
  EXPECT_EQ(lost->Surface(), nullptr);
  EXPECT_EQ(in.Position(), in.Size());
}

// A default friction law of a code no writer stores (-1 none, 0 Manning,
// 1 Bingham) is refused: its parameters cannot be read, and the fields
// after it would be read from the wrong bytes.
TEST_F(FlowModelData, AnUnknownFrictionLawIsRefused) {
  TArraySurface none;
  TFileVerify verify;
  TMemoryStream stream;
  Model(&none)->StreamData(rwWrite, verify, stream, nullptr);
  const QByteArray bytes = StreamBytes(stream);
  for (const char* code : {"02000000", "feffffff", "07000000"}) {
    QByteArray damaged = bytes;
    damaged.replace(0, 4, QByteArray::fromHex(code));
    auto back = Model(&none);
    TMemoryStream in(std::vector<uint8_t>(damaged.begin(), damaged.end()));
    try {
      back->StreamData(rwRead, verify, in, nullptr);
      ADD_FAILURE() << code << ": read";
    } catch (const EReadError& e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The data is damaged: the flow model's default friction names "
                                                        "friction law ")))
          << e.Message().toStdString();
    }
  }
}

TEST_F(FlowModelData, Verification) {
  TArraySurface none;
  auto model = Model(&none);
  TVerifyNode root;
  EXPECT_EQ(model->Verify({svsNodes, svsElements, svsElementShape}, root), 2);
  ASSERT_EQ(root.Children.size(), 1u);
  EXPECT_EQ(root.Children[0]->Text, QStringLiteral("Surface"));
  ASSERT_EQ(root.Children[0]->Children.size(), 1u);
  EXPECT_EQ(root.Children[0]->Children[0]->Text, QStringLiteral("Surface undefined"));
  EXPECT_EQ(root.Children[0]->ImageIndex, 2);

  auto good = Model(&Surfaces);
  TVerifyNode ok;
  EXPECT_EQ(good->Verify({svsNodes, svsElements, svsElementShape}, ok), 0);
}

}  // namespace FlowModelDataTest
