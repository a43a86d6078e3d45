// The surface file: the bytes of a small surface at 1.27, older files read
// through each version gate, and files that are not surface files, newer,
// cut short or naming nodes that are not there.
#include <gtest/gtest.h>

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <map>

#include "core/Exceptions.h"
#include "core/FileVerify.h"
#include "core/Stream.h"
#include "surface/ArraySurface.h"
#include "surface/Surface.h"
#include "tests/support/RecordingUpdateUI.h"
#include "tests/support/ScriptedPlatform.h"

namespace {

using TBytes = std::vector<uint8_t>;

TBytes operator+(TBytes A, const TBytes& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}
TBytes Int32(int32_t Value) {
  TBytes bytes(4);
  std::memcpy(bytes.data(), &Value, 4);
  return bytes;
}
TBytes Doubles(std::initializer_list<double> Values) {
  TBytes bytes;
  for (const double v : Values) {
    uint8_t b[8];
    std::memcpy(b, &v, 8);
    bytes.insert(bytes.end(), b, b + 8);
  }
  return bytes;
}
TBytes Text(const char* Ansi) {
  const auto length = static_cast<int32_t>(std::strlen(Ansi));
  return Int32(length) + TBytes(Ansi, Ansi + length);
}

// Three nodes, one triangle, one open crest line over the first two nodes.
void MakeSmall(TSurface& Surface) {
  Surface.Nodes()->AddData({0, 0, 1});
  Surface.Nodes()->AddData({10, 0, 2});
  Surface.Nodes()->AddData({0, 10, 3});
  Surface.Elements()->Add(Surface.Nodes()->GetNode(0), Surface.Nodes()->GetNode(1), Surface.Nodes()->GetNode(2));
  TBreakLine* line = Surface.AddBreakLine(bltCrest, false);
  line->Add(Surface.Nodes()->GetNodeSurface(0));
  line->Add(Surface.Nodes()->GetNodeSurface(1));
  line->SetVisible(true);
}

TBytes Write(TSurface& Surface, TFileVersion Version) {
  TMemoryStream stream;
  TFileVerify::Stream(TSurface::VerifyText, Version, &stream);
  Surface.StreamData(rwWrite, Version, stream, nullptr);
  return stream.Bytes();
}

// Nodes as positions, triangles and lines as node indices.
struct TSurfaceContent {
  std::vector<std::array<double, 3>> Nodes;
  std::vector<std::array<int, 3>> Triangles;
  std::vector<std::vector<int>> Lines;
  bool operator==(const TSurfaceContent&) const = default;
};

TSurfaceContent Content(const TSurface& Surface) {
  TSurfaceContent content;
  const TListNodeSurface& nodes = *Surface.Nodes();
  for (int i = 0; i < nodes.Count(); ++i) content.Nodes.push_back({nodes.GetNode(i)->CoOrd.x, nodes.GetNode(i)->CoOrd.y, nodes.GetNode(i)->CoOrd.z});
  for (int t = 0; t < Surface.Elements()->Count(); ++t) {
    const TElementSurface* e = Surface.Elements()->GetElement(t);
    content.Triangles.push_back({nodes.IndexOf(e->Node(0)), nodes.IndexOf(e->Node(1)), nodes.IndexOf(e->Node(2))});
  }
  for (const TBreakLine* line : *Surface.GetBreakLines()) {
    content.Lines.emplace_back();
    for (const TNodeSurface* node : *line) content.Lines.back().push_back(nodes.IndexOf(node));
  }
  return content;
}

void Read(TSurface& Surface, const TBytes& Bytes) {
  TMemoryStream stream(Bytes);
  Surface.StreamSurfaceFile(rwRead, nullptr, stream);
}

}  // namespace

TEST(SurfaceFile, SmallSurfaceByteForByte) {
  TSurface surface;
  MakeSmall(surface);
  const TBytes header = Text("Vesk DTM Surface 1.27");
  const TBytes node = Int32(0);  // no values, then the position, tag and code
  const TBytes nodeBlock =
      Int32(0)                                                        // description
      + TBytes{0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0}           // x, y, z formats
      + Int32(3)                                                      // N
      + node + Doubles({0, 0, 1}) + Int32(0) + Int32(0)               //
      + node + Doubles({10, 0, 2}) + Int32(0) + Int32(0)              //
      + node + Doubles({0, 10, 3}) + Int32(0) + Int32(0)              //
      + TBytes{1, 0} + Int32(0)                                       // visible, graphic active, value types
      + TBytes{0} + Doubles({0})                                      // data generation
      + TBytes{0, 4, 0, 0, 255, 0, 2, 0, 0, 0, 0, 4, 255, 0, 0, 0, 2, 0, 0,  // render options
               0, 0, 4, 255, 0, 0, 0, 1, 0, 0, 0, 1, 3, 0, 0, 0, 1};
  // No obsolete byte after the node block at 1.27.
  const TBytes kmlStyles = {
      0, 128, 128, 128, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 240,
      63, 0, 255, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      36, 64, 0, 255, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 255, 0, 0, 0,
      0, 0, 0, 0, 0, 128, 128, 128, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 255, 255,
      0, 0, 0, 0, 0, 0};
  const TBytes edges = TBytes{1} + Int32(3)                      // visible, E
                       + Int32(2) + Int32(1) + Int32(2)          //
                       + Int32(2) + Int32(2) + Int32(3)          //
                       + Int32(2) + Int32(3) + Int32(1);
  // ... ending with the value index shown, -1.
  const TBytes triangleRenderOptions = {
      0, 4, 0, 255, 0, 0, 1, 0, 0, 0, 0, 4, 255, 0, 0, 0, 2, 0, 0, 0,
      0, 4, 255, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 136, 195, 64, 0, 0,
      0, 0, 0, 0, 240, 63, 0, 0, 0, 0, 0, 0, 20, 64, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 128, 128, 128, 0, 1, 0, 0, 0,
      0, 4, 255, 0, 0, 0, 1, 0, 0, 0, 0, 255, 0, 0, 128, 64, 0, 0, 0, 0,
      0, 0, 0, 0, 200, 66, 50, 0, 0, 0, 0, 255, 255, 255, 255};
  const TBytes triangleBlock = kmlStyles + TBytes{1}  // visible
                               + edges + Int32(1)     // T
                               + Int32(3) + Int32(1) + Int32(2) + Int32(3) + triangleRenderOptions;
  const TBytes breakLines = Int32(1)                                   // L
                            + TBytes{1, 1, 0} + Int32(2)               // active, crest, open, n
                            + Int32(1) + Int32(2) + TBytes{1};        // node numbers, visible
  TMemoryStream stream;
  auto ui = std::make_shared<TRecordingUpdateUI>();
  surface.StreamSurfaceFile(rwWrite, ui, stream);
  EXPECT_EQ(stream.Bytes(), header + nodeBlock + triangleBlock + breakLines);
  EXPECT_EQ(ui->Initialised, QStringList{"Writing Vesk Surface File"});
  EXPECT_EQ(ui->Finalised, 1);

  TSurface read;
  auto readUI = std::make_shared<TRecordingUpdateUI>();
  stream.SetPosition(0);
  read.StreamSurfaceFile(rwRead, readUI, stream);
  EXPECT_EQ(Content(read), Content(surface));
  EXPECT_EQ(readUI->Initialised, QStringList{"Reading Vesk Surface File"});
  EXPECT_EQ(read.Nodes()->GetNodeSurface(0)->BreakNodeCount, 1);
  EXPECT_EQ(read.GetBreakLines()->ActiveIndex(), 0);
  EXPECT_EQ(read.GetBreakLines()->Items(0)->Elements(), read.Elements());
  // Circles and limits are made on reading, not stored.
  EXPECT_DOUBLE_EQ(read.Elements()->GetElement(0)->CircumCircle.R(), surface.Elements()->GetElement(0)->CircumCircle.R());

  // An empty surface: N = 0, E = 0, T = 0, L = 0.
  TSurface empty;
  const TBytes bytes = Write(empty, TFileVersion::Create());
  EXPECT_EQ(TBytes(bytes.end() - 4, bytes.end()), Int32(0));
  TSurface emptyRead;
  Read(emptyRead, bytes);
  EXPECT_EQ(Content(emptyRead), TSurfaceContent{});
}

TEST(SurfaceFile, OlderFilesThroughTheirGates) {
  TSurface surface;
  MakeSmall(surface);
  surface.Nodes()->SetDescription(QStringLiteral("Survey"));
  struct TCase {
    int Minor;
    bool Lines, LineVisible, Description;
  };
  // Each gate at the version before it and at its own: the description
  // (1.1), visible bytes (1.2), boundary edges and value types (1.4), node
  // values (1.6), one-byte strings (1.7), formats (1.8), break lines (1.10),
  // KML styles (1.19), the obsolete byte (up to 1.22), the lines' visible
  // byte (1.25).
  const TCase cases[] = {{0, false, false, false},  {1, false, false, true},  {2, false, false, true},
                         {3, false, false, true},   {4, false, false, true},  {5, false, false, true},
                         {6, false, false, true},   {7, false, false, true},  {8, false, false, true},
                         {9, false, false, true},   {10, true, false, true},  {18, true, false, true},
                         {19, true, false, true},   {22, true, false, true},  {23, true, false, true},
                         {24, true, false, true},   {25, true, true, true},   {27, true, true, true}};
  std::map<int, TBytes> files;
  for (const TCase& c : cases) {
    const TBytes bytes = Write(surface, TFileVersion::Create(1, c.Minor));
    files[c.Minor] = bytes;
    TSurface read;
    Read(read, bytes);
    TSurfaceContent expected = Content(surface);
    if (!c.Lines) expected.Lines.clear();
    EXPECT_EQ(Content(read), expected) << "1." << c.Minor;
    EXPECT_EQ(read.Nodes()->GetDescription(), c.Description ? QStringLiteral("Survey") : QString()) << "1." << c.Minor;
    if (c.Lines) {
      EXPECT_EQ(read.GetBreakLines()->Items(0)->GetVisible(), c.LineVisible) << "1." << c.Minor;
    }
    // Before 1.4 the boundary is made from the triangles.
    EXPECT_EQ(read.Elements()->BoundaryEdgeList->Count(), 3) << "1." << c.Minor;
  }
  // The break-line block closes the file from 1.10, its records with the
  // visible byte from 1.25.
  const TBytes lineRecord = Int32(1) + TBytes{1, 1, 0} + Int32(2) + Int32(1) + Int32(2);
  const auto tail = [&files](int Minor, std::size_t Size) { return TBytes(files[Minor].end() - static_cast<std::ptrdiff_t>(Size), files[Minor].end()); };
  EXPECT_EQ(tail(10, lineRecord.size()), lineRecord);
  EXPECT_EQ(tail(24, lineRecord.size()), lineRecord);
  EXPECT_EQ(tail(25, lineRecord.size() + 1), lineRecord + TBytes{1});
  EXPECT_NE(tail(9, lineRecord.size()), lineRecord);
  // The obsolete byte behind the node block, up to 1.22 only.
  std::map<int, TBytes> nodeBlocks;
  for (const int minor : {22, 23}) {
    TMemoryStream nodes;
    surface.Nodes()->StreamData(rwWrite, TFileVersion::Create(1, minor), nodes, nullptr);
    nodeBlocks[minor] = nodes.Bytes();
    EXPECT_TRUE(std::equal(nodes.Bytes().begin(), nodes.Bytes().end(), files[minor].begin() + 25)) << minor;
  }
  EXPECT_EQ(nodeBlocks[22], nodeBlocks[23] + TBytes{0});
}

TEST(SurfaceFile, ForeignNewerAndDamagedFilesLeaveTheSurface) {
  TSurface source;
  MakeSmall(source);
  const TBytes good = Write(source, TFileVersion::Create());

  // The surface read into already holds other data and a line.
  const auto prepared = [] {
    auto surface = std::make_unique<TSurface>();
    surface->Nodes()->AddData({5, 5, 5});
    surface->Nodes()->AddData({6, 5, 5});
    TBreakLine* line = surface->AddBreakLine(bltGeneral, false);
    line->Add(surface->Nodes()->GetNodeSurface(0));
    line->Add(surface->Nodes()->GetNodeSurface(1));
    return surface;
  };
  const TSurfaceContent before = Content(*prepared());

  // Not a surface file: said so, nothing read.
  {
    auto surface = prepared();
    Scripted().Reset();
    Scripted().Answer(mrOk);
    TBytes foreign = good;
    foreign[9] = 'X';  // "Vesk XTM Surface"
    Read(*surface, foreign);
    ASSERT_EQ(Scripted().Asked().size(), 1u);
    EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("The selected file is not a valid Vesk Surface File."));
    EXPECT_EQ(Content(*surface), before);
  }
  // Newer: the header check's message, then this one.
  {
    auto surface = prepared();
    Scripted().Reset();
    Scripted().Answer(mrOk);
    Scripted().Answer(mrOk);
    TBytes newer = good;
    newer[24] = '8';  // 1.28
    Read(*surface, newer);
    ASSERT_EQ(Scripted().Asked().size(), 2u);
    EXPECT_EQ(Scripted().Asked()[0].Text, MsgNewerFileVersion);
    EXPECT_EQ(Scripted().Asked()[1].Text, QStringLiteral("The selected file is not a valid Vesk Surface File."));
    EXPECT_EQ(Content(*surface), before);
  }
  // Cut short anywhere after the header: an error, and the surface as it was
  // (its line still counting its nodes).
  for (std::size_t keep = 30; keep < good.size(); keep += 37) {
    auto surface = prepared();
    const TBytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(keep));
    EXPECT_THROW(Read(*surface, cut), EVesk) << keep;
    EXPECT_EQ(Content(*surface), before) << keep;
    EXPECT_EQ(surface->Nodes()->GetNodeSurface(0)->BreakNodeCount, 1);
  }
  // A whole file replaces nodes, triangles and lines: the old line is gone,
  // not left naming nodes the read removed.
  auto surface = prepared();
  Read(*surface, good);
  EXPECT_EQ(Content(*surface), Content(source));
}

// A surface of a set reads a file: the set lists the surface's node list as
// it now is (the list it held before is freed with the read), parented to
// the set, at the surface's place.
TEST(SurfaceFile, ASurfaceOfASetReadsItsFile) {
  TSurface source;
  MakeSmall(source);
  const TBytes good = Write(source, TFileVersion::Create());
  TArraySurface set;
  set.Add();
  const ISurfacePtr target = set.Add();
  set.Add();
  set.SetActiveIndex(1);
  TMemoryStream stream(good);
  target->StreamSurfaceFile(rwRead, nullptr, stream);
  ASSERT_EQ(set.Count(), 3);
  EXPECT_EQ(set.GetSurface(1), target);
  EXPECT_EQ(set.GetNodes(1), target->GetNodesSurface());
  EXPECT_EQ(set.GetActiveDataList(), target->GetNodesSurface());
  EXPECT_EQ(target->GetNodesSurface()->GetParent(), &set);
  EXPECT_EQ(set.GetNodes(1)->Count(), 3);
  EXPECT_EQ(Content(*std::dynamic_pointer_cast<TSurface>(target)), Content(source));
}

TEST(SurfaceFile, TrianglesNamingNoNodeAreDropped) {
  TSurface surface;
  MakeSmall(surface);
  surface.Nodes()->AddData({10, 10, 4});
  surface.Elements()->Add(surface.Nodes()->GetNode(1), surface.Nodes()->GetNode(3), surface.Nodes()->GetNode(2));
  surface.Elements()->Add(surface.Nodes()->GetNode(1), surface.Nodes()->GetNode(3), surface.Nodes()->GetNode(2));
  TBytes bytes = Write(surface, TFileVersion::Create());
  // The last two triangle records: corners 2, 4, 3 each; name node 0 in one
  // and node 9 in the other.
  const TBytes record = Int32(3) + Int32(2) + Int32(4) + Int32(3);
  const auto first = std::search(bytes.begin(), bytes.end(), record.begin(), record.end());
  ASSERT_NE(first, bytes.end());
  const auto second = std::search(first + 1, bytes.end(), record.begin(), record.end());
  ASSERT_NE(second, bytes.end());
  std::copy_n(Int32(0).begin(), 4, first + 8);
  std::copy_n(Int32(9).begin(), 4, second + 12);
  TSurface read;
  Read(read, bytes);
  EXPECT_EQ(read.Elements()->Count(), 1);
  EXPECT_EQ(read.Nodes()->Count(), 4);
}

TEST(SurfaceFile, ProjectStreamAndNodesAndTrianglesAlone) {
  TSurface surface;
  MakeSmall(surface);
  // The project file's stream is the file's body.
  TMemoryStream stream;
  surface.StreamData(rwWrite, TFileVersion::Create(), stream, nullptr);
  const TBytes file = Write(surface, TFileVersion::Create());
  EXPECT_EQ(TBytes(file.begin() + 25, file.end()), stream.Bytes());
  TSurface read;
  stream.SetPosition(0);
  read.StreamData(rwRead, TFileVersion::Create(), stream, nullptr);
  EXPECT_EQ(Content(read), Content(surface));

  // Nodes and triangles alone: counts and records; a count beyond the data
  // ends in "Corrupt Data File" with the triangles read so far kept.
  TMemoryStream plain;
  plain.WriteValue(int32_t{3});
  for (int i = 0; i < 3; ++i) surface.Nodes()->GetNode(i)->StreamData(rwWrite, TFileVersion::Create(), plain);
  plain.WriteValue(int32_t{2});
  surface.Elements()->GetElement(0)->StreamData(rwWrite, TFileVersion::Create(), plain, surface.Nodes());
  plain.SetPosition(0);
  TSurface alone;
  try {
    alone.StreamNodesElements(TFileVersion::Create(), nullptr, plain);
    ADD_FAILURE() << "a missing triangle was not noticed";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Corrupt Data File"));
  }
  EXPECT_EQ(alone.Nodes()->Count(), 3);
  EXPECT_EQ(alone.Elements()->Count(), 1);
}
