/*
 * Carries local-grid coordinates onto the projection's grid and streams the settings that do it. A
 * coordinate first has the translation taken off and is then turned about the rotation's origin; a
 * TUTM built here calls back into that path, so it follows later changes to either. Setting the
 * name builds the projection at once from the type and zone held at that moment, so those two come
 * first. Reading a stream instead defers the build to the first use. Reading and writing share one
 * routine per class, so the order of its statements is the file format.
 */
#include "exchange/MapProjectionData.h"

#include <cmath>
#include <limits>

#include "core/Exceptions.h"
#include "exchange/UTM.h"

namespace {

constexpr TFileVersion FirstVersion = TFileVersion::Create(1, 19);

template <class TEnum>
void StreamEnum(TModeRW Action, TStream& Stream, TEnum& Value, TEnum Last, const char* What) {
  StreamValue(Action, Stream, Value);
  // The check follows the read, so Value already holds the bad number when this throws. Compared
  // as unsigned bytes, one upper limit is enough.
  if (Action == rwRead && static_cast<uint8_t>(Value) > static_cast<uint8_t>(Last))
    throw EReadError(QStringLiteral("The map projection data is corrupt: %1 %2 is not known.")
                         .arg(QLatin1String(What))
                         .arg(static_cast<int>(Value)));
}

}  // namespace

bool TRotation::Active() const { return FActive && std::fabs(Angle) > 1e-12; }

TCoOrd TRotation::Rotate(const TCoOrd& CoOrd) const {
  if (!Active()) return CoOrd;
  // With Origin (100, 50) and half a turn, the point (110, 50) has the offset (10, 0), which turns
  // to (-10, 0) and lands on (90, 50).
  const TCoOrd offset(CoOrd.x - Origin.x, CoOrd.y - Origin.y, CoOrd.z);
  const TCoOrd turned = offset.Rotate(Direction, Angle);
  return TCoOrd(turned.x + Origin.x, turned.y + Origin.y, CoOrd.z);
}

void TRotation::StreamData(TModeRW Action, TFileVersion, TStream& Stream) {
  StreamValue(Action, Stream, FActive);
  StreamEnum(Action, Stream, Direction, adAntiClockwise, "rotation direction");
  StreamValue(Action, Stream, Angle);
  StreamValue(Action, Stream, Origin.x);
  StreamValue(Action, Stream, Origin.y);
}

TCoOrd TTranslation::Translate(const TCoOrd& CoOrd) const {
  if (!Active) return CoOrd;
  return TCoOrd(CoOrd.x - x, CoOrd.y - y, CoOrd.z - z);
}

void TTranslation::StreamData(TModeRW Action, TFileVersion, TStream& Stream) {
  // The flag takes eight bytes: the flag, then seven bytes ignored on reading.
  uint8_t flag[8] = {};
  if (Action == rwWrite) {
    // The other seven bytes go out as zeros from the initializer.
    flag[0] = Active ? 1 : 0;
    Stream.WriteBuffer(flag, sizeof flag);
  } else {
    Stream.ReadBuffer(flag, sizeof flag);
    Active = flag[0] != 0;
  }
  StreamValue(Action, Stream, x);
  StreamValue(Action, Stream, y);
  StreamValue(Action, Stream, z);
}

TProjectionData::TProjectionData(TGetProjectionParams AGetProjectionParams)
    : Rotation(std::make_shared<TRotation>()),
      Translation(std::make_shared<TTranslation>()),
      GetProjectionParams(std::move(AGetProjectionParams)) {}

TProjectionParameters TProjectionData::ProjectionParams() const {
  if (!GetProjectionParams) return {0, std::numeric_limits<double>::infinity()};
  return GetProjectionParams(FProjectionName);
}

TCoOrd TProjectionData::TranslateCoOrd(const TCoOrd& CoOrd) const {
  return Rotation->Rotate(Translation->Translate(CoOrd));
}

void TProjectionData::SetProjectionName(const QString& Value) {
  FProjectionName = Value;
  // Emptied before the lookup, which may raise: the old projection, or a build still waiting, must
  // not outlive the old name.
  Projection.reset();
  if (ProjectionType != mptUTM) return;
  // The projection keeps this object's transform; the model document owns
  // both, so the projection never outlives it in use.
  auto utm = std::make_shared<TUTM>([this](const TCoOrd& c) { return TranslateCoOrd(c); }, ProjectionParams());
  utm->SetZone(Zone);
  Projection = std::move(utm);
}

void TProjectionData::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (Version < FirstVersion) return;
  Rotation->StreamData(Action, Version, Stream);
  Translation->StreamData(Action, Version, Stream);
  StreamEnum(Action, Stream, ProjectionType, mptPolar, "projection type");
  if (ProjectionType == mptUTM) {
    StreamValue(Action, Stream, Zone);
    // For UTM the type is stored a second time after the zone; on reading, this second value is
    // the one that stays.
    StreamEnum(Action, Stream, ProjectionType, mptPolar, "projection type");
    uint8_t padding[3] = {};
    if (Action == rwWrite)
      Stream.WriteBuffer(padding, sizeof padding);
    else
      Stream.ReadBuffer(padding, sizeof padding);
  }
  StreamString(Action, Version, Stream, FProjectionName);
  // The build reads type, zone and name when it runs, not now, so changes made before the first
  // use count.
  if (Action == rwRead) {
    // What was read converts coordinates once the projection is first used.
    Projection.Defer([this]() -> IMapProjectionPtr {
      // Builds the projection into a fresh holder; a failure raises to
      // TLazyMapProjection, which keeps the reason.
      if (ProjectionType != mptUTM) return nullptr;
      auto utm = std::make_shared<TUTM>([this](const TCoOrd& c) { return TranslateCoOrd(c); }, ProjectionParams());
      utm->SetZone(Zone);
      return utm;
    });
  }
}
