// LandXML of a million points read and written by our engine and by
// libxml2's text reader and writer, the same work on both sides: the point
// texts are formatted once beforehand, and reading parses each point's id and
// three numbers with strtod. Each iteration runs the peer and then ours on the
// same file, each timed in the thread's processor time; "x_peer" is our time
// over the peer's.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchPairs.h"
#include "core/XMLLand.h"

#ifdef VESK_BENCH_HAVE_LIBXML_2_0
#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>
#endif

namespace {

// Also the item count given to the framework; the "10^6 points" labels passed to Record are plain
// text and have to be changed along with it.
constexpr int kXMLBenchPoints = 1000000;

// One point as ready bytes. QByteArray ends its data with a zero byte, which the peer's writer
// needs, since it is handed bare pointers.
struct TXMLBenchPoint {
  QByteArray Id;
  QByteArray Text;
};

// Built on the first call and kept until the program ends, so a caller that measures time has to
// call it once before its clock starts.
const std::vector<TXMLBenchPoint>& XMLBenchPoints() {
  static const std::vector<TXMLBenchPoint> points = [] {
    std::vector<TXMLBenchPoint> result;
    result.reserve(kXMLBenchPoints);
    char buffer[96];
    for (int64_t i = 0; i < kXMLBenchPoints; ++i) {
      // A grid 1000 points wide. For i = 1234, x is 500000 + 234 * 1.25 = 500292.5, y is 7000000 +
      // 1 * 1.25 = 7000001.25, and z is 1200 + 46 * 0.013 = 1200.598. The 64-bit index matters for
      // z: i * 7919 passes the 32-bit range well before the last point.
      const double x = 500000.0 + static_cast<double>(i % 1000) * 1.25;
      const double y = 7000000.0 + static_cast<double>(i / 1000) * 1.25;
      const double z = 1200.0 + static_cast<double>((i * 7919) % 1000) * 0.013;
      // y goes before x, the northing-first order of LandXML. The point above gives "7000001.250
      // 500292.500 1200.598".
      std::snprintf(buffer, sizeof buffer, "%.3f %.3f %.3f", y, x, z);
      result.push_back({QByteArray::number(i + 1), QByteArray(buffer)});
    }
    return result;
  }();
  return points;
}

// The folder and the files in it last until the static object is destroyed at program exit, so
// both benchmarks can share it.
QString XMLBenchFolder() {
  static QTemporaryDir dir;
  return dir.path();
}

void WriteOurs(const QString& FileName) {
  TXMLLand xml(rwWrite, FileName, QStringLiteral("bench.vsk"), nullptr);
  xml.WriteIni();
  xml.NodeWrite(wsIni, TXMLNode::Create(QStringLiteral("Surfaces")));
  xml.NodeWrite(wsIni, TXMLNode::Create(QStringLiteral("Surface")));
  xml.NodeWrite(wsIni, TXMLNode::Create(QStringLiteral("Pnts")));
  // One node serves the whole loop; only its id value and text change, so the loop does not set up
  // the name and key again for each point.
  TXMLNode node(tkNode);
  node.Name = "P";
  node.Attributes.resize(1);
  node.Attributes[0].Key = "id";
  for (const TXMLBenchPoint& point : XMLBenchPoints()) {
    node.Attributes[0].Value = point.Id;
    node.Data = point.Text;
    xml.NodeWrite(wsAll, node);
  }
  // One wsFin for each of the three wsIni nodes above; adding a level means adding to both.
  xml.NodeWrite(wsFin, TXMLNode());
  xml.NodeWrite(wsFin, TXMLNode());
  xml.NodeWrite(wsFin, TXMLNode());
  xml.WriteFin();
  xml.Close();
}

// The sum of everything read, so that neither side can skip work.
double ReadOurs(const QString& FileName) {
  TXMLLand xml(rwRead, FileName, QString(), nullptr);
  double sum = 0;
  for (TXMLNode node = xml.ReadTag(); node.Kind != tkNone; node = xml.ReadTag()) {
    if (node.Kind != tkNode || node.Name != "P") continue;
    sum += node.GetAttribute(QStringLiteral("id")).toInt();
    const QByteArray data = xml.ReadData();
    char* p = const_cast<char*>(data.constData());
    // strtod skips leading blanks and moves p past the number it read, so three calls walk through
    // the text. The cast only satisfies its end pointer type; nothing is written through p.
    for (int k = 0; k < 3; ++k) sum += std::strtod(p, &p);
  }
  return sum;
}

#ifdef VESK_BENCH_HAVE_LIBXML_2_0
void WritePeer(const QString& FileName) {
  xmlTextWriterPtr writer = xmlNewTextWriterFilename(QFile::encodeName(FileName).constData(), 0);
  xmlTextWriterSetIndent(writer, 1);
  xmlTextWriterSetIndentString(writer, BAD_CAST "  ");
  xmlTextWriterStartDocument(writer, "1.0", "utf-8", nullptr);
  xmlTextWriterStartElement(writer, BAD_CAST "LandXML");
  xmlTextWriterStartElement(writer, BAD_CAST "Surfaces");
  xmlTextWriterStartElement(writer, BAD_CAST "Surface");
  xmlTextWriterStartElement(writer, BAD_CAST "Pnts");
  for (const TXMLBenchPoint& point : XMLBenchPoints()) {
    xmlTextWriterStartElement(writer, BAD_CAST "P");
    xmlTextWriterWriteAttribute(writer, BAD_CAST "id", BAD_CAST point.Id.constData());
    xmlTextWriterWriteString(writer, BAD_CAST point.Text.constData());
    xmlTextWriterEndElement(writer);
  }
  // Closes the four elements still open. Freeing the writer then closes the file, so that cost
  // falls within the measured time.
  xmlTextWriterEndDocument(writer);
  xmlFreeTextWriter(writer);
}

double ReadPeer(const QString& FileName) {
  xmlTextReaderPtr reader = xmlReaderForFile(QFile::encodeName(FileName).constData(), nullptr, 0);
  double sum = 0;
  bool inPoint = false;
  // The result is 1 for each node, 0 at the end and -1 on an error, so a failed parse also ends
  // the loop, with only a partial sum.
  while (xmlTextReaderRead(reader) == 1) {
    const int type = xmlTextReaderNodeType(reader);
    if (type == XML_READER_TYPE_ELEMENT) {
      inPoint = std::strcmp(reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader)), "P") == 0;
      if (inPoint) {
        // This call returns a copy that has to be freed with xmlFree, while the name and value
        // from the Const calls belong to the reader.
        xmlChar* id = xmlTextReaderGetAttribute(reader, BAD_CAST "id");
        sum += std::atoi(reinterpret_cast<const char*>(id));
        xmlFree(id);
      }
    } else if (type == XML_READER_TYPE_TEXT && inPoint) {
      char* p = const_cast<char*>(reinterpret_cast<const char*>(xmlTextReaderConstValue(reader)));
      for (int k = 0; k < 3; ++k) sum += std::strtod(p, &p);
      // Only the first text after a P start tag is taken as its coordinates.
      inPoint = false;
    }
  }
  xmlFreeTextReader(reader);
  return sum;
}
#endif

void BM_XMLWriteLandXMLPoints(benchmark::State& state) {
  const QString ours = QDir(XMLBenchFolder()).filePath(QStringLiteral("ours-write.xml"));
  // Formats the points before any clock runs; otherwise the first timed writer would pay for it.
  XMLBenchPoints();
  double oursTotal = 0, peerTotal = 0;
  for (auto _ : state) {
#ifdef VESK_BENCH_HAVE_LIBXML_2_0
    const QString peer = QDir(XMLBenchFolder()).filePath(QStringLiteral("peer-write.xml"));
    peerTotal += BenchPairs::ThreadSeconds([&] { WritePeer(peer); });
#endif
    const double seconds = BenchPairs::ThreadSeconds([&] { WriteOurs(ours); });
    oursTotal += seconds;
    // The framework reports only our time; the peer's goes to Record alone and stays 0 without
    // libxml2.
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(state.iterations() * kXMLBenchPoints);
  BenchPairs::Record("LandXML write, 10^6 points", oursTotal, peerTotal, state);
}
BENCHMARK(BM_XMLWriteLandXMLPoints)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_XMLReadLandXMLPoints(benchmark::State& state) {
  // Both sides read the file our writer makes, so they see the same bytes.
  const QString file = QDir(XMLBenchFolder()).filePath(QStringLiteral("read.xml"));
  WriteOurs(file);
  double oursTotal = 0, peerTotal = 0, oursSum = 0, peerSum = 0;
  for (auto _ : state) {
#ifdef VESK_BENCH_HAVE_LIBXML_2_0
    peerTotal += BenchPairs::ThreadSeconds([&] { peerSum = ReadPeer(file); });
#endif
    const double seconds = BenchPairs::ThreadSeconds([&] { oursSum = ReadOurs(file); });
    oursTotal += seconds;
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(state.iterations() * kXMLBenchPoints);
  // Exact comparison works because both readers add the id and then the three numbers in the same
  // file order, so rounding is the same. A peerTotal of 0 means no peer ran and there is nothing
  // to compare.
  if (peerTotal > 0 && oursSum != peerSum) {
    state.SkipWithError("the two readers read different values");
    return;
  }
  BenchPairs::Record("LandXML read, 10^6 points", oursTotal, peerTotal, state);
}
BENCHMARK(BM_XMLReadLandXMLPoints)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
