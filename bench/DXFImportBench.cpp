// DXF import of large survey files (a million points and a hundred thousand
// 3D faces) in the R12 dialect (as older CAD programs write it; once more
// without a BLOCKS section, as our own writer makes it) and the R2000 dialect
// (handles, owners and subclass markers, as current CAD programs write it),
// with a progress reporter attached; beside
// GDAL/OGR's DXF driver reading the same files when GDAL is installed. Each
// side reports the heap it holds once the file is read ("heap_MB").
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchPairs.h"
#include "core/UpdateUI.h"
#include "exchange/DXFImport.h"

#if VESK_BENCH_HAVE_GDAL
#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>
#endif

namespace {

// Every dialect holds this many points and then DXFBenchFaces faces, so both sides must read
// 1,000,000 + 100,000 = 1,100,000 entities or the run is marked as an error.
constexpr int DXFBenchPoints = 1000000;
constexpr int DXFBenchFaces = 100000;
// Points alternate between entries 1 and 2 and the faces use entry 4; the other two are declared
// in the LAYER table without entities. The table's count of 5 is written as text in Write and has
// to follow the length of this array.
const char* const DXFBenchLayers[] = {"0", "Survey Points", "Toe", "Crest", "Ground"};

enum class TDXFBenchDialect { R12, R12NoBlocks, R2000 };

// Writes the test file once per machine (the files are made the same way
// every time, so a file of the right name is reused).
class TDXFBenchWriter {
 public:
  // Opens in binary mode so that the \r\n endings reach the file as written. A failed open leaves
  // FFile null, and the caller must ask Ok before Write, since the output methods use FFile
  // unchecked.
  TDXFBenchWriter(const QString& FileName, TDXFBenchDialect Dialect)
      : FR2000(Dialect == TDXFBenchDialect::R2000), FBlocks(Dialect != TDXFBenchDialect::R12NoBlocks) {
    FFile = std::fopen(QFile::encodeName(FileName).constData(), "wb");
  }
  ~TDXFBenchWriter() {
    if (FFile) std::fclose(FFile);
  }
  bool Ok() const { return FFile != nullptr; }

  // A DXF item is two lines, the group code and then its value; callers pad the code to three
  // characters where it is shorter.
  void Pair(const char* Code, const char* Value) { std::fprintf(FFile, "%s\r\n%s\r\n", Code, Value); }
  void Number(const char* Code, double Value) { std::fprintf(FFile, "%s\r\n%.4f\r\n", Code, Value); }
  // Numbers each object in hexadecimal, from 100 upwards in file order: the layer table takes 100,
  // the five layers 101 to 105 and the first point 106. In the R12 dialects it writes nothing and
  // the counter stays put.
  void Handle() {
    if (!FR2000) return;
    std::fprintf(FFile, "  5\r\n%X\r\n330\r\n1F\r\n", FHandle++);
  }
  void Subclass(const char* Name) {
    if (FR2000) Pair("100", Name);
  }

  // The engine has a fixed seed and is drawn from only for coordinates, in the same order in every
  // dialect, so the three files hold the same geometry and differ just in the text around it.
  void Write() {
    std::mt19937_64 engine(12);
    std::uniform_real_distribution<double> unit(0, 1);
    Pair("  0", "SECTION");
    Pair("  2", "HEADER");
    Pair("  9", "$ACADVER");
    Pair("  1", FR2000 ? "AC1015" : "AC1009");
    Pair("  9", "$DWGCODEPAGE");
    Pair("  3", "ANSI_1252");
    Pair("  0", "ENDSEC");
    Pair("  0", "SECTION");
    Pair("  2", "TABLES");
    Pair("  0", "TABLE");
    Pair("  2", "LAYER");
    Handle();
    Subclass("AcDbSymbolTable");
    Pair(" 70", "5");
    for (const char* layer : DXFBenchLayers) {
      Pair("  0", "LAYER");
      Handle();
      Subclass("AcDbSymbolTableRecord");
      Subclass("AcDbLayerTableRecord");
      Pair("  2", layer);
      Pair(" 70", "0");
      Pair(" 62", "7");
      Pair("  6", "Continuous");
    }
    Pair("  0", "ENDTAB");
    Pair("  0", "ENDSEC");
    if (FBlocks) {
      Pair("  0", "SECTION");
      Pair("  2", "BLOCKS");
      Pair("  0", "ENDSEC");
    }
    Pair("  0", "SECTION");
    Pair("  2", "ENTITIES");
    for (int i = 0; i < DXFBenchPoints; ++i) {
      Pair("  0", "POINT");
      Handle();
      Subclass("AcDbEntity");
      // Point 0 goes to "Survey Points", point 1 to "Toe", point 2 to "Survey Points" again, so
      // the layer changes at each point and a reader cannot gain from runs of one layer.
      Pair("  8", DXFBenchLayers[1 + i % 2]);
      Subclass("AcDbPoint");
      Number(" 10", 500000 + 1000 * unit(engine));
      Number(" 20", 7000000 + 1000 * unit(engine));
      Number(" 30", 100 + 10 * unit(engine));
    }
    for (int i = 0; i < DXFBenchFaces; ++i) {
      Pair("  0", "3DFACE");
      Handle();
      Subclass("AcDbEntity");
      Pair("  8", DXFBenchLayers[4]);
      Subclass("AcDbFace");
      const double x = 500000 + 1000 * unit(engine), y = 7000000 + 1000 * unit(engine);
      // The last two corners share one plan position, which makes each face a right triangle in
      // plan with legs of 5. Braced lists are evaluated left to right, so the heights are drawn in
      // a fixed order.
      const double corners[4][3] = {{x, y, 100 + unit(engine)},
                                    {x + 5, y, 100 + unit(engine)},
                                    {x, y + 5, 100 + unit(engine)},
                                    {x, y + 5, 100 + unit(engine)}};
      // The code's tens digit picks the axis and its units digit the corner: corner 2 has x in 12,
      // y in 22 and z in 32.
      static const char* const Codes[4][3] = {
          {" 10", " 20", " 30"}, {" 11", " 21", " 31"}, {" 12", " 22", " 32"}, {" 13", " 23", " 33"}};
      for (int c = 0; c < 4; ++c)
        for (int axis = 0; axis < 3; ++axis) Number(Codes[c][axis], corners[c][axis]);
    }
    Pair("  0", "ENDSEC");
    Pair("  0", "EOF");
  }

 private:
  std::FILE* FFile = nullptr;
  bool FR2000, FBlocks;
  unsigned FHandle = 0x100;
};

// Gives the path of the dialect's file, writing it first if needed, or an empty string when it
// cannot be opened for writing. The folder is in the system's temporary place, so the files
// outlast the run.
QString DXFBenchFile(TDXFBenchDialect Dialect) {
  const QString folder = QDir::temp().filePath(QStringLiteral("vesk-bench"));
  QDir().mkpath(folder);
  // A file is reused by name alone, without a look at its contents, so a change to what Write
  // produces or to the entity counts needs a new name here.
  const QString name = Dialect == TDXFBenchDialect::R2000       ? QStringLiteral("survey-r2000-v1.dxf")
                       : Dialect == TDXFBenchDialect::R12NoBlocks ? QStringLiteral("survey-r12-noblocks-v1.dxf")
                                                                  : QStringLiteral("survey-r12-v1.dxf");
  const QString file = QDir(folder).filePath(name);
  // QFileInfo gives size 0 for a missing file, so this one test also covers the first run.
  if (QFileInfo(file).size() > 0) return file;
  // Written under another name and renamed when finished, so that an interrupted run does not
  // leave a half-written file that the size test above would accept.
  const QString partial = file + QStringLiteral(".part");
  {
    TDXFBenchWriter writer(partial, Dialect);
    if (!writer.Ok()) return {};
    // The writer's block ends before the rename, because its destructor closes the file and so
    // flushes the last buffered output.
    writer.Write();
  }
  QFile::rename(partial, file);
  return file;
}

// Heap in use, small and large (mapped) blocks together, in bytes.
double HeapInUse() {
  // glibc counts the blocks it maps singly in hblkhd and not in uordblks, so large arrays would be
  // missed without the sum.
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

void ImportVesk(benchmark::State& state, TDXFBenchDialect Dialect, const char* Pair) {
  const QString file = DXFBenchFile(Dialect);
  if (file.isEmpty()) {
    state.SkipWithError("the benchmark file could not be written");
    return;
  }
  // A progress reporter as the import dialog attaches it, without a bar.
  const IUpdateUIPtr progress = std::make_shared<TUpdateUI>(nullptr, nullptr, nullptr);
  double held = 0;
  int count = 0;
  // Started after the file exists, so that writing it on a first run is not counted.
  BenchPairs::TTimer timer(Pair, BenchPairs::sOurs);
  for (auto _ : state) {
    malloc_trim(0);
    const double before = HeapInUse();
    TDXFImport reader(file);
    std::unique_ptr<TListDXFEntities> list = reader.Import(progress);
    // Taken while both the reader and the list are alive, so whatever heap the reader still keeps
    // is included. Both are freed at the end of the iteration, within the timed loop.
    held = HeapInUse() - before;
    // A null list counts as 0 entities and so ends in the error below.
    count = list ? list->Count() : 0;
    benchmark::DoNotOptimize(list.get());
  }
  timer.Done(state);
  if (count != DXFBenchPoints + DXFBenchFaces) state.SkipWithError("the import did not read every entity");
  state.counters["heap_MB"] = held / 1e6;
  state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}

// Both sides pass the same constant, since the pair table matches ours to the peer by this name.
constexpr const char* DXFBenchR12 = "DXF import R12, 1.1e6 entities";
constexpr const char* DXFBenchR12NoBlocks = "DXF import R12 without BLOCKS, 1.1e6 entities";
constexpr const char* DXFBenchR2000 = "DXF import R2000, 1.1e6 entities";

void BM_DXFImportR12_Vesk(benchmark::State& state) { ImportVesk(state, TDXFBenchDialect::R12, DXFBenchR12); }
void BM_DXFImportR12NoBlocks_Vesk(benchmark::State& state) {
  ImportVesk(state, TDXFBenchDialect::R12NoBlocks, DXFBenchR12NoBlocks);
}
void BM_DXFImportR2000_Vesk(benchmark::State& state) { ImportVesk(state, TDXFBenchDialect::R2000, DXFBenchR2000); }

#if VESK_BENCH_HAVE_GDAL
// What an importer needs of each feature: its points and its layer.
struct TGDALEntity {
  std::vector<TCoOrd> CoOrds;
  std::string Layer;
};

// Descends to the geometries without parts and appends their points in order: a point gives its
// one position directly, a polygon gives those of its rings. The parts belong to Geometry and are
// not freed here.
void CollectPoints(OGRGeometryH Geometry, std::vector<TCoOrd>& CoOrds) {
  const int parts = OGR_G_GetGeometryCount(Geometry);
  if (parts > 0) {
    for (int i = 0; i < parts; ++i) CollectPoints(OGR_G_GetGeometryRef(Geometry, i), CoOrds);
    return;
  }
  const int n = OGR_G_GetPointCount(Geometry);
  for (int i = 0; i < n; ++i)
    CoOrds.emplace_back(OGR_G_GetX(Geometry, i), OGR_G_GetY(Geometry, i), OGR_G_GetZ(Geometry, i));
}

void ImportGDAL(benchmark::State& state, TDXFBenchDialect Dialect, const char* Pair) {
  const QString file = DXFBenchFile(Dialect);
  if (file.isEmpty()) {
    state.SkipWithError("the benchmark file could not be written");
    return;
  }
  // Drivers must be registered before GDALOpenEx can find one; done ahead of the timer, so the
  // cost is not charged to the peer.
  GDALAllRegister();
  // The faces' rings repeat their third corner; GDAL warns about each one.
  CPLPushErrorHandler(CPLQuietErrorHandler);
  double held = 0;
  std::size_t count = 0;
  BenchPairs::TTimer timer(Pair, BenchPairs::sPeer);
  for (auto _ : state) {
    malloc_trim(0);
    const double before = HeapInUse();
    GDALDatasetH dataset = GDALOpenEx(QFile::encodeName(file).constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    if (!dataset) {
      // This early return needs its own pop to match the push above. It also skips Done, so no
      // time is recorded for the peer.
      CPLPopErrorHandler();
      state.SkipWithError("GDAL could not open the file");
      return;
    }
    OGRLayerH layer = GDALDatasetGetLayer(dataset, 0);
    const int layerField = OGR_FD_GetFieldIndex(OGR_L_GetLayerDefn(layer), "Layer");
    std::vector<TGDALEntity> entities;
    OGRFeatureH feature;
    while ((feature = OGR_L_GetNextFeature(layer)) != nullptr) {
      TGDALEntity& entity = entities.emplace_back();
      // A feature without geometry still keeps its entry, with no points, so the count stays one
      // per feature. Geometry and field text belong to the feature and must be copied before
      // OGR_F_Destroy.
      if (OGRGeometryH geometry = OGR_F_GetGeometryRef(feature)) CollectPoints(geometry, entity.CoOrds);
      entity.Layer = OGR_F_GetFieldAsString(feature, layerField);
      OGR_F_Destroy(feature);
    }
    // Measured before GDALClose, so the open dataset is included, as the reader is on our side.
    held = HeapInUse() - before;
    count = entities.size();
    GDALClose(dataset);
    benchmark::DoNotOptimize(entities.data());
  }
  timer.Done(state);
  CPLPopErrorHandler();
  if (count != static_cast<std::size_t>(DXFBenchPoints + DXFBenchFaces))
    state.SkipWithError("GDAL did not read every entity");
  state.counters["heap_MB"] = held / 1e6;
  state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}

void BM_DXFImportR12_GDAL(benchmark::State& state) { ImportGDAL(state, TDXFBenchDialect::R12, DXFBenchR12); }
void BM_DXFImportR12NoBlocks_GDAL(benchmark::State& state) {
  ImportGDAL(state, TDXFBenchDialect::R12NoBlocks, DXFBenchR12NoBlocks);
}
void BM_DXFImportR2000_GDAL(benchmark::State& state) { ImportGDAL(state, TDXFBenchDialect::R2000, DXFBenchR2000); }

// Benchmarks run in the order they are registered, so with GDAL first its times are already in the
// table when ours finish, and x_peer appears on our rows.
BENCHMARK(BM_DXFImportR12_GDAL)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DXFImportR12NoBlocks_GDAL)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DXFImportR2000_GDAL)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif
BENCHMARK(BM_DXFImportR12_Vesk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DXFImportR12NoBlocks_Vesk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DXFImportR2000_Vesk)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
