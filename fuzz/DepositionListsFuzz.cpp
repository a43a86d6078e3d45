// The deposition lists edited as the main window's pages edit them, in any
// order: imports that append or replace (with and without undo), pastes,
// rows deleted and inserted, marked rows and all data deleted, cell edits
// of the nodes' references, undo and redo, the undo dropped as a new project
// or an open drops it, vectors made again, the grids shown, the project
// saved and opened again. Lists: a deposition line's nodes, a path's nodes,
// the points, the raise elevation sets, a material's rows, a beach profile,
// a side slope, the two pond tables and the target tonnages. Materials,
// beach profiles and side slopes are also added to and deleted from their
// sets as the data-list page does (its check, the undo items that depend on
// the list dropped, the list freed).
//
// Checks: nothing reads freed memory (the sanitizers); after every step the
// nodes, paths and points name only materials, side slopes and raise sets
// the document holds, every vector names a material, a side slope and a
// raise set the document holds (or its own interpolated set), every
// material's beach profiles are the document's, a line's edges join only
// its own nodes, and a saved project opens; saving changes nothing of the
// document; the project opened has the vector lists and sequence entries of
// the one saved (points' vectors out of date are not stored, their entries
// come back without them); saved, opened and saved again, it writes the same
// bytes, and the lines, paths and points whose vectors are out of date (made
// again before a run) are those of the document saved.
//
// Input: a program of steps, each a step byte and its operand bytes; an
// input that ends early reads zeros.
#include <QByteArray>
#include <QString>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/FileImportText.h"
#include "core/FileResult.h"
#include "core/FileVerify.h"
#include "core/IContainerDataList.h"
#include "core/IList.h"
#include "core/Stream.h"
#include "core/Undo.h"
#include "core/UndoListData.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/geometry/DepositionVectorSlope.h"
#include "deposition/geometry/DepositionVectorsList.h"
#include "deposition/geometry/ListEdgeDeposition.h"
#include "deposition/geometry/RunData.h"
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
#include "deposition/run/TargetTonnage.h"
#include "fuzz/FuzzSupport.h"
#include "surface/ListElementSurface.h"

namespace {

class TBytes {
 public:
  TBytes(const uint8_t* AData, size_t ASize) : FData(AData), FSize(ASize) {}
  bool Done() const { return FPos >= FSize; }
  int Next() { return FPos < FSize ? FData[FPos++] : 0; }
  // A number of the sizes the lists hold: whole, halves, and now and then
  // one far off or negative.
  QString Number() {
    const int b = Next();
    if (b >= 250) return QString::number(-(b - 249) * 7);
    return QString::number(80 + (b % 64) * 0.5);
  }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

// A bowl 120 m across on a 20 m grid, the deposition surface; a raise table
// of two sets, a 1:2 slope, one material with a schedule, a closed line, a
// path and two points, with their vectors.
std::shared_ptr<TModelDataVeskTD> NewProject() {
  auto doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
  TSurfaceDeposition& surface = *doc->DepositionSurface();
  for (int j = 0; j <= 6; ++j)
    for (int i = 0; i <= 6; ++i) {
      const double x = i * 20.0, y = j * 20.0;
      surface.GetNodesSurface()->AddData(TCoOrd(x, y, 100 + ((x - 60) * (x - 60) + (y - 60) * (y - 60)) / 400));
    }
  surface.Triangulate(nullptr);
  doc->RaiseElevs->Intervals->Items(0) = 3;
  doc->RaiseElevs->Record(0)->Elevations = {103, 113};
  doc->RaiseElevs->Add();
  doc->SideSlopes->GetDataArray(0)->SetSlope(0.5);
  auto* row = static_cast<TThroughput*>(doc->Materials->GetDataArray(0)->Add());
  row->StartDate = 45000;
  row->Throughput = 2000;
  TDepositionLine* line = doc->DepositionLines->Line(0);
  for (const TCoOrd& c : {TCoOrd(30, 30, 104), TCoOrd(90, 30, 104), TCoOrd(90, 90, 104), TCoOrd(30, 90, 104)})
    line->Add(c);
  line->SetClosed(true);
  line->UpdateDepositionType();
  for (const TCoOrd& c : {TCoOrd(60, 10, 103), TCoOrd(60, 40, 104), TCoOrd(60, 55, 105)})
    doc->DepositionPaths->Path(0)->AddData(c);
  for (const TCoOrd& c : {TCoOrd(50, 60, 104), TCoOrd(70, 60, 104)}) doc->DepositionNodes->AddData(c);
  doc->GenerateDepositionVectors();
  return doc;
}

constexpr int ListCount = 10;

IListEdit* ListOf(TModelDataVeskTD& Doc, int Which) {
  switch (Which % ListCount) {
    case 0: return Doc.DepositionLines->Count() ? Doc.DepositionLines->Line(0) : nullptr;
    case 1: return Doc.DepositionPaths->Count() ? Doc.DepositionPaths->Path(0) : nullptr;
    case 2: return Doc.DepositionNodes.get();
    case 3: return Doc.RaiseElevs.get();
    case 4: return Doc.Materials->Count() ? Doc.Materials->GetDataArray(0) : nullptr;
    case 5: return Doc.Profiles->Count() ? Doc.Profiles->GetDataArray(0) : nullptr;
    case 6: return Doc.SideSlopes->Count() ? Doc.SideSlopes->GetDataArray(0) : nullptr;
    case 7: return Doc.DepositionPond() ? Doc.DepositionPond()->DefinedElev.get() : nullptr;
    case 8: return Doc.DepositionPond() ? Doc.DepositionPond()->DefinedVol.get() : nullptr;
    default: return Doc.ListTonnage.get();
  }
}

// What the raise page keeps (the form's DataUsed).
bool RowUsed(TModelDataVeskTD& Doc, IListEdit* List, int Index) {
  return List == Doc.RaiseElevs.get() && Doc.RaiseElevUsed(Doc.RaiseElevs->Record(Index));
}

// Rows of text for List: up to four rows of up to eight numbers.
QString Rows(TBytes& In) {
  QString text;
  const int rows = In.Next() % 4 + 1;
  for (int r = 0; r < rows; ++r) {
    const int fields = In.Next() % 8 + 1;
    for (int f = 0; f < fields; ++f) text += (f ? QStringLiteral(" ") : QString()) + In.Number();
    text += QStringLiteral("\n");
  }
  return text;
}

class TSession {
 public:
  explicit TSession(std::shared_ptr<TModelDataVeskTD> ADoc) : Doc(std::move(ADoc)) {}
  ~TSession() { Close(); }

  // As the main window's CancelMouseActions: the undo first, then the data.
  void Close() {
    Undo.Finalise();
    Undo.Enable();
    if (Doc) Doc->ClearModelData();
    Doc.reset();
  }

  // As the main window runs a command: what the model refuses (a typed
  // value that does not read, say) is shown and the session goes on.
  void Step(TBytes& In) {
    try {
      Command(In);
    } catch (const EVesk&) {
    }
    Check();
    StoredAsOpened();
  }

  void Command(TBytes& In) {
    const int step = In.Next() % 16;
    if (step >= 14) {
      SetOfLists(step, In);
      return;
    }
    IListEdit* list = ListOf(*Doc, In.Next());
    if (!list) return;
    auto* items = dynamic_cast<IListDataEdit*>(list);
    const int count = list->GetCount();
    switch (step) {
      case 0: Import(*list, In); break;
      case 1: Undo.Add(list->ClipboardPaste(count ? In.Next() % (count + 1) : 0, Rows(In), nullptr)); break;
      case 2: {
        // "Delete Row": the raise page refuses a set in use.
        if (count == 0) break;
        const int index = In.Next() % count;
        if (RowUsed(*Doc, list, index)) break;
        IUndoPtr undo = list->GetUndo(UndoActionDelete, index, nullptr);
        list->Delete(index);
        Undo.Add(undo);
        list->SetDataChanged(true);
        break;
      }
      case 3: {
        const int index = count ? In.Next() % (count + 1) : 0;
        if (list->Insert(index)) Undo.Add(list->GetUndo(UndoActionInsert, index, nullptr));
        list->SetDataChanged(true);
        break;
      }
      case 4: {
        // "Delete All Data", keeping what the page keeps.
        const TIndexValid valid = [this, list](int Index) { return !RowUsed(*Doc, list, Index); };
        if (In.Next() % 2) {
          Undo.Add(list->GetUndoDeleteAll(true, nullptr, valid));
        } else {
          // The raise page also drops the undo items holding a set that
          // goes (a node's edit holds the set it had).
          Undo.DisposeItem(list->GetObject());
          if (list == Doc->RaiseElevs.get())
            for (int i = count - 1; i >= 0; --i)
              if (valid(i)) Undo.DisposeItem(Doc->RaiseElevs->Record(i));
          list->RemoveAll(valid);
        }
        list->SetDataChanged(true);
        break;
      }
      case 5: {
        // Marked rows deleted (as from a view), with or without undo.
        auto* data = dynamic_cast<IListData*>(list);
        if (!data || count == 0 || list == Doc->RaiseElevs.get()) break;
        TArrayBoolean marked(static_cast<size_t>(count), 0);
        const int pattern = In.Next();
        for (int i = 0; i < count; ++i) marked[static_cast<size_t>(i)] = (pattern >> (i % 8)) & 1;
        if (CountArrayBoolean(marked) == 0) break;
        if (In.Next() % 2) {
          auto undo = std::make_shared<TUndoListData>(true, nullptr, data);
          data->DisposeMarkedData(undo.get(), &Undo, marked);
          Undo.Add(undo);
        } else {
          data->DisposeMarkedData(nullptr, &Undo, marked);
        }
        list->SetDataChanged(true);
        break;
      }
      case 6: Undo.DoUndo(); break;
      case 7: Undo.DoRedo(); break;
      case 8:
        // A new project or an open drops the undo before the old data.
        Undo.Finalise();
        Undo.Enable();
        break;
      case 9: Doc->GenerateDepositionVectors(); break;
      case 10: {
        // A cell typed, with the undo item the grid takes first.
        if (count == 0) break;
        const int record = In.Next() % count + 1;
        const int field = In.Next() % std::max(1, list->FieldCount());
        if (items)
          if (auto* undoData = dynamic_cast<IUndoData*>(items->GetData(record - 1)))
            Undo.Add(undoData->GetUndo(field, nullptr));
        const int value = In.Next();
        list->StringToData(record, field, field >= 3 && field <= 5 ? QString::number(value % 4) : In.Number());
        list->SetDataChanged(true);
        break;
      }
      case 11: {
        // "Audit": nodes closer than the spacing go.
        if (auto* line = dynamic_cast<TListNode3DLine*>(list)) line->Simplify(In.Next() % 40);
        break;
      }
      case 12: SaveAndOpen(); break;
      default: Doc->InitialiseRunVectors(); break;
    }
  }

  // A material, beach profile or side slope added to its set (14) or
  // deleted from it (15) as the data-list page does.
  void SetOfLists(int Step, TBytes& In) {
    const int which = In.Next() % 3;
    IContainerDataList* set = which == 0   ? static_cast<IContainerDataList*>(Doc->Materials.get())
                              : which == 1 ? static_cast<IContainerDataList*>(Doc->Profiles.get())
                                           : static_cast<IContainerDataList*>(Doc->SideSlopes.get());
    if (Step == 14) {
      // A general, sub-aerial or cyclone profile.
      set->AddNew(In.Next() % 3);
      return;
    }
    const int count = set->GetListCount();
    if (count == 0) return;
    const int index = In.Next() % count;
    TObject* list = which == 0   ? static_cast<TObject*>(Doc->Materials->GetDataArray(index))
                    : which == 1 ? static_cast<TObject*>(Doc->Profiles->GetDataArray(index))
                                 : static_cast<TObject*>(Doc->SideSlopes->GetDataArray(index));
    const bool allowed = which == 0   ? Doc->CanRemoveMaterial(static_cast<TMaterial*>(list))
                         : which == 1 ? Doc->CanRemoveBeachProfile(static_cast<TProfileLinear*>(list))
                                      : Doc->CanRemoveVectorSlope(static_cast<TVectorSlope*>(list));
    if (!allowed) return;
    Undo.DisposeItem(list);
    set->Remove(dynamic_cast<IListDataEdit*>(list));
  }

  void Import(IListEdit& List, TBytes& In) {
    static const int actions[] = {ImportActionAppend, ImportActionDeleteWithUndo, ImportActionDeleteWithoutUndo};
    const int action = actions[In.Next() % 3];
    const QByteArray text = Rows(In).toLatin1();
    const QString name = FuzzWriteFile("import.txt", reinterpret_cast<const uint8_t*>(text.constData()),
                                       static_cast<size_t>(text.size()));
    TFileImportText import(name, &List, nullptr);
    try {
      // The form drops the undo that depends on the list first.
      if (action == ImportActionDeleteWithoutUndo) {
        if (auto* raises = dynamic_cast<TListRaiseElev*>(&List); raises && raises->AnyRaiseElevUsed())
          throw EVesk(TListRaiseElev::UsedRaisesText);
        Undo.DisposeItem(List.GetObject());
      }
      TUndoPtr undo = List.ImportData(action, import, nullptr, nullptr, &Undo);
      if (const auto* compound = dynamic_cast<TUndoList*>(undo.get()); undo && (!compound || compound->Count() > 0))
        Undo.Add(undo);
      if (undo) List.SetDataChanged(true);
    } catch (const EVesk& e) {
      // Only sets in use are refused.
      if (e.Message() != TListRaiseElev::UsedRaisesText) FuzzFailure("import raised", e.Message());
      if (!dynamic_cast<TListRaiseElev*>(&List) || !Doc->RaiseElevs->AnyRaiseElevUsed())
        FuzzFailure("an import refused with nothing in use");
    }
  }

  // The document saved to FileName and opened again into a new one.
  std::shared_ptr<TModelDataVeskTD> SavedAndOpened(const QString& FileName) {
    auto results = TFileResult::Create<TFileResultVeskTD>(Doc.get());
    SaveProject(FileName, *Doc, *results, {}, nullptr);
    FileVerifier->Version.Initialise();
    auto again = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
    again->ClearModelData();
    auto againResults = TFileResult::Create<TFileResultVeskTD>(again.get());
    if (!OpenProject(FileName, *again, *againResults, {}, nullptr)) FuzzFailure("a saved project does not open");
    FileVerifier->Version.Initialise();
    return again;
  }

  void SaveAndOpen() {
    auto again = SavedAndOpened(FuzzFileName("project.vsk"));
    Close();
    Doc = std::move(again);
  }

  // The vectors a document holds and the entries of its sequence: the count
  // of each vector list (the lines', the paths', the points') and, for each
  // entry, the list and place of its vector (-1 without one).
  struct TVectors {
    std::vector<int> Counts;
    std::vector<std::pair<int, int>> Entries;
    friend bool operator==(const TVectors&, const TVectors&) = default;
    QString Text() const {
      QString text;
      for (int count : Counts) text += QString::number(count) + QLatin1Char(' ');
      text += QLatin1Char('|');
      for (const auto& [list, record] : Entries) text += QStringLiteral(" %1.%2").arg(list).arg(record);
      return text;
    }
  };
  static TVectors Vectors(TModelDataVeskTD& D) {
    std::vector<TListDepositionVector*> lists = D.DepositionLines->DepositionVectorsArray();
    lists.push_back(D.DepositionPaths->Vectors);
    lists.push_back(D.DepositionNodes->Vectors);
    TVectors vectors;
    for (TListDepositionVector* list : lists) vectors.Counts.push_back(list ? list->Count() : 0);
    TDepositionVectorsList& sequence = *D.DepositionVectorArray->VectorSequence;
    for (int i = 0; i < sequence.Count(); ++i) {
      const TDepositionVector* vector = sequence.Entry(i)->Vector();
      std::pair<int, int> entry{-1, 0};
      for (size_t l = 0; vector && l < lists.size() && entry.first < 0; ++l)
        if (lists[l] && lists[l]->Contains(vector)) entry = {static_cast<int>(l), lists[l]->GetRecordNo(vector)};
      vectors.Entries.push_back(entry);
    }
    return vectors;
  }

  // What an edit leaves is stored as the document will open: saving changes
  // nothing of the document (its vectors and sequence stay as they were);
  // the project opened has the vectors and sequence entries of the one saved
  // (the points' vectors out of date are not stored: their entries come back
  // in their places without them); saved, opened and saved again, it writes
  // the same bytes. The session goes on with its own document.
  void StoredAsOpened() {
    TRunData* const runData = GlobalRunData;
    const QString first = FuzzFileName("stored.vsk"), second = FuzzFileName("stored-again.vsk");
    const TVectors before = Vectors(*Doc);
    const bool pointsStored = Doc->DepositionNodes->VectorsStored();
    std::shared_ptr<TModelDataVeskTD> again = SavedAndOpened(first);
    if (!(Vectors(*Doc) == before))
      FuzzFailure("saving changed the document's vectors or sequence",
                  before.Text() + QStringLiteral(" before, ") + Vectors(*Doc).Text() + QStringLiteral(" after"));
    TVectors expected = before;
    if (!pointsStored) {
      const int points = static_cast<int>(expected.Counts.size()) - 1;
      expected.Counts.back() = 0;
      for (auto& entry : expected.Entries)
        if (entry.first == points) entry = {-1, 0};
    }
    if (!(Vectors(*again) == expected))
      FuzzFailure("the project opened has other vectors or sequence entries than the one saved",
                  expected.Text() + QStringLiteral(" saved, ") + Vectors(*again).Text() + QStringLiteral(" opened"));
    // Vectors out of date are made again before the next run in the
    // document opened as in the one saved, and only there.
    const auto outOfDate = [](TModelDataVeskTD& D) {
      QString lists;
      for (int l = 0; l < D.DepositionLines->Count(); ++l)
        lists += D.DepositionLines->Line(l)->VectorDataChanged() ? QLatin1Char('1') : QLatin1Char('0');
      lists += D.DepositionPaths->VectorDataChanged() ? QLatin1Char('1') : QLatin1Char('0');
      // Without points there is nothing to make either way.
      const bool points = D.DepositionNodes->Count() > 0 && D.DepositionNodes->VectorDataChanged();
      lists += points ? QLatin1Char('1') : QLatin1Char('0');
      return lists;
    };
    if (outOfDate(*Doc) != outOfDate(*again))
      FuzzFailure("the vectors out of date are others once saved and opened",
                  outOfDate(*Doc) + QStringLiteral(" before, ") + outOfDate(*again) + QStringLiteral(" after"));
    auto results = TFileResult::Create<TFileResultVeskTD>(again.get());
    SaveProject(second, *again, *results, {}, nullptr);
    FileVerifier->Version.Initialise();
    again->ClearModelData();
    again.reset();
    GlobalRunData = runData;
    const QByteArray stored = FuzzReadFile(first), storedAgain = FuzzReadFile(second);
    if (stored == storedAgain) return;
    qsizetype at = 0;
    while (at < stored.size() && at < storedAgain.size() && stored[at] == storedAgain[at]) ++at;
    FuzzFailure("a project saved, opened and saved again is not the same",
                QStringLiteral("%1 and %2 bytes, first difference at %3").arg(stored.size()).arg(storedAgain.size()).arg(at));
  }

  // The links every step leaves sound, and every cell as a grid shows it.
  void Check() {
    const TListRaiseElev& raises = *Doc->RaiseElevs;
    const auto held = [&raises](const TRaiseElev* RaiseElev) {
      return !RaiseElev || raises.IndexOf(RaiseElev) >= 0;
    };
    const auto material = [this](const TMaterial* Material) {
      return !Material || Doc->Materials->HasList(Material);
    };
    const auto slope = [this](const TVectorSlope* Slope) { return !Slope || Doc->SideSlopes->HasList(Slope); };
    const auto node = [&](const TDepositionNodeLine* Node) {
      if (!held(Node->RaiseElev())) FuzzFailure("a node names a raise set the table does not hold");
      if (!material(Node->Material)) FuzzFailure("a node names a material the document does not hold");
      if (!slope(Node->VectorSlope())) FuzzFailure("a node names a side slope the document does not hold");
    };
    const auto vector = [&](const TDepositionVector& Vector) {
      const TRaiseElev* raise = Vector.RaiseElev;
      if (!held(raise) && !raise->Interpolated) FuzzFailure("a vector names a raise set the table does not hold");
      if (!material(Vector.Material())) FuzzFailure("a vector names a material the document does not hold");
      if (const auto* sloped = dynamic_cast<const TDepositionVectorSlope*>(&Vector);
          sloped && !slope(sloped->uVectorSlope()))
        FuzzFailure("a vector names a side slope the document does not hold");
    };
    const auto vectors = [&](const TListDepositionVector* Vectors) {
      for (int i = 0; Vectors && i < Vectors->Count(); ++i) vector(*Vectors->Vector(i));
    };
    for (int l = 0; l < Doc->DepositionLines->Count(); ++l) {
      TDepositionLine& line = *Doc->DepositionLines->Line(l);
      for (int i = 0; i < line.Count(); ++i) node(line.Node(i));
      vectors(line.DepositionVectors);
      for (int e = 0; line.EdgeList && e < line.EdgeList->Count(); ++e) {
        for (int k = 0; k < 2; ++k)
          if (line.IndexOf(line.EdgeList->EdgeAt(e)->GetDepositionNode(k)) < 0)
            FuzzFailure("an edge joins a node the line does not hold");
        for (const auto& corner : line.EdgeList->EdgeAt(e)->Corner)
          if (corner) {
            if (!held(corner->DepositionVector.RaiseElev)) FuzzFailure("a corner names a raise set the table does not hold");
            if (!slope(corner->DepositionVector.SideSlope)) FuzzFailure("a corner names a side slope the document does not hold");
          }
      }
    }
    for (int p = 0; p < Doc->DepositionPaths->Count(); ++p) {
      if (!held(Doc->DepositionPaths->Path(p)->RaiseElev)) FuzzFailure("a path names a raise set the table does not hold");
      if (!material(Doc->DepositionPaths->Path(p)->Material))
        FuzzFailure("a path names a material the document does not hold");
    }
    for (int m = 0; m < Doc->Materials->Count(); ++m)
      for (const TProfileLinear* profile : {Doc->Materials->GetDataArray(m)->CycloneProfile(),
                                            Doc->Materials->GetDataArray(m)->SubAerialProfile(),
                                            Doc->Materials->GetDataArray(m)->SubAqueousProfile()})
        if (profile && !Doc->Profiles->HasList(profile))
          FuzzFailure("a material names a beach profile the document does not hold");
    vectors(Doc->DepositionPaths->Vectors);
    for (int i = 0; i < Doc->DepositionNodes->Count(); ++i) node(Doc->DepositionNodes->Point(i));
    vectors(Doc->DepositionNodes->Vectors);
    for (int which = 0; which < ListCount; ++which)
      if (IListEdit* list = ListOf(*Doc, which))
        for (int record = 1; record <= list->GetCount(); ++record)
          for (int field = 0; field < list->FieldCount(); ++field) (void)list->DataToString(record, field);
  }

  std::shared_ptr<TModelDataVeskTD> Doc;
  TUndoRedo Undo;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFileStream::SyncOnClose = false;
  TBytes in(Data, Size);
  TSession session(NewProject());
  session.StoredAsOpened();
  for (int steps = 0; steps < 48 && !in.Done(); ++steps) session.Step(in);
  return 0;
}
