// The model document: a new project's items, clearing, the deletion checks
// with their messages, the model check by scope, and vectors made again.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <functional>
#include <memory>

#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/geometry/RunData.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "deposition/run/DTMStringCollection.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/RaiseFill.h"
#include "deposition/run/TargetTonnage.h"
#include "geometry/DataNavigate.h"
#include "surface/DTMStrings.h"
#include "tests/support/ScriptedPlatform.h"
#include "waterplanes/ArraySurfacePlaneVol.h"

namespace ModelDataVeskTDTest {

// Each call builds a separate document with default projection parameters, so nothing one test
// changes carries over to the next.
std::shared_ptr<TModelDataVeskTD> NewDocument() { return TModelData::Create<TModelDataVeskTD>(TGetProjectionParams()); }

// The document is a member initializer, so it is built before SetUp runs and freed after TearDown.
// Anything the dialog script recorded while the document was being built is therefore forgotten
// before the test body starts.
class ModelDocument : public ::testing::Test {
 protected:
  void SetUp() override { Scripted().Reset(); }
  // Since Shown also resets the script, this check sees only what was scripted after the last call
  // of Shown.
  void TearDown() override {
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  // The messages shown so far (then forgotten).
  QStringList Shown() {
    // The texts are copied out before the reset, which drops the record of asked dialogs. Each
    // call thus returns only the messages since the call before, and an empty list means that
    // nothing was asked.
    QStringList texts;
    for (const TAskedDialog& d : Scripted().Asked()) texts << d.Text;
    Scripted().Reset();
    return texts;
  }
  std::shared_ptr<TModelDataVeskTD> Doc = NewDocument();
};

TEST_F(ModelDocument, NewProjectHoldsOneOfEach) {
  TModelDataVeskTD& doc = *Doc;
  // Code that reads the global run data works on this document's own object once the document is
  // created.
  EXPECT_EQ(GlobalRunData, doc.RunData());
  EXPECT_EQ(doc.DepositionPondArray->Count(), 1);
  ASSERT_NE(doc.DepositionPond(), nullptr);
  EXPECT_EQ(doc.Profiles->Count(), 1);
  EXPECT_EQ(doc.SideSlopes->Count(), 1);
  EXPECT_EQ(doc.RaiseElevs->Count(), 1);
  EXPECT_EQ(doc.Materials->Count(), 1);
  EXPECT_EQ(doc.DepositionLines->Count(), 1);
  EXPECT_EQ(doc.StringArray()->Count(), 1);
  EXPECT_EQ(doc.DepositionPaths->Count(), 1);
  ASSERT_EQ(doc.SurfaceModelArray()->Count(), 1);
  // The single surface plays both roles here, deposition surface and current surface.
  EXPECT_EQ(doc.DepositionSurface(), doc.SurfaceModelArray()->GetSurfaceModel(0));
  EXPECT_EQ(doc.SurfaceModel(), doc.DepositionSurface());
  // The run lists of the deposition surface: the line's, the paths', the
  // points'; the vector array owns exactly these three.
  TSurfaceDeposition& surface = *doc.DepositionSurface();
  // This is an assertion that stops the test, because the next lines index into the lists.
  ASSERT_EQ(surface.Vectors->Count(), 3);
  EXPECT_EQ(surface.Vectors->Lists[1], doc.DepositionPaths->Vectors);
  EXPECT_EQ(surface.Vectors->Lists[2], doc.DepositionNodes->Vectors);
  EXPECT_EQ(doc.DepositionVectorArray->Count(), 3);
  EXPECT_EQ(doc.Profiles->GetDataArray(0)->Descriptor(), TProfileLinear().Descriptor());
}

// A second line is added first, so clearing has to remove more than the default one. The line's
// vectors go with the lines, which takes the vector array from its lists for lines, paths and
// points down to the last two.
TEST_F(ModelDocument, ClearKeepsThePointsAndPathsListsAndThePoolBoundary) {
  TModelDataVeskTD& doc = *Doc;
  doc.PoolBoundary->AddData(TCoOrd(1, 2, 3));
  doc.DepositionLines->AddNew(0);
  doc.ClearModelData();
  EXPECT_EQ(doc.DepositionLines->Count(), 0);
  EXPECT_EQ(doc.DepositionPaths->Count(), 0);
  EXPECT_EQ(doc.SurfaceModelArray()->Count(), 0);
  EXPECT_EQ(doc.SurfaceModelArray()->SurfaceTDIndex, -1);
  EXPECT_EQ(doc.Materials->Count(), 0);
  EXPECT_EQ(doc.RaiseElevs->Count(), 0);
  EXPECT_EQ(doc.DepositionPondArray->Count(), 0);
  ASSERT_EQ(doc.DepositionVectorArray->Count(), 2);
  // The two remaining lists are accepted in either order.
  for (int i = 0; i < 2; ++i) {
    TListDepositionVector* list = doc.DepositionVectorArray->Vectors(i);
    EXPECT_TRUE(list == doc.DepositionPaths->Vectors || list == doc.DepositionNodes->Vectors);
  }
  EXPECT_EQ(doc.PoolBoundary->Count(), 1);
  // Nothing needs the deposition surface that is not there.
  doc.GenerateDepositionVectors();
  // With no surface and no results these calls have to return quietly; the retain question in
  // particular must not appear.
  doc.AddVectorsToSurfaceModel();
  doc.ClearExistingResults(QString());
  EXPECT_TRUE(Shown().isEmpty());
}

// A second material, slope and raise set; the path and a point use the
// second ones.
struct TUses {
  // New items go to the end of their arrays, so index 0 stays the project's original. The point
  // names the original slope and the added one stays unused. Two raise sets are added: index 1
  // goes to the path and index 2 is named by nothing.
  explicit TUses(TModelDataVeskTD& Doc) {
    Material = dynamic_cast<TMaterial*>(Doc.Materials->AddNew(0));
    Slope = Doc.SideSlopes->GetDataArray(0);
    Doc.SideSlopes->AddNew(0);
    Unused = Doc.SideSlopes->GetDataArray(1);
    Doc.RaiseElevs->Add();
    Doc.RaiseElevs->Add();
    Raise = Doc.RaiseElevs->Record(1);
    UnusedRaise = Doc.RaiseElevs->Record(2);
    TDepositionPath* path = Doc.DepositionPaths->Path(0);
    path->Material = Material;
    path->RaiseElev = Raise;
    // Records count from one and points from zero, so typing into record 1 gives the point read
    // next as Point(0).
    Doc.DepositionNodes->StringToField(1, 0, QStringLiteral("10"));
    Point = Doc.DepositionNodes->Point(0);
    Point->SetVectorSlope(Slope);
  }
  // These are plain pointers to items the document holds; they must not be used after the document
  // or the item is gone.
  TMaterial* Material;
  TVectorSlope* Slope;
  TVectorSlope* Unused;
  TRaiseElev* Raise;
  TRaiseElev* UnusedRaise;
  TDepositionNodePoint* Point;
};

TEST_F(ModelDocument, DeletionChecks) {
  TModelDataVeskTD& doc = *Doc;
  TUses uses(doc);
  TMaterial* first = doc.Materials->GetDataArray(0);

  // The second material: used by the paths and by the raise results.
  TSurfaceDeposition& surface = *doc.DepositionSurface();
  // The results list keeps this raise, so the pointer is only borrowed. The raise stays in the
  // surface until the last step of the test answers No, and the retain question depends on it.
  auto* raise = static_cast<TRaiseFill*>(surface.DepositionResults->Add());
  auto sequence = std::make_unique<TSequenceFill>(doc.Materials.get());
  TVectorData data;
  data.Material = uses.Material;
  data.Materials = doc.Materials.get();
  sequence->Add(std::make_unique<TVectorFill>(data));
  // Ownership passes upwards: the vector fill into the sequence, then the sequence into the raise.
  // The material named by that fill is what makes the results count as a user of it.
  raise->SequenceFillArray.push_back(std::move(sequence));
  Scripted().Answer(mrOk);
  EXPECT_FALSE(doc.CanRemoveMaterial(uses.Material));
  // Only two users are listed, because the line is still empty and the point was not given this
  // material.
  EXPECT_EQ(Shown(), QStringList{QStringLiteral(
                         "The Material is referenced by the following data types:\r\n\r\n - Deposition Paths\r\n - "
                         "Deposition Results\r\n\r\nIt cannot be deleted.")});

  // Message decides the whole expectation of a row: empty means true and no dialog, otherwise
  // false and exactly that text. The profile row works its message out from whether the first
  // material really has the profile.
  const struct {
    const char* Name;
    std::function<bool()> Check;
    QString Message;  // empty: allowed without a message
  } rows[] = {
      {"unused slope", [&] { return doc.CanRemoveVectorSlope(uses.Unused); }, QString()},
      {"slope of a point", [&] { return doc.CanRemoveVectorSlope(uses.Slope); }, TModelDataVeskTD::MsgVectorSlopeReferenced},
      {"raise set of the path", [&] { return doc.CanRemoveRaiseElev(uses.Raise); }, TModelDataVeskTD::MsgRaiseElevReferenced},
      {"unused raise set", [&] { return doc.CanRemoveRaiseElev(uses.UnusedRaise); }, QString()},
      {"profile of a material", [&] { return doc.CanRemoveBeachProfile(doc.Profiles->GetDataArray(0)); },
       first->HasProfile(doc.Profiles->GetDataArray(0)) ? TModelDataVeskTD::MsgProfileReferenced : QString()},
      {"string", [&] { return doc.CanRemoveString(doc.StringArray()->GetDataArray(0)); }, QString()},
      {"deposition surface", [&] { return doc.CanRemoveSurface(doc.DepositionSurface()); },
       TModelDataVeskTD::MsgSurfaceIsDepositionSurface},
  };
  // The answer is queued before the check runs, since the check shows its message before it
  // returns. Shown then empties the script for the next row.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    if (!row.Message.isEmpty()) Scripted().Answer(mrOk);
    EXPECT_EQ(row.Check(), row.Message.isEmpty());
    EXPECT_EQ(Shown(), row.Message.isEmpty() ? QStringList() : QStringList{row.Message});
  }

  // A barrier string; another surface, active, that is not the deposition
  // surface; the boundary check asks nothing.
  doc.BoundaryStrings->SetString(0, doc.StringArray()->GetDataArray(0));
  // The same string was allowed in the table above; being named as a barrier is all that changed.
  Scripted().Answer(mrOk);
  EXPECT_FALSE(doc.CanRemoveString(doc.StringArray()->GetDataArray(0)));
  EXPECT_EQ(Shown(), QStringList{TModelDataVeskTD::MsgStringIsBarrier});
  doc.SurfaceModelArray()->Add();
  doc.SurfaceModelArray()->SetActiveIndex(1);
  EXPECT_TRUE(doc.CanRemoveSurface(doc.SurfaceModelArray()->GetSurfaceModel(1)));
  doc.DepositionLines->SetActiveIndex(0);
  EXPECT_TRUE(doc.CanRemoveBoundary());
  // With no line left there is no boundary to remove, so the answer turns to false, still without
  // a message.
  doc.DepositionLines->RemoveAll();
  EXPECT_FALSE(doc.CanRemoveBoundary());
  EXPECT_TRUE(Shown().isEmpty());

  // Results: kept on Yes, cleared on No.
  Scripted().Answer(mrYes);
  // Yes has to come before No: it leaves the results in place, so the second call still has
  // something to ask about and to clear.
  doc.ClearExistingResults(QString());
  EXPECT_TRUE(surface.HasDepositionResults());
  EXPECT_EQ(Shown(), QStringList{TModelDataVeskTD::MsgRetainResults});
  Scripted().Answer(mrNo);
  doc.ClearExistingResults(QString());
  EXPECT_FALSE(surface.HasDepositionResults());
  Shown();
}

// The titles of the tree's nodes under the one titled Title.
QStringList Children(const TVerifyNode& Items, const QString& Title) {
  // Only the direct children of Items are searched and the first match wins. A missing title gives
  // a marker entry instead of an empty list, which keeps it apart from a node without children.
  for (const auto& child : Items.Children)
    if (child->Text == Title) {
      QStringList titles;
      for (const auto& c : child->Children) titles << c->Text;
      return titles;
    }
  return {QStringLiteral("<none>")};
}

// Both scopes check the same document into separate trees, so the counts can be compared. The
// surface added here is not the deposition surface: a run reports 1 and the full check 2.
TEST_F(ModelDocument, VerifyByScope) {
  TModelDataVeskTD& doc = *Doc;
  TUses uses(doc);
  doc.SurfaceModelArray()->Add();
  TVerifyNode run, all;
  doc.Verify(vsRun, run);
  doc.Verify(vsAll, all);
  const auto count = [](const QStringList& Titles, const char* Prefix) {
    // The prefixes end in a blank, so a title that is just the bare word is not counted.
    return std::count_if(Titles.begin(), Titles.end(), [&](const QString& t) { return t.startsWith(QLatin1String(Prefix)); });
  };
  // What a run uses: the deposition surface, the point's slope, the path's
  // material and raise set (and the first material when the empty line
  // names none).
  EXPECT_EQ(count(Children(run, QStringLiteral("Surface")), "Surface "), 1);
  EXPECT_EQ(count(Children(all, QStringLiteral("Surface")), "Surface "), 2);
  EXPECT_EQ(count(Children(run, QStringLiteral("Vector Slopes")), "Vector Slope "), 1);
  EXPECT_EQ(count(Children(all, QStringLiteral("Vector Slopes")), "Vector Slope "), 2);
  EXPECT_EQ(count(Children(all, QStringLiteral("Materials")), "Material "), 2);
  EXPECT_GE(count(Children(run, QStringLiteral("Materials")), "Material "), 1);
  // The point's set and the path's, not the third.
  EXPECT_EQ(count(Children(all, QStringLiteral("Raise Elevations")), "Raise Elevations "), 3);
  // Of the sets at index 0, 1 and 2, the last is named by nothing, so a run reports 2 of the 3.
  EXPECT_EQ(count(Children(run, QStringLiteral("Raise Elevations")), "Raise Elevations "), 2);
  // What the check finds goes into the tree, and no dialog is shown for either scope.
  EXPECT_TRUE(Shown().isEmpty());
}

}  // namespace ModelDataVeskTDTest
