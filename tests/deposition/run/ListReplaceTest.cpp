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
#include "deposition/geometry/DepositionVectorsList.h"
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
      if (list->Count() == 0) ASSERT_TRUE(Import(*list, ImportActionAppend, row.Lines));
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
        if (row.OldVectors) EXPECT_EQ(row.OldVectors(*Doc), 0);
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

}  // namespace ListReplaceTest
