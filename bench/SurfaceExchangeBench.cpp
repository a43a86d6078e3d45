// A surface of 10^6 triangles (a 707 x 707 grid of cells at map
// coordinates) written to and read from DXF and LandXML files, each beside a
// peer doing the same job: a hand-written loop that prints the same DXF
// entities, one that reads them into a node array (corners looked up by an
// exact hash) and a triangle index array, and libxml2's text writer and
// reader for the same LandXML document. Ours writes from and reads into the
// surface's own node and triangle objects (nodes found within 0.001 through
// a plan index, coincident nodes merged, node links and boundary made).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchPairs.h"
#include "bench/LandXMLPeer.h"
#include "core/Parallel.h"
#include "core/XMLLand.h"
#include "exchange/DXF.h"
#include "exchange/DXFImport.h"
#include "render/RenderOptions.h"
#include "surface/ArraySurface.h"
#include "surface/DXFImportNodes.h"
#include "surface/ImportDXFSurface.h"
#include "surface/Surface.h"

#if VESK_BENCH_HAVE_LIBXML_2_0
#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>
#endif

namespace {

// Times the writing and reading of one large grid surface and hands both sides of a pair to
// BenchPairs for comparison. ExchangeSurface is built on first use and shared by the benchmarks,
// while the two import pairs read files that our own writers leave in the temp folder. The DXF
// pairs run as separate benchmarks joined by a common pair name; the LandXML pairs run both sides
// inside one loop and report our time as the manual time. Setup is done ahead of the timed
// sections, and the import benchmarks compare the triangle count with the source surface, so a
// partial read ends as an error.
constexpr int ExchangeCells = 707;  // 2 x 707^2 = 999,698 triangles
constexpr double ExchangeX0 = 500000, ExchangeY0 = 7000000;

// Height depends on the indices alone, so every run builds the same surface and an import file
// kept from an earlier run still matches it. A tilt carries waves of up to 0.5: GridZ(0, 0) is
// 100, GridZ(10, 0) is 100.1 + 0.5 * sin(0.5), about 100.34.
double GridZ(int i, int j) { return 100 + 0.01 * i + 0.02 * j + 0.5 * std::sin(0.05 * i) * std::cos(0.07 * j); }

// The surface, made once: nodes in rows, two triangles a cell.
TSurface& ExchangeSurface() {
  static std::unique_ptr<TSurface> surface = [] {
    auto s = std::make_unique<TSurface>();
    TListNodeSurface& nodes = *s->Nodes();
    for (int j = 0; j <= ExchangeCells; ++j)
      for (int i = 0; i <= ExchangeCells; ++i) nodes.AddData({ExchangeX0 + 2.0 * i, ExchangeY0 + 2.0 * j, GridZ(i, j)});
    TListElementSurface& elements = *s->Elements();
    // The flag is off during the bulk add and back on before the boundary is made in a single
    // GenerateBoundary call.
    elements.UpdateBoundaryEdgeList = false;
    // Relies on the rows above being added with i running fastest. A row has 708 nodes, so node
    // (1, 2) is number 2 * 708 + 1 = 1417.
    const auto at = [&](int i, int j) { return nodes.GetNode(j * (ExchangeCells + 1) + i); };
    for (int j = 0; j < ExchangeCells; ++j)
      for (int i = 0; i < ExchangeCells; ++i) {
        // Both triangles of a cell run counterclockwise in plan and cross their shared diagonal in
        // opposite directions. WriteLandXMLPeer finds neighbours through that opposition, so the
        // winding must stay the same for the whole grid.
        elements.Add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
        elements.Add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
      }
    elements.UpdateBoundaryEdgeList = true;
    elements.GenerateBoundary();
    nodes.SetVisible(false);
    elements.ElementOptions()->Options = {epElement};
    return s;
  }();
  return *surface;
}

// Makes the folder on demand; mkpath also succeeds when it exists already. Files stay there after
// the run, which is what lets the import files be reused.
QString BenchFile(const char* Name) {
  const QString folder = QDir::temp().filePath(QStringLiteral("vesk-bench"));
  QDir().mkpath(folder);
  return QDir(folder).filePath(QLatin1String(Name));
}

// The plan extent follows from cells 2 units wide: 707 of them reach x = 501414 and y = 7001414.
// It has to change together with the spacing in ExchangeSurface.
TLocationLimits ExchangeLimits() {
  TLocationLimits limits;
  limits.SetValues(ExchangeX0, ExchangeY0, 90, ExchangeX0 + 2 * ExchangeCells, ExchangeY0 + 2 * ExchangeCells, 120);
  return limits;
}

// --- DXF ------------------------------------------------------------------------------

constexpr const char* DXFExportPair = "surface DXF export, 1e6 triangles";
constexpr const char* DXFImportPair = "surface DXF import, 1e6 triangles";

void BM_SurfaceDXFExport_Vesk(benchmark::State& state) {
  TSurface& surface = ExchangeSurface();
  const QString file = BenchFile("surface-export-vesk.dxf");
  // The surface and file name are ready before the timer starts. Both halves of a pair must pass
  // the same pair constant, one as sOurs and one as sPeer.
  BenchPairs::TTimer timer(DXFExportPair, BenchPairs::sOurs);
  for (auto _ : state) {
    TDXF dxf;
    if (!dxf.OpenFile(file, rwWrite)) {
      state.SkipWithError("the file could not be written");
      // SkipWithError does not leave the loop body by itself, so the return is needed to keep from
      // writing to a file that did not open.
      return;
    }
    dxf.Initialise(ExchangeLimits());
    surface.ExportDXF(dxf);
    dxf.Finalise();
  }
  timer.Done(state);
  // Each iteration overwrites the same file, so its final size times the iteration count gives the
  // bytes written.
  state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}

// The same 3DFACE entities printed straight from the nodes.
void BM_SurfaceDXFExport_HandLoop(benchmark::State& state) {
  TSurface& surface = ExchangeSurface();
  const QString file = BenchFile("surface-export-hand.dxf");
  const TListElementSurface& elements = *surface.Elements();
  BenchPairs::TTimer timer(DXFExportPair, BenchPairs::sPeer);
  for (auto _ : state) {
    std::FILE* out = std::fopen(QFile::encodeName(file).constData(), "wb");
    if (!out) {
      state.SkipWithError("the file could not be written");
      return;
    }
    std::fputs("0\r\nSECTION\r\n2\r\nENTITIES\r\n", out);
    for (int t = 0; t < elements.Count(); ++t) {
      const TElementSurface* e = elements.GetElement(t);
      std::fputs("0\r\n3DFACE\r\n8\r\nELEMENTS\r\n", out);
      // A 3DFACE has four corners, so c % 3 gives 0, 1, 2, 0 and the first corner is repeated as
      // the fourth. The corner number is the last digit of the group code: corner 2 goes out under
      // 12, 22 and 32.
      for (int c = 0; c < 4; ++c) {
        const TCoOrd& p = e->NodeCoOrd(c % 3);
        std::fprintf(out, "1%d\r\n%.4f\r\n2%d\r\n%.4f\r\n3%d\r\n%.4f\r\n", c, p.x, c, p.y, c, p.z);
      }
    }
    std::fputs("0\r\nENDSEC\r\n0\r\nEOF\r\n", out);
    std::fclose(out);
  }
  timer.Done(state);
  state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}

// The file our writer makes, written once for the import pair.
QString DXFImportFile() {
  // Runs once per process, and a file left by an earlier run is kept if it is not empty; QFileInfo
  // gives size 0 for a missing one. A change to the grid or the writer therefore reaches the
  // import pair only after the file is deleted or its name changed. If the file cannot be opened,
  // the empty name is what later calls get too.
  static const QString file = [] {
    const QString name = BenchFile("surface-import-v1.dxf");
    if (QFileInfo(name).size() > 0) return name;
    TDXF dxf;
    if (!dxf.OpenFile(name, rwWrite)) return QString();
    dxf.Initialise(ExchangeLimits());
    ExchangeSurface().ExportDXF(dxf);
    dxf.Finalise();
    return name;
  }();
  return file;
}

void BM_SurfaceDXFImport_Vesk(benchmark::State& state) {
  const QString file = DXFImportFile();
  int triangles = 0;
  BenchPairs::TTimer timer(DXFImportPair, BenchPairs::sOurs);
  for (auto _ : state) {
    // The importer below gets a raw pointer, so this owner must outlive it. Entities and surface
    // are both destroyed at the end of the loop body, so their release counts in the measured
    // time.
    std::unique_ptr<TListDXFEntities> entities = TDXFImport(file).Import(nullptr);
    TSurface surface;
    TDXFImportNodes settings;
    settings.SetImportFaceOption(ifoElements);
    TImportDXFSurface(nullptr, entities.get(), &surface).ImportEntities(settings, nullptr);
    triangles = surface.Elements()->Count();
  }
  timer.Done(state);
  if (triangles != ExchangeSurface().Elements()->Count()) state.SkipWithError("not every triangle was read");
  state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}

// Hashes the bit patterns of x and y, so corners meet only when their coordinates are exactly
// equal, with no tolerance. That works here because a shared corner printed as the same text
// parses to the same double. Zero and minus zero would compare equal yet hash apart, but the
// grid's coordinates are far from zero.
struct TExactKey {
  std::size_t operator()(const std::array<double, 2>& p) const {
    uint64_t a = 0, b = 0;
    std::memcpy(&a, &p[0], 8);
    std::memcpy(&b, &p[1], 8);
    return static_cast<std::size_t>((a * 0x9E3779B97F4A7C15ULL) ^ (b + 0x632BE59BD9B4E019ULL + (a << 6)));
  }
};

// Group codes and values line by line; the corners of each 3DFACE into a
// node array (exact positions hashed) and a triangle index array.
void BM_SurfaceDXFImport_HandLoop(benchmark::State& state) {
  const QString file = DXFImportFile();
  std::size_t triangles = 0;
  BenchPairs::TTimer timer(DXFImportPair, BenchPairs::sPeer);
  for (auto _ : state) {
    std::FILE* in = std::fopen(QFile::encodeName(file).constData(), "rb");
    if (!in) {
      state.SkipWithError("the file could not be read");
      return;
    }
    std::vector<TCoOrd> nodes;
    std::vector<std::array<int32_t, 3>> faces;
    // Keyed on plan position alone: two corners with equal x and y become one node with the height
    // of the first. The grid has one height per position, so nothing is lost.
    std::unordered_map<std::array<double, 2>, int32_t, TExactKey> index;
    char code[64], value[256];
    bool inFace = false;
    std::array<TCoOrd, 4> corner{};
    const auto finish = [&] {
      std::array<int32_t, 3> face{};
      for (int c = 0; c < 3; ++c) {
        // The size is taken before the push, so a new corner gets the index it is about to occupy,
        // while a known corner keeps its old one. Two triangles of one cell read first give faces
        // 0, 1, 2 and 0, 2, 3, with four nodes for six corners.
        const auto [it, added] = index.try_emplace({corner[c].x, corner[c].y}, static_cast<int32_t>(nodes.size()));
        if (added) nodes.push_back(corner[c]);
        face[c] = it->second;
      }
      faces.push_back(face);
    };
    // DXF alternates a group code line with a value line, so they are read in pairs. A line longer
    // than its buffer would be split and put the pairing out of step.
    while (std::fgets(code, sizeof code, in) && std::fgets(value, sizeof value, in)) {
      const int c = std::atoi(code);
      // Code 0 opens the next entity and so closes the one before it. The last face is stored when
      // the 0 of ENDSEC arrives, not at the end of the file.
      if (c == 0) {
        if (inFace) finish();
        inFace = std::strncmp(value, "3DFACE", 6) == 0;
        continue;
      }
      if (!inFace || c < 10 || c > 33) continue;
      // Code 21 gives k = 1 and axis = 1, the y of the second corner. The range test above already
      // holds axis to 0..2, while k < 4 drops codes such as 15. The corners are not cleared
      // between faces, so a face that omitted a coordinate would inherit the previous one.
      const int k = c % 10, axis = c / 10 - 1;
      if (k < 4 && axis >= 0 && axis < 3) corner[k][axis] = std::strtod(value, nullptr);
    }
    std::fclose(in);
    triangles = faces.size();
    benchmark::DoNotOptimize(nodes.data());
  }
  timer.Done(state);
  if (triangles != static_cast<std::size_t>(ExchangeSurface().Elements()->Count()))
    state.SkipWithError("not every triangle was read");
  state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}

// --- LandXML ---------------------------------------------------------------------------

constexpr const char* LandXMLExportPair = "surface LandXML export, 1e6 triangles";
constexpr const char* LandXMLImportPair = "surface LandXML import, 1e6 triangles";

// Serves both the export benchmark and the making of the import file. The surface has to be
// written between WriteIni and WriteFin, and the file closed before its size is read.
void WriteLandXMLOurs(const QString& File) {
  TArraySurface array;
  // The bench's surface, shared (the array holds a reference, never the
  // lists); a no-op deleter keeps the static surface alive.
  array.Add(ISurfacePtr(&ExchangeSurface(), [](ISurface*) {}));
  TXMLLand xml(rwWrite, File, QStringLiteral("bench.vsk"), nullptr);
  xml.WriteIni();
  array.XMLWrite(xml);
  xml.WriteFin();
  xml.Close();
}

QString LandXMLImportFile() {
  static const QString file = [] {
    const QString name = BenchFile("surface-import-v1.xml");
    if (QFileInfo(name).size() == 0) WriteLandXMLOurs(name);
    return name;
  }();
  return file;
}

#if VESK_BENCH_HAVE_LIBXML_2_0
// The surface as flat arrays, the peer writer's input.
struct TFlatSurface {
  std::vector<TCoOrd> Nodes;
  std::vector<std::array<int32_t, 3>> Triangles;
};

const TFlatSurface& FlatSurface() {
  static const TFlatSurface flat = [] {
    TFlatSurface f;
    TSurface& s = ExchangeSurface();
    // Must come before DataIndex is read below: the triangles need each node's position in the
    // Nodes array, counted from 0.
    s.Nodes()->SetDataIndex(0);
    for (int i = 0; i < s.Nodes()->Count(); ++i) f.Nodes.push_back(s.Nodes()->GetNode(i)->CoOrd);
    for (int t = 0; t < s.Elements()->Count(); ++t) {
      const TElementSurface* e = s.Elements()->GetElement(t);
      f.Triangles.push_back({e->Node(0)->DataIndex(), e->Node(1)->DataIndex(), e->Node(2)->DataIndex()});
    }
    return f;
  }();
  return flat;
}

// Points and faces with their neighbours (found through a hash of directed
// edges), written by libxml2's text writer.
void WriteLandXMLPeer(const QString& File) {
  const TFlatSurface& flat = FlatSurface();
  std::unordered_map<uint64_t, int32_t> edges;
  edges.reserve(flat.Triangles.size() * 3);
  // Puts the start node in the high half and the end node in the low half, so a to b and b to a
  // are different keys. The unsigned cast keeps b from spreading sign bits into the high half.
  const auto key = [](int32_t a, int32_t b) { return (static_cast<uint64_t>(a) << 32) | static_cast<uint32_t>(b); };
  // With uniform winding a directed edge belongs to one triangle, so no entry is overwritten. The
  // map holds three edges per triangle, as reserved above.
  for (std::size_t t = 0; t < flat.Triangles.size(); ++t)
    for (int k = 0; k < 3; ++k) edges[key(flat.Triangles[t][k], flat.Triangles[t][(k + 1) % 3])] = static_cast<int32_t>(t);
  xmlTextWriterPtr writer = xmlNewTextWriterFilename(QFile::encodeName(File).constData(), 0);
  xmlTextWriterSetIndent(writer, 1);
  xmlTextWriterSetIndentString(writer, BAD_CAST "  ");
  xmlTextWriterStartDocument(writer, "1.0", "utf-8", nullptr);
  xmlTextWriterStartElement(writer, BAD_CAST "LandXML");
  xmlTextWriterStartElement(writer, BAD_CAST "Surfaces");
  xmlTextWriterStartElement(writer, BAD_CAST "Surface");
  xmlTextWriterWriteAttribute(writer, BAD_CAST "name", BAD_CAST "Surface 1");
  xmlTextWriterStartElement(writer, BAD_CAST "Definition");
  xmlTextWriterStartElement(writer, BAD_CAST "Pnts");
  char text[160], id[24];
  for (std::size_t i = 0; i < flat.Nodes.size(); ++i) {
    const TCoOrd& p = flat.Nodes[i];
    std::snprintf(id, sizeof id, "%zu", i + 1);
    // LandXML puts northing before easting, hence y first: the first node is written as
    // 7000000.000 500000.000 100.000.
    std::snprintf(text, sizeof text, "%.3f %.3f %.3f", p.y, p.x, p.z);
    xmlTextWriterStartElement(writer, BAD_CAST "P");
    xmlTextWriterWriteAttribute(writer, BAD_CAST "id", BAD_CAST id);
    xmlTextWriterWriteString(writer, BAD_CAST text);
    xmlTextWriterEndElement(writer);
  }
  xmlTextWriterEndElement(writer);
  xmlTextWriterStartElement(writer, BAD_CAST "Faces");
  for (const auto& t : flat.Triangles) {
    int32_t n[3];
    for (int k = 0; k < 3; ++k) {
      // The neighbour across an edge holds the same edge reversed. Triangle 0 has nodes 0, 1, 709:
      // the reverse of 0 to 1 is absent, that of 1 to 709 belongs to triangle 3 and that of 709 to
      // 0 to triangle 1. Counted from 1, with 0 for no neighbour, this gives n as 0 4 2.
      const auto other = edges.find(key(t[(k + 1) % 3], t[k]));
      n[k] = other == edges.end() ? 0 : other->second + 1;
    }
    // The 24 bytes hold three numbers of up to seven digits, two spaces and the terminator. Beyond
    // 9,999,999 triangles snprintf could cut the text short.
    std::snprintf(id, sizeof id, "%d %d %d", n[0], n[1], n[2]);
    std::snprintf(text, sizeof text, "%d %d %d", t[0] + 1, t[1] + 1, t[2] + 1);
    xmlTextWriterStartElement(writer, BAD_CAST "F");
    xmlTextWriterWriteAttribute(writer, BAD_CAST "n", BAD_CAST id);
    xmlTextWriterWriteString(writer, BAD_CAST text);
    xmlTextWriterEndElement(writer);
  }
  // Closes the elements still open, from Faces out to LandXML; freeing the writer then flushes and
  // closes the file.
  xmlTextWriterEndDocument(writer);
  xmlFreeTextWriter(writer);
}

#endif

void BM_SurfaceLandXMLExport(benchmark::State& state) {
  ExchangeSurface();
  const QString ours = BenchFile("surface-export-vesk.xml");
  double oursTotal = 0, peerTotal = 0;
  for (auto _ : state) {
#if VESK_BENCH_HAVE_LIBXML_2_0
    // Builds the flat arrays outside the measured call, so the first iteration does not charge
    // that work to the peer.
    FlatSurface();
    const QString peer = BenchFile("surface-export-peer.xml");
    peerTotal += BenchPairs::ThreadSeconds([&] { WriteLandXMLPeer(peer); });
#endif
    const double seconds = BenchPairs::ThreadSeconds([&] { WriteLandXMLOurs(ours); });
    oursTotal += seconds;
    // The benchmark is registered with UseManualTime, so this is the time it reports. The peer's
    // time goes only to Record, and its total stays 0 when libxml2 is not built in.
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(state.iterations() * QFileInfo(ours).size());
  BenchPairs::Record(LandXMLExportPair, oursTotal, peerTotal, state);
}

void BM_SurfaceLandXMLImport(benchmark::State& state) {
  // Both sides read the file our writer makes.
  const QString file = LandXMLImportFile();
  double oursTotal = 0, peerTotal = 0;
  int ours = 0;
  std::size_t peer = 0;
  for (auto _ : state) {
#if VESK_BENCH_HAVE_LIBXML_2_0
    peerTotal += BenchPairs::ThreadSeconds([&] { peer = LandXMLPeer::Read(file); });
#endif
    // The reader, the list and the surfaces read are locals of the lambda, so releasing them is
    // part of our time. The count is taken before they go, and an empty result becomes 0, which
    // fails the check below.
    const double seconds = BenchPairs::ThreadSeconds([&] {
      TArraySurface array;
      TXMLLand xml(rwRead, file, QString(), nullptr);
      const std::vector<ISurface3DPtr> read = array.XMLRead(xml, nullptr);
      ours = read.empty() ? 0 : read.front()->GetElements()->Count();
    });
    oursTotal += seconds;
    state.SetIterationTime(seconds);
  }
  // The peer's count is checked only if it ran, which a total above 0 shows. Returning here keeps
  // the times of an incomplete read out of Record.
  if (ours != ExchangeSurface().Elements()->Count() || (peerTotal > 0 && peer != static_cast<std::size_t>(ours))) {
    state.SkipWithError("not every triangle was read");
    return;
  }
  state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
  BenchPairs::Record(LandXMLImportPair, oursTotal, peerTotal, state);
}

// The iteration count is fixed at three, so the library does not choose its own number of passes
// over these million-triangle jobs.
BENCHMARK(BM_SurfaceDXFExport_Vesk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SurfaceDXFExport_HandLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SurfaceDXFImport_Vesk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SurfaceDXFImport_HandLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
// Manual time is needed because ours and the peer share one loop; without it the peer's work would
// count in the reported time.
BENCHMARK(BM_SurfaceLandXMLExport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SurfaceLandXMLImport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
