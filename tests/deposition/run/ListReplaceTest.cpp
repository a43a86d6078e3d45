// Items that leave a deposition list, by an import that replaces them, a
// deleted row or a deletion of many, take what points at them along: the
// edges and vectors of a line, a point's own vector, the vectors that name
// a raise elevation set. A list whose items other data still name refuses
// to let an import take them out. Each case then does what a user does next
// (drops the undo, makes the vectors again, shows the grids, saves, opens
// the file, closes), which reads freed memory under the sanitizers when a
// link was left behind.
#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <memory>

#include "core/Exceptions.h"
#include "core/ImportData.h"
#include "core/FileResult.h"
#include "core/FileVerify.h"
#include "core/IList.h"
#include "core/Undo.h"
#include "core/UndoListData.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/geometry/DepositionVectorSlope.h"
#include "deposition/geometry/DepositionVectorsList.h"
#include "deposition/geometry/ListEdgeDeposition.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/FileDataVeskTD.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "tests/app/TDBasinProject.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace ListReplaceTest {

// The basin project with a path of three nodes and two points besides the
// closed line, every vector made.
class ReplacedListData : public ::testing::Test {
 public:
  void SetUp() override {
    Scripted().Reset();
    ASSERT_TRUE(TDBasinProject::Build(*Doc, Dir.File(QStringLiteral("basin.xml"))));
    TDepositionPath& path = *Doc->DepositionPaths->Path(0);
    for (const TCoOrd& c : {TCoOrd(100, 40, 103), TCoOrd(100, 70, 104), TCoOrd(100, 90, 105)}) path.AddData(c);
    for (const TCoOrd& c : {TCoOrd(80, 100, 104), TCoOrd(120, 100, 104)}) Doc->DepositionNodes->AddData(c);
    Doc->GenerateDepositionVectors();
    ASSERT_TRUE(Line().HasVectors());
    ASSERT_TRUE(Doc->DepositionNodes->HasVectors());
  }
  void TearDown() override {
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
    FileVerifier->Version.Initialise();
  }
  TDepositionLine& Line() const { return *Doc->DepositionLines->Line(0); }

  // Imports Lines (one record a line, fields separated by blanks, each
  // stored as the grid stores typed text) into List with Action; the undo
  // item goes to Undo.
  bool Import(TListData& List, int Action, const QByteArray& Lines) {
    class TRowsImport : public IImportData {
     public:
      TRowsImport(IListEdit& AList, const QByteArray& ALines) : FList(AList), FLines(ALines) {}
      bool Import(const IUpdateUIPtr&) override {
        for (const QByteArray& line : FLines.split('\n')) {
          if (line.isEmpty()) continue;
          const int record = FList.GetCount() + 1;
          int field = 0;
          for (const QByteArray& text : line.split(' ')) FList.StringToData(record, field++, QString::fromLatin1(text));
        }
        return true;
      }

     private:
      IListEdit& FList;
      QByteArray FLines;
    };
    auto* list = dynamic_cast<IListEdit*>(&List);
    if (!list) return false;
    TRowsImport import(*list, Lines);
    TUndoPtr undo = List.ImportData(Action, import, nullptr, nullptr, &Undo);
    if (!undo) return false;
    Undo.Add(undo);
    return true;
  }

  // What a user does next: every grid shown, the undo dropped (a new
  // project or an open does that first), the vectors made again, the
  // project saved and opened again; the document then closes.
  void Afterwards() {
    ShowGrids(*Doc);
    Undo.Finalise();
    Undo.Enable();
    Doc->GenerateDepositionVectors();
    ShowGrids(*Doc);
    const QString file = Dir.File(QStringLiteral("project.vsk"));
    auto results = TFileResult::Create<TFileResultVeskTD>(Doc.get());
    SaveProject(file, *Doc, *results, {}, nullptr);
    auto again = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
    again->ClearModelData();
    auto againResults = TFileResult::Create<TFileResultVeskTD>(again.get());
    ASSERT_TRUE(OpenProject(file, *again, *againResults, {}, nullptr));
    ShowGrids(*again);
    EXPECT_EQ(again->DepositionLines->Line(0)->Count(), Line().Count());
    EXPECT_EQ(again->DepositionNodes->Count(), Doc->DepositionNodes->Count());
    again->GenerateDepositionVectors();
    Doc->ClearModelData();
  }

  // The nodes, paths, points and every vector (a line's edge corners too)
  // name only materials and templates the document holds.
  void CheckNamedHeld() {
    const auto material = [this](const TMaterial* M) { return !M || Doc->Materials->HasList(M); };
    const auto slope = [this](const TVectorSlope* S) { return !S || Doc->SideSlopes->HasList(S); };
    const auto vector = [&](const TDepositionVector& V) {
      EXPECT_TRUE(material(V.Material())) << "a vector names a freed material";
      if (const auto* s = dynamic_cast<const TDepositionVectorSlope*>(&V)) {
        EXPECT_TRUE(slope(s->uVectorSlope())) << "a vector names a freed slope";
      }
    };
    const auto vectors = [&](const TListDepositionVector* Vectors) {
      for (int i = 0; Vectors && i < Vectors->Count(); ++i) vector(*Vectors->Vector(i));
    };
    const auto node = [&](const TDepositionNodeLine* N) {
      EXPECT_TRUE(material(N->Material)) << "a node names a freed material";
      EXPECT_TRUE(slope(N->VectorSlope())) << "a node names a freed slope";
    };
    for (int i = 0; i < Line().Count(); ++i) node(Line().Node(i));
    vectors(Line().DepositionVectors);
    for (int e = 0; Line().EdgeList && e < Line().EdgeList->Count(); ++e)
      for (const auto& corner : Line().EdgeList->EdgeAt(e)->Corner)
        if (corner) {
          EXPECT_TRUE(slope(corner->DepositionVector.SideSlope)) << "a corner names a freed slope";
        }
    EXPECT_TRUE(material(Doc->DepositionPaths->Path(0)->Material));
    vectors(Doc->DepositionPaths->Vectors);
    for (int i = 0; i < Doc->DepositionNodes->Count(); ++i) node(Doc->DepositionNodes->Point(i));
    vectors(Doc->DepositionNodes->Vectors);
  }

  // Every cell of the deposition lists, as the grids read them.
  static void ShowGrids(TModelDataVeskTD& Doc) {
    const auto show = [](TListData* List) {
      auto* grid = dynamic_cast<IListGrid*>(List);
      if (!grid) return;
      for (int record = 1; record <= List->Count(); ++record)
        for (int field = 0; field < List->FieldCount(); ++field) (void)grid->DataToString(record, field);
    };
    for (int i = 0; i < Doc.DepositionLines->Count(); ++i) show(Doc.DepositionLines->Line(i));
    for (int i = 0; i < Doc.DepositionPaths->Count(); ++i) show(Doc.DepositionPaths->Path(i));
    show(Doc.DepositionNodes.get());
    show(Doc.RaiseElevs.get());
    show(Doc.DepositionVectorArray->VectorSequence.get());
  }

  TTempDir Dir;
  TUndoRedo Undo;
  std::shared_ptr<TModelDataVeskTD> Doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
};

// An import that replaces the items of each deposition list, with and
// without undo; the raise elevation sets, which the line, the path and the
// points name, are not replaced.
TEST_F(ReplacedListData, ImportThatReplacesEveryDepositionList) {
  struct TRow {
    const char* Name;
    std::function<TListData*(TModelDataVeskTD&)> List;
    QByteArray Lines;
    bool Refused;
    // The vectors made from the items before (none may stay).
    std::function<int(TModelDataVeskTD&)> OldVectors;
  };
  const auto none = std::function<int(TModelDataVeskTD&)>();
  const TRow rows[] = {
      {"line nodes", [](TModelDataVeskTD& d) { return d.DepositionLines->Line(0); },
       "70 70 104 1 1 1\n130 70 104 1 1 1\n130 130 104 1 1 1\n", false,
       [](TModelDataVeskTD& d) { return d.DepositionLines->Line(0)->DepositionVectors->Count(); }},
      {"path nodes", [](TModelDataVeskTD& d) { return d.DepositionPaths->Path(0); }, "90 40 103\n90 80 106\n", false, none},
      {"points", [](TModelDataVeskTD& d) { return d.DepositionNodes.get(); }, "90 90 104 1 1 1 30 1\n", false,
       [](TModelDataVeskTD& d) { return d.DepositionNodes->Vectors->Count(); }},
      {"raise elevations", [](TModelDataVeskTD& d) { return d.RaiseElevs.get(); }, "104 110\n", true, none},
      {"material rows", [](TModelDataVeskTD& d) { return d.Materials->GetDataArray(0); }, "2023/05/01 1000\n", false, none},
      {"beach profile", [](TModelDataVeskTD& d) { return d.Profiles->GetDataArray(0); }, "0 0\n100 -1\n", false, none},
      {"side slope", [](TModelDataVeskTD& d) { return d.SideSlopes->GetDataArray(0); }, "0 0\n3 1\n", false, none},
      {"pond elevations",
       [](TModelDataVeskTD& d) { return d.DepositionPond() ? d.DepositionPond()->DefinedElev.get() : nullptr; },
       "104 103\n110 108\n", false, none},
      {"pond volumes",
       [](TModelDataVeskTD& d) { return d.DepositionPond() ? d.DepositionPond()->DefinedVol.get() : nullptr; },
       "1000 50\n2000 80\n", false, none},
  };
  for (const TRow& row : rows)
    for (const int action : {ImportActionDeleteWithoutUndo, ImportActionDeleteWithUndo}) {
      SCOPED_TRACE(QStringLiteral("%1, action %2").arg(QLatin1String(row.Name)).arg(action).toStdString());
      TearDown();
      Doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
      SetUp();
      TListData* list = row.List(*Doc);
      ASSERT_NE(list, nullptr);
      // Something to replace.
      if (list->Count() == 0) { ASSERT_TRUE(Import(*list, ImportActionAppend, row.Lines)); }
      const int before = list->Count();
      if (row.Refused) {
        try {
          Import(*list, action, row.Lines);
          ADD_FAILURE() << "not refused";
        } catch (const EVesk& e) {
          EXPECT_EQ(e.Message(), TListRaiseElev::UsedRaisesText);
        }
        EXPECT_EQ(list->Count(), before);
      } else {
        ASSERT_TRUE(Import(*list, action, row.Lines));
        EXPECT_EQ(list->Count(), row.Lines.count('\n'));
        if (row.OldVectors) { EXPECT_EQ(row.OldVectors(*Doc), 0); }
      }
      Afterwards();
    }
}

// Asked what to do with the raise sets, a replacing answer while the line
// names a set is refused with the raise page's warning before anything
// changes; with no set in use it stands, and keeping the sets always does.
TEST_F(ReplacedListData, RaiseImportAnswerWhileSetsAreInUse) {
  TListRaiseElev& raises = *Doc->RaiseElevs;
  const struct {
    const char* Name;
    int Answer;
    bool InUse;
    int Action;
  } rows[] = {
      {"without undo, in use", ImportActionDeleteWithoutUndo, true, ImportActionCancel},
      {"with undo, in use", ImportActionDeleteWithUndo, true, ImportActionCancel},
      {"retain, in use", ImportActionAppend, true, ImportActionAppend},
      {"without undo, none in use", ImportActionDeleteWithoutUndo, false, ImportActionDeleteWithoutUndo},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    TRaiseElev* named = row.InUse ? raises.Record(0) : nullptr;
    for (int i = 0; i < Line().Count(); ++i) Line().Node(i)->SetRaiseElev(named);
    for (int i = 0; i < Doc->DepositionNodes->Count(); ++i) Doc->DepositionNodes->Point(i)->SetRaiseElev(named);
    Doc->DepositionPaths->Path(0)->RaiseElev = named;
    ASSERT_EQ(raises.AnyRaiseElevUsed(), row.InUse);
    Scripted().AnswerTask({static_cast<TModalResult>(row.Answer)});
    if (row.Action == ImportActionCancel) Scripted().Answer(mrOk);
    EXPECT_EQ(raises.DataImportAction(), row.Action);
    const std::vector<TAskedDialog> asked = Scripted().Asked();
    ASSERT_EQ(asked.size(), row.Action == ImportActionCancel ? 2u : 1u);
    if (row.Action == ImportActionCancel) {
      EXPECT_EQ(asked[1].Text, TListRaiseElev::UsedRaisesText);
      EXPECT_EQ(asked[1].Type, mtWarning);
    }
    Scripted().Reset();
  }
}

// The other ways items leave: each takes the links to them along; the
// vectors of items that stay stay.
TEST_F(ReplacedListData, EveryWayItemsLeave) {
  struct TRow {
    const char* Name;
    std::function<void(ReplacedListData&)> Leave;
    // Vectors left right after: the line's, the points'.
    int LineVectors;
    int PointVectors;
  };
  const auto row = [](TListData& List, int Index) {
    TUndoPtr undo = List.GetUndoDelete(Index, nullptr);
    List.Delete(Index);
    return undo;
  };
  const auto marked = [](TListData& List) {
    TArrayBoolean flags(static_cast<size_t>(List.Count()), 0);
    flags[1] = 1;
    return flags;
  };
  const TRow rows[] = {
      {"line: delete row", [&](ReplacedListData& t) { t.Undo.Add(row(t.Line(), 1)); }, 0, 2},
      {"line: delete all with undo",
       [](ReplacedListData& t) { t.Undo.Add(t.Line().GetUndoDeleteAll(true, nullptr, nullptr)); }, 0, 2},
      {"line: delete all without undo", [](ReplacedListData& t) { t.Line().RemoveAll(nullptr); }, 0, 2},
      {"line: marked with undo",
       [&](ReplacedListData& t) {
         auto undo = std::make_shared<TUndoListData>(true, nullptr, &t.Line());
         t.Line().DisposeMarkedData(undo.get(), &t.Undo, marked(t.Line()));
         t.Undo.Add(undo);
       },
       0, 2},
      {"line: marked without undo",
       [&](ReplacedListData& t) { t.Line().DisposeMarkedData(nullptr, &t.Undo, marked(t.Line())); }, 0, 2},
      {"line: audit", [](ReplacedListData& t) { t.Line().Simplify(100); }, 0, 2},
      {"point: delete row", [&](ReplacedListData& t) { t.Undo.Add(row(*t.Doc->DepositionNodes, 0)); }, -1, 1},
      {"point: marked with undo",
       [&](ReplacedListData& t) {
         auto undo = std::make_shared<TUndoListData>(true, nullptr, t.Doc->DepositionNodes.get());
         t.Doc->DepositionNodes->DisposeMarkedData(undo.get(), &t.Undo, marked(*t.Doc->DepositionNodes));
         t.Undo.Add(undo);
       },
       -1, 1},
      {"point: marked without undo",
       [&](ReplacedListData& t) {
         t.Doc->DepositionNodes->DisposeMarkedData(nullptr, &t.Undo, marked(*t.Doc->DepositionNodes));
       },
       -1, 1},
      // The line's nodes were given the second set after the vectors were
      // made: the first, named by the vectors alone, may go.
      {"raise set named by vectors alone",
       [&](ReplacedListData& t) {
         TListRaiseElev& raises = *t.Doc->RaiseElevs;
         raises.Add();
         for (int i = 0; i < t.Line().Count(); ++i) t.Line().Node(i)->SetRaiseElev(raises.Record(1));
         for (int i = 0; i < t.Doc->DepositionNodes->Count(); ++i)
           t.Doc->DepositionNodes->Point(i)->SetRaiseElev(raises.Record(1));
         t.Doc->DepositionPaths->Path(0)->RaiseElev = raises.Record(1);
         ASSERT_FALSE(t.Doc->RaiseElevUsed(raises.Record(0)));
         t.Undo.Add(row(raises, 0));
       },
       0, 0},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    TearDown();
    Doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
    SetUp();
    const int lineVectors = Line().DepositionVectors->Count();
    r.Leave(*this);
    EXPECT_EQ(Line().DepositionVectors->Count(), r.LineVectors < 0 ? lineVectors : r.LineVectors);
    EXPECT_EQ(Doc->DepositionNodes->Vectors->Count(), r.PointVectors);
    Afterwards();
  }
}

// A material or a side-slope template leaves its array as the materials and
// slopes pages delete it (the check, the undo items that depend on it
// dropped, the list freed). What still names it by then (the vectors made
// before the nodes were given another, nodes that an undo item keeps taken
// out of their list) goes with it; a template the nodes, the path or a
// material name is refused with the page's message.
TEST_F(ReplacedListData, TemplatesLeavingTheirArrays) {
  enum TKind { kMaterial, kSlope, kProfile };
  struct TRow {
    const char* Name;
    TKind Kind;
    // Before the deletion, with X the first template, Y the second: what
    // names X.
    std::function<void(ReplacedListData&, TObject* X)> Before;
    // The page's message when refused; empty when the template goes.
    QString Refused;
  };
  // Everything named X but what Keep leaves alone is given Y.
  const auto giveY = [](ReplacedListData& t, TKind Kind, const std::function<bool(TDepositionNodeLine*)>& Keep) {
    TMaterial* material = t.Doc->Materials->GetDataArray(1);
    TVectorSlope* slope = t.Doc->SideSlopes->GetDataArray(1);
    const auto give = [&](TDepositionNodeLine* Node) {
      if (Keep && Keep(Node)) return;
      if (Kind == kMaterial) Node->Material = material;
      if (Kind == kSlope) Node->SetVectorSlope(slope);
    };
    for (int i = 0; i < t.Line().Count(); ++i) give(t.Line().Node(i));
    for (int i = 0; i < t.Doc->DepositionNodes->Count(); ++i) give(t.Doc->DepositionNodes->Point(i));
    if (Kind == kMaterial) t.Doc->DepositionPaths->Path(0)->Material = material;
  };
  const auto lineNode = [](ReplacedListData& t) {
    return [&t](TDepositionNodeLine* Node) { return t.Line().IndexOf(Node) >= 0; };
  };
  const auto pointNode = [](ReplacedListData& t) {
    return [&t](TDepositionNodeLine* Node) { return t.Doc->DepositionNodes->IndexOf(Node) >= 0; };
  };
  const auto deleteRow = [](TListData& List, int Index) {
    TUndoPtr undo = List.GetUndoDelete(Index, nullptr);
    List.Delete(Index);
    return undo;
  };
  // Material 2 and slope 2 in the imported rows.
  const QByteArray lineRows = "70 70 104 2 2 1\n130 70 104 2 2 1\n130 130 104 2 2 1\n";
  const QByteArray pointRows = "90 90 104 2 2 1 30 1\n";
  std::vector<TRow> rows;
  for (const TKind kind : {kMaterial, kSlope}) {
    const QString refused =
        kind == kSlope ? TModelDataVeskTD::MsgVectorSlopeReferenced
                       : QStringLiteral("The Material is referenced by the following data types:\r\n\r\n"
                                        " - Deposition Lines\r\n\r\nIt cannot be deleted.");
    rows.push_back({"named by the vectors alone", kind,
                    [=](ReplacedListData& t, TObject*) { giveY(t, kind, nullptr); }, QString()});
    rows.push_back({"named by a line's node", kind,
                    [=](ReplacedListData& t, TObject*) { giveY(t, kind, lineNode(t)); }, refused});
    rows.push_back({"named by a deleted line row", kind,
                    [=](ReplacedListData& t, TObject*) {
                      giveY(t, kind, [&t](TDepositionNodeLine* Node) { return Node == t.Line().Node(1); });
                      t.Undo.Add(deleteRow(t.Line(), 1));
                    },
                    QString()});
    rows.push_back({"named by a deleted point row", kind,
                    [=](ReplacedListData& t, TObject*) {
                      giveY(t, kind, [&t](TDepositionNodeLine* Node) { return Node == t.Doc->DepositionNodes->Point(0); });
                      t.Undo.Add(deleteRow(*t.Doc->DepositionNodes, 0));
                    },
                    QString()});
    rows.push_back({"named by line rows Delete All took out", kind,
                    [=](ReplacedListData& t, TObject*) {
                      giveY(t, kind, lineNode(t));
                      t.Undo.Add(t.Line().GetUndoDeleteAll(true, nullptr, nullptr));
                    },
                    QString()});
    rows.push_back({"named by points Delete All took out", kind,
                    [=](ReplacedListData& t, TObject*) {
                      giveY(t, kind, pointNode(t));
                      t.Undo.Add(t.Doc->DepositionNodes->GetUndoDeleteAll(true, nullptr, nullptr));
                    },
                    QString()});
    rows.push_back({"named by line rows an import replaced with undo", kind,
                    [=](ReplacedListData& t, TObject*) {
                      giveY(t, kind, lineNode(t));
                      ASSERT_TRUE(t.Import(t.Line(), ImportActionDeleteWithUndo, lineRows));
                    },
                    QString()});
    rows.push_back({"named by points an import replaced with undo", kind,
                    [=](ReplacedListData& t, TObject*) {
                      giveY(t, kind, pointNode(t));
                      ASSERT_TRUE(t.Import(*t.Doc->DepositionNodes, ImportActionDeleteWithUndo, pointRows));
                    },
                    QString()});
    rows.push_back({"named by line rows an import replaced without undo", kind,
                    [=](ReplacedListData& t, TObject*) {
                      giveY(t, kind, lineNode(t));
                      t.Undo.DisposeItem(&t.Line());
                      ASSERT_TRUE(t.Import(t.Line(), ImportActionDeleteWithoutUndo, lineRows));
                    },
                    QString()});
    rows.push_back({"named by a deleted line row, the undo dropped", kind,
                    [=](ReplacedListData& t, TObject*) {
                      giveY(t, kind, [&t](TDepositionNodeLine* Node) { return Node == t.Line().Node(1); });
                      t.Undo.Add(deleteRow(t.Line(), 1));
                      t.Undo.Finalise();
                      t.Undo.Enable();
                    },
                    QString()});
  }
  rows.push_back({"profile named by a material", kProfile, [](ReplacedListData&, TObject*) {},
                  TModelDataVeskTD::MsgProfileReferenced});

  for (const TRow& r : rows) {
    SCOPED_TRACE(QStringLiteral("%1: %2")
                     .arg(QLatin1String(r.Kind == kMaterial ? "material" : r.Kind == kSlope ? "slope" : "profile"),
                          QLatin1String(r.Name))
                     .toStdString());
    TearDown();
    Doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
    SetUp();
    Doc->Materials->AddNew(0);
    Doc->SideSlopes->AddNew(0);
    TObject* x = r.Kind == kMaterial ? static_cast<TObject*>(Doc->Materials->GetDataArray(0))
                 : r.Kind == kSlope  ? static_cast<TObject*>(Doc->SideSlopes->GetDataArray(0))
                                     : static_cast<TObject*>(Doc->Materials->GetDataArray(0)->SubAerialProfile());
    ASSERT_NE(x, nullptr);
    r.Before(*this, x);
    if (!r.Refused.isEmpty()) Scripted().Answer(mrOk);
    // As the page: the check, then the undo items that depend on it, then
    // the list.
    const bool allowed = r.Kind == kMaterial ? Doc->CanRemoveMaterial(static_cast<TMaterial*>(x))
                         : r.Kind == kSlope  ? Doc->CanRemoveVectorSlope(static_cast<TVectorSlope*>(x))
                                             : Doc->CanRemoveBeachProfile(static_cast<TProfileLinear*>(x));
    EXPECT_EQ(allowed, r.Refused.isEmpty());
    if (allowed) {
      Undo.DisposeItem(x);
      const int removed = r.Kind == kMaterial ? Doc->Materials->Remove(static_cast<TMaterial*>(x))
                                             : Doc->SideSlopes->Remove(static_cast<TVectorSlope*>(x));
      EXPECT_GE(removed, 0);
    } else {
      const std::vector<TAskedDialog> asked = Scripted().Asked();
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].Text, r.Refused);
    }
    CheckNamedHeld();
    // Whatever the undo still holds comes back, and goes again.
    Undo.DoUndo();
    CheckNamedHeld();
    Undo.DoRedo();
    CheckNamedHeld();
    Afterwards();
  }
}

// An edit of a template the line's nodes name makes the line's vectors out
// of date; making them again clears that.
TEST_F(ReplacedListData, SlopeEditsMakeTheVectorsOutOfDate) {
  const struct {
    const char* Name;
    std::function<void(ReplacedListData&, TVectorSlope&)> Edit;
  } rows[] = {
      {"typed cell", [](ReplacedListData&, TVectorSlope& s) { s.StringToData(1, 0, QStringLiteral("0.5")); }},
      {"row inserted", [](ReplacedListData&, TVectorSlope& s) { ASSERT_TRUE(s.Insert(1)); }},
      {"row deleted", [](ReplacedListData&, TVectorSlope& s) { s.Delete(int64_t{1}); }},
      {"row deleted, then undone",
       [](ReplacedListData& t, TVectorSlope& s) {
         t.Undo.Add(s.GetUndoDelete(1, nullptr));
         s.Delete(int64_t{1});
         t.Doc->GenerateDepositionVectors();
         ASSERT_FALSE(t.Doc->VectorDataChanged());
         t.Undo.DoUndo();
       }},
      {"pasted over a row",
       [](ReplacedListData& t, TVectorSlope& s) {
         Scripted().Answer(mrOk);  // "Overwrite existing data?"
         t.Undo.Add(s.ClipboardPaste(1, QStringLiteral("2 1\n"), nullptr));
       }},
      {"slope set", [](ReplacedListData&, TVectorSlope& s) { s.SetSlope(0.25); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    TearDown();
    Doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
    SetUp();
    TVectorSlope& slope = *Doc->SideSlopes->GetDataArray(0);
    ASSERT_EQ(Line().Node(0)->VectorSlope(), &slope);
    ASSERT_GE(slope.Count(), 2);
    ASSERT_FALSE(Doc->VectorDataChanged());
    row.Edit(*this, slope);
    EXPECT_TRUE(Line().VectorDataChanged());
    EXPECT_TRUE(Doc->VectorDataChanged());
    Doc->GenerateDepositionVectors();
    EXPECT_FALSE(Doc->VectorDataChanged());
    Undo.Finalise();
    Undo.Enable();
  }
}

}  // namespace ListReplaceTest
