// The supernatant pond: its elevation under each control as the vectors'
// raise elevations change (over a basin read from LandXML, with the
// pond-volume convergence against real water planes), the elevation table
// against scipy's interp1d, the switches of the result ponds, the check and
// the stored form at every version gate.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/Stream.h"
#include "core/XMLLand.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ProfileMinElev.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/FormatPondElevationControl.h"
#include "geometry/DataNavigate.h"
#include "surface/ArraySurface.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace DepositionPondTest {

// Drives a supernatant pond the way a run does: a source of raise elevations is handed over once,
// and the pond asks it again at each call, so changing the numbers changes the answer. The
// freeboard control subtracts from the chosen raise elevation, the elevation control looks it up
// in a table, and the volume control repeats the trial elevation that a convergence loop last
// wrote into the pond. NaN means that there is no valid elevation, whereas 0 means that no source
// has been set. The storage tests assemble the expected bytes piece by piece and compare them at
// the versions where the layout changes.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The vectors' raise elevations as a run's lists would give them.
struct TRaiseElevations {
  // NaN until set, which stands for a run without a valid raise elevation. The order matters to
  // the brace initialisers below: smallest, largest, mean.
  double Min = kNaN, Max = kNaN, Mean = kNaN;
  TDepositionPond::TVectorElevations Source() const {
    // The function keeps a pointer to this object, not a copy of its values. The object must
    // therefore outlive the pond's use of it, and a later change to Min, Max or Mean is seen at
    // the next call. A control that is neither pecMax nor pecAve falls through to Min.
    return [this](TPondElevationControl Control) { return Control == pecMax ? Max : (Control == pecAve ? Mean : Min); };
  }
};

// Replaces the whole table. A node's x is the control elevation looked up and its y the pond
// elevation given for it; z is unused and stays 0.
void SetNodes(TPondDefinedElevation& Table, const std::vector<std::pair<double, double>>& Nodes) {
  Table.RemoveAll(nullptr);
  for (auto [x, y] : Nodes) Table.AddData({x, y, 0});
}

// Replaces the whole table with rows of tonnage and pond volume; the table takes ownership of each
// row.
void SetRows(TListPondDefinedVol& Table, const std::vector<std::pair<double, double>>& Rows) {
  Table.RemoveAll(nullptr);
  for (auto [t, v] : Rows) Table.Add(std::make_unique<TPondDefinedVol>(t, v));
}

// NaN is unequal to itself, so a plain comparison would fail just where NaN is the right answer.
// Other values must match exactly, without a tolerance.
bool Same(double A, double B) { return (std::isnan(A) && std::isnan(B)) || A == B; }

TEST(DepositionPond, NewPond) {
  TArrayDepositionPond ponds;
  TDepositionPond& pond = *ponds.AddPond();
  // From here to the table counts the defaults are pinned down. They matter beyond new projects: a
  // pond read from a file older than 1.20 keeps the defaults of the generation switches.
  EXPECT_EQ(pond.PondControl(), pcMinFreeboard);
  EXPECT_EQ(pond.MinFreeboard(), 1.0);
  EXPECT_EQ(pond.ElevationControl, pecMin);
  EXPECT_FALSE(pond.UseControlElevation);
  EXPECT_FALSE(pond.GeneratePond());
  EXPECT_TRUE(pond.RaisePond.Active && pond.RaisePond.Boundary && pond.RaisePond.VolElev);
  EXPECT_EQ(pond.RaisePond.Interval, 0.5);
  EXPECT_FALSE(pond.SeqPond.Active || pond.SeqPond.Boundary || pond.SeqPond.VolElev);
  EXPECT_EQ(pond.SeqPond.Interval, 1.0);
  EXPECT_EQ(pond.DefinedElev->Count(), 0);
  EXPECT_EQ(pond.DefinedVol->Count(), 0);
  // The same pair of colours is passed by hand wherever a pond or plane is built below without an
  // array.
  EXPECT_EQ(ponds.ColoursPlane(), (std::vector<TColor>{0xFFFF00, 0x800000}));
  EXPECT_EQ(ponds.ActiveIndex(), 0);
  // Compared by address: the list offered for editing must be the pond's own, not a copy.
  EXPECT_EQ(ponds.GetActiveDataList(), static_cast<IListDataEdit*>(pond.GetVolumeElevation()));
  // No run has set vectors: 0; then 1.0 below the smallest raise elevation.
  EXPECT_EQ(pond.GetElevation(), 0.0);
  TRaiseElevations raises{1250, 1270, 1260};
  pond.SetVectorElevations(raises.Source());
  // The default freeboard of 1.0 under the smallest raise elevation: 1250 - 1 = 1249.
  EXPECT_EQ(pond.GetElevation(), 1249.0);
  // A sub-aerial beach profile ends at this pond, asking it at each call.
  TArrayBeachProfile profiles(ponds.PondInterface(0));
  auto* subAerial = dynamic_cast<TProfileDeposition*>(profiles.AddNew(bplSubAerial));
  ASSERT_NE(subAerial, nullptr);
  EXPECT_EQ(subAerial->GetProfileMinElevation(), 1249.0);
  // Neither the source nor the profile is set again. The new minimum travels through the pond to
  // the profile, giving 1251 - 1 = 1250, so neither of them may cache the elevation.
  raises.Min = 1251;
  EXPECT_EQ(subAerial->GetProfileMinElevation(), 1250.0);
  // The array holds one pond, so index 1 is past its end and gives null.
  EXPECT_EQ(ponds.PondInterface(1), nullptr);

  // The base pond of the node runs answers 0 whatever its control.
  TElevationPond base({0xFFFF00, 0x800000});
  for (TPondControlType control : {pcElevation, pcMinFreeboard, pcVolume}) {
    base.SetPondControl(control);
    EXPECT_EQ(base.Elevation(), 0.0) << control;
  }
}

// Each row sets one control, one choice of raise elevation and its three values, with or without a
// source. Keeping "no source" (0) apart from "source without a valid value" (NaN) is deliberate:
// callers can tell the two answers apart.
TEST(DepositionPond, ElevationUnderEachControl) {
  struct TCase {
    const char* Name;
    TPondControlType Control;
    TPondElevationControl From;
    TRaiseElevations Raises;
    bool Vectors;
    double Expected;
  };
  // Table: control elevation 1200 -> pond 1195, 1260 -> 1252.
  const TCase cases[] = {
      {"freeboard below the smallest", pcMinFreeboard, pecMin, {1230, 1250, 1240}, true, 1228},
      {"freeboard below the largest", pcMinFreeboard, pecMax, {1230, 1250, 1240}, true, 1248},
      {"freeboard below the mean", pcMinFreeboard, pecAve, {1230, 1250, 1240}, true, 1238},
      {"freeboard without vectors", pcMinFreeboard, pecMin, {1230, 1250, 1240}, false, 0},
      {"freeboard, no valid raise elevation", pcMinFreeboard, pecMin, {}, true, kNaN},
      {"table at the smallest", pcElevation, pecMin, {1230, 1300, 1180}, true, 1223.5},
      {"table past its end", pcElevation, pecMax, {1230, 1300, 1180}, true, 1252},
      {"table extended below", pcElevation, pecAve, {1230, 1300, 1180}, true, 1176},
      {"table without vectors", pcElevation, pecMax, {1230, 1300, 1180}, false, 0},
      {"volume before a convergence", pcVolume, pecMin, {1230, 1250, 1240}, true, kNaN},
      {"unknown elevation control acts as the smallest", pcMinFreeboard, static_cast<TPondElevationControl>(7),
       {1230, 1250, 1240}, true, 1228},
      {"unknown control", static_cast<TPondControlType>(9), pecMin, {1230, 1250, 1240}, true, 0},
  };
  for (const TCase& c : cases) {
    // A new pond for each row, or a row without vectors would still hold the source of the row
    // before.
    TDepositionPond pond({0xFFFF00, 0x800000});
    // The segment rises 57 over 60, or 0.95 per metre. At 1230 that gives 1195 + 28.5 = 1223.5,
    // and at 1180, below the table, 1195 - 19 = 1176. At 1300 the last elevation, 1252, is held;
    // extending the line would have given 1290.
    SetNodes(*pond.DefinedElev, {{1200, 1195}, {1260, 1252}});
    pond.SetPondControl(c.Control);
    pond.ElevationControl = c.From;
    pond.SetMinFreeboard(2);
    // Skipped for the rows without vectors, which must answer 0 whichever of the two controls they
    // use.
    if (c.Vectors) pond.SetVectorElevations(c.Raises.Source());
    EXPECT_TRUE(Same(pond.GetElevation(), c.Expected)) << c.Name << ": " << pond.GetElevation();
  }

  // Under volume control the pond answers the convergence's trial
  // elevation; a sequence starts from it, else below the largest raise.
  TDepositionPond pond({0xFFFF00, 0x800000});
  pond.SetPondControl(pcVolume);
  TRaiseElevations raises{1230, 1250, 1240};
  pond.SetVectorElevations(raises.Source());
  EXPECT_EQ(pond.MaxRaiseElevation(), 1250);
  // With no trial elevation yet, the argument is the drop below the largest raise: 1250 - 1.5 =
  // 1248.5.
  EXPECT_EQ(pond.InitVolPondElev(1.5), 1248.5);
  pond.SetPondElevDefinedVol(1233.25);
  EXPECT_EQ(pond.GetElevation(), 1233.25);
  // Once a trial elevation exists the same argument is ignored and the trial itself comes back.
  EXPECT_EQ(pond.InitVolPondElev(1.5), 1233.25);
  // Back to the state before a convergence, in which the pond has no elevation to give.
  pond.ResetVolPondElev();
  EXPECT_TRUE(std::isnan(pond.GetElevation()));
  // The finder starts from the elevation given, a step of 1.
  const IInterpolatePtr finder = pond.GetVolInterpolate(1240);
  // The first trial is the starting elevation itself, before any result has been added to the
  // finder.
  EXPECT_EQ(finder->GetValue(), 1240);
}

// Compares the table lookup with an independent implementation, then checks by hand the tables
// that interp1d is not asked about: empty, with repeated x values, and with a single node.
TEST(DepositionPond, ElevationTableAgreesWithScipyInterp1d) {
  const QString python = PythonWith("scipy");
  if (python.isEmpty()) GTEST_SKIP() << "python3-scipy is not installed; scripts/install-deps.sh --test installs it";
  // A fixed seed, so a failing table and query come back on the next run.
  std::mt19937_64 random(23);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<std::vector<std::pair<double, double>>> tables = {{{1200, 1195}, {1260, 1252}}};
  std::vector<std::pair<double, double>> grown;
  double x = 1100;
  for (int i = 0; i < 8; ++i) {
    grown.emplace_back(x, 1090 + 200 * unit(random));
    // Each step is at least 0.5, so no two nodes share an x, which would leave a segment of zero
    // width. The pond elevations are random and may fall as x rises.
    x += 0.5 + 20 * unit(random);
  }
  tables.push_back(grown);
  std::vector<double> queries = {1180, 1230, 1300, 1200, 1260};
  // The range 1050 to 1350 reaches past both ends: the grown table starts at 1100 and its last
  // node lies below 1244.
  for (int i = 0; i < 40; ++i) queries.push_back(1050 + 300 * unit(random));
  // Queries exactly on the nodes test which of two neighbouring segments is taken, and the switch
  // to the held value at the last node.
  for (auto [gx, gy] : grown) queries.push_back(gx);

  QByteArray input;
  for (const auto& table : tables) {
    // Seventeen significant digits bring a double back unchanged, so both sides interpolate the
    // same numbers. Python's repr does the same for the answers.
    for (auto [tx, ty] : table) input += QByteArray::number(tx, 'g', 17) + ',' + QByteArray::number(ty, 'g', 17) + ' ';
    input += ';';
    for (double q : queries) input += QByteArray::number(q, 'g', 17) + ' ';
    // One line for each table: its nodes, a semicolon, then the queries. The script answers in the
    // same order, so line k belongs to table k.
    input += '\n';
  }
  // Extended along the first segment below the table, the last elevation at
  // or past its end.
  const char* script = R"(
import sys
from scipy.interpolate import interp1d
for line in sys.stdin:
    table, queries = line.split(';')
    table = [tuple(map(float, p.split(','))) for p in table.split()]
    xs = [p[0] for p in table]; ys = [p[1] for p in table]
    f = interp1d(xs, ys, fill_value='extrapolate')
    print(' '.join(repr(ys[-1] if q >= xs[-1] else float(f(q))) for q in map(float, queries.split())))
)";
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script)}, input);
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QStringList lines = result.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), static_cast<int>(tables.size()));
  for (size_t k = 0; k < tables.size(); ++k) {
    TPondDefinedElevation table;
    SetNodes(table, tables[k]);
    const QStringList expected = lines[static_cast<int>(k)].split(QLatin1Char(' '));
    for (size_t i = 0; i < queries.size(); ++i) {
      const double e = expected[static_cast<int>(i)].toDouble();
      // The tolerance is relative: about a millionth of a metre for an elevation near 1200.
      EXPECT_NEAR(table.GetElevation(queries[i]), e, 1e-9 * std::fabs(e)) << k << " at " << queries[i];
    }
  }
  // The hand values, and nodes of the same x stepped over (no division by
  // zero between them).
  TPondDefinedElevation table;
  // An empty table answers 0 instead of failing.
  EXPECT_EQ(table.GetElevation(1230), 0.0);
  SetNodes(table, tables[0]);
  EXPECT_EQ(table.GetElevation(1230), 1223.5);
  EXPECT_EQ(table.GetElevation(1300), 1252);
  EXPECT_EQ(table.GetElevation(1180), 1176);
  SetNodes(table, {{1200, 1195}, {1200, 1197}, {1260, 1257}, {1260, 1259}});
  for (double e : {1190.0, 1200.0, 1230.0, 1260.0, 1270.0}) EXPECT_TRUE(std::isfinite(table.GetElevation(e))) << e;
  // Between the pairs the segment runs from the last node at 1200 to the first at 1260: 1197 + 60
  // * 30 / 60 = 1227. Past the end the last node of the second pair counts, hence 1259 below.
  EXPECT_EQ(table.GetElevation(1230), 1227);
  EXPECT_EQ(table.GetElevation(1270), 1259);
  SetNodes(table, {{1200, 1195}});
  // A single node has no segment to extend, so its own elevation is returned below it too.
  EXPECT_EQ(table.GetElevation(1100), 1195);
  EXPECT_EQ(table.FieldHeadings(), (QStringList{"Deposition Elev.", "Pond Elev."}));
  Scripted().Reset();
  // The answer must be waiting before EditDataFormats is called, since the message is put up
  // inside that call.
  Scripted().Answer(mrOk);
  table.EditDataFormats();
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text, "Pond elevation formats can't be edited");
  Scripted().Reset();
}

// A basin of 40 x 40 cells of 25 m, z = 1190 + r^2 / 400 about its centre,
// written as LandXML the way other programs write it and read back.
ISurface3DPtr ReadBasin(const TTempDir& Dir, TArraySurface& Surfaces) {
  QByteArray points, faces;
  const int n = 40;
  // Point numbers start at 1 and run along x first, with 41 points to a row: (0, 0) is 1, (40, 0)
  // is 41 and (0, 1) is 42. Points and faces both use this, so they cannot disagree.
  const auto id = [n](int i, int j) { return j * (n + 1) + i + 1; };
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const double x = 25.0 * i, y = 25.0 * j;
      // The lowest point is the centre, at 1190. The rim is lowest at the middle of each side, at
      // 1190 + 625 = 1815, far above the water levels tried below.
      const double z = 1190 + ((x - 500) * (x - 500) + (y - 500) * (y - 500)) / 400;
      // LandXML puts northing before easting.
      points += "<P id=\"" + QByteArray::number(id(i, j)) + "\">" + QByteArray::number(y) + ' ' + QByteArray::number(x) +
                ' ' + QByteArray::number(z, 'g', 17) + "</P>\n";
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // Each cell is split along the same diagonal into two triangles, both listed anticlockwise.
      // With 40 x 40 cells that makes the 3200 elements asserted by the caller.
      faces += "<F>" + QByteArray::number(id(i, j)) + ' ' + QByteArray::number(id(i + 1, j)) + ' ' +
               QByteArray::number(id(i + 1, j + 1)) + "</F>\n";
      faces += "<F>" + QByteArray::number(id(i, j)) + ' ' + QByteArray::number(id(i + 1, j + 1)) + ' ' +
               QByteArray::number(id(i, j + 1)) + "</F>\n";
    }
  const QString file = Dir.File(QStringLiteral("basin.xml"));
  QFile out(file);
  EXPECT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("<?xml version=\"1.0\"?>\n<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\">\n<Surfaces>\n"
            "<Surface name=\"Basin\"><Definition surfType=\"TIN\"><Pnts>\n" +
            points + "</Pnts><Faces>\n" + faces + "</Faces></Definition></Surface>\n</Surfaces>\n</LandXML>\n");
  // Closed before it is read, so that no points or faces are still waiting in the write buffer.
  out.close();
  TXMLLand xml(rwRead, file, QString(), nullptr);
  const std::vector<ISurface3DPtr> read = Surfaces.XMLRead(xml, nullptr);
  // Null when nothing was read; the caller stops the test on it.
  return read.empty() ? nullptr : read[0];
}

TEST(DepositionPond, OverALandXMLBasinAsTheRaisesRise) {
  TTempDir dir;
  TArraySurface surfaces;
  const ISurface3DPtr basin = ReadBasin(dir, surfaces);
  ASSERT_NE(basin, nullptr);
  ASSERT_EQ(basin->GetElements()->Count(), 3200);
  basin->GetElements()->InitialiseFlags(9, false);
  // The triangle at the lowest point, from which each water plane is generated. A plane above 1190
  // has water there.
  TElementSurface* seed = basin->GetElements()->GetElementCoOrd({500, 500, 0});
  ASSERT_NE(seed, nullptr);
  // The water a plane at Elevation holds in the basin.
  const auto volumeAt = [&](double Elevation) {
    // A new plane for each trial, so no volume is carried over from the elevation tried before.
    TSurfacePlaneVol plane({0xFFFF00, 0x800000});
    plane.Generate(Elevation, seed, basin.get());
    return plane.MaxVolume();
  };

  TArrayDepositionPond ponds;
  TDepositionPond& pond = *ponds.AddPond();
  SetNodes(*pond.DefinedElev, {{1200, 1195}, {1260, 1252}});
  SetRows(*pond.DefinedVol, {{0, 0}, {1e6, 2e5}, {3e6, 1e6}});
  TRaiseElevations raises;
  // Set once, while the values are still NaN; the loop below only changes raises.
  pond.SetVectorElevations(raises.Source());

  // Raises from 1210 to 1240: each control's answer as they rise.
  const std::map<TPondControlType, std::vector<double>> expected = {
      {pcMinFreeboard, {1209, 1219, 1229, 1239}},
      {pcElevation, {1204.5, 1214, 1223.5, 1233}},
  };
  // The first two tonnages lie in the volume table's first segment and the last two in its second.
  const std::vector<double> tonnages = {2e5, 8e5, 1.6e6, 2.6e6};
  for (size_t k = 0; k < 4; ++k) {
    // The smallest elevation drives both expected lists. For 1210 the freeboard gives 1210 - 1 =
    // 1209 and the table 1195 + 0.95 * 10 = 1204.5.
    raises.Min = 1210 + 10.0 * k;
    raises.Max = raises.Min + 4;
    raises.Mean = raises.Min + 2;
    for (const auto& [control, elevations] : expected) {
      pond.SetPondControl(control);
      // Interpolation rounds, so a few units in the last place are allowed here.
      EXPECT_DOUBLE_EQ(pond.GetElevation(), elevations[k]) << control << " raise " << k;
    }
    // Volume control: the convergence searches the elevation whose water
    // volume the table gives for the tonnage, writing each trial into the
    // pond, which answers it meanwhile.
    pond.SetPondControl(pcVolume);
    const double wanted = pond.DefinedVol->GetPondVol(tonnages[k]);
    // The first raise has no earlier trial and starts at 1214 - 1 = 1213; each later one starts
    // from the elevation found for the raise before.
    const IInterpolatePtr finder = pond.GetVolInterpolate(pond.InitVolPondElev(1.0));
    double volume = kNaN;
    for (;;) {
      const double elevation = finder->GetValue();
      // Written before the volume is measured, so that anything asking the pond during the search
      // gets the elevation being tried.
      pond.SetPondElevDefinedVol(elevation);
      ASSERT_EQ(pond.GetElevation(), elevation);
      volume = volumeAt(elevation);
      if (std::fabs(volume - wanted) < pond.DefinedVol->ToleranceVol()) break;
      // The loop has no count of its own: this is what ends a search that never comes within the
      // tolerance.
      ASSERT_FALSE(finder->NotConverging()) << "raise " << k << " at " << elevation;
      // The volume error is the argument and the elevation the value, so the finder seeks the
      // elevation at which the error is zero. Swapping the two would make it search for something
      // else.
      finder->AddData(volume - wanted, elevation);
    }
    // A fixed bound beside the table's own tolerance, so that a tolerance grown too wide would
    // show.
    EXPECT_NEAR(volume, wanted, 1000) << "raise " << k;
    // The next sequence starts from there; the raise-level search ends with
    // no trial elevation.
    EXPECT_EQ(pond.InitVolPondElev(1.0), pond.GetElevation());
    // Done for the last raise alone, because a reset in between would make the next raise start
    // anew. The start is then 1244 - 1 = 1243.
    if (k == 3) {
      pond.ResetVolPondElev();
      EXPECT_EQ(pond.InitVolPondElev(1.0), raises.Max - 1.0);
    }
  }
}

TEST(DepositionPond, ResultPondSwitchesAndTheEditedTable) {
  TDepositionPond pond({0xFFFF00, 0x800000});
  struct TCase {
    bool Generate, Raise, Seq;
    TPondControlType Control;
    bool VolPond, LiftActive, LiftOnly, SeqActive;
  };
  const TCase cases[] = {
      {false, true, true, pcVolume, true, false, false, false},
      {true, true, false, pcVolume, true, true, true, false},
      {true, true, true, pcMinFreeboard, false, true, false, true},
      {true, false, true, pcVolume, false, false, false, true},
  };
  for (const TCase& c : cases) {
    // This must come before RaisePond.Active is set: switching the generation on also switches the
    // raise ponds on, which would spoil the last row, where Generate is true and Raise is false.
    pond.SetGeneratePond(c.Generate);
    pond.RaisePond.Active = c.Raise;
    pond.SeqPond.Active = c.Seq;
    pond.SetPondControl(c.Control);
    // The volume pond follows the volume control and the raise switch, not the generation switch:
    // the first row has it true with generation off. The raise and sequence ponds both need
    // generation on.
    EXPECT_EQ(pond.GenerateVolPond(), c.VolPond);
    EXPECT_EQ(pond.LiftPondActive(123), c.LiftActive);
    // True when raise ponds are made and sequence ponds are not; the third row has both and gives
    // false.
    EXPECT_EQ(pond.LiftPondsOnly(), c.LiftOnly);
    EXPECT_EQ(pond.SeqPondActive(), c.SeqActive);
  }
  // Switching the generation on turns the raise ponds on with it.
  pond.RaisePond.Active = false;
  pond.SetGeneratePond(true);
  EXPECT_TRUE(pond.RaisePond.Active);
  // The arguments are Active, Boundary, VolElev and Interval, so the boundary is on and the
  // volume-elevation table off.
  pond.SeqPond.SetData(true, true, false, 2);
  EXPECT_FALSE(pond.SeqVolElevActive());
  EXPECT_TRUE(pond.SeqPond.BondaryActive());

  pond.SetPondControl(pcElevation);
  EXPECT_EQ(pond.ActiveDataList(), static_cast<IListDataEdit*>(pond.DefinedElev.get()));
  pond.SetPondControl(pcVolume);
  EXPECT_EQ(pond.ActiveDataList(), static_cast<IListDataEdit*>(pond.DefinedVol.get()));
  pond.SetPondControl(pcMinFreeboard);
  // The freeboard is a single number, so there is no table to edit and the answer is null.
  EXPECT_EQ(pond.ActiveDataList(), nullptr);

  // A global flag that the setters above may have raised, cleared so that the checks below start
  // from a known state.
  ModelDataChanged = false;
  EXPECT_FALSE(pond.DataChanged());
  // A change in a table the pond owns counts as a change of the pond, even while that table's
  // control is not in use.
  pond.DefinedVol->SetDataChanged(true);
  EXPECT_TRUE(pond.DataChanged());
  pond.DefinedVol->SetDataChanged(false);
  // Cleared again to show that the pond's own SetDataChanged raises the global flag.
  ModelDataChanged = false;
  pond.SetDataChanged(true);
  EXPECT_TRUE(pond.DataChanged());
  EXPECT_TRUE(ModelDataChanged);
  // Left clear for the tests that follow.
  ModelDataChanged = false;
}

TEST(DepositionPond, Check) {
  struct TCase {
    const char* Name;
    TPondControlType Control;
    std::vector<std::pair<double, double>> Table;
    double Freeboard;
    int Severity;
    const char* Message;
    bool Navigates;
  };
  const TCase cases[] = {
      {"elevations fine", pcElevation, {{1200, 1195}, {1260, 1252}}, 1, 0, nullptr, false},
      {"no elevations", pcElevation, {}, 1, 2, "No pond elevation data is defined", true},
      {"elevations not rising", pcElevation, {{1200, 1195}, {1200, 1196}, {1100, 1000}}, 1, 2,
       "Defined pond elevations must increase", true},
      {"freeboard fine", pcMinFreeboard, {}, 1, 0, nullptr, false},
      {"zero freeboard", pcMinFreeboard, {}, 1e-13, 1, "The pond freeboard is set to zero", true},
      {"negative freeboard", pcMinFreeboard, {}, -2, 1, "Negative freebaord converted to posivive Value", true},
      {"volumes fine", pcVolume, {{0, 0}, {100, 50}}, 1, 0, nullptr, false},
      {"no volumes", pcVolume, {}, 1, 2, "No pond volume is defined", false},
      {"tonnages not rising", pcVolume, {{0, 0}, {100, 50}, {100, 60}, {50, 1}}, 1, 2, "Pond tonnages must increase",
       true},
  };
  // Severity 0 is fine, 1 a warning and 2 an error. The same number is returned and used as the
  // image of both the tree node and its message.
  for (const TCase& c : cases) {
    TDepositionPond pond({0xFFFF00, 0x800000});
    pond.SetPondControl(c.Control);
    // Set in each row but looked at under the freeboard control alone. The row with 1e-13 shows
    // that the test for zero has a tolerance.
    pond.SetMinFreeboard(c.Freeboard);
    if (c.Control == pcElevation) SetNodes(*pond.DefinedElev, c.Table);
    if (c.Control == pcVolume) SetRows(*pond.DefinedVol, c.Table);
    TVerifyNode tree;
    // The "Pond" node is added even when nothing is wrong, so the tree shows that the pond was
    // checked.
    EXPECT_EQ(pond.Verify(tree), c.Severity) << c.Name;
    ASSERT_EQ(tree.Children.size(), 1u) << c.Name;
    const TVerifyNode& root = *tree.Children[0];
    EXPECT_EQ(root.Text, "Pond") << c.Name;
    EXPECT_EQ(root.ImageIndex, c.Severity) << c.Name;
    EXPECT_EQ(root.SelectedIndex, c.Severity) << c.Name;
    if (!c.Message) {
      EXPECT_TRUE(root.Children.empty()) << c.Name;
      continue;
    }
    // One message: the walk stops at the first problem.
    ASSERT_EQ(root.Children.size(), 1u) << c.Name;
    const TVerifyNode& message = *root.Children[0];
    EXPECT_EQ(message.Text, c.Message) << c.Name;
    EXPECT_EQ(message.ImageIndex, c.Severity) << c.Name;
    // A missing volume table gives a message without a place to go to, unlike a missing elevation
    // table.
    ASSERT_EQ(message.Data != nullptr, c.Navigates) << c.Name;
    if (message.Data) {
      // The main window takes data type 504 to its "Supernatant Pond" page.
      EXPECT_EQ(message.Data->DataType(), 504) << c.Name;
      EXPECT_EQ(message.Data->ListData.ListIndex, -1) << c.Name;
      EXPECT_EQ(message.Data->ListData.DataIndex, -1) << c.Name;
    }
    if (c.Freeboard < 0) {
      // The check changes the data it checks: -2 is stored back as 2, so a second check would find
      // nothing to report.
      EXPECT_EQ(pond.MinFreeboard(), 2.0) << "a negative freeboard is made positive";
    }
  }
}

// --- Stored form

QByteArray Bytes(const TMemoryStream& Stream) {
  // Copies the bytes, so the result stays valid after the stream is gone.
  return QByteArray(reinterpret_cast<const char*>(Stream.Bytes().data()), static_cast<qsizetype>(Stream.Bytes().size()));
}

// The water plane's own part of a pond's stored form (an empty plane).
QByteArray PlanePart(TFileVersion Version) {
  // Taken from the plane's own writer at the same version, so a change in the plane's layout does
  // not disturb the tests of the pond's own fields.
  TSurfacePlaneVol plane({0xFFFF00, 0x800000});
  TMemoryStream stream;
  plane.StreamData(rwWrite, Version, stream, nullptr);
  return Bytes(stream);
}

QByteArray Stored(TDepositionPond& Pond, TFileVersion Version) {
  TMemoryStream stream;
  Pond.StreamData(rwWrite, Version, stream, nullptr);
  return Bytes(stream);
}

QByteArray TableBytes(TListData& Table, TFileVersion Version) {
  TMemoryStream stream;
  Table.StreamData(rwWrite, Version, stream, nullptr);
  return Bytes(stream);
}

// The stored values mostly differ from a new pond's defaults, so a lost or swapped field shows
// when read back. Doubles are stored with the low byte first: 2.5 is 4004000000000000 in
// hexadecimal and appears as 0000000000000440.
TEST(DepositionPond, StoredFormAtEveryVersionGate) {
  TDepositionPond pond({0xFFFF00, 0x800000});
  pond.UseControlElevation = true;
  pond.SetPondControl(pcMinFreeboard);
  pond.SetMinFreeboard(2.5);
  pond.ElevationControl = pecAve;
  pond.SetGeneratePond(true);
  pond.SeqPond.SetData(true, false, true, 0.25);
  SetNodes(*pond.DefinedElev, {{1200, 1195}});
  SetRows(*pond.DefinedVol, {{100, 50}});
  // The plane, then UseControlElevation, the control, the freeboard
  // (Double), 4 reserved zero bytes and the elevation control.
  const QByteArray head = "01" "01" "0000000000000440" "00000000" "02";
  // From 1.20: GeneratePond; the sequence, then the raise pond settings
  // (Active, Boundary, VolElev, Interval).
  const QByteArray generation = "01" "010001" "000000000000d03f" "010101" "000000000000e03f";
  struct TRow {
    int Minor;
    TPondControlType Control;
    QByteArray Tail;  // after the plane and the head (hex)
    bool ElevationTable, VolumeTable;
  };
  // The versions lie on both sides of each gate. Before 1.20 there is no generation block, and
  // before 1.21 the elevation table is stored only under the elevation control and the volume
  // table not at all. From 1.21 both are stored whatever the control.
  const TRow rows[] = {
      {19, pcMinFreeboard, "", false, false},
      {19, pcElevation, "", true, false},
      {20, pcMinFreeboard, generation, false, false},
      {20, pcElevation, generation, true, false},
      {21, pcMinFreeboard, generation, true, true},
      {27, pcVolume, generation, true, true},
  };
  for (const TRow& row : rows) {
    const TFileVersion version = TFileVersion::Create(1, row.Minor);
    pond.SetPondControl(row.Control);
    QByteArray expected = PlanePart(version).toHex() + head;
    // Hexadecimal takes two characters a byte. After the plane come two for UseControlElevation
    // and two for the control, whose second digit is at +3. One digit is enough because the
    // control values are below 10.
    expected[PlanePart(version).size() * 2 + 3] = static_cast<char>('0' + row.Control);
    expected += row.Tail;
    // The elevation table: the node list's form, then its data type byte.
    if (row.ElevationTable) {
      TMemoryStream nodes;
      // The qualified call skips the table's own override and writes the node list's part alone.
      // The data type byte that the override adds is then written out by hand as 00.
      pond.DefinedElev->TListNode3D::StreamData(rwWrite, version, nodes, nullptr);
      expected += Bytes(nodes).toHex() + "00";
    }
    if (row.VolumeTable) expected += TableBytes(*pond.DefinedVol, version).toHex();
    const QByteArray stored = Stored(pond, version);
    EXPECT_EQ(stored.toHex().toStdString(), expected.toStdString()) << "1." << row.Minor << " control " << row.Control;

    // Read back at the same version.
    TDepositionPond back({0xFFFF00, 0x800000});
    TMemoryStream stream(std::vector<uint8_t>(stored.begin(), stored.end()));
    back.StreamData(rwRead, version, stream, nullptr);
    // The reader must use up exactly what was written: a field skipped or read twice would leave
    // the position short of the end or beyond it.
    EXPECT_EQ(stream.Position(), stream.Size()) << row.Minor;
    EXPECT_TRUE(back.UseControlElevation);
    EXPECT_EQ(back.PondControl(), row.Control);
    EXPECT_EQ(back.MinFreeboard(), 2.5);
    EXPECT_EQ(back.ElevationControl, pecAve);
    // Before 1.20 the generation switches keep their defaults.
    EXPECT_EQ(back.GeneratePond(), row.Minor >= 20) << row.Minor;
    // 0.25 was stored from 1.20 on; an older file does not hold it and the default 1.0 stays.
    EXPECT_EQ(back.SeqPond.Interval, row.Minor >= 20 ? 0.25 : 1.0) << row.Minor;
    EXPECT_EQ(back.RaisePond.Interval, 0.5) << row.Minor;
    // A table that the version and control left out reads back empty, although the pond that was
    // saved had a row in it.
    EXPECT_EQ(back.DefinedElev->Count(), row.ElevationTable ? 1 : 0) << row.Minor;
    EXPECT_EQ(back.DefinedVol->Count(), row.VolumeTable ? 1 : 0) << row.Minor;
  }

  // Before 1.19 the elevation table's formats carry a third one, read and
  // dropped.
  TPondDefinedElevation table;
  table.AddData({1200, 1195, 0});
  const QByteArray at18 = TableBytes(table, TFileVersion::Create(1, 18));
  const QByteArray at19 = TableBytes(table, TFileVersion::Create(1, 19));
  EXPECT_EQ(at18.size(), at19.size() + 9);  // a format byte and 8 bytes of decimals
  TPondDefinedElevation back;
  TMemoryStream stream(std::vector<uint8_t>(at18.begin(), at18.end()));
  // The reader has to step over the third format: taking it for data would shift all that follows
  // and leave the position wrong.
  back.StreamData(rwRead, TFileVersion::Create(1, 18), stream, nullptr);
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(back.Node(0)->CoOrd, TCoOrd(1200, 1195, 0));
}

TEST(DepositionPond, ArrayAlwaysHoldsAPond) {
  TArrayDepositionPond ponds;
  // Marks the first of the two ponds, so that reading them back in the wrong order would show.
  ponds.AddPond()->SetMinFreeboard(3);
  ponds.AddPond();
  TMemoryStream stream;
  ponds.StreamData(rwWrite, CurrentFileVersion(), stream, nullptr);
  TArrayDepositionPond back;
  // Writing leaves the position at the end; without going back to the start there would be nothing
  // to read.
  stream.SetPosition(0);
  back.StreamData(rwRead, CurrentFileVersion(), stream, nullptr);
  ASSERT_EQ(back.PlaneCount(), 2);
  EXPECT_EQ(back.GetPond(0)->MinFreeboard(), 3);
  EXPECT_EQ(back.ActiveIndex(), 0);

  // An array stored without ponds reads as one default pond.
  TArrayDepositionPond empty;
  TMemoryStream none;
  empty.StreamData(rwWrite, CurrentFileVersion(), none, nullptr);
  none.SetPosition(0);
  TArrayDepositionPond one;
  one.StreamData(rwRead, CurrentFileVersion(), none, nullptr);
  // The reader adds the pond itself, so code that asks for the active pond after loading need not
  // handle an empty array.
  ASSERT_EQ(one.PlaneCount(), 1);
  ASSERT_NE(one.GetPond(0), nullptr);
  EXPECT_EQ(one.GetPond(0)->PondControl(), pcMinFreeboard);

  // Values no version writes are refused.
  TDepositionPond pond({0xFFFF00, 0x800000});
  const QByteArray stored = Stored(pond, CurrentFileVersion());
  // The byte after the plane is UseControlElevation, hence + 1 for the control. The elevation
  // control follows 13 bytes later: 1 for the control, 8 for the freeboard and 4 reserved.
  const int control = static_cast<int>(PlanePart(CurrentFileVersion()).size()) + 1;
  for (const auto& [offset, what] : std::vector<std::pair<int, QString>>{
           {control, "control type 3"}, {control + 13, "elevation control 3"}}) {
    // A fresh copy for each case, so that one byte at a time is wrong and the message can be tied
    // to it.
    QByteArray damaged = stored;
    damaged[offset] = 3;
    TMemoryStream in(std::vector<uint8_t>(damaged.begin(), damaged.end()));
    TDepositionPond bad({0xFFFF00, 0x800000});
    try {
      bad.StreamData(rwRead, CurrentFileVersion(), in, nullptr);
      // Reached when the damaged value was accepted without an exception.
      ADD_FAILURE() << what.toStdString();
    } catch (const EReadError& e) {
      // The message must name both the field and the value, which tells the two damaged cases
      // apart.
      EXPECT_TRUE(e.Message().contains(what)) << e.Message().toStdString();
    }
  }
}

}  // namespace DepositionPondTest
