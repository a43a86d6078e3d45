/*
 * Exercises the DXF writer by producing small drawings in a temporary folder and checking the
 * result in two ways: line by line as text, and through an external Python reader. The writing
 * tests follow the same order of calls: open for writing, initialise with a bounding box, write
 * entities, finalise, and let the writer go out of scope before the file is read. The text checks
 * compare whole lines, so the padding of group codes and values is part of what they fix. Other
 * cases cover opens that fail, writes that fail, and a comma as the decimal separator.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/Exceptions.h"
#include "core/SysUtils.h"
#include "exchange/DXF.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/TempDir.h"

namespace {

// Splits the file at CR LF, without text mode translation, so a bare LF would stay inside a line
// and break the comparisons. The file must end in CR LF; the split then leaves an empty string
// after the last break, which is removed. Latin-1 maps each byte to one character. The checks are
// EXPECT because ASSERT cannot be used in a function that returns a value.
QStringList FileLines(const QString& FileName) {
  QFile file(FileName);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray all = file.readAll();
  EXPECT_TRUE(all.endsWith("\r\n"));
  QStringList lines = QString::fromLatin1(all).split(QStringLiteral("\r\n"));
  lines.removeLast();
  return lines;
}

// The lines between two markers, the markers included.
QStringList Between(const QStringList& Lines, const QString& From, const QString& To, int FromIndex = 0) {
  // The match is on the whole line, so VIEW or LAYER finds the table's own name and not a longer
  // word containing it. The end marker is sought from the start marker onwards, which matters
  // because ENDTAB closes several tables.
  const int start = Lines.indexOf(From, FromIndex);
  const int end = Lines.indexOf(To, start);
  EXPECT_GE(start, 0) << From.toStdString();
  EXPECT_GE(end, 0) << To.toStdString();
  return Lines.mid(start, end - start + 1);
}

// A flat box: both corners get a z of 0, which is why the header test expects zero heights for the
// extents.
TLocationLimits Box(double x0, double y0, double x1, double y1) {
  TLocationLimits limits;
  limits.SetValues(x0, y0, 0, x1, y1, 0);
  return limits;
}

}  // namespace

TEST(DXFWriter, EmptyExportWritesHeaderTablesAndEmptyEntities) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("empty.dxf"));
  {
    // The inner scope destroys the writer before the file is read back.
    TDXF dxf;
    ASSERT_TRUE(dxf.OpenFile(file, rwWrite));
    dxf.Initialise(Box(100, 200, 350.5, 1200));
    dxf.Finalise();
  }
  const QStringList lines = FileLines(file);
  // The box's lower corner (100, 200) appears as the insertion base, EXTMIN and LIMMIN, and its
  // upper corner (350.5, 1200) as EXTMAX and LIMMAX.
  const QStringList header = {
      "0",  "SECTION",  "2",  "HEADER",     "9",  "$ACADVER",  "1",   "AC1009",   "9",   "$INSBASE", "10",
      "100", "20",      "200", "30",        "  0", "9",        "$EXTMIN", "10",   "100", "20",       "200",
      "30", "  0",      "9",  "$EXTMAX",    "10", "350.5",     "20",  "1200",     "30",  "  0",      "9",
      "$LIMMIN", "10",  "100", "20",        "200", "9",        "$LIMMAX", "10",   "350.5", "20",     "1200",
      "9",  "$ORTHOMODE", "70", "     1",   "9",  "$DIMSCALE", "40",  "8.0",      "9",   "$DIMSTYLE", "2",
      "STANDARD", "9",  "$FILLETRAD", " 40", "0.0", "9",       "$PSLTSCALE", " 70", "  1000", "0",   "ENDSEC"};
  EXPECT_EQ(lines.mid(0, header.size()), header);

  // The view port is centred on the box and as high as it.
  const QStringList vport = Between(lines, QStringLiteral("*ACTIVE"), QStringLiteral("ENDTAB"));
  // The centre is (100 + 350.5) / 2 = 225.25 and (200 + 1200) / 2 = 700; the height below is 1200
  // - 200 = 1000.
  EXPECT_EQ(vport.mid(vport.indexOf(QStringLiteral("12")), 4), QStringList({"12", "225.25", "22", "700"}));
  EXPECT_EQ(vport.mid(vport.indexOf(QStringLiteral("40")), 2), QStringList({"40", "1000"}));
  EXPECT_EQ(vport.mid(vport.size() - 4), QStringList({"78", "     0", "  0", "ENDTAB"}));

  const QStringList ltype = Between(lines, QStringLiteral("LTYPE"), QStringLiteral("ENDTAB"));
  EXPECT_EQ(ltype, QStringList({"LTYPE", "70", "     1", "0", "LTYPE", "2", "CONTINUOUS", "70", " 0", "3",
                                "Solid Line", "72", "    65", "73", "     0", "40", "0.0", "  0", "ENDTAB"}));

  // The count in the table header matches the six entries that follow.
  const QStringList layers = Between(lines, QStringLiteral("LAYER"), QStringLiteral("ENDTAB"));
  // The full table comes to 3 lines of heading, 6 entries of 10 lines and 2 closing lines.
  // Comparing it whole fixes the order of the layers as well as their colours.
  QStringList expectedLayers = {"LAYER", "70", "6"};
  const std::pair<const char*, const char*> entries[] = {{"0", "7"},           {"NODES", "7"},
                                                         {"ELEMENTS", "3"},    {"MINOR_CONTOURS", "42"},
                                                         {"MAJOR_CONTOURS", "7"}, {"STRINGS", "5"}};
  for (const auto& [name, colour] : entries)
    expectedLayers << "0" << "LAYER" << "2" << name << "70" << "     0" << "62" << colour << "6" << "CONTINUOUS";
  expectedLayers << "0" << "ENDTAB";
  EXPECT_EQ(layers, expectedLayers);

  EXPECT_EQ(Between(lines, QStringLiteral("VIEW"), QStringLiteral("ENDTAB")),
            QStringList({"VIEW", "70", "     0", "0", "ENDTAB"}));
  const QStringList dimstyle = Between(lines, QStringLiteral("DIMSTYLE"), QStringLiteral("ENDTAB"));
  // The empty strings are real blank lines in the file: the codes 3 to 6 carry empty values, and
  // the split keeps them.
  EXPECT_EQ(dimstyle.mid(0, 18), QStringList({"DIMSTYLE", "70", "     1", "0", "DIMSTYLE", "2", "STANDARD", "70",
                                              "     0", "3", "", "4", "", "5", "", "6", "", "7"}));
  EXPECT_EQ(dimstyle.mid(dimstyle.indexOf(QStringLiteral("171")), 4), QStringList({"171", "     2", "172", "     0"}));

  // The tables section closes, the entities section opens empty, and the file ends.
  EXPECT_EQ(lines.mid(lines.size() - 12),
            QStringList({"  0", "ENDTAB", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "ENDSEC", "0", "EOF"}));
  // The first padded "  2" must stand directly before TABLES. If both were absent the comparison
  // would be -1 against -2, so it cannot pass by accident.
  EXPECT_EQ(lines.indexOf(QStringLiteral("  2")), lines.indexOf(QStringLiteral("TABLES")) - 1);
}

TEST(DXFWriter, NumberFormsAndPointSeparatorUnderAnyLocale) {
  // Sets a comma as the separator for the whole test, so a number formatted through the user's
  // settings would show up in the file.
  TDecimalSeparatorScope comma(QLatin1Char(','));
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("numbers.dxf"));
  {
    TDXF dxf;
    // The user's settings are left alone: other threads may be turning
    // numbers into text for the display meanwhile.
    EXPECT_EQ(FormatSettings().DecimalSeparator, QLatin1Char(','));
    ASSERT_TRUE(dxf.OpenFile(file, rwWrite));
    dxf.Initialise(Box(1234.56789, -0.5, 2000, 10));
    const TCoOrd c(1234.56789, -2.25, 0.0004);
    dxf.WritePoint(c, QStringLiteral("NODES"));
    dxf.WriteLine(c, TCoOrd(1, 2, 3), QStringLiteral("STRINGS"));
    dxf.Write3DFace(c, TCoOrd(10, 20, 30), TCoOrd(11, 21, 31), QStringLiteral("ELEMENTS"));
    dxf.Finalise();
  }
  EXPECT_EQ(FormatSettings().DecimalSeparator, QLatin1Char(','));

  const QStringList lines = FileLines(file);
  // Header coordinates keep their digits, while the entities below are rounded: 1234.56789 becomes
  // 1234.568 in points and lines and 1234.5679 in faces.
  EXPECT_EQ(lines.mid(lines.indexOf(QStringLiteral("$INSBASE")), 5),
            QStringList({"$INSBASE", "10", "1234.56789", "20", "-0.5"}));
  const int point = lines.indexOf(QStringLiteral("POINT"));
  // With three decimals 0.0004 is written as 0.000; the face further down has four and keeps it.
  EXPECT_EQ(lines.mid(point, 13), QStringList({"POINT", "100", "AcDbEntity", "8", "NODES", "100", "AcDbPoint", "10",
                                               "1234.568", "20", "-2.250", "30", "0.000"}));
  const int line = lines.indexOf(QStringLiteral("LINE"));
  EXPECT_EQ(lines.mid(line, 19),
            QStringList({"LINE", "100", "AcDbEntity", "8", "STRINGS", "100", "AcDbLine", "10", "1234.568", "20",
                         "-2.250", "30", "0.000", "11", "1.000", "21", "2.000", "31", "3.000"}));
  const int face = lines.indexOf(QStringLiteral("3DFACE"));
  // Three corners are passed in but four are written: the codes 13, 23 and 33 repeat the first
  // corner.
  EXPECT_EQ(lines.mid(face, 27),
            QStringList({"3DFACE", "8", "ELEMENTS", "10", "1234.5679", "20", "-2.2500", "30", "0.0004",
                         "11", "10.0000", "21", "20.0000", "31", "30.0000", "12", "11.0000", "22", "21.0000",
                         "32", "31.0000", "13", "1234.5679", "23", "-2.2500", "33", "0.0004"}));
  for (const QString& text : lines) EXPECT_FALSE(text.contains(QLatin1Char(','))) << text.toStdString();
}

TEST(DXFWriter, OpenFailureIsAnAnswerNotAnError) {
  TTempDir dir;
  TDXF dxf;
  // One open fails for want of the folder, the other for want of a file to read; both must return
  // false and not throw.
  EXPECT_FALSE(dxf.OpenFile(dir.File(QStringLiteral("no/such/folder/x.dxf")), rwWrite));
  EXPECT_FALSE(dxf.OpenFile(dir.File(QStringLiteral("missing.dxf")), rwRead));
  EXPECT_EQ(DXFOpenFileErrorText(), QStringLiteral("An error occurred while attempting to open the file."));
}

TEST(DXFWriter, FailedWriteRaisesAndTheSeparatorIsRestored) {
  if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full to fail writes on";
  TDecimalSeparatorScope comma(QLatin1Char(','));
  {
    TDXF dxf;
    // Opening this device succeeds and writing to it reports a full disk, so the failure arises
    // only after the open.
    ASSERT_TRUE(dxf.OpenFile(QStringLiteral("/dev/full"), rwWrite));
    // The whole sequence sits inside the check because buffering may delay the error; 10000 points
    // give it ample output to surface in, and any of the calls may raise it.
    EXPECT_THROW(
        {
          dxf.Initialise(Box(0, 0, 1, 1));
          for (int i = 0; i < 10000; ++i) dxf.WritePoint(TCoOrd(i, i, i), QStringLiteral("NODES"));
          dxf.Finalise();
        },
        EWriteError);
  }
  EXPECT_EQ(FormatSettings().DecimalSeparator, QLatin1Char(','));
}

// ezdxf, an independent DXF library, reads the written file back.
TEST(DXFWriter, ReadBackByEzdxf) {
  const QString python = PythonWith("ezdxf");
  if (python.isEmpty()) GTEST_SKIP() << "python3-ezdxf is not installed; scripts/install-deps.sh --test installs it";
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("model.dxf"));
  {
    TDXF dxf;
    ASSERT_TRUE(dxf.OpenFile(file, rwWrite));
    dxf.Initialise(Box(0, 0, 500, 400));
    // The coordinates have at most three decimals, so the writer's rounding loses nothing and the
    // tight tolerance at the end can hold.
    dxf.WritePoint(TCoOrd(10.25, 20.5, 101.125), QStringLiteral("NODES"));
    dxf.WritePoint(TCoOrd(-5, 7, 0), QStringLiteral("NODES"));
    dxf.WriteLine(TCoOrd(0, 0, 1), TCoOrd(100, 50, 2), QStringLiteral("STRINGS"));
    dxf.WriteLine(TCoOrd(1, 1, 1), TCoOrd(2, 2, 2), QStringLiteral("MINOR_CONTOURS"));
    dxf.Write3DFace(TCoOrd(0, 0, 5), TCoOrd(10, 0, 6), TCoOrd(0, 10, 7), QStringLiteral("ELEMENTS"));
    dxf.Finalise();
  }
  const char* script = R"(
import json, sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
out = {"version": doc.dxfversion, "layers": [l.dxf.name for l in doc.layers], "entities": []}
for e in msp:
    item = {"type": e.dxftype(), "layer": e.dxf.layer}
    if e.dxftype() == "POINT":
        item["points"] = [list(e.dxf.location)]
    elif e.dxftype() == "LINE":
        item["points"] = [list(e.dxf.start), list(e.dxf.end)]
    elif e.dxftype() == "3DFACE":
        item["points"] = [list(e.dxf.vtx0), list(e.dxf.vtx1), list(e.dxf.vtx2), list(e.dxf.vtx3)]
    out["entities"].append(item)
print(json.dumps(out))
)";
  // With -c, the argument after the script text becomes sys.argv[1], the path the script opens.
  // Its standard output is a single JSON object.
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script), file});
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QJsonObject doc = QJsonDocument::fromJson(result.Output.toUtf8()).object();
  EXPECT_EQ(doc[QStringLiteral("version")].toString(), QStringLiteral("AC1009"));
  QStringList layers;
  // Names are compared in upper case, and only for presence, so further layers in the reader's
  // list do no harm.
  for (const QJsonValue& v : doc[QStringLiteral("layers")].toArray()) layers << v.toString().toUpper();
  for (const char* name : {"0", "NODES", "ELEMENTS", "MINOR_CONTOURS", "MAJOR_CONTOURS", "STRINGS"})
    EXPECT_TRUE(layers.contains(QLatin1String(name))) << name;

  // Listed in the order of the write calls, since entities are compared by position. The face has
  // a fourth point equal to its first.
  struct Expected {
    const char* type;
    const char* layer;
    std::vector<TCoOrd> points;
  } expected[] = {
      {"POINT", "NODES", {{10.25, 20.5, 101.125}}},
      {"POINT", "NODES", {{-5, 7, 0}}},
      {"LINE", "STRINGS", {{0, 0, 1}, {100, 50, 2}}},
      {"LINE", "MINOR_CONTOURS", {{1, 1, 1}, {2, 2, 2}}},
      {"3DFACE", "ELEMENTS", {{0, 0, 5}, {10, 0, 6}, {0, 10, 7}, {0, 0, 5}}},
  };
  const QJsonArray entities = doc[QStringLiteral("entities")].toArray();
  // Must stop the test on a mismatch, as the loop uses the same index into the expected array; the
  // check on the point count guards the inner loop likewise.
  ASSERT_EQ(entities.size(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < entities.size(); ++i) {
    const QJsonObject e = entities[i].toObject();
    EXPECT_EQ(e[QStringLiteral("type")].toString(), QLatin1String(expected[i].type));
    EXPECT_EQ(e[QStringLiteral("layer")].toString(), QLatin1String(expected[i].layer));
    const QJsonArray points = e[QStringLiteral("points")].toArray();
    ASSERT_EQ(points.size(), static_cast<int>(expected[i].points.size()));
    for (int p = 0; p < points.size(); ++p)
      for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(points[p].toArray()[axis].toDouble(), expected[i].points[p][axis], 1e-9) << i << " " << p;
  }
}
