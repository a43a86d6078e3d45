// The raise results of a long run: 1,000 raises of two sequences of 50
// vector fills each (100,000 vector fills), one material. Three pairs:
// recomputing every raise (the sequence-fill solve of every sequence, the
// fill records, dates and rates of rise), formatting the result rows as the
// clipboard has them (date, cumulative volume, cumulative tonnage, rate of
// rise), and storing the raise block of the result file. The peers are
// plain loops over flat arrays: the same sums in closed form (one material
// fills in density x volume / throughput days), the same row text through
// std::to_chars and a civil-date conversion, and the same bytes written
// field by field. Each peer's answer is checked against ours before timing.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchPairs.h"
#include "core/FormatData.h"
#include "core/SpecialFolders.h"
#include "core/Stream.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/run/ListRaiseFill.h"

namespace {

constexpr int BenchRaises = 1000;
constexpr int BenchSequences = 2;
constexpr int BenchFills = 50;
constexpr double BenchDensity = 1.45, BenchRate = 12000;
constexpr TDateTime BenchStart = 45000;

// The vector fills as flat arrays, raise by raise, sequence by sequence.
struct TBenchFill {
  double SubAerial, SubAqueous, Rise, Z;
  int32_t VectorID;
};

struct TBenchRun {
  TBenchRun() {
    // The result columns live in the settings: a scratch folder.
    AppDataFolder = IncludeTrailingPathDelimiter(QStringLiteral("/tmp/vesk-bench-raise-fill"));
    auto* material = dynamic_cast<TMaterial*>(Materials.AddNew(0));
    material->SubAerialDensity = material->SubAqueousDensity = BenchDensity;
    auto* row = static_cast<TThroughput*>(material->Add());
    row->StartDate = BenchStart;
    row->Throughput = BenchRate;
    std::mt19937_64 engine(51);
    std::uniform_real_distribution<double> volume(50, 5000), rise(0.1, 3), z(90, 130);
    Results = std::make_unique<TListRaiseFill>(&Embankments, &Materials);
    int32_t id = 0;
    for (int r = 0; r < BenchRaises; ++r) {
      auto* raise = static_cast<TRaiseFill*>(Results->Add());
      raise->Area = 10000 + r;
      for (int s = 0; s < BenchSequences; ++s) {
        auto sequence = std::make_unique<TSequenceFill>(&Materials);
        // Made in the sequence's own store, as a run and the result file's
        // reader make them.
        sequence->Reserve(BenchFills);
        for (int v = 0; v < BenchFills; ++v) {
          const TBenchFill fill{std::round(volume(engine)), std::round(volume(engine) / 4), rise(engine), z(engine),
                                id++};
          Fills.push_back(fill);
          TVectorData data;
          data.VectorID = fill.VectorID;
          data.ElevRaise = fill.Rise;
          data.VectorCoOrd = TCoOrd(r, v, fill.Z);
          data.Material = material;
          data.Materials = &Materials;
          TVectorFill* vectorFill = sequence->AddNew(data);
          vectorFill->FillSubAerial.Fill.Volume = fill.SubAerial;
          vectorFill->FillSubAqueous.Fill.Volume = fill.SubAqueous;
        }
        raise->SequenceFillArray.push_back(std::move(sequence));
      }
    }
    Results->RunFill();
  }

  TArrayMaterial Materials{nullptr};
  TArrayEmbankmentFill Embankments;
  std::unique_ptr<TListRaiseFill> Results;
  std::vector<TBenchFill> Fills;
};

TBenchRun& Run() {
  static TBenchRun run;
  return run;
}

// The hand loop's results per raise.
struct THandRaise {
  TDateTime EndDate;
  double CumulativeVolume, CumulativeTonnage, RateOfRise;
};

std::vector<THandRaise> HandRecompute(const std::vector<TBenchFill>& Fills) {
  std::vector<THandRaise> raises(BenchRaises);
  TDateTime date = BenchStart;
  double volume = 0, tonnage = 0;
  size_t f = 0;
  for (THandRaise& raise : raises) {
    double days = 0, rise = 0;
    for (int s = 0; s < BenchSequences; ++s) {
      double sequenceVolume = 0;
      for (int v = 0; v < BenchFills; ++v, ++f) {
        sequenceVolume += Fills[f].SubAerial + Fills[f].SubAqueous;
        rise = std::max(rise, Fills[f].Rise);
      }
      days += BenchDensity * sequenceVolume / BenchRate;
      volume += sequenceVolume;
      tonnage += BenchDensity * sequenceVolume;
    }
    date += days;
    raise = {date, volume, tonnage, rise / days * 365.25};
  }
  return raises;
}

void BM_RaiseRecompute_Hand(benchmark::State& State) {
  TBenchRun& run = Run();
  const std::vector<THandRaise> hand = HandRecompute(run.Fills);
  for (int r = 0; r < BenchRaises; ++r) {
    const TRaiseFill& raise = *run.Results->Raise(r);
    const THandRaise& h = hand[size_t(r)];
    if (std::fabs(raise.EndDate - h.EndDate) > 1e-6 ||
        std::fabs(raise.VolumeCumlative() - h.CumulativeVolume) > 1e-6 * h.CumulativeVolume ||
        std::fabs(raise.ROR(raise.TotalFill) - h.RateOfRise) > 1e-9 * h.RateOfRise) {
      State.SkipWithError("the hand loop gives other results");
      return;
    }
  }
  BenchPairs::TTimer timer("raise recompute, 1000 x 100 fills", BenchPairs::sPeer);
  for (auto _ : State) benchmark::DoNotOptimize(HandRecompute(run.Fills));
  timer.Done(State);
}

void BM_RaiseRecompute(benchmark::State& State) {
  TBenchRun& run = Run();
  BenchPairs::TTimer timer("raise recompute, 1000 x 100 fills", BenchPairs::sOurs);
  for (auto _ : State) run.Results->RunFill();
  timer.Done(State);
  State.SetItemsProcessed(State.iterations() * BenchRaises * BenchSequences * BenchFills);
}

// The date as the default short date form "m/d/yyyy".
void HandDate(TDateTime Date, char* Out) {
  // Days since 1970-01-01, then the civil date.
  long z = static_cast<long>(std::floor(Date)) - 25569 + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const long d = doy - (153 * mp + 2) / 5 + 1;
  const long m = mp < 10 ? mp + 3 : mp - 9;
  const long y = yoe + era * 400 + (m <= 2);
  std::sprintf(Out, "%ld/%ld/%04ld", m, d, y);
}

// A positive number of magnitude 1e-4 to 1e15 as the shortest decimal that
// reads back to it, rounded half up to 15 significant digits, without
// trailing zeros: the general form of the result texts.
int HandNumber(double Value, char* Out) {
  char buffer[40];
  char* end = std::to_chars(buffer, buffer + sizeof buffer - 1, Value, std::chars_format::scientific).ptr;
  *end = '\0';
  // d.dddde+XX: the digits and the decimal exponent of the first digit.
  char digits[24];
  int count = 0;
  const char* c = buffer;
  for (; c < end && *c != 'e'; ++c)
    if (*c != '.') digits[count++] = *c;
  int exponent = std::atoi(c + 1);
  if (count > 15) {
    const bool up = digits[15] >= '5';
    count = 15;
    for (int i = 14; up && i >= 0; --i) {
      if (digits[i] < '9') {
        ++digits[i];
        break;
      }
      digits[i] = '0';
      if (i == 0) {
        std::memmove(digits + 1, digits, 14);
        digits[0] = '1';
        ++exponent;
      }
    }
  }
  while (count > 1 && digits[count - 1] == '0') --count;
  int n = 0;
  if (exponent < 0) {
    Out[n++] = '0';
    Out[n++] = '.';
    for (int i = -1; i > exponent; --i) Out[n++] = '0';
    for (int i = 0; i < count; ++i) Out[n++] = digits[i];
  } else {
    for (int i = 0; i <= exponent; ++i) Out[n++] = i < count ? digits[i] : '0';
    if (count > exponent + 1) {
      Out[n++] = '.';
      for (int i = exponent + 1; i < count; ++i) Out[n++] = digits[i];
    }
  }
  return n;
}

QByteArray HandRows(const TListRaiseFill& List) {
  QByteArray text("Date\tCumulative Volume\tCumulative Tonnage\tRate of Rise\r\n");
  char line[160];
  for (int r = 0; r < List.Count(); ++r) {
    const TRaiseFill& raise = *List.Raise(r);
    HandDate(raise.EndDate, line);
    int n = static_cast<int>(std::strlen(line));
    for (double value :
         {raise.TotalFill.CumulativeVolume, raise.TotalFill.CumulativeTonnage, raise.ROR(raise.TotalFill)}) {
      line[n++] = '\t';
      n += HandNumber(value, line + n);
    }
    line[n++] = '\r';
    line[n++] = '\n';
    text.append(line, n);
  }
  return text;
}

void BM_RaiseFormat_Hand(benchmark::State& State) {
  TBenchRun& run = Run();
  FormatSettings().ShortDateFormat = QStringLiteral("m/d/yyyy");
  run.Results->OutputOptions->Options = {ooDate, ooCumulativeVolume, ooCumulativeTons, ooRateOfRise};
  if (HandRows(*run.Results) != run.Results->ClipboardString().toLatin1()) {
    State.SkipWithError("the hand loop gives other text");
    return;
  }
  BenchPairs::TTimer timer("raise rows as text, 1000 raises", BenchPairs::sPeer);
  for (auto _ : State) benchmark::DoNotOptimize(HandRows(*run.Results));
  timer.Done(State);
}

void BM_RaiseFormat(benchmark::State& State) {
  TBenchRun& run = Run();
  FormatSettings().ShortDateFormat = QStringLiteral("m/d/yyyy");
  run.Results->OutputOptions->Options = {ooDate, ooCumulativeVolume, ooCumulativeTons, ooRateOfRise};
  BenchPairs::TTimer timer("raise rows as text, 1000 raises", BenchPairs::sOurs);
  for (auto _ : State) benchmark::DoNotOptimize(run.Results->ClipboardString());
  timer.Done(State);
}

// The raise block at the current version, written field by field into a
// byte array; the formats' bytes are the list's, taken once.
std::vector<uint8_t> HandBlock(const TListRaiseFill& List, const std::vector<uint8_t>& Formats) {
  std::vector<uint8_t> out;
  out.reserve(16 << 20);
  const auto put = [&out](const auto& Value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&Value);
    out.insert(out.end(), bytes, bytes + sizeof Value);
  };
  const auto fillData = [&](const TFillData& F) {
    for (double v : {F.Fill.Volume, F.Cut.Volume, F.Fill.AreaPlan, F.Cut.AreaPlan, F.AreaSlopeBase, F.AreaSlopeModel})
      put(v);
  };
  const auto record = [&](const TFillRecord& R) {
    for (double v :
         {R.MaxFillHeight, R.FillTime, R.CycloneVolume, R.SubAerialVolume, R.SubAqueousVolume, R.CumulativeVolume,
          R.CycloneTonnage, R.SubAerialTonnage, R.SubAqueousTonnage, R.CumulativeTonnage})
      put(v);
  };
  put(List.SurfaceValueIndex);
  put(int32_t(0));  // sequence ponds
  put(int32_t(0));  // description
  out.insert(out.end(), Formats.begin(), Formats.end());
  put(int32_t(List.Count()));
  for (int r = 0; r < List.Count(); ++r) {
    const TRaiseFill& raise = *List.Raise(r);
    put(int32_t(0));
    put(raise.Area);
    put(raise.EndDate);
    put(int32_t(raise.SequenceFillArray.size()));
    for (const auto& sequence : raise.SequenceFillArray) {
      put(int32_t(sequence->Count()));
      for (int v = 0; v < sequence->Count(); ++v) {
        const TVectorFill& fill = *sequence->Items(v);
        put(int32_t(fill.EmbankmentIndex()));
        put(uint8_t(0));
        put(fill.Area);
        put(fill.ElevRaise);
        put(fill.FillTime);
        put(fill.VectorCoOrd.x);
        put(fill.VectorCoOrd.y);
        put(fill.VectorCoOrd.z);
        put(int32_t(0));
        put(uint8_t(1));
        fillData(fill.FillCyclone);
        put(fill.VectorID);
        fillData(fill.FillSubAerial);
        fillData(fill.FillSubAqueous);
      }
    }
    put(int32_t(raise.MaterialFill.size()));
    for (const auto& material : raise.MaterialFill) record(*material);
    record(raise.TotalFill);
    put(int32_t(0));
    put(uint8_t(0));
  }
  put(uint8_t(1));
  put(uint8_t(0));
  put(int32_t(0));
  return out;
}

std::vector<uint8_t> OurBlock(TListRaiseFill& List) {
  TMemoryStream stream;
  List.StreamData(rwWrite, CurrentFileVersion(), stream, nullptr);
  return std::vector<uint8_t>(stream.Bytes().begin(), stream.Bytes().begin() + stream.Size());
}

void BM_RaiseStore_Hand(benchmark::State& State) {
  TBenchRun& run = Run();
  TMemoryStream formats;
  run.Results->GetDataFormats()->StreamData(rwWrite, CurrentFileVersion(), formats);
  const std::vector<uint8_t> formatBytes(formats.Bytes().begin(), formats.Bytes().begin() + formats.Size());
  if (HandBlock(*run.Results, formatBytes) != OurBlock(*run.Results)) {
    State.SkipWithError("the hand loop writes other bytes");
    return;
  }
  BenchPairs::TTimer timer("raise block stored, 100,000 fills", BenchPairs::sPeer);
  for (auto _ : State) benchmark::DoNotOptimize(HandBlock(*run.Results, formatBytes));
  timer.Done(State);
}

void BM_RaiseStore(benchmark::State& State) {
  TBenchRun& run = Run();
  BenchPairs::TTimer timer("raise block stored, 100,000 fills", BenchPairs::sOurs);
  for (auto _ : State) benchmark::DoNotOptimize(OurBlock(*run.Results));
  timer.Done(State);
}

}  // namespace

BENCHMARK(BM_RaiseRecompute_Hand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaiseRecompute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaiseFormat_Hand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaiseFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaiseStore_Hand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaiseStore)->Unit(benchmark::kMillisecond);
