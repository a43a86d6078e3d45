#include "render/ListDataVisual.h"

#include <cmath>
#include <limits>

#include "core/Parallel.h"
#include "core/PlanPointIndex.h"
#include "core/Snap.h"
#include "core/ValueListStrings.h"

// The items as the plan index saw them: positions in the index are list
// positions at build time. The index is out of date once the list has
// another count or other end items; every other change reaches it through
// glSetData, glResetData or ClosestIndexReset. Holding the items themselves
// means that a reorder the index missed can at worst change which of two
// equally near items answers, never answer an item the list no longer has.
// A rebuild reuses the memory of the last one.
struct TListDataVisual::TClosestIndex {
  TPlanPointIndex Index;
  std::vector<TDataVisual*> Items;
  std::vector<double> X, Y;
  int Count = 0;
  const TData* Base = nullptr;
  const TData* Final = nullptr;
  bool Stale = true;
};

TListDataVisual::TListDataVisual() { AutoDestroyData = true; }

TListDataVisual::~TListDataVisual() = default;

// ---------------------------------------------------------------------------
// Paint options

TRenderOptions* TListDataVisual::PaintOptions() {
  // Made here rather than in the constructor, where the descendant's
  // CreatePaintOptions would not be called.
  if (!FPaintOptionsMade) {
    FPaintOptionsMade = true;
    FPaintOptions = CreatePaintOptions();
    HandItemOptions(FPaintOptions.get());
  }
  return FPaintOptions.get();
}

void TListDataVisual::SetPaintOptions(std::unique_ptr<TRenderOptions> Value) {
  if (FPaintOptionsMade && Value.get() == FPaintOptions.get()) {
    (void)Value.release();  // the list's own object, handed in again
    return;
  }
  HandItemOptions(Value.get());
  FPaintOptions = std::move(Value);
  FPaintOptionsMade = true;
}

// An item entering takes the list's present options. Where the list holds
// only the items entering, handing the options to all of them changes no
// other item's answer (after ReplacePaintOptions the items already in the
// list keep the options they had).
void TListDataVisual::DataEntered(TData* Data) {
  TRenderOptions* options = PaintOptions();
  if (Count() == 1 && Items(0) == Data)
    HandItemOptions(options);
  else if (TDataVisual* item = Data->DataVisual())
    item->SetPaintOptions(options);
  ClosestIndexReset();
}

void TListDataVisual::DataEnteredRange(int First, int Last) {
  TRenderOptions* options = PaintOptions();
  if (First == 0 && Last == Count()) {
    HandItemOptions(options);
  } else {
    ParallelForChunks(First, Last, [&](int64_t Begin, int64_t End) {
      for (int64_t i = Begin; i < End; ++i)
        if (TDataVisual* item = Items(static_cast<int>(i))->DataVisual(); item && item->PaintOptions() != options)
          item->SetPaintOptions(options);
    });
  }
  ClosestIndexReset();
}

const TPen& TListDataVisual::Pen() {
  static const TPen noPen;
  const TRenderOptions* options = PaintOptions();
  if (!options) return noPen;
  return GraphicActive ? options->ActivePen : options->Pen;
}

TColor TListDataVisual::GetColour() const {
  const TRenderOptions* options = const_cast<TListDataVisual*>(this)->PaintOptions();
  return options ? options->Pen.Color : clBlack;
}

void TListDataVisual::SetColour(TColor Value) {
  if (TRenderOptions* options = PaintOptions()) options->Pen.Color = Value;
}

// ---------------------------------------------------------------------------
// Items

TDataVisual* TListDataVisual::BaseData() const {
  TData* data = TListData::BaseData();
  return data ? &dynamic_cast<TDataVisual&>(*data) : nullptr;
}

TDataVisual* TListDataVisual::FinalData() const { return dynamic_cast<TDataVisual*>(TListData::FinalData()); }

std::array<double, 2> TListDataVisual::DataValueRange(int Index) {
  std::array<double, 2> range{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (int i = 0; i < Count(); ++i) {
    const double value = Items(i)->GetDataValue(Index);
    range[0] = range[0] < value ? range[0] : value;
    range[1] = range[1] > value ? range[1] : value;
  }
  return range;
}

TLocationLimits TListDataVisual::CoOrdLimits(int) {
  return TLocationLimits::Create(TCoOrd(0, 0, 0), TCoOrd(100, 100, 0));
}

void TListDataVisual::AssignTo(TListData& DataList) {
  TListData::AssignTo(DataList);
  // The target's drawing follows its new items once it has buffers to fill.
  if (auto* visual = dynamic_cast<TListDataVisual*>(&DataList)) visual->glResetData();
}

void TListDataVisual::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream,
                                 const IUpdateUIPtr& UpdateUI) {
  TListData::StreamData(Action, Version, Stream, UpdateUI);
  if (Version < TFileVersion::Create(1, 2)) return;
  StreamValue(Action, Stream, FVisible);
  StreamValue(Action, Stream, GraphicActive);
}

void TListDataVisual::ExportDXF(TDXF& DXF) {
  if (!FVisible) return;
  for (TDataVisual* item = BaseData(); item; item = item->Next()) item->ExportDXF(DXF);
}

// ---------------------------------------------------------------------------
// Nearest items

void TListDataVisual::ClosestIndexReset() {
  if (FClosestIndex) FClosestIndex->Stale = true;
}

const TListDataVisual::TClosestIndex* TListDataVisual::ClosestIndex() {
  const auto current = [this] {
    return FClosestIndex && !FClosestIndex->Stale && FClosestIndex->Count == Count() &&
           FClosestIndex->Base == TListData::BaseData() && FClosestIndex->Final == TListData::FinalData();
  };
  {
    const std::lock_guard<std::mutex> lock(FClosestIndexLock);
    if (Count() < ClosestIndexMinCount) {
      FClosestIndex.reset();
      return nullptr;
    }
    if (current()) return FClosestIndex.get();
  }
  // Built with no lock held, then published: the build runs a parallel loop,
  // whose workers may take up iterations of the caller's own loop that ask
  // for the index too.
  auto built = std::make_unique<TClosestIndex>();
  TClosestIndex& index = *built;
  const auto count = static_cast<size_t>(Count());
  index.Items.assign(count, nullptr);
  index.X.assign(count, std::numeric_limits<double>::quiet_NaN());
  index.Y.assign(count, std::numeric_limits<double>::quiet_NaN());
  // Locations are read in parallel, as the other loops over nodes do: each
  // step writes only its own entries.
  ParallelFor(0, static_cast<int64_t>(count), [&](int64_t i) {
    auto* item = dynamic_cast<TDataVisual*>(Items(static_cast<int>(i)));
    index.Items[static_cast<size_t>(i)] = item;
    if (!item) return;  // not drawable: never nearest
    const TCoOrd coOrd = item->GetCoOrd();
    index.X[static_cast<size_t>(i)] = coOrd.x;
    index.Y[static_cast<size_t>(i)] = coOrd.y;
  });
  index.Index.Build(index.X, index.Y);
  index.Count = Count();
  index.Base = TListData::BaseData();
  index.Final = TListData::FinalData();
  index.Stale = false;
  const std::lock_guard<std::mutex> lock(FClosestIndexLock);
  // One built meanwhile by another thread serves; ours is dropped.
  if (!current()) FClosestIndex = std::move(built);
  return FClosestIndex.get();
}

IDataCoOrd* TListDataVisual::GetClosest(const TCoOrd& CoOrd) {
  if (ClosestByCoOrd())
    if (const TClosestIndex* index = ClosestIndex()) {
      const TPlanPointIndex::TNearest nearest = index->Index.Nearest(CoOrd.x, CoOrd.y);
      return nearest.Index < 0 ? nullptr : index->Items[static_cast<size_t>(nearest.Index)];
    }
  double best = std::numeric_limits<double>::infinity();
  TDataVisual* result = nullptr;
  for (TData* data = TListData::BaseData(); data; data = data->Next()) {
    auto* item = dynamic_cast<TDataVisual*>(data);
    if (!item) continue;
    const double distance = item->Dist2DSqr(CoOrd);
    if (best > distance) {
      best = distance;
      result = item;
    }
  }
  return result;
}

TListDataVisual::TPlanNearest TListDataVisual::PlanNearest(const TCoOrd& CoOrd) {
  TPlanNearest result;
  if (const TClosestIndex* index = ClosestIndex()) {
    const TPlanPointIndex::TNearest nearest = index->Index.Nearest(CoOrd.x, CoOrd.y);
    result.Index = nearest.Index;
    result.DistSqr = nearest.DistSqr;
    return result;
  }
  float best = std::numeric_limits<float>::infinity();
  int i = 0;
  for (TData* data = TListData::BaseData(); data; data = data->Next(), ++i) {
    auto* item = dynamic_cast<TDataVisual*>(data);
    if (!item) continue;
    const TCoOrd coOrd = item->GetCoOrd();
    const auto distance = static_cast<float>(PlanDistSqr(coOrd.x, coOrd.y, CoOrd.x, CoOrd.y));
    if (distance < best) {
      best = distance;
      result.Index = i;
      result.DistSqr = distance;
    }
  }
  return result;
}

TDataVisual* TListDataVisual::PlanGetClosest(const TCoOrd& CoOrd) {
  if (!HasData()) return nullptr;
  const TPlanNearest nearest = PlanNearest(CoOrd);
  // Without any usable location the walk from the first item keeps it.
  if (nearest.Index < 0) return BaseData();
  if (FClosestIndex) return FClosestIndex->Items[static_cast<size_t>(nearest.Index)];
  return dynamic_cast<TDataVisual*>(Items(nearest.Index));
}

float TListDataVisual::ClosestDistance(const TCoOrd& CoOrd) {
  if (!HasData()) return std::numeric_limits<float>::infinity();
  const TPlanNearest nearest = PlanNearest(CoOrd);
  // A list of items without usable locations is no candidate at all.
  if (nearest.Index < 0) return std::numeric_limits<float>::quiet_NaN();
  return std::sqrt(nearest.DistSqr);
}

TClosestData TListDataVisual::GetClosestSnap(const TCoOrd& CoOrd, TSnapData* Snap) {
  if (Snap && Snap->Active) return TClosestData::Create(CoOrd, GetClosest(CoOrd));
  return TClosestData::Create(CoOrd, nullptr);
}

TPointsArray TListDataVisual::GetConnectedPoints() { return {}; }

TWhichSide TListDataVisual::GetSide(const TCoOrd&) { return wsNone; }

// ---------------------------------------------------------------------------
// Graphics life cycle and mouse editing hooks

void TListDataVisual::glSetData() { ClosestIndexReset(); }

void TListDataVisual::glStructuresCreate() {
  SetShader();
  glBuffersCreate();
}

void TListDataVisual::InitialiseGraphics() {
  if (!Shader) glStructuresCreate();
  glSetData();
}

void TListDataVisual::glResetData() {
  ClosestIndexReset();
  if (GraphicsInitialised()) glSetData();
}

void TListDataVisual::Render(const TGLUniforms&) {}

void TListDataVisual::glAddClick(const TCoOrd&) { SetDataChanged(true); }

std::vector<TData*> TListDataVisual::glAddData() { return {}; }

void TListDataVisual::glAddMove() {}

std::vector<TData*> TListDataVisual::glDragData(TDataVisual* Data) {
  if (!Data) return {};
  return {Data};
}

std::vector<TData*> TListDataVisual::glInsertData(TDataVisual*) { return {}; }

TUndoPtr TListDataVisual::glRemove() {
  SetDataChanged(true);
  return nullptr;
}

// ---------------------------------------------------------------------------
// Axis labels and property lines

QString TListDataVisual::alLabel(int) { return QString(); }

TGLMargins TListDataVisual::alOffset(int Axis) {
  if (Axis == 1) return TGLMargins::Create(0, 0, 2, 0);
  if (Axis == 2) return TGLMargins::Create(2, 0, 0, 0);
  return TGLMargins::Create(0, 0, 0, 0);
}

void TListDataVisual::SetProperties(TValueListStrings& Editor) {
  const QString descriptor = Descriptor();
  Editor.AddHeading(descriptor + QStringLiteral(" Properties"));
  Editor.AddPickList(descriptor + QStringLiteral(" Visible"), BoolToStr(FVisible),
                     {QStringLiteral("True"), QStringLiteral("False")});
  if (TRenderOptions* options = PaintOptions()) options->SetPropertyEditorData(descriptor, &Editor);
}

void TListDataVisual::GetProperties(TValueListStrings& Editor) {
  const QString descriptor = Descriptor();
  const int row = Editor.IndexOfKey(descriptor + QStringLiteral(" Visible"));
  if (row >= 0) FVisible = StrToBool(Editor.Value(row));
  if (TRenderOptions* options = PaintOptions()) options->GetPropertyEditorData(descriptor, &Editor);
}

// ---------------------------------------------------------------------------
// Columns of the extension grids

IListGridExtend* TListDataVisual::FindExtensionGrid(int Col, int& LocalCol) const {
  int col = Col - TListData::FieldCount();
  if (col < 0) return nullptr;
  for (IListGridExtend* grid : ListExtend()) {
    if (!grid->GetGridDataActive()) continue;
    const int count = grid->FieldCount();
    if (col < count) {
      LocalCol = col;
      return grid;
    }
    col -= count;
  }
  return nullptr;
}

QStringList TListDataVisual::DataHeadings() const {
  QStringList headings = FieldHeadings();
  for (IListGridExtend* grid : ListExtend())
    if (grid->GetGridDataActive()) headings += grid->DataHeadings();
  return headings;
}

QString TListDataVisual::GetDataHeading(int Col) const {
  if (Col < FieldCount()) return GetColHeading(Col);
  int local = 0;
  if (IListGridExtend* grid = FindExtensionGrid(Col, local)) return grid->GetDataHeading(local);
  return QString();
}

int TListDataVisualEdit::FieldCount() const {
  int count = TListData::FieldCount();
  for (IListGridExtend* grid : ListExtend())
    if (grid->GetGridDataActive()) count += grid->FieldCount();
  return count;
}

QString TListDataVisualEdit::DataToString(int Record, int Col) {
  if (Col < TListData::FieldCount()) return FieldToString(Record, Col);
  if (ListExtend().empty()) return QString();
  int local = 0;
  if (IListGridExtend* grid = FindExtensionGrid(Col, local)) return grid->DataToString(Record, local);
  return QStringLiteral("No List");
}

void TListDataVisualEdit::StringToData(int Record, int Col, const QString& Text) {
  if (Col < TListData::FieldCount()) {
    StringToField(Record, Col, Text);
    return;
  }
  int local = 0;
  if (IListGridExtend* grid = FindExtensionGrid(Col, local)) grid->StringToData(Record, local, Text);
}
