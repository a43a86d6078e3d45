// The stored records of the deposition inputs read from any bytes: the first
// byte picks the record (beach profile, beach zone, zones of a beach run,
// a material's zone slots, the beach-profile array, a material, the
// material collection, a list of dated values, an embankment, a cyclone
// embankment, an embankment's fill stages, the array of embankment fill
// stages, a side-slope template, the array of templates, a raise elevation
// table, one raise record, a record's elevation bands), the second the file
// version 1.0 to 1.27, the rest is the record. Slots and materials resolve against a profile array of a
// general, a sub-aerial and a cyclone profile. Checks: a memory stream and
// a file stream with a tiny buffer read the same; what was read, written
// and read again writes the same bytes.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Stream.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/BeachData.h"
#include "deposition/inputs/ComplexProfile.h"
#include "deposition/inputs/DateData.h"
#include "deposition/inputs/EmbankmentCyclone.h"
#include "deposition/inputs/FillEmbankment.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ElevationsMinMax.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "fuzz/FuzzRecordTable.h"

namespace {

std::unique_ptr<TArrayBeachProfile> Profiles() {
  auto profiles = std::make_unique<TArrayBeachProfile>();
  for (int type : {bplGeneral, bplSubAerial, bplCyclone}) profiles->AddNew(type);
  return profiles;
}

ISurfacePtr NewSurface() { return std::make_shared<TSurface>(); }

const std::vector<TFuzzRecordRoundTrip>& Records() {
  static const std::vector<TFuzzRecordRoundTrip> records = {
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TProfileLinear profile;
        profile.StreamData(rwRead, Version, In, nullptr);
        profile.StreamData(rwWrite, CurrentFileVersion(), Out, nullptr);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TBeachData zone;
        zone.StreamData(rwRead, Version, In);
        zone.StreamData(rwWrite, CurrentFileVersion(), Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TComplexBeachData zones;
        zones.StreamData(rwRead, Version, In);
        zones.StreamData(rwWrite, CurrentFileVersion(), Out);
      },
      [](TStream& In, TFileVersion, TStream& Out) {
        const auto profiles = Profiles();
        TComplexBeachProfile beach(profiles.get());
        beach.StreamData(rwRead, In);
        beach.StreamData(rwWrite, Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TArrayBeachProfile profiles;
        profiles.StreamData(rwRead, Version, In, nullptr);
        profiles.StreamData(rwWrite, CurrentFileVersion(), Out, nullptr);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        const auto profiles = Profiles();
        TMaterial material(profiles.get());
        material.StreamData(rwRead, Version, In, nullptr);
        material.StreamData(rwWrite, CurrentFileVersion(), Out, nullptr);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        const auto profiles = Profiles();
        TArrayMaterial materials(profiles.get());
        materials.StreamData(rwRead, Version, In, nullptr);
        materials.StreamData(rwWrite, CurrentFileVersion(), Out, nullptr);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TListDate dates;
        dates.StreamData(rwRead, Version, In, nullptr);
        dates.StreamData(rwWrite, CurrentFileVersion(), Out, nullptr);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TEmbankment embankment(NewSurface);
        embankment.StreamData(rwRead, Version, In, nullptr);
        embankment.StreamData(rwWrite, CurrentFileVersion(), Out, nullptr);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TEmbankmentCyclone embankment(NewSurface);
        embankment.StreamData(rwRead, Version, In, nullptr);
        embankment.StreamData(rwWrite, CurrentFileVersion(), Out, nullptr);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TListFillEmbankment stages;
        stages.StreamData(rwRead, Version, In, nullptr);
        stages.StreamData(rwWrite, CurrentFileVersion(), Out, nullptr);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TArrayEmbankmentFill embankments;
        embankments.StreamData(rwRead, Version, In, nullptr);
        embankments.StreamData(rwWrite, CurrentFileVersion(), Out, nullptr);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TVectorSlope slope;
        slope.StreamData(rwRead, Version, In, nullptr);
        slope.StreamData(rwWrite, CurrentFileVersion(), Out, nullptr);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TVectorSlopeArray slopes;
        slopes.StreamData(rwRead, Version, In, nullptr);
        slopes.StreamData(rwWrite, CurrentFileVersion(), Out, nullptr);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TListRaiseElev table;
        table.StreamData(rwRead, Version, In, nullptr);
        table.StreamData(rwWrite, CurrentFileVersion(), Out, nullptr);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TRaiseElev record;
        record.StreamData(rwRead, Version, In);
        record.StreamData(rwWrite, CurrentFileVersion(), Out);
      },
      [](TStream& In, TFileVersion, TStream& Out) {
        TElevationsMinMax bands;
        bands.StreamData(rwRead, In);
        bands.StreamData(rwWrite, Out);
      },
  };
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return FuzzRecordTable(Records(), "inputs.bin", Data, Size);
}
