/*
 * Writes small DXF files, reads them back through TDXFImport and compares the layers, entities,
 * coordinates, progress reports and errors that result. Most tests go the same way: a text of
 * group codes and values goes through WriteDXFText into a temporary folder, Import turns the file
 * into a list sorted by entity kind, and ExpectCoOrds compares world coordinates. Others write raw
 * bytes where line ends or text encodings matter, or have the Python library ezdxf make the file
 * and, in one test, the expected numbers too. Faulty files are expected to raise EConvertError for
 * invalid content and EReadError for block references without bound.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <climits>

#include "core/Exceptions.h"
#include "core/SysUtils.h"
#include "exchange/DXF.h"
#include "exchange/DXFImport.h"
#include "tests/support/RecordingUpdateUI.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace {

// A DXF file from group-code lines given one per text line (leading blanks
// are kept, as in real files).
QString WriteDXFText(const TTempDir& Dir, const QString& Name, const QString& Text) {
  const QString file = Dir.File(Name);
  QFile out(file);
  EXPECT_TRUE(out.open(QIODevice::WriteOnly));
  QString body = Text;
  // A raw string that opens with a line break would otherwise start the file with an empty line,
  // which would be read where the first group code belongs.
  if (body.startsWith(QLatin1Char('\n'))) body.remove(0, 1);
  // Only Latin-1 characters survive this conversion, and each line feed becomes CR LF. Tests of
  // code pages or mixed line ends therefore write their bytes themselves.
  out.write(body.toLatin1().replace("\n", "\r\n"));
  return file;
}

// Entities must end with a line feed, or be empty, since the closing "0" is appended directly to
// it. The file gets no header, layer table or blocks.
QString EntitiesSection(const QString& Entities) {
  return QStringLiteral("0\nSECTION\n2\nENTITIES\n") + Entities + QStringLiteral("0\nENDSEC\n0\nEOF\n");
}

// The reader lives only for this call and the caller owns the returned list. A file that does not
// exist gives null; invalid content raises an exception that passes through here.
std::unique_ptr<TListDXFEntities> Import(const QString& FileName, const IUpdateUIPtr& UpdateUI = nullptr) {
  TDXFImport reader(FileName);
  return reader.Import(UpdateUI);
}

// The sizes are asserted first so that the loop cannot index past the shorter vector. That
// assertion leaves only this helper, and the calling test goes on. The tolerance of 1e-9 allows
// for the rounding of rotated and scaled coordinates.
void ExpectCoOrds(const std::vector<TCoOrd>& Actual, const std::vector<TCoOrd>& Expected, const std::string& What) {
  ASSERT_EQ(Actual.size(), Expected.size()) << What;
  for (size_t i = 0; i < Actual.size(); ++i)
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(Actual[i][axis], Expected[i][axis], 1e-9) << What << " #" << i;
}

// Names the member list of TListDXFEntities in which a case expects its entity to arrive.
enum TListKind { lkPoints, lkVertices, lkLines, lkPolyLines, lkLWPolylines, lkFaces };

// Gives the first entity of one list through the interface the kinds share, so that one loop can
// check them all. The pointer is null for an empty list and otherwise belongs to List, so it must
// not outlive it.
const IDXFEntity* First(const TListDXFEntities& List, TListKind Kind) {
  switch (Kind) {
    case lkPoints:
      return List.Points.empty() ? nullptr : List.Points.front().get();
    case lkVertices:
      return List.Vertices.empty() ? nullptr : List.Vertices.front().get();
    case lkLines:
      return List.Lines.empty() ? nullptr : List.Lines.front().get();
    case lkPolyLines:
      return List.PolyLines.empty() ? nullptr : List.PolyLines.front().get();
    case lkLWPolylines:
      return List.LWPolylines.empty() ? nullptr : List.LWPolylines.front().get();
    case lkFaces:
      return List.Faces.empty() ? nullptr : List.Faces.front().get();
  }
  // Reached only with a value that is none of the enumerators; each case above returns.
  return nullptr;
}

}  // namespace

TEST(DXFReader, ReadsTheLayersAndEntitiesOfOurOwnFiles) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("own.dxf"));
  {
    // The inner block destroys the writer before the file is opened again for reading.
    TDXF dxf;
    ASSERT_TRUE(dxf.OpenFile(file, rwWrite));
    TLocationLimits box;
    box.SetValues(0, 0, 0, 10, 10, 0);
    dxf.Initialise(box);
    dxf.WritePoint(TCoOrd(1.5, 2.5, 3.5), QStringLiteral("NODES"));
    dxf.WriteLine(TCoOrd(0, 0, 0), TCoOrd(4, 5, 6), QStringLiteral("STRINGS"));
    dxf.Write3DFace(TCoOrd(0, 0, 1), TCoOrd(1, 0, 2), TCoOrd(0, 1, 3), QStringLiteral("ELEMENTS"));
    dxf.Finalise();
  }
  auto recorder = std::make_shared<TRecordingUpdateUI>();
  const auto list = Import(file, recorder);
  ASSERT_TRUE(list);
  ASSERT_TRUE(list->Layers);
  // The table also names the two contour layers, although no entity was written on them: layers
  // come from the table, not from the entities in use.
  EXPECT_EQ(*list->Layers, QStringList({"0", "NODES", "ELEMENTS", "MINOR_CONTOURS", "MAJOR_CONTOURS", "STRINGS"}));
  EXPECT_EQ(list->Count(), 3);
  ASSERT_EQ(list->Points.size(), 1u);
  EXPECT_EQ(list->Points[0]->GetLayer(), QStringLiteral("NODES"));
  ExpectCoOrds(list->Points[0]->GetCoOrds(), {{1.5, 2.5, 3.5}}, "point");
  ASSERT_EQ(list->Lines.size(), 1u);
  ExpectCoOrds(list->Lines[0]->GetCoOrds(), {{0, 0, 0}, {4, 5, 6}}, "line");
  ASSERT_EQ(list->Faces.size(), 1u);
  EXPECT_EQ(list->Faces[0]->GetLayer(), QStringLiteral("ELEMENTS"));
  // A face comes back as a closed outline: three corners and then the first one again.
  ExpectCoOrds(list->Faces[0]->GetCoOrds(), {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}, {0, 0, 1}}, "face");

  // One import reports two phases under separate titles, yet it is finalised once, and the last
  // progress value is 100.
  EXPECT_EQ(recorder->Initialised,
            QStringList({QStringLiteral("Parsing: ") + file, QStringLiteral("Importing: ") + file}));
  EXPECT_EQ(recorder->Finalised, 1);
  ASSERT_FALSE(recorder->Progress.empty());
  EXPECT_EQ(recorder->Progress.back(), 100);
}

// Each case holds one entity, with its vertices where it has any, and checks where it lands, its
// layer and its world coordinates. Extrusion decides the axes: for (0, 0, -1) the x axis turns to
// (-1, 0, 0), so (1, 2) at elevation 5 becomes (-1, 2, -5). For (1, 0, 0) the flat x runs along
// world y and the flat y along world z, so (1, 3) at elevation 2 becomes (2, 1, 3).
TEST(DXFReader, EntitiesReadTheirOwnGroupCodes) {
  struct Case {
    const char* what;
    // Alternating group codes and values. The flags under code 70 add up: 9 is closed (1) plus 3D
    // (8), and 129 still counts as closed because its lowest bit is set.
    const char* entities;
    TListKind list;
    // Empty where the entity has no code 8; the reader then leaves the layer name empty and does
    // not put "0" in its place.
    const char* layer;
    // The result of GetCoOrds, in which a closed polyline repeats its first vertex. In the
    // polyface mesh the four vertices flagged 192 are positions, and the two flagged 128 only list
    // corner numbers, so four coordinates remain and not six.
    std::vector<TCoOrd> coords;
  } cases[] = {
      {"closed 3D polyline repeats its first vertex",
       "0\nPOLYLINE\n8\nS\n66\n1\n70\n9\n0\nVERTEX\n8\nS\n10\n1\n20\n2\n30\n3\n0\nVERTEX\n8\nS\n10\n4\n20\n5\n30\n6\n"
       "0\nVERTEX\n8\nS\n10\n7\n20\n8\n30\n9\n0\nSEQEND\n",
       lkPolyLines, "S", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 2, 3}}},
      {"2D polyline vertices lie at its elevation (code 30), whatever their own z",
       "0\nPOLYLINE\n8\nS\n10\n0\n20\n0\n30\n12.5\n0\nVERTEX\n10\n1\n20\n2\n0\nVERTEX\n10\n3\n20\n4\n30\n7\n0\nSEQEND\n",
       lkPolyLines, "S", {{1, 2, 12.5}, {3, 4, 12.5}}},
      {"closed 2D polyline at its elevation", "0\nPOLYLINE\n70\n1\n30\n2\n0\nVERTEX\n10\n1\n20\n2\n30\n0\n"
       "0\nVERTEX\n10\n3\n20\n4\n30\n0\n0\nSEQEND\n", lkPolyLines, "", {{1, 2, 2}, {3, 4, 2}, {1, 2, 2}}},
      {"3D polyline vertex without z takes the elevation", "0\nPOLYLINE\n70\n8\n30\n3\n0\nVERTEX\n10\n1\n20\n2\n"
       "0\nVERTEX\n10\n3\n20\n4\n30\n9\n0\nSEQEND\n", lkPolyLines, "", {{1, 2, 3}, {3, 4, 9}}},
      {"2D polyline in a mirrored coordinate system (extrusion 0, 0, -1)",
       "0\nPOLYLINE\n30\n5\n210\n0\n220\n0\n230\n-1\n0\nVERTEX\n10\n1\n20\n2\n0\nVERTEX\n10\n3\n20\n4\n0\nSEQEND\n",
       lkPolyLines, "", {{-1, 2, -5}, {-3, 4, -5}}},
      {"3D polyline holds world coordinates whatever its extrusion",
       "0\nPOLYLINE\n70\n8\n230\n-1\n0\nVERTEX\n10\n1\n20\n2\n30\n3\n0\nSEQEND\n", lkPolyLines, "", {{1, 2, 3}}},
      {"lightweight polyline elevation after its vertices",
       "0\nLWPOLYLINE\n90\n2\n10\n0\n20\n0\n10\n1\n20\n0\n38\n7.5\n", lkLWPolylines, "", {{0, 0, 7.5}, {1, 0, 7.5}}},
      {"lightweight polyline in a mirrored coordinate system",
       "0\nLWPOLYLINE\n38\n2\n10\n1\n20\n2\n10\n3\n20\n4\n210\n0\n220\n0\n230\n-1\n", lkLWPolylines, "",
       {{-1, 2, -2}, {-3, 4, -2}}},
      {"lightweight polyline on a wall (extrusion 1, 0, 0)",
       "0\nLWPOLYLINE\n38\n2\n210\n1\n220\n0\n230\n0\n10\n1\n20\n3\n", lkLWPolylines, "", {{2, 1, 3}}},
      {"point holds world coordinates whatever its extrusion", "0\nPOINT\n10\n1\n20\n2\n30\n3\n230\n-1\n", lkPoints,
       "", {{1, 2, 3}}},
      {"polyline elevation from code 38",
       "0\nPOLYLINE\n38\n4\n0\nVERTEX\n10\n1\n20\n2\n0\nSEQEND\n", lkPolyLines, "", {{1, 2, 4}}},
      {"polyface mesh: face records are not vertices",
       "0\nPOLYLINE\n8\nMESH\n70\n64\n71\n4\n72\n2\n"
       "0\nVERTEX\n10\n0\n20\n0\n30\n1\n70\n192\n0\nVERTEX\n10\n10\n20\n0\n30\n2\n70\n192\n"
       "0\nVERTEX\n10\n10\n20\n10\n30\n3\n70\n192\n0\nVERTEX\n10\n0\n20\n10\n30\n4\n70\n192\n"
       "0\nVERTEX\n10\n0\n20\n0\n30\n0\n70\n128\n71\n1\n72\n2\n73\n3\n"
       "0\nVERTEX\n10\n0\n20\n0\n30\n0\n70\n128\n71\n1\n72\n3\n73\n4\n0\nSEQEND\n",
       lkPolyLines, "MESH", {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}}},
      {"lightweight polyline with flag 129 is closed at its elevation",
       "0\nLWPOLYLINE\n8\nL\n90\n3\n70\n129\n38\n2.5\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n", lkLWPolylines, "L",
       {{0, 0, 2.5}, {1, 0, 2.5}, {1, 1, 2.5}, {0, 0, 2.5}}},
      {"lightweight polyline without elevation lies at 0", "0\nLWPOLYLINE\n10\n5\n20\n6\n10\n7\n20\n8\n", lkLWPolylines,
       "", {{5, 6, 0}, {7, 8, 0}}},
      {"3D face returns corners 1, 2, 3, 1",
       "0\n3DFACE\n8\nF\n10\n0\n20\n0\n30\n1\n11\n1\n21\n0\n31\n2\n12\n1\n22\n1\n32\n3\n13\n9\n23\n9\n33\n9\n", lkFaces,
       "F", {{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0, 0, 1}}},
      {"lower-case entity names", "0\nline\n8\nx\n10\n1\n20\n2\n30\n3\n11\n4\n21\n5\n31\n6\n", lkLines, "x",
       {{1, 2, 3}, {4, 5, 6}}},
      {"stray vertex", "0\nVERTEX\n8\nV\n10\n1\n20\n2\n30\n3\n", lkVertices, "V", {{1, 2, 3}}},
      {"point with blanks around codes and values", "  0\nPOINT\n  8\n  P1  \n 10\n 1.5\n 20\n-2\n 30\n1E2\n", lkPoints,
       "P1", {{1.5, -2, 100}}},
  };
  TTempDir dir;
  for (const Case& c : cases) {
    const QString file = WriteDXFText(dir, QStringLiteral("case.dxf"), EntitiesSection(QLatin1String(c.entities)));
    const auto list = Import(file);
    ASSERT_TRUE(list) << c.what;
    // Vertices and the end mark of a polyline belong to it and must not be counted as entities of
    // their own.
    EXPECT_EQ(list->Count(), 1) << c.what;
    const IDXFEntity* entity = First(*list, c.list);
    // Asserted because the entity is dereferenced next: one that arrived in another list would
    // still pass the count above, but is null here.
    ASSERT_NE(entity, nullptr) << c.what;
    EXPECT_EQ(entity->GetLayer(), QLatin1String(c.layer)) << c.what;
    ExpectCoOrds(entity->GetCoOrds(), c.coords, c.what);
    // No layer table: an empty list, but a list.
    ASSERT_TRUE(list->Layers) << c.what;
    EXPECT_TRUE(list->Layers->isEmpty()) << c.what;
  }
}

// Files of current CAD programs put handles and owners before the name.
TEST(DXFReader, LayerTableReadAsCodeValuePairs) {
  // Many values here read "2" themselves, such as the handle after code 360. A reader looking for
  // a line "2" would take the following 102 for the layer's name; only reading in strict pairs
  // finds the real one. The name "Continuous" belongs to the line type table and must not become a
  // layer.
  TTempDir dir;
  const QString file = WriteDXFText(dir, QStringLiteral("r2000.dxf"), QStringLiteral(R"(
  0
SECTION
  2
TABLES
  0
TABLE
  2
LTYPE
  5
5
  0
LTYPE
  2
Continuous
  0
ENDTAB
  0
TABLE
  2
LAYER
  5
2
330
0
100
AcDbSymbolTable
 70
4
  0
LAYER
  5
10
102
{ACAD_XDICTIONARY
360
2
102
}
330
2
100
AcDbSymbolTableRecord
100
AcDbLayerTableRecord
  2
0
 70
0
 62
7
  6
Continuous
  0
LAYER
  5
11
330
2
100
AcDbSymbolTableRecord
100
AcDbLayerTableRecord
  2
Surface Points
 70
0
  0
LAYER
  5
12
330
2
  2
surface points
  0
LAYER
  5
13
  2

  0
ENDTAB
  0
ENDSEC
)") + EntitiesSection(QStringLiteral("0\nPOINT\n8\nSurface Points\n10\n1\n20\n2\n30\n3\n")));
  const auto list = Import(file);
  ASSERT_TRUE(list && list->Layers);
  // Names are unique without regard to case; an empty name reads "Vesk".
  EXPECT_EQ(*list->Layers, QStringList({"0", "Surface Points", "Vesk"}));
  EXPECT_EQ(list->Points.size(), 1u);
}

// Follows block references through scale, rotation, columns and nesting. The reference writes
// "peg" for the block PEG, so names match without regard to case, and the reference to MISSING
// adds nothing and raises no error.
TEST(DXFReader, BlockReferencesPlaceTheirBlocksEntities) {
  TTempDir dir;
  // Block PEG (base 1,1,0): a point at its base on layer 0, a line on layer
  // PEGS, and a reference to block DOT. Block UNUSED is never placed.
  const QString file = WriteDXFText(dir, QStringLiteral("blocks.dxf"), QStringLiteral(R"(
0
SECTION
2
BLOCKS
0
BLOCK
8
0
2
DOT
70
0
10
0
20
0
30
0
0
POINT
8
0
10
0
20
0
30
0
0
ENDBLK
8
0
0
BLOCK
8
0
2
PEG
70
0
10
1
20
1
30
0
0
POINT
8
0
10
1
20
1
30
0
0
LINE
8
PEGS
10
1
20
1
30
0
11
2
21
1
31
0
0
INSERT
8
0
2
DOT
10
1
20
2
30
0
0
ENDBLK
0
BLOCK
2
UNUSED
10
0
20
0
0
POINT
10
99
20
99
0
ENDBLK
0
ENDSEC
)") + EntitiesSection(QStringLiteral(R"(0
INSERT
8
SURVEY
2
peg
10
100
20
200
30
10
41
2
42
2
43
1
50
90
0
INSERT
8
0
2
PEG
10
0
20
0
30
0
70
2
44
5
0
INSERT
2
MISSING
10
5
20
5
)")));
  const auto list = Import(file);
  ASSERT_TRUE(list);
  // First reference: scaled by 2 and turned a quarter anticlockwise about its
  // insertion point; layer 0 entities take the reference's layer.
  // Second reference: two columns 5 apart, on layer 0.
  ASSERT_EQ(list->Points.size(), 6u);
  // PEG is placed three times, once by the first reference and twice by the columns of the second.
  // Each copy holds one line and two points, its own and that of the nested DOT, hence three lines
  // and six points.
  ASSERT_EQ(list->Lines.size(), 3u);
  ExpectCoOrds(list->Points[0]->GetCoOrds(), {{100, 200, 10}}, "peg point");
  EXPECT_EQ(list->Points[0]->GetLayer(), QStringLiteral("SURVEY"));
  // The end (2, 1) lies (1, 0) from the base. Scaled by 2 that is (2, 0), turned by 90 degrees (0,
  // 2), and moved to the insertion point it gives (100, 202, 10).
  ExpectCoOrds(list->Lines[0]->GetCoOrds(), {{100, 200, 10}, {100, 202, 10}}, "peg line");
  EXPECT_EQ(list->Lines[0]->GetLayer(), QStringLiteral("PEGS"));
  // The nested DOT at (1, 2) of the block lies 1 above the base.
  ExpectCoOrds(list->Points[1]->GetCoOrds(), {{98, 200, 10}}, "nested dot");
  // Layer 0 is passed on through both levels: the dot takes the layer of its reference inside PEG,
  // which takes that of the outer reference.
  EXPECT_EQ(list->Points[1]->GetLayer(), QStringLiteral("SURVEY"));
  ExpectCoOrds(list->Points[2]->GetCoOrds(), {{0, 0, 0}}, "column 1 point");
  // Each copy adds its two points together, so index 3 is the dot of column 1 and index 4 opens
  // column 2.
  ExpectCoOrds(list->Points[4]->GetCoOrds(), {{5, 0, 0}}, "column 2 point");
  ExpectCoOrds(list->Lines[2]->GetCoOrds(), {{5, 0, 0}, {6, 0, 0}}, "column 2 line");
  EXPECT_EQ(list->Points[2]->GetLayer(), QStringLiteral("0"));
  // The point at 99 exists only in block UNUSED. Defining a block adds nothing to the list until a
  // reference places it.
  for (const auto& point : list->Points) EXPECT_NE(point->GetCoOrds()[0].x, 99);
}

TEST(DXFReader, BlocksReferringToEachOtherAreRefused) {
  // The placeholder names the block that A refers to: A itself for the direct loop, or B for the
  // loop over two blocks.
  const QString blockA = QStringLiteral("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n10\n0\n20\n0\n0\nINSERT\n2\n%1\n10\n1\n20\n0\n"
                                        "0\nENDBLK\n0\nENDSEC\n");
  const QString blockB = QStringLiteral("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n0\nINSERT\n2\nA\n10\n0\n20\n1\n"
                                        "0\nENDBLK\n0\nENDSEC\n");
  // Has no end-of-file mark, because the second case puts further sections after it and uses it
  // twice; the text in end closes each file.
  const QString insertA = QStringLiteral("0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nA\n10\n0\n20\n0\n0\nENDSEC\n");
  const QString end = QStringLiteral("0\nEOF\n");
  struct Case {
    const char* what;
    QString text;
    const char* block;
  } cases[] = {
      {"a block placing itself", blockA.arg(QLatin1String("A")) + insertA + end, "A"},
      // A's reference to B is read before B exists: A was placed before B
      // closed the loop, and the next reference then recursed without end.
      {"a loop closed by a block defined after a reference was placed",
       blockA.arg(QLatin1String("B")) + insertA + blockB + insertA + end, "A"},
  };
  TTempDir dir;
  for (const Case& c : cases) {
    try {
      Import(WriteDXFText(dir, QStringLiteral("loop.dxf"), c.text));
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EReadError& e) {
      // The message names A in both cases, the block that the drawing's own reference asks for.
      EXPECT_EQ(e.Message(),
                QStringLiteral("The blocks of the DXF file refer to each other without end (block \"%1\").")
                    .arg(QLatin1String(c.block)))
          << c.what;
    }
  }
}

// A reference whose block names a block defined further on waits for it, so
// the nested block's entities are placed and counted against the limit.
TEST(DXFReader, NestedBlocksDefinedLaterArePlaced) {
  // A's reference to B, with the group codes of its rows and columns.
  const auto outer = [](const QString& Copies) {
    // Copies goes between the nested reference's position and the end of the block, so its codes
    // apply to the reference to B. The drawing's reference to A follows in the same text, before B
    // has been defined.
    return QStringLiteral("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n10\n0\n20\n0\n0\nINSERT\n2\nB\n10\n5\n20\n0\n") +
           Copies +
           QStringLiteral("0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nA\n10\n0\n20\n7\n0\nENDSEC\n");
  };
  // Holds B in a second BLOCKS section, which comes after the entities that need it.
  const QString inner = QStringLiteral("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n0\nPOINT\n10\n1\n20\n0\n"
                                       "0\nENDBLK\n0\nENDSEC\n0\nEOF\n");
  TTempDir dir;
  const auto list = Import(WriteDXFText(dir, QStringLiteral("later.dxf"), outer(QString()) + inner));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->Points.size(), 1u);
  // The offsets add up along the nesting: the point at (1, 0), B placed at (5, 0) in A, and A
  // placed at (0, 7) give (6, 7).
  ExpectCoOrds(list->Points[0]->GetCoOrds(), {{6, 7, 0}}, "point of the block defined later");
  // Placed ten billion times over, through the later block: refused by the limit.
  try {
    Import(WriteDXFText(dir, QStringLiteral("later-bomb.dxf"),
                        outer(QStringLiteral("70\n100000\n71\n100000\n")) + inner));
    ADD_FAILURE() << "no error";
  } catch (const EReadError& e) {
    // The rows and columns stand on the reference to B, but the message names A, the block placed
    // by the drawing.
    EXPECT_EQ(e.Message(), QStringLiteral("The block references of the DXF file would create more than 1000000 "
                                          "entities and points (block \"A\"), more than a file of its size can "
                                          "hold: it is not imported."));
  }
}

TEST(DXFReader, InvalidFilesRaiseAfterClosingUp) {
  struct Case {
    const char* what;
    const char* text;
    // The rest of the message after its fixed opening, including the line counted from 1.
    const char* message;
  } cases[] = {
      {"group code that is not a number", "0\nSECTION\n2\nENTITIES\nten\nPOINT\n0\nENDSEC\n0\nEOF\n",
       "near line 5: \"ten\" is not a group code."},
      {"group code beyond the integers", "0\nSECTION\n2\nENTITIES\n0\nPOINT\n2147483648\n1\n0\nENDSEC\n",
       "near line 7: \"2147483648\" is not a group code."},
      {"file ends between a code and its value", "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1\n20\n",
       "near line 9: the file ends after a group code, before its value."},
      {"file ends after an entity's last pair", "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1\n20\n2\n",
       "near line 11: the file ends inside an entity."},
      {"file ends inside a polyline's vertices",
       "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n70\n8\n0\nVERTEX\n10\n1\n20\n2\n",
       "near line 15: the file ends inside an entity."},
      {"file ends inside a 3D face of two corners",
       "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n10\n0\n20\n0\n11\n1\n21\n1\n",
       "near line 15: the file ends inside an entity."},
      {"file ends inside a block header", "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nPEG\n",
       "near line 9: the file ends inside an entity."},
      {"value that is not a number", "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1,5\n0\nENDSEC\n0\nEOF\n",
       "near line 7: \"1,5\" is not a number."},
      {"number with two signs", "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n+-5\n0\nENDSEC\n",
       "near line 7: \"+-5\" is not a number."},
      {"3D face with two corners", "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n",
       "near line 5: a 3DFACE has fewer than three corners."},
      {"3D face corner y before x", "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n20\n0\n10\n0\n0\nENDSEC\n0\nEOF\n",
       "near line 7: a 3DFACE corner has a y or z value before its x value."},
      {"lightweight polyline y before x", "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n20\n1\n10\n1\n0\nENDSEC\n0\nEOF\n",
       "near line 7: an LWPOLYLINE vertex has a y value before its x value."},
  };
  // With a decimal comma set for the user, "1,5" still has to be refused: numbers in a DXF file
  // use a point whatever the locale.
  TDecimalSeparatorScope comma(QLatin1Char(','));
  TTempDir dir;
  for (const Case& c : cases) {
    const QString file = WriteDXFText(dir, QStringLiteral("bad.dxf"), QLatin1String(c.text));
    // A new recorder for each case, so that the count of one finalisation belongs to this import
    // alone.
    auto recorder = std::make_shared<TRecordingUpdateUI>();
    try {
      Import(file, recorder);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("The DXF file is not valid ") + QLatin1String(c.message)) << c.what;
    }
    EXPECT_EQ(recorder->Finalised, 1) << c.what;
    // The user's decimal separator must still be in force after the exception.
    EXPECT_EQ(FormatSettings().DecimalSeparator, QLatin1Char(',')) << c.what;
    // The file was closed: it can be replaced at once.
    EXPECT_TRUE(QFile::remove(file)) << c.what;
  }
}

// A file cut off anywhere reads completely or says that it ends too soon,
// never something else.
TEST(DXFReader, AFileCutOffAtAnyLineSaysItEnds) {
  // One small file with each section and the main entity kinds, split into lines so that it can be
  // cut between any two of them. The last line has no line feed, so the split leaves no empty
  // entry at the end.
  const QStringList lines = QStringLiteral(
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nPEGS\n70\n0\n0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nPEG\n10\n0\n20\n0\n0\nPOINT\n10\n0\n20\n0\n0\nENDBLK\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\nPEGS\n10\n1\n20\n2\n30\n3\n"
      "0\nPOLYLINE\n70\n8\n0\nVERTEX\n10\n1\n20\n2\n30\n3\n0\nVERTEX\n10\n4\n20\n5\n30\n6\n0\nSEQEND\n"
      "0\nLWPOLYLINE\n10\n1\n20\n2\n10\n3\n20\n4\n38\n5\n"
      "0\n3DFACE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n0\n22\n1\n32\n0\n"
      "0\nINSERT\n2\nPEG\n10\n5\n20\n5\n0\nENDSEC\n0\nEOF")
                                .split(QLatin1Char('\n'));
  TTempDir dir;
  int complete = 0;
  // Runs from the empty file (n = 0) to the whole one (n equal to the number of lines), so both
  // ends are tried as well.
  for (qsizetype n = 0; n <= lines.size(); ++n) {
    const QString file = WriteDXFText(dir, QStringLiteral("cut.dxf"), lines.mid(0, n).join(QLatin1Char('\n')));
    try {
      // Either outcome is accepted here: a list, which is then counted, or the exception below. A
      // null list is not.
      const auto list = Import(file);
      ASSERT_TRUE(list);
      ++complete;
    } catch (const EConvertError& e) {
      // A cut may leave a code without its value or an entity without its end. Both messages
      // contain these words; any other conversion error would mean that the cut was mistaken for
      // bad content.
      EXPECT_TRUE(e.Message().contains(QStringLiteral("the file ends"))) << n << " lines: " << e.Message().toStdString();
    } catch (const EVesk& e) {
      ADD_FAILURE() << n << " lines: " << e.Message().toStdString();
    }
  }
  // Cut between sections, or after the last entity's section.
  EXPECT_GE(complete, 5);
}

// Lines split between two reads of the buffer, whatever their ends (CR LF,
// LF, CR) and lengths, read as with one large read.
TEST(DXFReader, SmallBuffersReadWhatOneLargeReadReads) {
  // The layer name of 300 characters is longer than any of the small buffers below, so this one
  // line has to be put together from several reads.
  QByteArray text = "0\r\nSECTION\n2\rTABLES\r\n0\r\nTABLE\r\n2\r\nLAYER\r\n0\r\nLAYER\r\n2\r\n" +
                    QByteArray(300, 'L') + "\r\n0\r\nENDTAB\r\n0\r\nENDSEC\r\n0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 20; ++i) {
    // The line end changes from point to point, so the reader cannot settle on the one it met
    // first.
    const char* end = i % 3 == 0 ? "\r\n" : (i % 3 == 1 ? "\n" : "\r");
    // Blanks are put around codes and layer names: "  Layer 1  " must read as "Layer 1", whichever
    // read the blanks arrive in.
    text += QByteArray("  0") + end + "POINT" + end + "  8" + end + "  Layer " + QByteArray::number(i % 4) + "  " + end +
            " 10" + end + QByteArray::number(i * 1.25) + end + " 20" + end + "-" + QByteArray::number(i) + end +
            " 30" + end + "1e-3" + end;
  }
  text += "0\r\nENDSEC\r\n0\r\nEOF";
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("ends.dxf"));
  // Written directly, because WriteDXFText would turn each line feed into CR LF and undo the
  // mixture.
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(text);
  // The file object stays in scope, so it is closed by hand to get all bytes written before the
  // import.
  out.close();
  const auto whole = Import(file);
  ASSERT_TRUE(whole && whole->Layers);
  ASSERT_EQ(whole->Points.size(), 20u);
  EXPECT_EQ(*whole->Layers, QStringList({QString(300, QLatin1Char('L'))}));
  // The large read is checked against computed values first; the small buffers are then compared
  // with it. Point 3, for example, lies at (3.75, -3, 0.001) on "Layer 3".
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(whole->Points[i]->GetLayer(), QStringLiteral("Layer %1").arg(i % 4)) << i;
    ExpectCoOrds(whole->Points[i]->GetCoOrds(), {{i * 1.25, -1.0 * i, 1e-3}}, "point " + std::to_string(i));
  }
  // With one byte per read, the CR and LF of a single line end always arrive separately and must
  // still count as one end. The odd sizes move the splits to other places in the lines.
  for (std::size_t size : {1, 2, 3, 7, 64}) {
    TDXFImport reader(file);
    reader.SetBufferSize(size);
    const auto list = reader.Import(nullptr);
    ASSERT_TRUE(list && list->Layers) << size;
    EXPECT_EQ(*list->Layers, *whole->Layers) << size;
    ASSERT_EQ(list->Points.size(), whole->Points.size()) << size;
    for (std::size_t i = 0; i < list->Points.size(); ++i) {
      EXPECT_EQ(list->Points[i]->GetLayer(), whole->Points[i]->GetLayer()) << size << " #" << i;
      ExpectCoOrds(list->Points[i]->GetCoOrds(), whole->Points[i]->GetCoOrds(), "buffer " + std::to_string(size));
    }
  }
}

// For base code 10 only 10, 20 and 30 are coordinates. Codes 9, 11 and 15 would all give axis 0 if
// the distance from the base were just divided by ten, so the remainder matters too. INT32_MIN
// less 10 does not fit in 32 bits, which is why the lowest values are tried.
TEST(DXFReader, CoordinateCodesAreRecognisedOnlyInTheirRange) {
  struct Case {
    int32_t code;
    int axis;  // -1: not a coordinate of base code 10
  } cases[] = {{10, 0}, {20, 1}, {30, 2}, {9, -1}, {11, -1}, {15, -1}, {40, -1}, {0, -1}, {-10, -1},
               {INT32_MIN, -1}, {INT32_MIN + 1, -1}, {INT32_MAX, -1}};
  for (const Case& c : cases) {
    TDXFCode code;
    code.Code = c.code;
    code.Raw = "2.5";
    // Starts at zero so that the check below also shows that a refused code leaves the point
    // untouched.
    TCoOrd p(0, 0, 0);
    EXPECT_EQ(ReadCoOrd(code, 10, p), c.axis >= 0) << c.code;
    for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(p[axis], axis == c.axis ? 2.5 : 0) << c.code;
  }
}

// References that would place more copies than a file of the size can
// hold are refused at once, before any copy is made.
TEST(DXFReader, BlockExpansionIsBounded) {
  // One point, 100,000 x 100,000 times.
  const QString grid = QStringLiteral(
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nP\n10\n0\n20\n0\n0\nPOINT\n10\n0\n20\n0\n0\nENDBLK\n0\nENDSEC\n") +
                       EntitiesSection(QStringLiteral("0\nINSERT\n2\nP\n70\n100000\n71\n100000\n44\n1\n45\n1\n"));
  // Thirty blocks, each placing the one below twice: 2^30 points.
  QString nested = QStringLiteral("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB0\n10\n0\n20\n0\n0\nPOINT\n10\n0\n20\n0\n0\nENDBLK\n");
  // Each block refers twice to the one before, so the number of points doubles at each step while
  // the text grows only by a few lines. B30 stands for 2^30, over a billion points.
  for (int i = 1; i <= 30; ++i)
    nested += QStringLiteral("0\nBLOCK\n2\nB%1\n10\n0\n20\n0\n0\nINSERT\n2\nB%2\n10\n0\n20\n0\n0\nINSERT\n2\nB%2\n10\n1\n20\n0\n"
                             "0\nENDBLK\n")
                  .arg(i)
                  .arg(i - 1);
  // The same over a block defined only after the reference: counted once,
  // at the end of the file, not once per path to the block still to come.
  QString later = nested;
  // Puts a reference to block L in front of the point of B0. The "0" that introduced the point now
  // introduces the reference, and the point gets a new one.
  later.replace(QStringLiteral("2\nB0\n10\n0\n20\n0\n0\nPOINT"), QStringLiteral("2\nB0\n10\n0\n20\n0\n0\nINSERT\n2\nL\n0\nPOINT"));
  // L is defined after the drawing's reference to B30, so the whole tree of blocks has to wait for
  // it.
  later += QStringLiteral("0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB30\n10\n0\n20\n0\n0\nENDSEC\n"
                          "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nL\n10\n0\n20\n0\n0\nPOINT\n10\n0\n20\n0\n0\nENDBLK\n"
                          "0\nENDSEC\n0\nEOF\n");
  nested += QStringLiteral("0\nENDSEC\n") + EntitiesSection(QStringLiteral("0\nINSERT\n2\nB30\n10\n0\n20\n0\n"));
  // Copies of an empty block cost their placement all the same.
  const QString empty =
      QStringLiteral("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nE\n10\n0\n20\n0\n0\nENDBLK\n0\nENDSEC\n") +
      EntitiesSection(QStringLiteral("0\nINSERT\n2\nE\n70\n2000000000\n71\n2000000000\n"));
  // The block is the one the drawing refers to, whose name the message must give. The last case
  // asks for 2,000,000,000 by 2,000,000,000 copies, 4 x 10^18: near the top of a signed 64-bit
  // count, and with nothing in the block to count but the placements.
  struct Case {
    const char* what;
    QString text;
    const char* block;
  } cases[] = {{"a grid of ten billion copies", grid, "P"},
               {"nested blocks fanning out", nested, "B30"},
               {"nested blocks fanning out over a block defined later", later, "B30"},
               {"an empty block placed four billion billion times", empty, "E"}};
  TTempDir dir;
  for (const Case& c : cases) {
    const QString file = WriteDXFText(dir, QStringLiteral("bomb.dxf"), c.text);
    try {
      // The refusal has to come from counting alone; making the copies first would exhaust time or
      // memory long before an error.
      Import(file);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("The block references of the DXF file would create more than 1000000 "
                                            "entities and points (block \"%1\"), more than a file of its size can "
                                            "hold: it is not imported.")
                                 .arg(QLatin1String(c.block)))
          << c.what;
    }
  }
  // Within the limit the copies are made: 2^9 points of nested blocks.
  QString small = QStringLiteral("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB0\n10\n0\n20\n0\n0\nPOINT\n10\n0\n20\n0\n0\nENDBLK\n");
  // Here the second reference is shifted by 2^(i-1): 1 for B1, 2 for B2, up to 256 for B9. The
  // shifts add up like binary digits, so the 512 points fall on x = 0 to 511, each once.
  for (int i = 1; i <= 9; ++i)
    small += QStringLiteral("0\nBLOCK\n2\nB%1\n10\n0\n20\n0\n0\nINSERT\n2\nB%2\n10\n0\n20\n0\n0\nINSERT\n2\nB%2\n10\n%3\n20\n0\n"
                            "0\nENDBLK\n")
                 .arg(i)
                 .arg(i - 1)
                 .arg(1 << (i - 1));
  small += QStringLiteral("0\nENDSEC\n") + EntitiesSection(QStringLiteral("0\nINSERT\n2\nB9\n10\n0\n20\n0\n"));
  const auto list = Import(WriteDXFText(dir, QStringLiteral("small.dxf"), small));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->Points.size(), 512u);
  std::vector<double> xs;
  for (const auto& point : list->Points) xs.push_back(point->CoOrd.x);
  // Sorted because the test is about which copies exist, not the order in which they are placed.
  std::sort(xs.begin(), xs.end());
  // Whole numbers are added exactly in floating point, so no tolerance is needed. A copy that is
  // missing or placed twice shifts the values after it.
  for (int i = 0; i < 512; ++i) EXPECT_EQ(xs[i], i);
}

// Sections are read in the order the file holds them, in one pass: a
// reference before its block's definition, a file without tables.
TEST(DXFReader, SectionsInAnyOrder) {
  TTempDir dir;
  // The order is entities, blocks, tables. The first entity refers to PEG before its definition,
  // and both layers are used before the table names them.
  const QString file = WriteDXFText(
      dir, QStringLiteral("order.dxf"),
      QStringLiteral("0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\nL1\n2\nPEG\n10\n10\n20\n20\n0\nPOINT\n8\nL2\n10\n1\n20\n1\n"
                     "0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nPEG\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n"
                     "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nL1\n0\nLAYER\n2\nL2\n"
                     "0\nENDTAB\n0\nENDSEC\n0\nEOF\n"));
  auto recorder = std::make_shared<TRecordingUpdateUI>();
  const auto list = Import(file, recorder);
  ASSERT_TRUE(list && list->Layers);
  EXPECT_EQ(*list->Layers, QStringList({"L1", "L2"}));
  ASSERT_EQ(list->Lines.size(), 1u);
  // The line from (0, 0) to (1, 0) is moved by the insertion point (10, 20), just as when the
  // block comes first.
  ExpectCoOrds(list->Lines[0]->GetCoOrds(), {{10, 20, 0}, {11, 20, 0}}, "line of the block placed later");
  EXPECT_EQ(list->Lines[0]->GetLayer(), QStringLiteral("L1"));
  EXPECT_EQ(list->Points.size(), 1u);
  // The order of the sections changes neither the two phases nor their titles.
  EXPECT_EQ(recorder->Initialised,
            QStringList({QStringLiteral("Parsing: ") + file, QStringLiteral("Importing: ") + file}));
  ASSERT_FALSE(recorder->Progress.empty());
  EXPECT_EQ(recorder->Progress.back(), 100);
  // Each shown percentage once, rising.
  for (std::size_t i = 1; i < recorder->Progress.size(); ++i)
    EXPECT_GT(recorder->Progress[i], recorder->Progress[i - 1]);
}

// Three points on two layers: the first and third name the same one, with another layer read in
// between.
TEST(DXFReader, EntitiesShareTheirLayerNames) {
  TTempDir dir;
  const QString file = WriteDXFText(
      dir, QStringLiteral("layers.dxf"),
      EntitiesSection(QStringLiteral("0\nPOINT\n8\nSurvey Points\n10\n1\n20\n1\n0\nPOINT\n8\nToe\n10\n2\n20\n2\n"
                                     "0\nPOINT\n8\nSurvey Points\n10\n3\n20\n3\n")));
  const auto list = Import(file);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->Points.size(), 3u);
  EXPECT_EQ(list->Points[0]->Layer, QStringLiteral("Survey Points"));
  // Compares the addresses of the characters, not the text: equal pointers mean that both strings
  // share one buffer, so a name is held once however many entities use it. constData is needed for
  // this, since asking a non-const QString for data() would detach it into a copy of its own.
  EXPECT_EQ(list->Points[0]->Layer.constData(), list->Points[2]->Layer.constData());
  EXPECT_EQ(list->Points[1]->Layer, QStringLiteral("Toe"));
}

// Texts are decoded by the file's version and code page; older files write
// characters outside their code page as \U+XXXX.
TEST(DXFReader, TextsDecodedByVersionAndCodePage) {
  // The version decides first: AC1021 and later read as UTF-8, falling back to the code page if
  // the bytes are not valid UTF-8. Earlier versions use the named code page, or Windows-1252 when
  // it is absent or unknown. An escape needs four hexadecimal digits, in either case of letter, so
  // "\U+12" stays as written.
  struct Case {
    const char* what;
    QByteArray header;  // the HEADER section's variables
    QByteArray name;    // the layer name's bytes
    QString expected;
  } cases[] = {
      {"no header: Windows-1252", "", "D\xE9p\xF4t \x80", QStringLiteral("D\u00E9p\u00F4t \u20AC")},
      {"R12 in Windows-1252", "9\n$ACADVER\n1\nAC1009\n9\n$DWGCODEPAGE\n3\nANSI_1252\n", "D\xE9p\xF4t",
       QStringLiteral("D\u00E9p\u00F4t")},
      {"R2000 in Windows-1251", "9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_1251\n", "\xCE\xF2\xE2\xE0\xEB",
       QStringLiteral("\u041E\u0442\u0432\u0430\u043B")},
      {"R2000 with escapes", "9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_1252\n", "\\U+03A9mega \\U+20ac",
       QStringLiteral("\u03A9mega \u20AC")},
      {"R2007 in UTF-8", "9\n$ACADVER\n1\nAC1021\n9\n$DWGCODEPAGE\n3\nANSI_1252\n", "D\xC3\xA9p\xC3\xB4t \xCE\xA9",
       QStringLiteral("D\u00E9p\u00F4t \u03A9")},
      {"R2018 in UTF-8", "9\n$ACADVER\n1\nAC1032\n", "\xE5\xA0\x86\xE7\xA9\x8D", QStringLiteral("\u5806\u7A4D")},
      {"R2007 whose bytes are not UTF-8: its code page", "9\n$ACADVER\n1\nAC1021\n9\n$DWGCODEPAGE\n3\nANSI_1252\n",
       "D\xE9p\xF4t", QStringLiteral("D\u00E9p\u00F4t")},
      {"an unknown code page: Windows-1252", "9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_9999\n", "D\xE9p\xF4t",
       QStringLiteral("D\u00E9p\u00F4t")},
      {"a backslash that is no escape", "9\n$ACADVER\n1\nAC1015\n", "A\\U+12 B\\X", QStringLiteral("A\\U+12 B\\X")},
  };
  TTempDir dir;
  for (const Case& c : cases) {
    // The name stands twice, in the layer table and on the point, so that both ways a text is read
    // have to decode it alike.
    QByteArray text = "0\nSECTION\n2\nHEADER\n" + c.header + "0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n" +
                      "0\nLAYER\n2\n" + c.name + "\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\n" +
                      c.name + "\n10\n1\n20\n2\n0\nENDSEC\n0\nEOF\n";
    // The bytes go to the file unchanged apart from the line ends; a helper taking a QString would
    // already have decoded them.
    const QString file = dir.File(QStringLiteral("text.dxf"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.replace("\n", "\r\n"));
    out.close();
    const auto list = Import(file);
    ASSERT_TRUE(list && list->Layers) << c.what;
    EXPECT_EQ(*list->Layers, QStringList({c.expected})) << c.what;
    ASSERT_EQ(list->Points.size(), 1u) << c.what;
    EXPECT_EQ(list->Points[0]->GetLayer(), c.expected) << c.what;
  }
}

// A missing file is reported to the user with a warning and not by an exception, and the caller
// gets null. The answer has to be queued beforehand, as the warning is asked during the import.
TEST(DXFReader, MissingFileWarnsAndGivesNoList) {
  TTempDir dir;
  Scripted().Reset();
  Scripted().Answer(mrOk);
  EXPECT_EQ(Import(dir.File(QStringLiteral("none.dxf"))), nullptr);
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("The file does not exist."));
  EXPECT_EQ(Scripted().Asked()[0].Type, mtWarning);
  // These tests have no fixture to tidy up after them, so the recorded question is cleared here.
  Scripted().Reset();
}

// Files written by an independent DXF library, in the R12 and R2000 dialects.
TEST(DXFReader, ImportsFilesWrittenByEzdxf) {
  // An empty path means no Python with this module was found, and the test is skipped and not
  // failed.
  const QString python = PythonWith("ezdxf");
  if (python.isEmpty()) GTEST_SKIP() << "python3-ezdxf is not installed; scripts/install-deps.sh --test installs it";
  // Run with "-c", so argv[1] is the version and argv[2] the file to write. The lightweight
  // polyline is left out for R12.
  const char* script = R"(
import sys, ezdxf
doc = ezdxf.new(sys.argv[1])
for name in ("Toe", "Crest", "Survey Points"):
    doc.layers.add(name)
msp = doc.modelspace()
msp.add_point((10.5, 20.25, 101.5), dxfattribs={"layer": "Survey Points"})
msp.add_line((0, 0, 1), (100, 50, 2), dxfattribs={"layer": "Toe"})
msp.add_polyline3d([(0, 0, 5), (10, 0, 6), (10, 10, 7)], close=True, dxfattribs={"layer": "Crest"})
msp.add_3dface([(0, 0, 1), (1, 0, 2), (1, 1, 3), (0, 1, 4)], dxfattribs={"layer": "Toe"})
if sys.argv[1] != "R12":
    msp.add_lwpolyline([(0, 0), (5, 0), (5, 5)], close=True, dxfattribs={"layer": "Crest", "elevation": 42.0})
blk = doc.blocks.new(name="PEG")
blk.add_point((0, 0, 0))
msp.add_blockref("PEG", (500, 600, 7), dxfattribs={"layer": "Survey Points"})
doc.saveas(sys.argv[2])
)";
  for (const char* version : {"R12", "R2000"}) {
    TTempDir dir;
    const QString file = dir.File(QStringLiteral("ezdxf.dxf"));
    const TProgramResult made =
        RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script), QLatin1String(version), file});
    // Asserted before reading, with the script's error output, so that a failing script is not
    // taken for a failing import.
    ASSERT_EQ(made.ExitCode, 0) << made.Errors.toStdString();
    const auto list = Import(file);
    ASSERT_TRUE(list && list->Layers) << version;
    // The library may add layers of its own, so the test asks only that these are present, without
    // regard to case.
    for (const char* name : {"0", "Toe", "Crest", "Survey Points"})
      EXPECT_TRUE(list->Layers->contains(QLatin1String(name), Qt::CaseInsensitive)) << version << " " << name;
    // "100" is a group code that stands before the name in newer layer records. It would turn up
    // as a layer if codes and values got out of step.
    for (const QString& layer : *list->Layers) EXPECT_NE(layer, QStringLiteral("100")) << version;

    // One point of the drawing and one that comes from the reference to PEG.
    ASSERT_EQ(list->Points.size(), 2u) << version;
    ExpectCoOrds(list->Points[0]->GetCoOrds(), {{10.5, 20.25, 101.5}}, version);
    EXPECT_EQ(list->Points[0]->GetLayer(), QStringLiteral("Survey Points"));
    ExpectCoOrds(list->Points[1]->GetCoOrds(), {{500, 600, 7}}, version);
    ASSERT_EQ(list->Lines.size(), 1u) << version;
    ExpectCoOrds(list->Lines[0]->GetCoOrds(), {{0, 0, 1}, {100, 50, 2}}, version);
    ASSERT_EQ(list->PolyLines.size(), 1u) << version;
    // The polyline is closed, so its first vertex comes back as a fourth coordinate.
    ExpectCoOrds(list->PolyLines[0]->GetCoOrds(), {{0, 0, 5}, {10, 0, 6}, {10, 10, 7}, {0, 0, 5}}, version);
    EXPECT_EQ(list->PolyLines[0]->GetLayer(), QStringLiteral("Crest"));
    ASSERT_EQ(list->Faces.size(), 1u) << version;
    // The fourth corner (0, 1, 4) is dropped; the outline returns to the first corner after the
    // third.
    ExpectCoOrds(list->Faces[0]->GetCoOrds(), {{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0, 0, 1}}, version);
    if (QLatin1String(version) == QLatin1String("R2000")) {
      ASSERT_EQ(list->LWPolylines.size(), 1u);
      ExpectCoOrds(list->LWPolylines[0]->GetCoOrds(), {{0, 0, 42}, {5, 0, 42}, {5, 5, 42}, {0, 0, 42}}, version);
    }
    // The vertices of the polyline are separate records in the file, but they must stay with it
    // and not show up as loose vertices.
    EXPECT_TRUE(list->Vertices.empty()) << version;
  }
}

// The arbitrary-axis rule as an independent DXF library applies it: entities
// and block references in tilted and mirrored coordinate systems.
TEST(DXFReader, ObjectCoordinatesAsEzdxfPlacesThem) {
  const QString python = PythonWith("ezdxf");
  if (python.isEmpty()) GTEST_SKIP() << "python3-ezdxf is not installed; scripts/install-deps.sh --test installs it";
  // Prints the expected world coordinates, one entity per line: the tilted lightweight polyline,
  // the mirrored polyline, then the point and the line of each of the two block references. Twelve
  // decimals keep the printed values well within the tolerance of 1e-9.
  const char* script = R"(
import sys, ezdxf
from ezdxf.math import Vec3
doc = ezdxf.new("R2000")
msp = doc.modelspace()
lw = msp.add_lwpolyline([(1, 2), (3, 4)], dxfattribs={"elevation": 5, "extrusion": (0.3, -0.4, 0.866)})
pl = msp.add_polyline2d([(1, 2), (3, 4)], dxfattribs={"elevation": (0, 0, 7), "extrusion": (0, 0, -1)})
blk = doc.blocks.new("PEG", base_point=(1, 1, 0))
blk.add_point((1, 1, 0))
blk.add_line((1, 1, 0), (2, 1, 0.5))
refs = [msp.add_blockref("PEG", (10, 20, 3), dxfattribs={"extrusion": (0, 0, -1), "rotation": 30,
                                                         "xscale": 2, "yscale": 2, "zscale": 2}),
        msp.add_blockref("PEG", (10, 20, 3), dxfattribs={"extrusion": (1, 1, 1), "rotation": 45})]
doc.saveas(sys.argv[1])
def out(points):
    print(" ".join("%.12f %.12f %.12f" % (p.x, p.y, p.z) for p in points))
out(lw.vertices_in_wcs())
ocs = pl.ocs()
out(ocs.to_wcs(Vec3(v.dxf.location.x, v.dxf.location.y, pl.dxf.elevation.z)) for v in pl.vertices)
for ref in refs:
    for e in ref.virtual_entities():
        out([e.dxf.location] if e.dxftype() == "POINT" else [e.dxf.start, e.dxf.end])
)";
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("ocs.dxf"));
  const TProgramResult made = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script), file});
  ASSERT_EQ(made.ExitCode, 0) << made.Errors.toStdString();
  std::vector<std::vector<TCoOrd>> expected;
  // The output ends with a line break, whose empty last part has to be skipped.
  for (const QString& line : made.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList numbers = line.split(QLatin1Char(' '));
    std::vector<TCoOrd> points;
    // Takes the numbers in threes; the bound keeps an incomplete group at the end from being read.
    for (qsizetype i = 0; i + 2 < numbers.size(); i += 3)
      points.emplace_back(numbers[i].toDouble(), numbers[i + 1].toDouble(), numbers[i + 2].toDouble());
    expected.push_back(points);
  }
  // Two polylines and two entities for each of two references. Asserted because the lines are then
  // picked by position.
  ASSERT_EQ(expected.size(), 6u);
  const auto list = Import(file);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->LWPolylines.size(), 1u);
  ExpectCoOrds(list->LWPolylines[0]->GetCoOrds(), expected[0], "tilted lightweight polyline");
  ASSERT_EQ(list->PolyLines.size(), 1u);
  ExpectCoOrds(list->PolyLines[0]->GetCoOrds(), expected[1], "mirrored 2D polyline");
  ASSERT_EQ(list->Points.size(), 2u);
  ASSERT_EQ(list->Lines.size(), 2u);
  // The results of reference i start at 2 + 2i, point first and then line: entries 2 and 3 for the
  // mirrored one, 4 and 5 for the tilted one.
  for (int i = 0; i < 2; ++i) {
    const std::string what = i == 0 ? "mirrored reference" : "tilted reference";
    ExpectCoOrds(list->Points[i]->GetCoOrds(), expected[2 + 2 * i], what + " point");
    ExpectCoOrds(list->Lines[i]->GetCoOrds(), expected[3 + 2 * i], what + " line");
  }
}

// Layer names with characters of other scripts, as an independent DXF
// library writes them into each dialect.
TEST(DXFReader, LayerNamesAsEzdxfEncodesThem) {
  const QString python = PythonWith("ezdxf");
  if (python.isEmpty()) GTEST_SKIP() << "python3-ezdxf is not installed; scripts/install-deps.sh --test installs it";
  // The names arrive as one argument joined by "|". Each gets a layer and a point, in that order,
  // so the points can be matched to the names by index.
  const char* script = R"(
import sys, ezdxf
doc = ezdxf.new(sys.argv[1])
if sys.argv[2] != "ANSI_1252":
    doc.header["$DWGCODEPAGE"] = sys.argv[2]
for name in sys.argv[4].split("|"):
    doc.layers.add(name)
    doc.modelspace().add_point((1, 2, 3), dxfattribs={"layer": name})
doc.saveas(sys.argv[3], encoding=None)
)";
  // R12 and R2000 each get a character that their code page lacks: omega and a Cyrillic letter for
  // Windows-1252, and an accented e for Windows-1251. This brings in both plain code page bytes
  // and escapes.
  struct Case {
    const char* version;
    const char* codePage;
    QString names;
  } cases[] = {
      {"R12", "ANSI_1252", QStringLiteral("D\u00E9charge \u20AC|\u03A9mega \u0416")},
      {"R2000", "ANSI_1251", QStringLiteral("\u041E\u0442\u0432\u0430\u043B|Crest \u00E9")},
      {"R2007", "ANSI_1252", QStringLiteral("\u5806\u7A4D \u03A9|D\u00E9p\u00F4t")},
  };
  for (const Case& c : cases) {
    TTempDir dir;
    const QString file = dir.File(QStringLiteral("names.dxf"));
    const TProgramResult made = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script),
                                                    QLatin1String(c.version), QLatin1String(c.codePage), file, c.names});
    ASSERT_EQ(made.ExitCode, 0) << made.Errors.toStdString();
    const auto list = Import(file);
    ASSERT_TRUE(list && list->Layers) << c.version;
    const QStringList names = c.names.split(QLatin1Char('|'));
    // Matched exactly, case included, but without comparing the whole table, which may hold
    // further layers written by the library.
    for (const QString& name : names) EXPECT_TRUE(list->Layers->contains(name)) << c.version << " " << name.toStdString();
    ASSERT_EQ(list->Points.size(), 2u) << c.version;
    EXPECT_EQ(list->Points[0]->GetLayer(), names[0]) << c.version;
    EXPECT_EQ(list->Points[1]->GetLayer(), names[1]) << c.version;
  }
}
