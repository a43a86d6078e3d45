// Whether the raises reach above the ground the tailings are laid on: the
// model check's messages and what the deposition vectors can reach, over the
// basin (z = 100 + r^2 / 400, lowest at 100 in its middle) with a closed
// deposition line round the middle and raises from 103 to 113.
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>

#include "deposition/geometry/DepositionLine.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/RaiseFill.h"
#include "deposition/run/SurfaceDeposition.h"
#include "geometry/DataNavigate.h"
#include "tests/app/TDBasinProject.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace DepositionReachTest {

class DepositionReach : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    ASSERT_TRUE(TDBasinProject::Build(*Doc, Dir.File(QStringLiteral("basin.xml"))));
  }
  // The closed line round the middle laid at elevation Z.
  void LayLine(double Z) {
    TDepositionLine* line = Doc->DepositionLines->Line(0);
    line->RemoveAll({});
    for (const TCoOrd& c : {TCoOrd(60, 60, Z), TCoOrd(140, 60, Z), TCoOrd(140, 140, Z), TCoOrd(60, 140, Z)})
      line->Add(c);
    line->SetClosed(true);
    line->UpdateDepositionType();
  }
  // The check's messages on the raises and the ground, with their
  // severities; the check's result.
  struct TFound {
    QStringList Texts;
    std::vector<int> Severities;
    std::vector<int> DataTypes;
    int Result = -1;
  };
  TFound Check(TVerifyScope Scope = vsRun) {
    TVerifyNode items;
    TFound found;
    found.Result = Doc->Verify(Scope, items);
    for (const auto& child : items.Children)
      if (child->Text == QStringLiteral("Raise Elevations above the Ground"))
        for (const auto& message : child->Children) {
          found.Texts << message->Text;
          found.Severities.push_back(message->ImageIndex);
          found.DataTypes.push_back(message->Data ? message->Data->DataType() : -1);
        }
    return found;
  }

  TTempDir Dir;
  std::shared_ptr<TModelDataVeskTD> Doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
};

// Raises below the ground, a line laid above every raise before and after
// its vectors are made, and the cases that can deposit: each answered by the
// check, and the vectors' reach agreeing.
TEST_F(DepositionReach, TheCheckSaysWhenNoRaiseCanCoverTheGround) {
  struct TCase {
    const char* Name;
    std::vector<double> Raises;
    double LineZ;
    bool MakeVectors;
    const char* Message;  // the start of the one message; none when empty
    int Severity;
    int DataType;
  };
  const TCase cases[] = {
      {"as built", {103, 113}, 104, true, "", 0, 0},
      {"as built, vectors out of date", {103, 113}, 104, false, "", 0, 0},
      // The bowl's bottom is at 100: raises to 60 cover nothing anywhere.
      {"raises below the ground",
       {50, 60},
       104,
       false,
       "Raise Elevations 1: the highest raise elevation 60.000 does not rise above the lowest ground 100.000 of the "
       "deposition surface",
       2,
       500},
      // Exactly at the lowest ground still covers nothing.
      {"raises up to the lowest ground",
       {90, 100},
       104,
       false,
       "Raise Elevations 1: the highest raise elevation 100.000 does not rise above the lowest ground 100.000",
       2,
       500},
      {"line above every raise, vectors out of date",
       {103, 113},
       130,
       false,
       "Deposition Line 1 lies above its highest raise elevation 113.000: its vectors may start above every raise",
       1,
       507},
      // Made, its vectors meet the ground above 113 (side slope 1:2 from
      // 130 down the bowl's side).
      {"line above every raise, vectors made", {103, 113}, 130, true, "No deposition vector can deposit: each starts",
       2, 500},
      // Just above the top raise its vectors still start below it.
      {"line just above the top raise, vectors made", {103, 113}, 115, true, "", 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Doc->RaiseElevs->Record(0)->Elevations = c.Raises;
    LayLine(c.LineZ);
    if (c.MakeVectors) Doc->GenerateDepositionVectors();
    ASSERT_EQ(Doc->HasVectors() && !Doc->VectorDataChanged(), c.MakeVectors);
    const TFound found = Check();
    if (!*c.Message) {
      EXPECT_TRUE(found.Texts.isEmpty()) << found.Texts.join(QLatin1Char('\n')).toStdString();
      EXPECT_EQ(found.Result, 0);
    } else {
      ASSERT_EQ(found.Texts.size(), 1) << found.Texts.join(QLatin1Char('\n')).toStdString();
      EXPECT_TRUE(found.Texts[0].startsWith(QString::fromLatin1(c.Message))) << found.Texts[0].toStdString();
      EXPECT_EQ(found.Severities[0], c.Severity);
      EXPECT_EQ(found.DataTypes[0], c.DataType);
      EXPECT_EQ(found.Result, c.Severity);
    }
    if (c.MakeVectors) {
      const TModelDataVeskTD::TDepositionReach reach = Doc->DepositionReach();
      EXPECT_EQ(reach.Runnable, reach.Vectors);
      EXPECT_GT(reach.Vectors, 0);
      EXPECT_EQ(reach.Reaching == 0, *c.Message != 0);
      EXPECT_EQ(TModelDataVeskTD::ReachText(reach).isEmpty(), !*c.Message);
    }
  }
  EXPECT_TRUE(Scripted().Asked().empty());
}

// A discharge point laid above every raise of its set is told before its
// vector is made, as a line is; one below the top raise is not.
TEST_F(DepositionReach, APointAboveEveryRaiseIsTold) {
  Doc->DepositionNodes->Add(TCoOrd(100, 100, 130));
  TDepositionNodePoint* point = Doc->DepositionNodes->Point(0);
  ASSERT_NE(point, nullptr);
  if (!point->RaiseElev()) point->SetRaiseElev(Doc->RaiseElevs->Record(0));
  TFound found = Check();
  ASSERT_EQ(found.Texts.size(), 1) << found.Texts.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(found.Texts[0], QStringLiteral("Deposition Point 1 lies above its highest raise elevation 113.000: its vector "
                                           "may start above every raise"));
  EXPECT_EQ(found.Severities[0], 1);
  EXPECT_EQ(found.DataTypes[0], 505);

  point->CoOrd.z = 112.5;
  found = Check();
  EXPECT_TRUE(found.Texts.isEmpty()) << found.Texts.join(QLatin1Char('\n')).toStdString();
}

// After a run the deposition surface shows the deposit over the ground the
// results were laid on (their pre-run set): the check's lowest ground and a
// new discharge point's elevation are that ground's, not the deposit's.
TEST_F(DepositionReach, TheGroundUnderResultsIsWhereTheyWereDeposited) {
  TSurfaceDeposition& surface = *Doc->DepositionSurface();
  surface.InitialiseRunValueArray();
  TListNodeSurface& nodes = *surface.Nodes();
  for (int i = 0; i < nodes.Count(); ++i) nodes.GetNode(i)->CoOrd.z = std::max(nodes.GetNode(i)->CoOrd.z, 103.29);
  surface.DepositionResults->Add(
      std::make_unique<TRaiseFill>(nullptr, surface.EmbankmentResults.get(), Doc->Materials.get()));
  ASSERT_EQ(surface.ElevationMin(), 103.29);
  const auto belowGround = [this] {
    return Check().Texts.filter(QStringLiteral("does not rise above the lowest ground"));
  };
  Doc->RaiseElevs->Record(0)->Elevations = {90, 103};
  EXPECT_TRUE(belowGround().isEmpty()) << "raises to 103 rise above the ground at 100: "
                                       << belowGround().join(QLatin1Char('\n')).toStdString();
  Doc->RaiseElevs->Record(0)->Elevations = {90, 100};
  EXPECT_EQ(belowGround(),
            QStringList({QStringLiteral("Raise Elevations 1: the highest raise elevation 100.000 does not rise above "
                                        "the lowest ground 100.000 of the deposition surface")}));

  // The bowl's bottom, at its middle, lies under 3.29 of tailings.
  Doc->DepositionNodes->AddCoOrd(TCoOrd(100, 100, 0));
  EXPECT_DOUBLE_EQ(Doc->DepositionNodes->Point(0)->CoOrd.z, surface.GroundElevation(TCoOrd(100, 100, 0)));
  EXPECT_LT(Doc->DepositionNodes->Point(0)->CoOrd.z, 100.01);
  EXPECT_DOUBLE_EQ(surface.Elevation(TCoOrd(100, 100, 0)), 103.29);
}

// Vectors that cannot run are no evidence either way: no vector without a
// throughput or disabled counts, and with none left the reach says nothing.
TEST_F(DepositionReach, OnlyVectorsThatCanRunCount) {
  LayLine(130);
  Doc->GenerateDepositionVectors();
  const TModelDataVeskTD::TDepositionReach made = Doc->DepositionReach();
  ASSERT_GT(made.Vectors, 0);
  ASSERT_EQ(made.Reaching, 0);
  // The highest raise elevation of the vectors is their set's; they all
  // start above it.
  EXPECT_EQ(made.HighestRaise, 113);
  EXPECT_GT(made.LowestStart, 113);
  const QString text = TModelDataVeskTD::ReachText(made);
  EXPECT_TRUE(text.contains(QStringLiteral("the highest raise elevation 113.000"))) << text.toStdString();

  // Vectors climb by their set's elevations: lowered after the vectors were
  // made, the set bounds them below their own maximum.
  LayLine(104);
  Doc->GenerateDepositionVectors();
  ASSERT_GT(Doc->DepositionReach().Reaching, 0);
  Doc->RaiseElevs->Record(0)->Elevations = {50, 60};
  const TModelDataVeskTD::TDepositionReach lowered = Doc->DepositionReach();
  EXPECT_EQ(lowered.Reaching, 0);
  EXPECT_EQ(lowered.HighestRaise, 60);

  Doc->Materials->GetDataArray(0)->RemoveAll(nullptr);
  const TModelDataVeskTD::TDepositionReach idle = Doc->DepositionReach();
  EXPECT_EQ(idle.Vectors, made.Vectors);
  EXPECT_EQ(idle.Runnable, 0);
  EXPECT_TRUE(TModelDataVeskTD::ReachText(idle).isEmpty());
}

// The check of all data covers raise sets no line uses; the run's check
// only those in use.
TEST_F(DepositionReach, UnusedRaiseSetsAreCheckedWithAllDataOnly) {
  auto* unused = static_cast<TRaiseElev*>(Doc->RaiseElevs->Add());
  unused->Elevations = {40, 50};
  EXPECT_TRUE(Check(vsRun).Texts.isEmpty());
  const TFound all = Check(vsAll);
  ASSERT_EQ(all.Texts.size(), 1);
  EXPECT_TRUE(all.Texts[0].startsWith(QStringLiteral("Raise Elevations 2: the highest raise elevation 50.000")))
      << all.Texts[0].toStdString();
}

}  // namespace DepositionReachTest
