// The stored records of the raise results read from any bytes: the first
// byte picks the record (the result number formats, the ponds of a raise, the
// pond lists of the sequences, one raise, the raise block at the end of a
// result file, the graph's paint options), the second the file version 1.0
// to 1.27, the rest is the record. Raises resolve their vector fills against
// a model of two scheduled materials; the raise block is recomputed after
// reading, as a loaded result file is. Checks: a memory stream and a file
// stream with a tiny buffer read the same; what was read, written and read
// again writes the same bytes.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/SpecialFolders.h"
#include "core/Stream.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/run/FormatsDepositionResults.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/RaiseFill.h"
#include "deposition/run/ResultPondData.h"
#include "fuzz/FuzzRecordTable.h"

namespace {

struct TModel {
  TModel() {
    for (const auto& [density, rate] : {std::pair{1.5, 1000.0}, std::pair{2.0, 250.0}}) {
      auto* material = dynamic_cast<TMaterial*>(Materials.AddNew(0));
      material->SubAerialDensity = material->SubAqueousDensity = material->CycloneDensity = density;
      auto* row = static_cast<TThroughput*>(material->Add());
      row->StartDate = 45000;
      row->Throughput = rate;
    }
    // The list keeps its columns in the settings: a folder of the target's own.
    AppDataFolder = IncludeTrailingPathDelimiter(FuzzFileName("settings"));
    Results = std::make_unique<TListRaiseFill>(&Embankments, &Materials);
  }

  TArrayMaterial Materials{nullptr};
  TArrayEmbankmentFill Embankments;
  std::unique_ptr<TListRaiseFill> Results;
};

TModel& Model() {
  static TModel model;
  return model;
}

const std::vector<TFuzzRecordRoundTrip>& Records() {
  static const std::vector<TFuzzRecordRoundTrip> records = {
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TDepositionResultFormats formats;
        formats.StreamData(rwRead, Version, In);
        formats.StreamData(rwWrite, CurrentFileVersion(), Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TListResultPondData ponds;
        ponds.ReadData(Version, In);
        ponds.WriteData(CurrentFileVersion(), Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TListDepositionPonds ponds;
        ponds.ReadData(Version, In);
        ponds.WriteData(CurrentFileVersion(), Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TRaiseFill raise(nullptr, &Model().Embankments, &Model().Materials);
        raise.StreamData(rwRead, Version, In);
        raise.StreamData(rwWrite, CurrentFileVersion(), Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TListRaiseFill& results = *Model().Results;
        results.StreamData(rwRead, Version, In, nullptr);
        results.StreamData(rwWrite, CurrentFileVersion(), Out, nullptr);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        auto paint = TRenderOptions::Create<TDepositionPaintOptions>();
        paint->StreamData(rwRead, Version, In);
        paint->StreamData(rwWrite, CurrentFileVersion(), Out);
      },
  };
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return FuzzRecordTable(Records(), "raiseresults.bin", Data, Size);
}
