// Deposition nodes, lines, paths, points: their stored forms byte for byte,
// the side and type rules, path vectors against numpy-style interpolation,
// growth of the model's lists from typed numbers, undo items, and the whole
// road on a terrain read from LandXML: vectors made, edited, undone, stored
// and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/Undo.h"
#include "core/XMLLand.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/geometry/FormatDepositionNode.h"
#include "deposition/geometry/ListEdgeDeposition.h"
#include "deposition/geometry/UndoDeposition.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/EmbankmentCyclone.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "geometry/DataNavigate.h"
#include "surface/ArraySurface.h"
#include "tests/core/LocaleScope.h"
#include "tests/deposition/inputs/InputsTestSupport.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"
#include "tests/waterplanes/PlaneTestSupport.h"

namespace {

const TFileVersion kCurrent = TFileVersion::Create(1, 27);

// The model's inputs: two materials, two slopes, two raise records.
struct TDischargeModel {
  TDischargeModel() {
    Materials.AddNew(0);
    Materials.AddNew(0);
    Slopes.AddNew(-1);
    Slopes.AddNew(-1);
    Slopes.GetDataArray(0)->SetSlope(0.5);
    Slopes.GetDataArray(1)->SetSlope(0.25);
    Raises.Intervals->Items(0) = 10;
    Raises.Add();
    Raises.Add();
    Raises.Record(0)->Elevations = {100, 150};
    Raises.Record(1)->Elevations = {105, 120};
    Raises.SetDataChanged(false);
    // As a project stands when opened: nothing changed since its vectors.
    for (int i = 0; i < Slopes.Count(); ++i) Slopes.GetDataArray(i)->SetDataChanged(false);
  }
  TArrayBeachProfile Profiles;
  TArrayMaterial Materials{&Profiles};
  TVectorSlopeArray Slopes;
  TListRaiseElev Raises;
  TVecParams Params{&Materials, &Raises, &Slopes};
  TArrayDepositionVector VectorArray{&Raises};
};

bool InSequence(TArrayDepositionVector& Array, const TDepositionVector* V) {
  for (int i = 0; i < Array.VectorSequence->Count(); ++i)
    if (Array.VectorSequence->Entry(i)->Vector() == V) return true;
  return false;
}

}  // namespace

// The node's three references after its coordinate part: Int32 material
// index (0-based, -1 none), Int32 slope index (-1 none), Int32 record number
// (1-based, 0 none); a point adds its confinement byte and its angle.
TEST(DepositionLineNode, StoredLayout) {
  TDischargeModel model;
  TDepositionNodeLine node(&model.Params, model.Materials.GetDataArray(1), nullptr);
  node.CoOrd = TCoOrd(1, 2, 3);
  node.SetRaiseElev(model.Raises.Record(1));
  TDepositionNode base(nullptr);
  base.CoOrd = node.CoOrd;
  const auto head = StoredBytes([&base](TStream& S) { base.StreamData(rwWrite, kCurrent, S); });
  EXPECT_EQ(StoredBytes([&node](TStream& S) { node.StreamData(rwWrite, kCurrent, S); }),
            TBytes().Append(head).Add(int32_t{1}).Add(int32_t{-1}).Add(int32_t{2}).Bytes);

  TDepositionNodePoint point(&model.Params, nullptr, model.Slopes.GetDataArray(0));
  point.CoOrd = node.CoOrd;
  point.SetRaiseElev(nullptr);
  point.Angle = 0.5;
  point.ConfineType = ctDefined;
  const auto bytes = StoredBytes([&point](TStream& S) { point.StreamData(rwWrite, kCurrent, S); });
  EXPECT_EQ(bytes, TBytes().Append(head).Add(int32_t{-1}).Add(int32_t{0}).Add(int32_t{0}).Add(uint8_t{1}).Add(0.5).Bytes);

  TMemoryStream in(bytes);
  TDepositionNodePoint back(&model.Params);
  back.StreamData(rwRead, kCurrent, in);
  EXPECT_EQ(back.Material, nullptr);
  EXPECT_EQ(back.VectorSlope(), model.Slopes.GetDataArray(0));
  EXPECT_EQ(back.RaiseElev(), nullptr);
  EXPECT_EQ(back.Angle, 0.5);
}

TEST(DepositionLineNode, TextsAndPaste) {
  TDischargeModel model;
  TDepositionNodeLine node(&model.Params, model.Materials.GetDataArray(0), nullptr);
  node.CoOrd = TCoOrd(1, 2, 3);
  node.SetRaiseElev(model.Raises.Record(1));
  EXPECT_TRUE(node.ASCIIText().endsWith(QStringLiteral("\t1\t0\t2"))) << node.ASCIIText().toStdString();
  EXPECT_EQ(node.CSVText(), QStringLiteral("1.0000,2.0000,3.0000,1,0,2"));

  // Rows: pasted text, materials after it, questions asked, the references.
  struct TCase {
    const char* Text;
    int Materials;
    bool Asked;
    int MaterialNo, SlopeNo, RaiseNo;
  };
  for (const TCase& c : {TCase{"5 6 7", 2, false, 1, 0, 2}, TCase{"5 6 7 2 0 1", 2, false, 2, 0, 1},
                         TCase{"5 6 7 0 2 1", 2, false, 1, 0, 2}, TCase{"5 6 7 11 2 1", 11, false, 11, 2, 1},
                         TCase{"5 6 7 12 1 1", 2, true, 0, 1, 1}, TCase{"5 6 7 5000 1 1", 2, false, 0, 1, 1}}) {
    TDischargeModel m;
    TDepositionNodeLine n(&m.Params, m.Materials.GetDataArray(0), nullptr);
    n.SetRaiseElev(m.Raises.Record(1));
    if (c.Asked) Scripted().Answer(mrNo);
    QString text = QString::fromLatin1(c.Text);
    n.ClipboardPaste(false, text, nullptr);
    EXPECT_EQ(n.CoOrd, TCoOrd(5, 6, 7)) << c.Text;
    EXPECT_EQ(m.Materials.Count(), c.Materials) << c.Text;
    EXPECT_EQ(n.MaterialNo(), c.MaterialNo) << c.Text;
    EXPECT_EQ(n.SlopeNo(), c.SlopeNo) << c.Text;
    EXPECT_EQ(n.RaiseElevNo(), c.RaiseNo) << c.Text;
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
}

// A typed number beyond the model's lists grows them; ten or more new
// items are asked for, and beyond the cap nothing grows.
TEST(DepositionLineNode, GridNumbersGrowTheModelWithConsent) {
  struct TCase {
    int Field;
    const char* Text;
    std::optional<TModalResult> Answer;
    int Expected;  // the number shown afterwards
    int Slopes;
  };
  for (const TCase& c : {TCase{4, "0", {}, 0, 2}, TCase{4, "5", {}, 5, 5}, TCase{4, "20", mrYes, 20, 20},
                         TCase{4, "20", mrNo, 1, 2}, TCase{4, "1000000", {}, 1, 2}}) {
    TDischargeModel m;
    TDepositionLine line(vtVectorBoundary, &m.Params);
    line.StringToField(1, 0, QStringLiteral("0"));
    if (c.Answer) Scripted().Answer(*c.Answer);
    line.StringToField(1, c.Field, QString::fromLatin1(c.Text));
    EXPECT_EQ(line.FieldToString(1, c.Field), QString::number(c.Expected)) << c.Text;
    EXPECT_EQ(m.Slopes.Count(), c.Slopes) << c.Text;
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  TDischargeModel m;
  TDepositionPath path(&m.Params);
  path.SetMaterialIndex(3);
  EXPECT_EQ(m.Materials.Count(), 4);
  EXPECT_EQ(path.MaterialIndex(), 3);
  path.SetRaiseElevNo(5);
  EXPECT_EQ(m.Raises.Count(), 5);
  EXPECT_EQ(path.RaiseElevNo(), 5);
  path.SetRaiseElevNo(1 << 30);
  EXPECT_EQ(path.RaiseElevNo(), 5) << "a number beyond the cap changes nothing";
}

TEST(DepositionFormats, ColumnsAndStoredForm) {
  TVectorDepositionNodeDataFormats point;
  TDepositionLineDataFormats line;
  EXPECT_EQ(point.GetFormatDouble(6), &point.Angle());
  EXPECT_EQ(point.GetFormatDouble(7), &point.Order());
  EXPECT_EQ(line.GetFormatDouble(6), &line.Order());
  EXPECT_EQ(line.GetFormatDouble(7), nullptr);
  EXPECT_EQ(line.GetFormatInteger(4), &line.VectorSlope());
  EXPECT_EQ(point.Count(), line.Count() + 1);
  point.XCoOrd().SetDecimals(1);
  point.Angle().SetDecimals(4);
  point.Order().SetDecimals(7);
  T3DNodeDataFormats xyz;
  xyz.XCoOrd().SetDecimals(1);
  TMemoryStream angle;
  point.Angle().StreamData(rwWrite, kCurrent, angle);
  // x, y, z, then the angle: the integer formats store nothing, the order
  // is not stored.
  const auto bytes = StoredBytes([&point](TStream& S) { point.StreamData(rwWrite, kCurrent, S); });
  EXPECT_EQ(bytes, TBytes()
                       .Append(StoredBytes([&xyz](TStream& S) { xyz.StreamData(rwWrite, kCurrent, S); }))
                       .Append(angle.Bytes())
                       .Bytes);
  TMemoryStream in(bytes);
  TVectorDepositionNodeDataFormats back;
  const int order = back.Order().Decimals();
  back.StreamData(rwRead, kCurrent, in);
  EXPECT_EQ(back.XCoOrd().Decimals(), 1);
  EXPECT_EQ(back.Angle().Decimals(), 4);
  EXPECT_EQ(back.Order().Decimals(), order);
}

// The grid's column headings of a line and of the point list: X, Y, Z from
// the node, then the deposition columns (the headings once asked each
// other without end).
TEST(DepositionFormats, GridHeadings) {
  TDischargeModel m;
  TDepositionLine line(vtVectorBoundary, &m.Params);
  TListDepositionNodePoint points(&m.VectorArray, &m.Params);
  const QStringList lineHeadings = line.FieldHeadings();
  const QStringList pointHeadings = points.FieldHeadings();
  ASSERT_EQ(lineHeadings.size(), DepositionFieldOrder + 1);
  ASSERT_EQ(pointHeadings.size(), DepositionPointFieldOrder + 1);
  for (const QStringList& headings : {lineHeadings, pointHeadings}) {
    EXPECT_EQ(headings.mid(0, 3), (QStringList{"X", "Y", "Z"}));
    EXPECT_EQ(headings[DepositionFieldMaterial], QStringLiteral("Material"));
  }
  EXPECT_EQ(lineHeadings[DepositionFieldOrder], QStringLiteral("Order"));
  EXPECT_EQ(pointHeadings[DepositionFieldAngle], QStringLiteral("Angle"));
  EXPECT_EQ(pointHeadings[DepositionPointFieldOrder], QStringLiteral("Order"));
  EXPECT_EQ(line.GetColHeading(DepositionFieldOrder + 1), QString());
}

// A square of side 10, anticlockwise or clockwise, with the auto flags,
// stored sides and the embankment flag; and an open line.
TEST(DepositionLine, SidesDirectionsAndTypes) {
  struct TCase {
    bool Closed, Anticlockwise, Auto;
    TWhichSide Side, Direction;
    bool Embankment;
    TWhichSide EffSide, EffDirection;
    TDepositionType Type;
  };
  const TCase cases[] = {
      {true, true, true, wsLeft, wsLeft, false, wsLeft, wsLeft, dtUpstream},
      {true, false, true, wsLeft, wsLeft, false, wsRight, wsRight, dtUpstream},
      {true, true, true, wsLeft, wsLeft, true, wsLeft, wsLeft, dtUpstreamEmbankment},
      {true, true, false, wsLeft, wsRight, false, wsLeft, wsRight, dtDownstream},
      {true, false, false, wsLeft, wsRight, false, wsRight, wsLeft, dtDownstream},
      {true, false, false, wsLeft, wsOn, true, wsRight, wsOn, dtCentreLineEmbankment},
      {false, true, true, wsOn, wsLeft, false, wsOn, wsLeft, dtNone},
      {false, true, true, wsRight, wsOn, false, wsRight, wsOn, dtCentreLine},
      {false, true, true, wsRight, wsLeft, true, wsRight, wsLeft, dtDownStreamEmbankment},
  };
  for (const TCase& c : cases) {
    TDischargeModel m;
    TDepositionLine line(vtVectorBoundary, &m.Params);
    const double xs[] = {0, 10, 10, 0}, ys[] = {0, 0, 10, 10};
    for (int k = 0; k < 4; ++k) {
      const int i = c.Anticlockwise ? k : 3 - k;
      line.Add(TCoOrd(xs[i], ys[i], 0));
    }
    line.SetClosed(c.Closed);
    line.AutoDepositionSide = line.AutoVectorDirection = c.Auto;
    line.SetDepositionSide(c.Side);
    line.SetVectorDirection(c.Direction);
    line.CycloneEmbankment->RunEmbankment = c.Embankment;
    line.UpdateDepositionType();
    EXPECT_EQ(line.DepositionSide(), c.EffSide);
    EXPECT_EQ(line.VectorDirection(), c.EffDirection);
    EXPECT_EQ(line.GetDepositionType(), c.Type);
    EXPECT_EQ(line.EdgeList->DepositionType(), c.Type);
    TVerifyNode root;
    const int severity = line.VerifyEmbankment(&m.Slopes, root);
    EXPECT_EQ(c.Type == dtUpstreamEmbankment,
              !root.Children.empty() &&
                  root.Children[0]->Text == QStringLiteral("Cyclone embankment generation cannot be applied to upstream raises"));
    if (c.Type == dtUpstreamEmbankment) {
      EXPECT_EQ(severity, 2);
    }
  }
}

TEST(DepositionLine, StoredLayoutAtItsGates) {
  for (int minor : {0, 13, 14, 22, 23}) {
    const TFileVersion version = TFileVersion::Create(1, minor);
    TDischargeModel m;
    TDepositionLine line(vtVectorBoundary, &m.Params);
    line.Add(TCoOrd(0, 0, 100));
    line.Add(TCoOrd(50, 0, 100));
    line.SetEnabled(false);
    line.SetDepositionSide(wsRight);
    line.SetVectorDirection(wsOn);
    const auto bytes = StoredBytes([&](TStream& S) {
      line.StreamData(rwWrite, version, S, nullptr, &m.Raises, &m.Slopes, &m.Materials, nullptr);
    });
    // After the node string: confinement, changed flag, (two obsolete bytes
    // before 1.14), side, direction, vector type, two auto flags, (Enabled
    // from 1.23), then the vector list and (from 1.1) the embankment.
    TDepositionLine plain(vtVectorBoundary, &m.Params);
    plain.Add(TCoOrd(0, 0, 100));
    plain.Add(TCoOrd(50, 0, 100));
    plain.SetVectorDirection(wsOn);
    const auto nodes = StoredBytes([&](TStream& S) { plain.TListNode3DLine::StreamData(rwWrite, version, S, nullptr); });
    TBytes expected;
    expected.Append(nodes).Add(uint8_t{0}).Add(uint8_t{1});
    if (minor < 14) expected.Add(uint8_t{1}).Add(uint8_t{1});
    expected.Add(uint8_t{wsRight}).Add(uint8_t{wsOn}).Add(uint8_t{vtVectorBoundary}).Add(uint8_t{1}).Add(uint8_t{1});
    if (minor >= 23) expected.Add(uint8_t{0});
    const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + std::min(bytes.size(), expected.Bytes.size()));
    EXPECT_EQ(head, expected.Bytes) << minor << " first difference at "
                                    << std::mismatch(head.begin(), head.end(), expected.Bytes.begin()).first - head.begin()
                                    << " of " << expected.Bytes.size();

    TMemoryStream in(bytes);
    TDepositionLine back(vtVectorPoint, &m.Params);
    back.StreamData(rwRead, version, in, nullptr, &m.Raises, &m.Slopes, &m.Materials, nullptr);
    EXPECT_EQ(in.Position(), in.Size()) << minor;
    EXPECT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Enabled(), minor < 23) << minor;
    EXPECT_EQ(back.VectorType(), vtVectorBoundary);
    EXPECT_EQ(back.GetDepositionType(), dtCentreLine);
    EXPECT_EQ(back.DepositionVectors->VectorGenData->Spacing, 100.0);
    EXPECT_TRUE(back.GetDataChanged()) << "out-of-date vectors are made again after loading";
  }
}

TEST(DepositionPath, StoredLayoutAtItsGates) {
  for (int minor : {14, 15, 17, 18, 22, 23}) {
    const TFileVersion version = TFileVersion::Create(1, minor);
    TDischargeModel m;
    TDepositionPath path(&m.Params);
    path.Add(TCoOrd(0, 0, 100));
    path.Add(TCoOrd(10, 0, 110));
    path.SetMaterialIndex(1);
    path.SetRaiseElevNo(2);
    path.SetExtendEndElevation(true);
    path.SetElevationOffset(2);
    path.SetUseMinSlope(true);
    path.SetMinSlope(0.1);
    path.SetMaxSlope(-0.5);
    path.SetEnabled(false);
    path.SetDepositionOrder(3);
    TDTMString string;
    string.Add(TCoOrd(0, 0, 100));
    string.Add(TCoOrd(10, 0, 110));
    TBytes expected;
    expected.Append(StoredBytes([&](TStream& S) { string.StreamData(rwWrite, version, S, nullptr); }))
        .Add(int32_t{2})
        .Add(int32_t{1});
    if (minor >= 15) expected.Add(uint8_t{0}).Add(uint8_t{1}).Add(2.0);
    if (minor >= 18) expected.Add(uint8_t{1}).Add(uint8_t{0}).Add(0.1).Add(-0.5);
    if (minor >= 23) expected.Add(uint8_t{0}).Add(3.0f);
    const auto bytes = StoredBytes([&](TStream& S) { path.StreamData(rwWrite, version, S, nullptr); });
    EXPECT_EQ(bytes, expected.Bytes) << minor << " first difference at "
                                     << std::mismatch(bytes.begin(), bytes.end(), expected.Bytes.begin()).first - bytes.begin()
                                     << " of " << expected.Bytes.size() << " " << bytes.size();
    TMemoryStream in(bytes);
    TDepositionPath back(&m.Params);
    back.StreamData(rwRead, version, in, nullptr);
    EXPECT_EQ(back.Material, m.Materials.GetDataArray(1));
    EXPECT_EQ(back.ElevationOffset(), minor >= 15 ? 2 : 0);
    EXPECT_EQ(back.MaxSlope(), minor >= 18 ? 0.5 : 0) << "the size of the stored slope";
    EXPECT_EQ(back.Enabled(), minor < 23);
    EXPECT_EQ(back.DepositionOrder(), minor >= 23 ? 3.0f : 1.0f);
  }
  TDischargeModel m;
  TDepositionPathArray paths(&m.VectorArray, &m.Params, nullptr);
  paths.AddNew(0);
  EXPECT_TRUE(StoredBytes([&](TStream& S) { paths.StreamData(rwWrite, TFileVersion::Create(1, 13), S, nullptr); })
                  .empty())
      << "a file before 1.14 has no paths";
}

// Path vectors: elevations shaped by offset and slopes, the ends stretched,
// and the point at an elevation interpolated along z.
TEST(DepositionPath, VectorString) {
  TDischargeModel m;
  auto vectorOf = [&m](std::initializer_list<TCoOrd> Nodes, auto&& Setup) {
    auto path = std::make_unique<TDepositionPath>(&m.Params);
    for (const TCoOrd& c : Nodes) path->Add(c);
    Setup(*path);
    return std::make_pair(std::move(path), nullptr);
  };
  (void)vectorOf;
  struct TCase {
    std::vector<TCoOrd> Nodes;
    double Offset, MinSlope;
    bool Stretch;
    double RecordTop;
    std::vector<TCoOrd> Expected;
  };
  const TCase cases[] = {
      {{{0, 0, 100}, {1, 0, 101}, {3, 0, 103}}, 2, 0, false, 150, {{0, 0, 102}, {1, 0, 103}, {3, 0, 105}}},
      {{{0, 0, 100}, {10, 0, 100.5}}, 0, 0.1, false, 150, {{0, 0, 100}, {10, 0, 101}}},
      {{{0, 0, 100}, {10, 0, 110}}, 0, 0, true, 120, {{0, 0, 100}, {20, 0, 120}}},
      {{{0, 0, 100}, {10, 0, 110}}, 0, 0, true, 105, {{0, 0, 100}, {10, 0, 110}}},
      {{{0, 0, 100}, {0, 0, 110}}, 0, 0, true, 120, {{0, 0, 100}, {0, 0, 120}}},
      {{{5, 0, 110}, {0, 0, 100}}, 0, 0, false, 150, {{0, 0, 100}, {5, 0, 110}}},
  };
  for (const TCase& c : cases) {
    TDepositionPath path(&m.Params);
    for (const TCoOrd& n : c.Nodes) path.Add(n);
    path.SetElevationOffset(c.Offset);
    path.SetUseMinSlope(c.MinSlope > 0);
    path.SetMinSlope(c.MinSlope);
    path.SetExtendEndElevation(c.Stretch);
    m.Raises.Record(0)->Elevations = {100, c.RecordTop};
    const auto v = path.GenerateVector();
    ASSERT_EQ(v->Path()->Count(), static_cast<int>(c.Expected.size()));
    for (size_t k = 0; k < c.Expected.size(); ++k) {
      const TCoOrd got = v->Path()->GetNode(static_cast<int>(k))->CoOrd;
      EXPECT_NEAR(got.x, c.Expected[k].x, 1e-9);
      EXPECT_NEAR(got.z, c.Expected[k].z, 1e-9);
    }
    EXPECT_EQ(v->TargetMaxElevation, v->MaxElevation());
  }
  // Against linear interpolation in z along the string (numpy.interp of
  // x over z at 100, 101, 102 and 103: 0, 1, 2, 3, then NaN above the top).
  TDepositionPath path(&m.Params);
  for (const TCoOrd& n : {TCoOrd(0, 0, 100), TCoOrd(1, 0, 101), TCoOrd(3, 0, 103)}) path.Add(n);
  const auto v = path.GenerateVector();
  for (const auto& [z, x] : {std::pair{100.0, 0.0}, {101.0, 1.0}, {102.0, 2.0}, {100.25, 0.25}}) {
    const TCoOrd at = v->CoOrdElevation(z);
    EXPECT_DOUBLE_EQ(at.x, x) << z;
    EXPECT_EQ(at.z, z);
  }
  EXPECT_TRUE(std::isnan(v->CoOrdElevation(103.5).x));
  EXPECT_TRUE(std::isnan(v->CoOrdElevation(99).x));
}

TEST(DepositionPath, Checks) {
  TDischargeModel m;
  struct TCase {
    std::vector<TCoOrd> Nodes;
    int Severity;
    QString First;
  };
  const TCase cases[] = {
      {{{0, 0, 100}}, 2, QStringLiteral("At least two nodes are required to define a deposition path")},
      {{{0, 0, 100}, {5, 0, 120}, {10, 0, 100}}, 1, QStringLiteral("Elevations do not increase along the path")},
      {{{0, 0, 120}, {5, 0, 110}, {10, 0, 100}}, 0, QString()},
  };
  for (const TCase& c : cases) {
    TDepositionPath path(&m.Params);
    for (const TCoOrd& n : c.Nodes) path.Add(n);
    TVerifyNode root;
    EXPECT_EQ(path.Verify(3, root), c.Severity);
    if (c.First.isEmpty()) {
      EXPECT_TRUE(root.Children.empty());
    } else {
      ASSERT_EQ(root.Children.size(), 1u);
      EXPECT_EQ(root.Children[0]->Text, c.First);
      EXPECT_EQ(root.Children[0]->Data->DataType(), 506);
      EXPECT_EQ(root.Children[0]->Data->ListData.ListIndex, 3);
    }
  }
}

// Every edit one undo item, undo and redo alternating; an item that holds
// a material, slope or record is dropped when that object is deleted.
TEST(DepositionUndo, AlternatesAndDependsOnWhatItHolds) {
  TDischargeModel m;
  TListDepositionNodePoint points(&m.VectorArray, &m.Params);
  points.StringToField(1, 0, QStringLiteral("1"));
  auto* p = points.Get(1);
  TMaterial* first = m.Materials.GetDataArray(0);
  TMaterial* second = m.Materials.GetDataArray(1);
  IUndoPtr undo = p->GetUndo(DepositionFieldMaterial, nullptr);
  p->Material = second;
  IUndoPtr redo = undo->Undo();
  EXPECT_EQ(p->Material, first);
  IUndoPtr again = redo->Undo();
  EXPECT_EQ(p->Material, second);
  again->Undo();
  EXPECT_EQ(p->Material, first);
  EXPECT_TRUE(undo->Dependent(first));
  EXPECT_TRUE(undo->Dependent(&points));

  IUndoPtr angle = p->GetUndo(DepositionFieldAngle, nullptr);
  points.StringToField(1, DepositionFieldAngle, QStringLiteral("90"));
  EXPECT_NEAR(p->Angle, std::numbers::pi / 2, 1e-15);
  angle->Undo();
  EXPECT_EQ(p->Angle, 0);

  p->Angle = 1;
  QString text = QStringLiteral("7\t8\t9\t2\t2\t2\t45");
  TUndoPtr paste = p->ClipboardPaste(true, text, nullptr);
  EXPECT_NEAR(p->Angle, std::numbers::pi / 4, 1e-15);
  EXPECT_EQ(p->VectorSlope(), m.Slopes.GetDataArray(1));
  ASSERT_TRUE(paste);
  EXPECT_TRUE(paste->Dependent(m.Slopes.GetDataArray(0)) || paste->Dependent(m.Slopes.GetDataArray(1)));
  paste->Undo();
  EXPECT_EQ(p->Angle, 1);
  EXPECT_EQ(p->CoOrd, TCoOrd(1, 0, 0));
  EXPECT_EQ(p->Material, first);

  // The undo manager drops what depends on a deleted slope.
  TUndoStack stack;
  stack.Push(p->GetUndo(DepositionFieldSlope, nullptr));
  stack.Push(p->GetUndo(DepositionFieldRaiseElev, nullptr));
  stack.GetDependentItems(p->VectorSlope());
  EXPECT_EQ(stack.Count(), 1);
  stack.GetDependentItems(p->RaiseElev());
  EXPECT_EQ(stack.Count(), 0);
}

namespace {

// A LandXML TIN as other programs write it: 20 x 20 cells of 10 m from the
// origin rising 0.01 m per metre eastward, point ids from 1001, northing
// before easting, numbers between any blanks and line breaks, every other
// face turned clockwise. Read through the program's own LandXML reader.
ISurfacePtr ReadLandXMLTerrain(const TTempDir& Dir, TArraySurface& Array) {
  QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                    "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\r\n"
                    "<Units><Metric linearUnit=\"meter\" areaUnit=\"squareMeter\" volumeUnit=\"cubicMeter\"/></Units>\r\n"
                    "<Surfaces><Surface name=\"Ground\"><Definition surfType=\"TIN\"><Pnts>\r\n";
  const auto id = [](int i, int j) { return 1001 + j * 21 + i; };
  for (int j = 0; j <= 20; ++j)
    for (int i = 0; i <= 20; ++i)
      text += "<P id=\"" + QByteArray::number(id(i, j)) + "\">" + QByteArray::number(j * 10) +
              (i % 2 ? "\n  " : " ") + QByteArray::number(i * 10) + "\t" + QByteArray::number(100 + i * 0.1) +
              "</P>\r\n";
  text += "</Pnts><Faces>\r\n";
  for (int j = 0; j < 20; ++j)
    for (int i = 0; i < 20; ++i) {
      const auto face = [&](int a, int b, int c) {
        text += "<F>" + QByteArray::number(a) + " " + QByteArray::number(b) + " " + QByteArray::number(c) + "</F>\r\n";
      };
      face(id(i, j), id(i + 1, j), id(i + 1, j + 1));
      face(id(i, j), id(i, j + 1), id(i + 1, j + 1));  // clockwise
    }
  text += "</Faces></Definition></Surface></Surfaces></LandXML>\r\n";
  const QString file = Dir.File(QStringLiteral("ground.xml"));
  QFile out(file);
  EXPECT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(text);
  out.close();
  TXMLLand xml(rwRead, file, QString(), nullptr);
  EXPECT_EQ(Array.XMLRead(xml, nullptr).size(), 1u);
  return Array.GetSurface(0);
}

}  // namespace

// A point list made again, after nothing changed, after the terrain was
// made again (its old triangles freed) or after a point moved: each vector
// starts where a fresh list's vector starts. The ground rolls, so a wrong
// triangle would give another meeting; the points lie off the sides.
TEST(DepositionPoints, MadeAgainStandAsFreshPoints) {
  struct TCase {
    const char* Name;
    bool TerrainAgain;
    double MoveX, MoveY;
  };
  const TCase cases[] = {
      {"nothing changed", false, 0, 0},
      {"the terrain made again 4 higher", true, 0, 0},
      {"a point moved into another triangle", false, 23, -11},
  };
  const auto ground = [](double Lift) {
    return [Lift](double x, double y) { return 100 + Lift + 5 * std::sin(x / 17) * std::cos(y / 13); };
  };
  const std::vector<TCoOrd> at{{13, 7, 97}, {61, 44, 101}, {118, 9, 99}};
  const auto place = [&](TListDepositionNodePoint& Points, TDischargeModel& M, double MoveX, double MoveY) {
    for (size_t i = 0; i < at.size(); ++i) {
      if (Points.Count() <= static_cast<int>(i)) {
        auto point = std::make_unique<TDepositionNodePoint>(&M.Params, M.Materials.GetDataArray(0),
                                                            M.Slopes.GetDataArray(0));
        point->SetRaiseElev(M.Raises.Record(0));
        point->Angle = 0.7 * static_cast<double>(i);
        Points.Add(std::move(point));
      }
      TCoOrd c = at[i];
      if (i == 1) c.x += MoveX, c.y += MoveY;
      Points.Point(static_cast<int>(i))->CoOrd = c;
    }
    Points.SetDataChanged(true);
  };
  for (const TCase& c : cases) {
    PlaneTest::TTerrain terrain;
    terrain.Grid(12, 12, 15, -20, -20, ground(0));
    TDischargeModel m;
    TListDepositionNodePoint points(&m.VectorArray, &m.Params);
    m.VectorArray.Add(points.TakeVectors());
    place(points, m, 0, 0);
    points.GenerateDepositionVectors(&terrain.Elements());
    if (c.TerrainAgain) {
      terrain.Elements().RemoveAll(nullptr);
      terrain.Grid(12, 12, 15, -20, -20, ground(4));
    }
    place(points, m, c.MoveX, c.MoveY);
    points.GenerateDepositionVectors(&terrain.Elements());

    PlaneTest::TTerrain freshTerrain;
    freshTerrain.Grid(12, 12, 15, -20, -20, ground(c.TerrainAgain ? 4 : 0));
    TDischargeModel f;
    TListDepositionNodePoint fresh(&f.VectorArray, &f.Params);
    f.VectorArray.Add(fresh.TakeVectors());
    place(fresh, f, c.MoveX, c.MoveY);
    fresh.GenerateDepositionVectors(&freshTerrain.Elements());
    for (int i = 0; i < points.Count(); ++i) {
      const auto* v = dynamic_cast<const TDepositionVectorSlope*>(points.Point(i)->Vector());
      const auto* w = dynamic_cast<const TDepositionVectorSlope*>(fresh.Point(i)->Vector());
      ASSERT_TRUE(v && w) << c.Name << " " << i;
      EXPECT_TRUE(v->SurfaceIntersect) << c.Name << " " << i;
      EXPECT_EQ(v->SurfaceIntersect, w->SurfaceIntersect) << c.Name << " " << i;
      EXPECT_EQ(v->SurfaceCoOrd.x, w->SurfaceCoOrd.x) << c.Name << " " << i;
      EXPECT_EQ(v->SurfaceCoOrd.y, w->SurfaceCoOrd.y) << c.Name << " " << i;
      EXPECT_EQ(v->SurfaceCoOrd.z, w->SurfaceCoOrd.z) << c.Name << " " << i;
    }
  }
}

// Many points made at once, some off the terrain among them: each vector
// starts where the same point's vector starts when it is the list's only
// point. The list finds its points' triangles before it makes their
// vectors; a triangle handed to the wrong point shows as another meeting on
// the rolling ground, a point off the terrain as one that meets it.
TEST(DepositionPoints, ManyStandAsEachAlone) {
  PlaneTest::TTerrain terrain;
  terrain.Grid(12, 12, 15, -20, -20, [](double x, double y) { return 100 + 5 * std::sin(x / 17) * std::cos(y / 13); });
  std::vector<TCoOrd> at;
  for (int i = 0; i < 23; ++i) at.emplace_back(-10 + 6.5 * i, 140 - 6.1 * i, 98 + i % 4);
  at[4].x = -60;   // off the terrain
  at[13].y = 400;  // off the terrain
  const auto make = [&](TListDepositionNodePoint& Points, TDischargeModel& M, std::size_t First, std::size_t Last) {
    for (std::size_t i = First; i < Last; ++i) {
      auto point = std::make_unique<TDepositionNodePoint>(&M.Params, M.Materials.GetDataArray(0),
                                                          M.Slopes.GetDataArray(0));
      point->SetRaiseElev(M.Raises.Record(0));
      point->Angle = 0.45 * static_cast<double>(i);
      point->CoOrd = at[i];
      Points.Add(std::move(point));
    }
    Points.SetDataChanged(true);
    Points.GenerateDepositionVectors(&terrain.Elements());
  };
  TDischargeModel m;
  TListDepositionNodePoint points(&m.VectorArray, &m.Params);
  m.VectorArray.Add(points.TakeVectors());
  make(points, m, 0, at.size());
  ASSERT_EQ(points.Count(), static_cast<int>(at.size()));
  for (std::size_t i = 0; i < at.size(); ++i) {
    TDischargeModel a;
    TListDepositionNodePoint alone(&a.VectorArray, &a.Params);
    a.VectorArray.Add(alone.TakeVectors());
    make(alone, a, i, i + 1);
    const auto* v = dynamic_cast<const TDepositionVectorSlope*>(points.Point(static_cast<int>(i))->Vector());
    const auto* w = dynamic_cast<const TDepositionVectorSlope*>(alone.Point(0)->Vector());
    ASSERT_TRUE(v && w) << i;
    EXPECT_EQ(v->SurfaceIntersect, i != 4 && i != 13) << i;
    EXPECT_EQ(v->SurfaceIntersect, w->SurfaceIntersect) << i;
    for (const auto& [mine, its] : {std::pair{v->SurfaceCoOrd, w->SurfaceCoOrd}, std::pair{v->CoOrd(), w->CoOrd()}}) {
      EXPECT_EQ(std::isnan(mine.x), std::isnan(its.x)) << i;
      if (!std::isnan(its.x)) {
        EXPECT_EQ(mine.x, its.x) << i;
        EXPECT_EQ(mine.y, its.y) << i;
        EXPECT_EQ(mine.z, its.z) << i;
      }
    }
    EXPECT_EQ(v->StartChainage, w->StartChainage) << i;
  }
}

// A line, a path and points over a terrain read from LandXML: vectors made,
// edited, undone, stored and read back; removals take their vectors out of
// the sequence.
TEST(DischargeGeometry, EndToEnd) {
  TTempDir dir;
  TArraySurface terrains;
  const ISurfacePtr terrain = ReadLandXMLTerrain(dir, terrains);
  ASSERT_EQ(terrain->GetNodes()->Count(), 441);
  ASSERT_EQ(terrain->GetElements()->Count(), 800);
  TDischargeModel m;
  TDepositionLineArray lines(&m.VectorArray, &m.Params);
  TDepositionPathArray paths(&m.VectorArray, &m.Params, nullptr);
  TListDepositionNodePoint points(&m.VectorArray, &m.Params);
  m.VectorArray.Add(paths.TakeVectors());
  m.VectorArray.Add(points.TakeVectors());

  lines.AddNew(0);
  TDepositionLine* line = lines.Line(0);
  for (const TCoOrd& c : {TCoOrd(50, 50, 100), TCoOrd(150, 50, 100), TCoOrd(150, 150, 100), TCoOrd(50, 150, 100)})
    line->Add(c);
  line->SetClosed(true);
  line->UpdateDepositionType();
  paths.AddNew(0);
  TDepositionPath* path = paths.Path(0);
  path->Add(TCoOrd(20, 20, 100));
  path->Add(TCoOrd(20, 100, 110));
  for (int i = 1; i <= 3; ++i) {
    points.StringToField(i, 0, QString::number(40.0 * i));
    points.StringToField(i, 1, QStringLiteral("180"));
    points.StringToField(i, 2, QStringLiteral("101"));
    points.StringToField(i, DepositionFieldAngle, QString::number(90 * i));
  }

  lines.GenerateDepositionVectors(terrain.get());
  paths.GenerateDepositionVectors();
  points.GenerateDepositionVectors(terrain->GetElements());
  ASSERT_TRUE(line->HasVectors());
  EXPECT_FALSE(line->VectorDataChanged());
  ASSERT_EQ(paths.Vectors->Count(), 1);
  ASSERT_EQ(points.Vectors->Count(), 3);
  const int inSequence = m.VectorArray.VectorSequence->Count();
  EXPECT_EQ(inSequence, line->DepositionVectors->Count() + 4);
  EXPECT_EQ(points.Point(1)->Vector()->Order(), 1.0f);

  // Edits: an unchanged line keeps its vectors; a changed point list is
  // made again; undo returns the edited value.
  TDepositionVector* kept = line->DepositionVectors->BaseData();
  IUndoPtr undo = points.Point(0)->GetUndo(DepositionFieldSlope, nullptr);
  points.StringToField(1, DepositionFieldSlope, QStringLiteral("2"));
  points.SetDataChanged(true);
  lines.GenerateDepositionVectors(terrain.get());
  points.GenerateDepositionVectors(terrain->GetElements());
  EXPECT_EQ(line->DepositionVectors->BaseData(), kept);
  EXPECT_EQ(m.VectorArray.VectorSequence->Count(), inSequence);
  undo->Undo();
  EXPECT_EQ(points.Point(0)->SlopeNo(), 1);
  // A line node's slope edited through the grid: the line is made again;
  // its undo item and the redo alternate.
  auto* corner = dynamic_cast<TDepositionNodeLine*>(line->GetNode(0));
  ASSERT_NE(corner, nullptr);
  const int slopeBefore = corner->SlopeNo();
  IUndoPtr lineUndo = corner->GetUndo(DepositionFieldSlope, nullptr);
  line->StringToField(1, DepositionFieldSlope, QString::number(3 - slopeBefore));
  EXPECT_TRUE(line->VectorDataChanged());
  lines.GenerateDepositionVectors(terrain.get());
  EXPECT_FALSE(line->VectorDataChanged());
  EXPECT_EQ(m.VectorArray.VectorSequence->Count(), inSequence);
  IUndoPtr lineRedo = lineUndo->Undo();
  EXPECT_EQ(corner->SlopeNo(), slopeBefore);
  lineRedo->Undo();
  EXPECT_EQ(corner->SlopeNo(), 3 - slopeBefore);

  // Removing a point takes its own vector out of the sequence.
  TDepositionVector* second = points.Point(1)->Vector();
  TDepositionVector* third = points.Point(2)->Vector();
  points.DeleteIndexAndFree(1);
  EXPECT_EQ(points.Vectors->Count(), 2);
  EXPECT_TRUE(InSequence(m.VectorArray, third));
  EXPECT_EQ(m.VectorArray.VectorSequence->Count(), inSequence - 1);
  (void)second;
  // Removing a line node clears the line's vectors out of the sequence.
  line->DeleteIndexAndFree(3);
  EXPECT_FALSE(line->HasVectors());
  EXPECT_EQ(m.VectorArray.VectorSequence->Count(), 3);
  lines.GenerateDepositionVectors(terrain.get());
  EXPECT_TRUE(line->HasVectors());

  // Stored and read back.
  const auto bytes = StoredBytes([&](TStream& S) {
    lines.StreamData(rwWrite, kCurrent, terrain.get(), S, nullptr);
    paths.StreamData(rwWrite, kCurrent, S, nullptr);
    points.StreamData(rwWrite, kCurrent, S, nullptr);
  });
  TMemoryStream in(bytes);
  lines.StreamData(rwRead, kCurrent, terrain.get(), in, nullptr);
  paths.StreamData(rwRead, kCurrent, in, nullptr);
  points.StreamData(rwRead, kCurrent, in, nullptr);
  EXPECT_EQ(in.Position(), in.Size());
  ASSERT_EQ(lines.Count(), 1);
  EXPECT_EQ(lines.Line(0)->Count(), 3);
  EXPECT_TRUE(lines.Line(0)->Closed());
  EXPECT_TRUE(lines.Line(0)->HasVectors());
  EXPECT_EQ(m.VectorArray.Count(), 3) << "the lines' old vector lists left the vector array";
  EXPECT_EQ(paths.Vectors->Count(), 1);
  EXPECT_EQ(points.Count(), 2);
  EXPECT_EQ(points.Point(1)->Vector(), points.Vectors->Vector(1));
  EXPECT_EQ(points.Point(1)->Angle, std::numbers::pi * 1.5);
}

namespace {
// The line's vectors as far as generation sets them, and its edges'
// surface points: NaN counts as equal to NaN.
std::vector<double> LineState(const TDepositionLine& Line) {
  std::vector<double> state;
  const auto add = [&state](const TCoOrd& c) { state.insert(state.end(), {c.x, c.y, c.z}); };
  for (int i = 0; i < Line.DepositionVectors->Count(); ++i) {
    const TDepositionVectorSlope* v = Line.DepositionVectors->SlopeVector(i);
    add(v->GetCoOrd());
    add(v->SurfaceCoOrd);
    add(v->NodeCoOrd);
    add(v->EndCoOrd);
    state.insert(state.end(), {v->StartChainage, v->MaxElevation(), v->MinElevation(), v->RaiseElevation(),
                               v->Vector.x, v->Vector.y, v->SurfaceIntersect ? 1.0 : 0.0, v->IsCorner() ? 1.0 : 0.0,
                               v->Order()});
  }
  for (int i = 0; i < Line.EdgeList->Count(); ++i) {
    const TEdgeDeposition* e = Line.EdgeList->EdgeAt(i);
    add(e->EdgeLimits[0]);
    add(e->EdgeLimits[1]);
    state.insert(state.end(), {e->NormalVector.x, e->NormalVector.y, e->Vector.x, e->Vector.y});
  }
  return state;
}

void ExpectSameState(const std::vector<double>& A, const std::vector<double>& B) {
  ASSERT_EQ(A.size(), B.size());
  for (size_t i = 0; i < A.size(); ++i)
    if (!(std::isnan(A[i]) && std::isnan(B[i]))) {
      EXPECT_EQ(A[i], B[i]) << "at " << i;
    }
}
}  // namespace

// A line made again after its nodes moved keeps its edges and corners (made
// again in place) and gives what a line made afresh at those nodes gives:
// open and closed, over a rolling terrain, in its middle and near its
// edges. Every side starts on the ground, where it meets it.
TEST(DischargeGeometry, LineMadeAgainInPlaceMatchesAFreshLine) {
  PlaneTest::TTerrain terrain;
  const auto ground = [](double x, double y) { return 100 + 0.05 * x - 0.03 * y + 2 * std::sin(x / 17) * std::cos(y / 23); };
  terrain.Grid(20, 20, 10, 0, 0, ground);
  struct TCase {
    const char* Name;
    bool Closed;
    std::vector<TCoOrd> Before, After;
  };
  const auto onGround = [&ground](double x, double y, double dz) { return TCoOrd(x, y, ground(x, y) + dz); };
  const std::vector<TCase> cases = {
      {"open, across the middle", false,
       {onGround(30, 40, 0), onGround(90, 60, 0.5), onGround(150, 50, -0.5), onGround(170, 120, 0)},
       {onGround(32, 44, -0.2), onGround(95, 64, 0.3), onGround(150, 50, -0.5), onGround(165, 125, 1)}},
      {"open, near the terrain's edges", false,
       {onGround(196, 20, 0.2), onGround(197, 100, -0.1), onGround(195, 180, 0), onGround(4, 185, 0.3)},
       {onGround(197, 25, 0.1), onGround(196, 105, 0.4), onGround(196, 175, -0.3), onGround(3, 186, 0)}},
      {"closed", true,
       {onGround(50, 50, 0), onGround(150, 55, 0.4), onGround(145, 150, -0.3), onGround(55, 145, 0)},
       {onGround(52, 48, 0.1), onGround(152, 57, 0), onGround(145, 150, -0.3), onGround(45, 155, 0.6)}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto make = [&c](TDepositionLineArray& Lines, const std::vector<TCoOrd>& Nodes) {
      Lines.AddNew(0);
      TDepositionLine* line = Lines.Line(Lines.Count() - 1);
      for (const TCoOrd& p : Nodes) line->Add(p);
      line->SetClosed(c.Closed);
      line->UpdateDepositionType();
      return line;
    };
    TDischargeModel moved, fresh;
    TDepositionLineArray movedLines(&moved.VectorArray, &moved.Params), freshLines(&fresh.VectorArray, &fresh.Params);
    TDepositionLine* line = make(movedLines, c.Before);
    movedLines.GenerateDepositionVectors(terrain.Surface.get());
    ASSERT_TRUE(line->HasVectors());
    const TEdgeDeposition* firstEdge = line->EdgeList->EdgeAt(0);
    for (int k = 0; k < line->Count(); ++k) line->Node(k)->CoOrd = c.After[static_cast<size_t>(k)];
    line->SetDataChanged(true);
    movedLines.GenerateDepositionVectors(terrain.Surface.get());
    EXPECT_EQ(line->EdgeList->EdgeAt(0), firstEdge) << "the edges were made again in place";

    TDepositionLine* other = make(freshLines, c.After);
    freshLines.GenerateDepositionVectors(terrain.Surface.get());
    ExpectSameState(LineState(*line), LineState(*other));
    // Each corner vector stands where the side from its edge's surface
    // point, walked along the corner vector, meets the terrain, whether it
    // walked or took its corner's answer; every vector meets it.
    for (int i = 0; i < line->DepositionVectors->Count(); ++i) {
      const TDepositionVectorSlope* v = line->DepositionVectors->SlopeVector(i);
      EXPECT_TRUE(v->SurfaceIntersect) << "vector " << i;
      if (!v->IsCorner()) continue;
      const TEdgeDeposition* edge = v->Edge[0];
      const TCoOrd from = edge->GetSurfacePoint(0);
      const TSideSlopeSurfaceIntersection walk = v->uVectorSlope()->GetSurfaceIntersection(
          from, edge->Corner[0]->Vector, terrain.Elements().GetElementCoOrd(from));
      EXPECT_EQ(v->SurfaceIntersect, walk.IntersectSurface()) << "vector " << i;
      EXPECT_EQ(v->SurfaceCoOrd.x, walk.CoOrd.x) << "vector " << i;
      EXPECT_EQ(v->SurfaceCoOrd.y, walk.CoOrd.y) << "vector " << i;
      EXPECT_EQ(v->SurfaceCoOrd.z, walk.CoOrd.z) << "vector " << i;
      EXPECT_EQ(v->StartChainage, walk.Chainage) << "vector " << i;
    }
    EXPECT_EQ(moved.VectorArray.VectorSequence->Count(), line->DepositionVectors->Count());
  }
}

// A closed line of two nodes has no turn: its stored side and direction
// stand, here another type than a square's. Grown to a square by nodes
// added (the type not applied again, as the grid adds them), it lays what a
// square made afresh lays, its edges and vectors of the square's type, as
// the line opened from a file has them.
TEST(DischargeGeometry, ClosedLineGrownPastTwoNodesMatchesAFreshLine) {
  PlaneTest::TTerrain terrain;
  terrain.Grid(20, 20, 10, 0, 0, [](double x, double y) { return 100 + 0.05 * x - 0.03 * y; });
  // Clockwise; both sides automatic, the stored direction the other side.
  const std::vector<TCoOrd> square = {TCoOrd(50, 50, 103), TCoOrd(50, 150, 103), TCoOrd(150, 150, 103),
                                      TCoOrd(150, 50, 103)};
  const auto make = [](TDepositionLineArray& Lines, const std::vector<TCoOrd>& Nodes) {
    Lines.AddNew(0);
    TDepositionLine* line = Lines.Line(Lines.Count() - 1);
    for (const TCoOrd& p : Nodes) line->Add(p);
    line->SetClosed(true);
    line->SetVectorDirection(wsRight);
    line->UpdateDepositionType();
    return line;
  };
  TDischargeModel grown, fresh;
  TDepositionLineArray grownLines(&grown.VectorArray, &grown.Params), freshLines(&fresh.VectorArray, &fresh.Params);
  TDepositionLine* line = make(grownLines, {square[0], square[1]});
  ASSERT_EQ(line->GetDepositionType(), dtDownstream);
  line->Add(square[2]);
  line->Add(square[3]);
  grownLines.GenerateDepositionVectors(terrain.Surface.get());
  ASSERT_TRUE(line->HasVectors());

  TDepositionLine* other = make(freshLines, square);
  freshLines.GenerateDepositionVectors(terrain.Surface.get());
  EXPECT_EQ(line->GetDepositionType(), dtUpstream);
  EXPECT_EQ(line->EdgeList->DepositionType(), dtUpstream);
  for (int i = 0; i < line->EdgeList->Count(); ++i) EXPECT_EQ(line->EdgeList->EdgeAt(i)->DepositionType, dtUpstream) << i;
  for (int i = 0; i < line->DepositionVectors->Count(); ++i)
    EXPECT_EQ(line->DepositionVectors->SlopeVector(i)->DepositionType, dtUpstream) << i;
  ExpectSameState(LineState(*line), LineState(*other));
}

namespace {
// A terrain whose triangles cannot be had while Fail is set.
class TFailingSurface : public TSurface {
 public:
  TListElementSurface* GetElements() const override {
    if (Fail) throw EVesk(QStringLiteral("The terrain is not available."));
    return TSurface::GetElements();
  }
  bool Fail = false;
};
}  // namespace

// A generation that fails leaves every line's vectors in the sequence (none
// freed there) and the lines still marked for generation; the next one that
// succeeds makes them.
TEST(DischargeGeometry, FailedGenerationPutsTheVectorsBack) {
  PlaneTest::TTerrain terrain;
  auto failing = std::make_shared<TFailingSurface>();
  terrain.Surface = failing;
  terrain.Grid(20, 20, 10, 0, 0, [](double, double) { return 100.0; });
  TDischargeModel m;
  TDepositionLineArray lines(&m.VectorArray, &m.Params);
  for (int l = 0; l < 2; ++l) {
    lines.AddNew(0);
    for (const TCoOrd& c : {TCoOrd(50, 50 + 60 * l, 100), TCoOrd(150, 50 + 60 * l, 100)}) lines.Line(l)->Add(c);
    lines.Line(l)->UpdateDepositionType();
  }
  lines.GenerateDepositionVectors(failing.get());
  ASSERT_TRUE(lines.Line(0)->HasVectors());
  ASSERT_TRUE(lines.Line(1)->HasVectors());
  const int inSequence = m.VectorArray.VectorSequence->Count();
  TDepositionVector* second = lines.Line(1)->DepositionVectors->BaseData();

  // The second line is edited; its generation fails.
  lines.Line(1)->Add(TCoOrd(150, 150, 100));
  ASSERT_TRUE(lines.Line(1)->VectorDataChanged());
  failing->Fail = true;
  EXPECT_THROW(lines.GenerateDepositionVectors(failing.get()), EVesk);
  EXPECT_EQ(m.VectorArray.VectorSequence->Count(), inSequence);
  for (int l = 0; l < 2; ++l)
    for (int i = 0; i < lines.Line(l)->DepositionVectors->Count(); ++i)
      EXPECT_TRUE(InSequence(m.VectorArray, lines.Line(l)->DepositionVectors->Vector(i))) << l << " " << i;
  EXPECT_TRUE(lines.Line(1)->VectorDataChanged()) << "still to be made";
  EXPECT_EQ(lines.Line(1)->DepositionVectors->BaseData(), second);

  failing->Fail = false;
  lines.GenerateDepositionVectors(failing.get());
  EXPECT_FALSE(lines.Line(1)->VectorDataChanged());
  EXPECT_GT(m.VectorArray.VectorSequence->Count(), inSequence) << "the longer line has more vectors";
}

// The comma-separated exports of a line and of points under a decimal
// comma, read by Python's csv module: coordinates with a point and four
// decimals, then the material, slope (0 for none) and raise numbers; a
// point's angle is not exported.
TEST(DischargeGeometry, CSVExportReadsBackUnderADecimalComma) {
  const QString python = PythonWith("csv");
  if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed; scripts/install-deps.sh --test installs it";
  const TLocaleScope german(kGerman.Decimal, kGerman.Thousand);
  TDischargeModel m;
  TDepositionLineArray lines(&m.VectorArray, &m.Params);
  TListDepositionNodePoint points(&m.VectorArray, &m.Params);
  lines.AddNew(0);
  TDepositionLine* line = lines.Line(0);
  struct TRow {
    TCoOrd CoOrd;
    int Material, Slope, Raise;
  };
  const std::vector<TRow> rows = {
      {{500123.4567, 7000000.25, 101.5}, 1, 2, 1},
      {{-12.0625, 0, 1234567.125}, 2, 0, 2},
      {{0.5, 1e6, -3.75}, 1, 1, 2},
  };
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const TRow& row = rows[static_cast<size_t>(r)];
    line->Add(row.CoOrd);
    points.StringToField(r + 1, 0, QString::number(row.CoOrd.x, 'f', 4).replace(QLatin1Char('.'), kGerman.Decimal));
    points.StringToField(r + 1, 1, QString::number(row.CoOrd.y, 'f', 4).replace(QLatin1Char('.'), kGerman.Decimal));
    points.StringToField(r + 1, 2, QString::number(row.CoOrd.z, 'f', 4).replace(QLatin1Char('.'), kGerman.Decimal));
    points.StringToField(r + 1, DepositionFieldAngle, QStringLiteral("45"));
    const auto refs = [&](auto& List) {
      List.StringToField(r + 1, DepositionFieldMaterial, QString::number(row.Material));
      List.StringToField(r + 1, DepositionFieldSlope, QString::number(row.Slope));
      List.StringToField(r + 1, DepositionFieldRaiseElev, QString::number(row.Raise));
    };
    refs(*line);
    refs(points);
  }
  ASSERT_EQ(points.Count(), 3);
  ASSERT_EQ(points.Point(1)->CoOrd, rows[1].CoOrd) << "typed under the decimal comma";
  TTempDir dir;
  line->ExportCSV(dir.File(QStringLiteral("line.csv")));
  points.ExportCSV(dir.File(QStringLiteral("points.csv")));
  const char* script = R"(
import csv, json, sys
out = []
for name in sys.argv[1:]:
  with open(name, newline='') as f:
    out.append([[float(v) for v in row] for row in csv.reader(f)])
print(json.dumps(out))
)";
  const TProgramResult result = RunProgram(
      python, {QStringLiteral("-c"), QString::fromUtf8(script), dir.File(QStringLiteral("line.csv")),
               dir.File(QStringLiteral("points.csv"))});
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QJsonArray files = QJsonDocument::fromJson(result.Output.toUtf8()).array();
  ASSERT_EQ(files.size(), 2);
  for (int f = 0; f < 2; ++f) {
    const QJsonArray read = files[f].toArray();
    ASSERT_EQ(read.size(), static_cast<int>(rows.size())) << f;
    for (int r = 0; r < read.size(); ++r) {
      const TRow& row = rows[static_cast<size_t>(r)];
      const QJsonArray fields = read[r].toArray();
      ASSERT_EQ(fields.size(), 6) << f << " " << r;
      EXPECT_EQ(TCoOrd(fields[0].toDouble(), fields[1].toDouble(), fields[2].toDouble()), row.CoOrd) << f << " " << r;
      EXPECT_EQ(fields[3].toDouble(), row.Material) << f << " " << r;
      EXPECT_EQ(fields[4].toDouble(), row.Slope) << f << " " << r;
      EXPECT_EQ(fields[5].toDouble(), row.Raise) << f << " " << r;
    }
  }
}
