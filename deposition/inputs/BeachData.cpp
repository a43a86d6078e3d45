/*
 * Keeps and stores the records of where the zones of a beach begin and end. A new record starts as
 * NaN throughout and is filled by whoever lays the beach; just part of it is stored or assigned.
 * The zone container owns its records on the heap and hands out plain pointers, which last until
 * SetCount, Clear or a read replaces the records.
 */
#include "deposition/inputs/BeachData.h"

#include <limits>

#include "core/Exceptions.h"

namespace BeachDataStore {
constexpr TFileVersion kBeachDataStored = TFileVersion::Create(1, 9);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace BeachDataStore

void TBeachData::Initialise() {
  ProfileType = btNone;
  StartChainage = EndChainage = StartElevation = EndElevation = BeachDataStore::kNaN;
}

void TBeachData::Assign(const TBeachData* Source) {
  // StartChainage and EndElevation keep the target's own values, so Length and Fall afterwards mix
  // copied and old ends.
  if (!Source) return;
  ProfileType = Source->ProfileType;
  EndChainage = Source->EndChainage;
  StartElevation = Source->StartElevation;
}

void TBeachData::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  // Nothing is read or written below 1.9, and the record keeps its values.
  if (Version < BeachDataStore::kBeachDataStored) return;
  if (Action == rwWrite) {
    Stream.WriteValue(ProfileType);
    Stream.WriteValue(EndChainage);
    Stream.WriteValue(StartElevation);
  } else if (Action == rwRead) {
    const auto type = Stream.ReadAs<uint8_t>();
    if (type > btGeneral)
      throw EReadError(QStringLiteral("The stored beach zone %1 is not known.").arg(type));
    const auto endChainage = Stream.ReadAs<double>();
    const auto startElevation = Stream.ReadAs<double>();
    // The fields are set after all three reads have succeeded, so a refused zone or a short stream
    // leaves the record unchanged.
    ProfileType = static_cast<TProfileType>(type);
    EndChainage = endChainage;
    StartElevation = startElevation;
  }
}

TComplexBeachData::TComplexBeachData(int ACount) {
  if (ACount > 0) SetCount(ACount);
}

void TComplexBeachData::SetCount(int ACount) {
  BeachData.clear();
  for (int i = 0; i < ACount; ++i) BeachData.push_back(std::make_unique<TBeachData>());
}

void TComplexBeachData::Initialise() {
  for (auto& data : BeachData)
    if (data) data->Initialise();
}

TBeachData* TComplexBeachData::GetBeachData(TProfileType ProfileType) const {
  // Empty entries are passed over, and with two records of the same zone the earlier one wins.
  for (const auto& data : BeachData)
    if (data && data->ProfileType == ProfileType) return data.get();
  return nullptr;
}

// The vector may reallocate as it grows, but the records do not move, so pointers from earlier
// calls stay good.
TBeachData* TComplexBeachData::Add() { return BeachData.emplace_back(std::make_unique<TBeachData>()).get(); }

void TComplexBeachData::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (Version < BeachDataStore::kBeachDataStored) return;
  if (Action == rwWrite) {
    Stream.WriteValue(static_cast<int32_t>(BeachData.size()));
    for (const auto& data : BeachData) {
      Stream.WriteValue(static_cast<uint8_t>(data ? 1 : 0));
      if (data) data->StreamData(Action, Version, Stream);
    }
    return;
  }
  if (Action != rwRead) return;
  const auto count = Stream.ReadAs<int32_t>();
  // The count comes from the file, so it is checked before it sizes the allocation. An entry takes
  // at least its presence byte, hence the 1.
  CheckStoredCount(Stream, count, 1, QStringLiteral("beach zone"));
  std::vector<std::unique_ptr<TBeachData>> read;
  read.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const auto present = Stream.ReadAs<uint8_t>();
    if (present > 1)
      throw EReadError(QStringLiteral("The stored presence flag %1 of a beach zone is not valid.").arg(present));
    if (present == 0) {
      read.emplace_back();
      continue;
    }
    auto data = std::make_unique<TBeachData>();
    data->StreamData(Action, Version, Stream);
    read.push_back(std::move(data));
  }
  // The old records are released here, once everything has been read; a failed read keeps them.
  BeachData = std::move(read);
}
