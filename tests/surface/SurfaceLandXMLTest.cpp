// Surfaces as LandXML 1.2: what is written, what is read from files as
// other programs write them, round trips, and xmllint's word on the files.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <random>

#include "core/SysUtils.h"
#include "core/XMLLand.h"
#include "surface/ArraySurface.h"
#include "surface/Surface.h"
#include "surface/SurfaceLandXML.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/RecordingUpdateUI.h"
#include "tests/support/TempDir.h"

namespace {

QString WriteDocument(const TTempDir& Dir, TArraySurface& Array) {
  const QString file = Dir.File(QStringLiteral("surfaces.xml"));
  TXMLLand xml(rwWrite, file, QStringLiteral("model.vsk"), nullptr);
  xml.SetClock([] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); });
  xml.WriteIni();
  Array.XMLWrite(xml);
  xml.WriteFin();
  xml.Close();
  return file;
}

// The lines of the file from the "Surfaces" start tag to its end tag.
QStringList SurfacesLines(const QString& File) {
  QStringList lines = QString::fromUtf8(ReadFileBytes(File)).split(QStringLiteral("\r\n"));
  const int start = static_cast<int>(lines.indexOf(QStringLiteral("  <Surfaces>")));
  const int end = static_cast<int>(lines.indexOf(QStringLiteral("  </Surfaces>")));
  return start < 0 || end < start ? QStringList() : lines.mid(start, end - start + 1);
}

std::vector<ISurface3DPtr> ReadDocument(const QString& File, TArraySurface& Array) {
  TXMLLand xml(rwRead, File, QString(), nullptr);
  return Array.XMLRead(xml, nullptr);
}

QString WriteText(const TTempDir& Dir, const char* Name, const QByteArray& Text) {
  const QString file = Dir.File(QLatin1String(Name));
  QFile out(file);
  EXPECT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(Text);
  return file;
}

}  // namespace

// A unit square of two triangles (diagonal from node 1 to node 3) at map
// coordinates: the whole "Surfaces" element, line for line.
TEST(SurfaceLandXML, WrittenElements) {
  TDecimalSeparatorScope comma(QLatin1Char(','));
  TTempDir dir;
  TArraySurface array;
  const ISurfacePtr surface = array.Add();
  TListNodeSurface& nodes = *surface->GetNodesSurface();
  for (const TCoOrd& p : {TCoOrd(500000, 7000000, 10), TCoOrd(500010, 7000000, 11.5), TCoOrd(500010, 7000010, 12.25),
                          TCoOrd(500000, 7000010, 1234.5675)})
    nodes.AddData(p);
  surface->GetElements()->Add(nodes.GetNode(0), nodes.GetNode(1), nodes.GetNode(2));
  surface->GetElements()->Add(nodes.GetNode(0), nodes.GetNode(2), nodes.GetNode(3));
  // The second surface has a name of its own and nothing else.
  array.Add()->GetNodes()->SetDescription(QStringLiteral("Pond & dam"));
  const QStringList expected = {
      "  <Surfaces>",
      "    <Surface name=\"Surface 1\" desc=\"Surface 1\">",
      "      <SourceData>",
      "        <Boundaries>",
      "          <PntList3D>",
      "          </PntList3D>",
      "        </Boundaries>",
      "      </SourceData>",
      "      <Definition surfType=\"TIN\" area2DSurf=\"100.00\" area3DSurf=\"8701.89\" elevMin=\"10.000\" "
      "elevMax=\"1234.568\">",
      "        <Boundaries>",
      "          <Boundary bndType=\"outer\" edgeTrim=\"true\">",
      "            <PntList3D>",
      // The ring ends on its first point.
      "              7000000.000 500000.000 10.000 7000000.000 500010.000 11.500 7000010.000 500010.000 12.250 "
      "7000010.000 500000.000 1234.568 7000000.000 500000.000 10.000",
      "            </PntList3D>",
      "          </Boundary>",
      "        </Boundaries>",
      "        <Pnts>",
      "          <P id=\"1\">",
      "            7000000.000 500000.000 10.000",
      "          </P>",
      "          <P id=\"2\">",
      "            7000000.000 500010.000 11.500",
      "          </P>",
      "          <P id=\"3\">",
      "            7000010.000 500010.000 12.250",
      "          </P>",
      "          <P id=\"4\">",
      "            7000010.000 500000.000 1234.568",
      "          </P>",
      "        </Pnts>",
      "        <Faces>",
      // Neighbours across edges 1-2, 2-3, 3-1; then the corner ids.
      "          <F n=\"0 0 2\">",
      "            1 2 3",
      "          </F>",
      "          <F n=\"1 0 0\">",
      "            1 3 4",
      "          </F>",
      "        </Faces>",
      "      </Definition>",
      "    </Surface>",
      // No outline, so no boundaries in the definition; the source data
      // are always there.
      "    <Surface name=\"Pond &amp; dam\" desc=\"Pond &amp; dam\">",
      "      <SourceData>",
      "        <Boundaries>",
      "          <PntList3D>",
      "          </PntList3D>",
      "        </Boundaries>",
      "      </SourceData>",
      "      <Definition surfType=\"TIN\" area2DSurf=\"0.00\" area3DSurf=\"0.00\" elevMin=\"0.000\" "
      "elevMax=\"0.000\">",
      "        <Pnts>",
      "        </Pnts>",
      "        <Faces>",
      "        </Faces>",
      "      </Definition>",
      "    </Surface>",
      "  </Surfaces>",
  };
  const QString file = WriteDocument(dir, array);
  EXPECT_EQ(SurfacesLines(file), expected);
  if (!FindProgram(QStringLiteral("xmllint")).isEmpty()) {
    const TProgramResult lint = RunProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    EXPECT_EQ(lint.ExitCode, 0) << lint.Errors.toStdString();
  }
}

namespace {

// Each triangle as the 1-based positions of its corners.
std::vector<std::array<int, 3>> Triangles(const ISurface3D& Surface) {
  std::vector<std::array<int, 3>> triangles;
  Surface.GetNodes()->SetDataPos();
  for (int t = 0; t < Surface.GetElements()->Count(); ++t) {
    const TElementSurface* e = Surface.GetElements()->GetElement(t);
    triangles.push_back({e->Node(0)->DataPos(), e->Node(1)->DataPos(), e->Node(2)->DataPos()});
  }
  return triangles;
}

QByteArray Document(const QByteArray& Surface) {
  return "<?xml version=\"1.0\"?>\n<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\">\n<Surfaces>\n" +
         Surface + "\n</Surfaces>\n</LandXML>\n";
}

}  // namespace

// Files as other programs write them: ids from anywhere, numbers between
// any run of blanks and line breaks, faces of four ids, faces clockwise.
TEST(SurfaceLandXML, ReadAsOtherProgramsWrite) {
  TTempDir dir;
  const QByteArray points =
      "<Pnts>"
      "<P id=\"10\">100.5 200.25 10</P>\n"
      "<P id=\"20\">\t100.5\n\n  210.25   11 </P>\n"
      "<P id=\"30\">110.5 210.25 12</P>\n"
      "<P id=\"40\">110.5 200.25 13</P>\n"
      "<P>1 2</P><P id=\"50\">1 2 3 4</P><P/>"
      "<P id=\"60\">95.5 205.25 14</P>"
      "</Pnts>";
  const struct {
    const char* Case;
    QByteArray Faces;
    std::vector<std::array<int, 3>> Triangles;
    int Nodes;
  } rows[] = {
      // x is the second number: (200.25, 100.5), (210.25, 100.5), (210.25,
      // 110.5), (200.25, 110.5) run anticlockwise.
      {"three ids, corner order kept", "<F>10 20 30</F>", {{1, 2, 3}}, 5},
      {"four ids: two triangles", "<F n=\"0 0 0\">10 20 30 40</F>", {{1, 2, 3}, {3, 4, 1}}, 5},
      {"clockwise faces are turned", "<F>10 30 20</F><F>\n 40\r\n30 10 </F>", {{1, 2, 3}, {4, 1, 3}}, 5},
      {"two or five ids: nothing", "<F>10 20</F><F>10 20 30 40 10</F>", {}, 5},
      {"an id no point carried: the face alone is left out", "<F>10 20 99</F><F>10 20 30</F>", {{1, 2, 3}}, 5},
      {"a point named twice", "<F>10 20 10</F>", {}, 5},
      {"no faces", "", {}, 5},
      // Faces marked invisible are voids of the other program's surface.
      {"invisible faces", "<F i=\"1\">10 20 30</F><F i=\"0\">30 40 10</F><F i='true'>30 40 10</F>", {{3, 4, 1}}, 5},
      // A face repeating another's corners, in any order, makes no second
      // triangle over them.
      {"a face repeated", "<F>10 20 30</F><F>20 30 10</F><F>30 20 10</F><F>10 20 30 40</F>", {{1, 2, 3}, {3, 4, 1}}, 5},
      // A face on an edge two faces share already (the diagonal 10 30)
      // would fold over it: none is made.
      {"a third face on an edge", "<F>10 20 30 40</F><F>10 30 60</F>", {{1, 2, 3}, {3, 4, 1}}, 5},
  };
  for (const auto& row : rows) {
    const QString file = WriteText(dir, "read.xml",
                                   Document("<Surface name=\"Ground\"><Definition surfType=\"TIN\">" + points +
                                            "<Faces>" + row.Faces + "</Faces></Definition></Surface>"));
    TArraySurface array;
    const std::vector<ISurface3DPtr> read = ReadDocument(file, array);
    ASSERT_EQ(read.size(), 1u) << row.Case;
    ASSERT_EQ(array.Count(), 1) << row.Case;
    EXPECT_EQ(array.GetNodes(0)->GetDescription(), QStringLiteral("Ground")) << row.Case;
    const ISurface3D& surface = *read[0];
    ASSERT_EQ(surface.GetNodes()->Count(), row.Nodes) << row.Case;
    const TCoOrd first = surface.GetNodes()->GetNode(0)->CoOrd;
    EXPECT_EQ(first, TCoOrd(200.25, 100.5, 10)) << row.Case;
    EXPECT_EQ(Triangles(surface), row.Triangles) << row.Case;
    // A triangle read marks the triangle list changed, as the nodes read
    // mark the node list.
    EXPECT_EQ(surface.GetElements()->GetDataChanged(), !row.Triangles.empty()) << row.Case;
    EXPECT_TRUE(surface.GetNodes()->GetDataChanged()) << row.Case;
    // Every triangle holds its own inside.
    for (int t = 0; t < surface.GetElements()->Count(); ++t) {
      const TElementSurface* e = surface.GetElements()->GetElement(t);
      EXPECT_EQ(surface.InArea(e->Centroid()), ieIn) << row.Case;
    }
  }
}

namespace {

// One "Surface" element read by the surface's own reader, for what it
// counts: the faces it took in and those it left out.
struct TReadFaces {
  SurfaceLandXML::TReadReport Report;
  std::vector<std::array<int, 3>> Corners;  // each triangle's corner positions, ascending, sorted
  bool Anticlockwise = true;
};
TReadFaces ReadFaces(const TTempDir& Dir, const QByteArray& Points, const QByteArray& Faces) {
  const QString file = WriteText(Dir, "faces.xml",
                                 Document("<Surface name=\"S\"><Definition surfType=\"TIN\">" + Points + "<Faces>" + Faces +
                                          "</Faces></Definition></Surface>"));
  TXMLLand xml(rwRead, file, QString(), nullptr);
  for (TXMLNode tag = xml.ReadTag(); tag.Kind != tkNone && tag.Kind != tkEOF; tag = xml.ReadTag())
    if (tag.Kind == tkNode && tag.Name == "Surface") break;
  TSurface surface;
  TReadFaces read;
  read.Report = SurfaceLandXML::XMLRead(*surface.Nodes(), *surface.Elements(), xml, nullptr);
  surface.Nodes()->SetDataPos();
  for (int t = 0; t < surface.Elements()->Count(); ++t) {
    const TElementSurface* e = surface.Elements()->GetElement(t);
    std::array<int, 3> c = {e->Node(0)->DataPos(), e->Node(1)->DataPos(), e->Node(2)->DataPos()};
    const TCoOrd a = e->Node(0)->CoOrd, b = e->Node(1)->CoOrd, d = e->Node(2)->CoOrd;
    if ((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x) <= 0) read.Anticlockwise = false;
    std::sort(c.begin(), c.end());
    read.Corners.push_back(c);
  }
  std::sort(read.Corners.begin(), read.Corners.end());
  return read;
}

}  // namespace

// Faces that repeat another's corners, and the faces round them that share
// their edges and corners without repeating them: only the repeats are left
// out. A file without repeats takes every face in with one check of all of
// them at once; one with repeats or folds is taken face by face, and the
// rows put the repeat before, among and after its neighbours there. The
// counts in each row are counted by hand from the faces listed.
TEST(SurfaceLandXML, RepeatsLeaveTheirNeighboursIn) {
  TTempDir dir;
  // Nine points 10 apart, ids 1 to 9 row by row from (0, 0) (x is the
  // second number):
  //   7 8 9
  //   4 5 6
  //   1 2 3
  QByteArray points = "<Pnts>";
  for (int id = 1; id <= 9; ++id)
    points += "<P id=\"" + QByteArray::number(id) + "\">" + QByteArray::number(10 * ((id - 1) / 3)) + " " +
              QByteArray::number(10 * ((id - 1) % 3)) + " " + QByteArray::number(id) + "</P>";
  points += "</Pnts>";
  // Each square split by its diagonal through 5 or from 1, 9: eight
  // triangles, anticlockwise. D (2 6 5) is the face repeated: A, C and H
  // share an edge with it, B, E and I only the corner 5, G nothing.
  const QByteArray A = "<F>1 2 5</F>", B = "<F>1 5 4</F>", C = "<F>2 3 6</F>", D = "<F>2 6 5</F>", E = "<F>4 5 8</F>",
                   G = "<F>4 8 7</F>", H = "<F>5 6 9</F>", I = "<F>5 9 8</F>";
  const std::vector<std::array<int, 3>> mesh = {{1, 2, 5}, {1, 4, 5}, {2, 3, 6}, {2, 5, 6},
                                                {4, 5, 8}, {4, 7, 8}, {5, 6, 9}, {5, 8, 9}};
  const struct {
    const char* Case;
    QByteArray Faces;
    int In, Out;
    std::vector<std::array<int, 3>> Triangles;
  } rows[] = {
      // All faces checked at once.
      {"no repeat: every edge and corner of D shared", A + B + C + D + E + G + H + I, 8, 0, mesh},
      {"no repeat, written from other corners and clockwise",
       "<F>5 1 2</F><F>4 5 1</F><F>3 6 2</F><F>5 6 2</F><F>8 5 4</F><F>7 8 4</F><F>9 6 5</F><F>5 8 9</F>", 8, 0, mesh},
      // Left out before the check, which then finds the faces sound.
      {"an id no point carried, on D's edge", A + B + C + D + "<F>2 6 99</F>" + E + G + H + I, 8, 1, mesh},
      {"a point named twice, on D's corners", A + B + C + D + "<F>5 2 5</F>" + E + G + H + I, 8, 1, mesh},
      // Taken face by face.
      {"a copy after all its neighbours", A + B + C + D + E + G + H + I + "<F>5 2 6</F>", 8, 1, mesh},
      {"a copy before all its neighbours", D + "<F>6 5 2</F>" + A + B + C + E + G + H + I, 8, 1, mesh},
      {"a copy turned clockwise among its neighbours", A + C + D + "<F>6 2 5</F>" + H + B + E + G + I, 8, 1, mesh},
      {"a copy beside each neighbour", D + A + "<F>5 2 6</F>" + C + "<F>6 2 5</F>" + H + "<F>2 5 6</F>" + B + E + G + I,
       8, 3, mesh},
      {"copies of two faces that share an edge", A + D + "<F>2 5 1</F>" + C + "<F>6 5 2</F>" + B + E + G + H + I, 8, 2,
       mesh},
      // Four ids: (a b c) and (c d a). The last face's first half repeats D,
      // its second half is C, which shares D's edge 2 6.
      {"four ids, one half a copy",
       "<F>1 2 5 4</F><F>4 5 8 7</F><F>5 6 9 8</F>" + D + "<F>6 5 2 3</F>", 8, 1, mesh},
      // A third face on the edge 2 5 (A's and D's) folds over it.
      {"a copy and a fold on its edge", A + B + C + D + E + G + H + I + "<F>5 2 6</F><F>2 5 7</F>", 8, 2, mesh},
      {"a fold before the copy",
       A + C + D + "<F>2 5 7</F>" + "<F>6 2 5</F>" + B + E + G + H + I, 8, 2, mesh},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Case);
    const TReadFaces read = ReadFaces(dir, points, row.Faces);
    EXPECT_EQ(read.Report.Nodes, 9);
    EXPECT_EQ(read.Report.Triangles, row.In);
    EXPECT_EQ(read.Report.FacesSkipped, row.Out);
    EXPECT_EQ(read.Corners, row.Triangles);
    EXPECT_TRUE(read.Anticlockwise);
  }
}

// The same on an irregular mesh of 12 x 12 points: its faces written, then
// copies of every third face (turned or reversed) put in among them, before
// or after the face they copy. The faces taken in are the mesh's, each once;
// the faces left out are the copies put in.
TEST(SurfaceLandXML, CopiesAmongAMeshAreAllTheyLeaveOut) {
  TTempDir dir;
  constexpr int side = 12;
  std::mt19937 engine(114);
  std::uniform_real_distribution<double> jitter(-3.5, 3.5);
  QByteArray points = "<Pnts>";
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i)
      points += "<P id=\"" + QByteArray::number(1 + i + side * j) + "\">" + QByteArray::number(10 * j + jitter(engine), 'f', 3) +
                " " + QByteArray::number(10 * i + jitter(engine), 'f', 3) + " " + QByteArray::number(j + i * 0.37, 'f', 3) +
                "</P>";
  points += "</Pnts>";
  // Each cell split along one diagonal or the other.
  std::vector<std::array<int, 3>> faces, mesh;
  std::bernoulli_distribution coin(0.5);
  for (int j = 0; j + 1 < side; ++j)
    for (int i = 0; i + 1 < side; ++i) {
      const int a = 1 + i + side * j, b = a + 1, c = b + side, d = a + side;
      if (coin(engine)) {
        faces.push_back({a, b, c});
        faces.push_back({a, c, d});
      } else {
        faces.push_back({a, b, d});
        faces.push_back({b, c, d});
      }
    }
  for (std::array<int, 3> f : faces) {
    std::sort(f.begin(), f.end());
    mesh.push_back(f);
  }
  std::sort(mesh.begin(), mesh.end());
  // Copies, each at a place of its own drawn over the whole list.
  std::vector<std::array<int, 3>> written = faces;
  int copies = 0;
  std::uniform_int_distribution<int> turn(0, 5);
  for (std::size_t f = 0; f < faces.size(); f += 3) {
    std::array<int, 3> copy = faces[f];
    const int t = turn(engine);
    std::rotate(copy.begin(), copy.begin() + t % 3, copy.end());
    if (t >= 3) std::swap(copy[1], copy[2]);
    std::uniform_int_distribution<std::size_t> at(0, written.size());
    written.insert(written.begin() + static_cast<std::ptrdiff_t>(at(engine)), copy);
    ++copies;
  }
  QByteArray text;
  for (const auto& f : written)
    text += "<F>" + QByteArray::number(f[0]) + " " + QByteArray::number(f[1]) + " " + QByteArray::number(f[2]) + "</F>";
  const TReadFaces read = ReadFaces(dir, points, text);
  EXPECT_EQ(read.Report.Triangles, static_cast<int>(faces.size()));
  EXPECT_EQ(read.Report.FacesSkipped, copies);
  EXPECT_EQ(read.Corners, mesh);
  EXPECT_TRUE(read.Anticlockwise);
}

// Ids as writers give them: close together from anywhere, or far apart
// over the whole range of a 64-bit number; a point carrying an id that one
// before it carried takes it over (the one before is named by no face).
TEST(SurfaceLandXML, PointIdsCloseTogetherFarApartOrCarriedTwice) {
  TTempDir dir;
  // x is the second number: (200.25, 100.5), (210.25, 100.5), (210.25,
  // 110.5), (200.25, 110.5) run anticlockwise.
  const char* at[] = {"100.5 200.25 10", "100.5 210.25 11", "110.5 210.25 12", "110.5 200.25 13"};
  const struct {
    const char* Case;
    std::array<const char*, 4> Ids;
    QByteArray Faces;
    std::vector<std::array<int, 3>> Triangles;
  } rows[] = {
      {"close together", {"-2", "-1", "0", "1"}, "<F>-2 -1 0</F><F>0 1 -2</F><F>-1 0 2</F>", {{1, 2, 3}, {3, 4, 1}}},
      {"far apart",
       {"-9223372036854775808", "7", "9223372036854775807", "123456789012"},
       "<F>-9223372036854775808 7 9223372036854775807</F><F>9223372036854775807 123456789012 -9223372036854775808</F>"
       "<F>7 8 123456789012</F><F>123456789013 7 9223372036854775807</F>",
       {{1, 2, 3}, {3, 4, 1}}},
      // The face names the first, fourth and third points: clockwise, turned.
      {"carried twice, close together", {"1", "2", "3", "2"}, "<F>1 2 3</F>", {{1, 3, 4}}},
      {"carried twice, far apart", {"-9223372036854775808", "5", "9223372036854775807", "5"},
       "<F>-9223372036854775808 5 9223372036854775807</F>", {{1, 3, 4}}},
  };
  for (const auto& row : rows) {
    QByteArray points = "<Pnts>";
    for (int i = 0; i < 4; ++i) points += "<P id=\"" + QByteArray(row.Ids[static_cast<std::size_t>(i)]) + "\">" + at[i] + "</P>";
    points += "</Pnts>";
    const QString file = WriteText(dir, "ids.xml",
                                   Document("<Surface name=\"Ground\"><Definition surfType=\"TIN\">" + points + "<Faces>" +
                                            row.Faces + "</Faces></Definition></Surface>"));
    TArraySurface array;
    const std::vector<ISurface3DPtr> read = ReadDocument(file, array);
    ASSERT_EQ(read.size(), 1u) << row.Case;
    ASSERT_EQ(read[0]->GetNodes()->Count(), 4) << row.Case;
    EXPECT_EQ(Triangles(*read[0]), row.Triangles) << row.Case;
  }
}

// A number that is none ends the read with the error; what was read stays.
TEST(SurfaceLandXML, NumbersThatAreNone) {
  TTempDir dir;
  const struct {
    const char* Case;
    QByteArray Surface;
    int Nodes;
    const char* Named = nullptr;  // the value a coordinate out of range is refused with
  } rows[] = {
      {"a coordinate", "<Pnts><P id=\"1\">1 2 3</P><P id=\"2\">1 x 3</P><P id=\"3\">4 5 6</P></Pnts>", 1},
      {"a decimal comma", "<Pnts><P id=\"1\">1,5 2 3</P></Pnts>", 0},
      {"an id", "<Pnts><P id=\"1\">1 2 3</P><P id=\"b\">4 5 6</P></Pnts>", 2},
      {"a face id", "<Pnts><P id=\"1\">1 2 3</P></Pnts><Faces><F>1 2 z</F></Faces>", 1},
      // Read as numbers, but none a terrain can hold.
      {"a coordinate beyond the range", "<Pnts><P id=\"1\">1 2 3</P><P id=\"2\">1 2 1e39</P></Pnts>", 1, "1E39"},
      {"an infinite coordinate", "<Pnts><P id=\"1\">inf 2 3</P></Pnts>", 0, "INF"},
      {"no number", "<Pnts><P id=\"1\">1 nan 3</P></Pnts>", 0, "NAN"},
  };
  for (const auto& row : rows) {
    const QString file = WriteText(dir, "bad.xml", Document("<Surface name=\"S\">" + row.Surface + "</Surface>"));
    TArraySurface array;
    try {
      ReadDocument(file, array);
      ADD_FAILURE() << row.Case << " read";
    } catch (const EConvertError& e) {
      // A coordinate out of range is named.
      if (row.Named) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The coordinate %1 is out of range").arg(QLatin1String(row.Named)))) << e.Message().toStdString();
      }
    }
    ASSERT_EQ(array.Count(), 1) << row.Case;
    EXPECT_EQ(array.GetSurface(0)->GetNodes()->Count(), row.Nodes) << row.Case;
  }
}

// What the program writes reads back as the same nodes in the same order
// and the same triangles, corner order kept, whatever the user's decimal
// separator; xmllint finds the document well formed.
TEST(SurfaceLandXML, RoundTrip) {
  TDecimalSeparatorScope comma(QLatin1Char(','));
  TTempDir dir;
  TArraySurface array;
  std::mt19937_64 engine(7);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int s = 0; s < 2; ++s) {
    const ISurfacePtr surface = array.Add();
    for (int i = 0; i < 300; ++i)
      surface->GetNodes()->AddData({500000 + 1000 * unit(engine), 7000000 + 1000 * unit(engine), 100 * unit(engine)});
    surface->Triangulate(nullptr);
  }
  array.GetNodes(1)->SetDescription(QStringLiteral("Design"));
  // Coordinates at the written precision.
  for (int s = 0; s < 2; ++s)
    for (int i = 0; i < array.GetNodes(s)->Count(); ++i) {
      TCoOrd& c = array.GetNodes(s)->GetNode(i)->CoOrd;
      c = TCoOrd(std::round(c.x * 1000) / 1000, std::round(c.y * 1000) / 1000, std::round(c.z * 1000) / 1000);
    }
  const QString file = WriteDocument(dir, array);
  TArraySurface read;
  const std::vector<ISurface3DPtr> surfaces = ReadDocument(file, read);
  ASSERT_EQ(surfaces.size(), 2u);
  EXPECT_EQ(read.GetNodes(0)->GetDescription(), QStringLiteral("Surface 1"));
  EXPECT_EQ(read.GetNodes(1)->GetDescription(), QStringLiteral("Design"));
  for (int s = 0; s < 2; ++s) {
    const TListNode3D& a = *array.GetSurface(s)->GetNodes();
    const TListNode3D& b = *surfaces[static_cast<std::size_t>(s)]->GetNodes();
    ASSERT_EQ(a.Count(), b.Count());
    for (int i = 0; i < a.Count(); ++i) {
      EXPECT_NEAR(a.GetNode(i)->CoOrd.x, b.GetNode(i)->CoOrd.x, 1e-9);
      EXPECT_NEAR(a.GetNode(i)->CoOrd.y, b.GetNode(i)->CoOrd.y, 1e-9);
      EXPECT_NEAR(a.GetNode(i)->CoOrd.z, b.GetNode(i)->CoOrd.z, 1e-9);
    }
    EXPECT_EQ(Triangles(*surfaces[static_cast<std::size_t>(s)]), Triangles(*array.GetSurface(s)));
    EXPECT_EQ(surfaces[static_cast<std::size_t>(s)]->GetElements()->BoundaryEdgeList->Count(),
              array.GetSurface(s)->GetElements()->GetBoundaryEdgeList()->Count());
  }
  if (!FindProgram(QStringLiteral("xmllint")).isEmpty()) {
    const TProgramResult lint = RunProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    EXPECT_EQ(lint.ExitCode, 0) << lint.Errors.toStdString();
  }
  // A document without surfaces gives none.
  TArraySurface none;
  EXPECT_TRUE(ReadDocument(WriteText(dir, "none.xml", "<LandXML><CgPoints/></LandXML>"), none).empty());
  EXPECT_EQ(none.Count(), 0);
}

// Read apart (as the import's task reads), the surfaces are those a read
// into the set gives, and the set is not touched until it takes them in. A
// cancel on the way ends the read, however far it got: the rest of the file
// is not read. The reader tells its progress per percent.
TEST(SurfaceLandXML, ReadApartLeavesTheSetAloneAndStopsAtACancel) {
  TTempDir dir;
  TArraySurface array;
  std::mt19937_64 engine(11);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int s = 0; s < 2; ++s) {
    const ISurfacePtr surface = array.Add();
    for (int i = 0; i < 2000; ++i)
      surface->GetNodes()->AddData({1000 * unit(engine), 1000 * unit(engine), 100 * unit(engine)});
    surface->Triangulate(nullptr);
  }
  const QString file = WriteDocument(dir, array);

  TArraySurface into;
  const std::vector<ISurface3DPtr> added = ReadDocument(file, into);
  TArraySurface apart;
  auto progress = std::make_shared<TRecordingUpdateUI>();
  std::vector<ISurfacePtr> read;
  {
    TXMLLand xml(rwRead, file, QString(), progress);
    read = apart.XMLReadApart(xml, progress);
  }
  EXPECT_EQ(apart.Count(), 0) << "the set takes nothing by itself";
  ASSERT_EQ(read.size(), added.size());
  for (std::size_t s = 0; s < read.size(); ++s) {
    EXPECT_EQ(read[s]->GetNodes()->Count(), added[s]->GetNodes()->Count());
    EXPECT_EQ(Triangles(*read[s]), Triangles(*added[s]));
  }
  EXPECT_LE(progress->Progress.size(), 3 * 101u) << "the file's percent, and each surface's faces";
  for (const ISurfacePtr& surface : read) apart.AddRead(surface);
  EXPECT_EQ(apart.Count(), 2);
  EXPECT_EQ(apart.GetSurface(1), read[1]);

  // Cancelled while the first surface's points are read.
  std::atomic<bool> cancel{false};
  auto stopping = std::make_shared<TRecordingUpdateUI>();
  stopping->OnProgress = [&](int64_t Percent) {
    if (Percent >= 10) cancel = true;
  };
  TArraySurface cancelled;
  TXMLLand xml(rwRead, file, QString(), stopping);
  xml.SetCancel(&cancel);
  const std::vector<ISurfacePtr> partial = cancelled.XMLReadApart(xml, stopping);
  EXPECT_TRUE(xml.Cancelled());
  ASSERT_EQ(partial.size(), 1u);
  EXPECT_LT(partial[0]->GetNodes()->Count(), 2000);
  EXPECT_EQ(partial[0]->GetElements()->Count(), 0);
  EXPECT_LT(stopping->Progress.back(), 20) << "nothing more was read";
  EXPECT_EQ(cancelled.Count(), 0);
}
