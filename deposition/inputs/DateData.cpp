/*
 * Copies, stores and measures dated points. The list finds its bounds in one walk along its linked
 * points and appends through the base list.
 */
#include "deposition/inputs/DateData.h"

#include <algorithm>

#include "render/RenderOptions.h"

void TDateData::AssignTo(IData* AData) {
  TDataVisual::AssignTo(AData);
  if (auto* other = dynamic_cast<TDateData*>(AData)) {
    other->Date = Date;
    other->Data = Data;
  }
}

void TDateData::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  (void)Version;
  ::StreamValue(Action, Stream, Date);
  ::StreamValue(Action, Stream, Data);
}

// A list that still has a buffer makes a GL call here, so its context must be current then.
TListDate::~TListDate() { glBuffersDestroy(); }

std::unique_ptr<TRenderOptions> TListDate::CreatePaintOptions() { return std::make_unique<TRenderOptions>(); }

TLocationLimits TListDate::CoOrdLimits(int Index) {
  (void)Index;
  TLocationLimits limits = TLocationLimits::Zero();
  const TDateData* point = BaseData();
  if (!point) return limits;
  // Starting from the first point keeps 0 out of the range: dates 10 and 12 give x 10 to 12.
  limits.Minimum = limits.Maximum = TCoOrd(point->Date, point->Data, 0);
  for (point = point->Next(); point; point = point->Next()) {
    limits.Minimum.x = std::min(limits.Minimum.x, point->Date);
    limits.Maximum.x = std::max(limits.Maximum.x, point->Date);
    limits.Minimum.y = std::min(limits.Minimum.y, point->Data);
    limits.Maximum.y = std::max(limits.Maximum.y, point->Data);
  }
  return limits;
}

TDateData* TListDate::Add(TDateTime Date, double Data) {
  auto point = std::make_unique<TDateData>(Date, Data);
  // Taken before the move, which empties point.
  TDateData* added = point.get();
  TListData::Add(std::move(point));
  return added;
}
