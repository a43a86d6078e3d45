// The boundary strings: slots, the stored positions in the string array,
// the check, and the barrier triangles against shapely's intersects.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "core/Stream.h"
#include "deposition/run/DTMStringCollection.h"
#include "geometry/DataNavigate.h"
#include "surface/DTMStrings.h"
#include "surface/ListSurfaceElement.h"
#include "tests/support/ExternalProgram.h"
#include "tests/surface/TinFixture.h"

namespace DTMStringCollectionTest {

// The array takes ownership in Add, so the raw pointer is read before the move. It stays usable as
// the string's identity while the array holds it. An empty Nodes list gives a string without
// nodes, which the Slots test needs.
TDTMString* AddString(TArrayDTMString& Strings, std::vector<TCoOrd> Nodes, bool Closed = false) {
  auto string = std::make_unique<TDTMString>();
  for (const TCoOrd& p : Nodes) string->AddData(p);
  string->SetClosed(Closed);
  TDTMString* added = string.get();
  Strings.Add(std::move(string));
  return added;
}

// Each call writes to a fresh stream and copies the bytes out before that stream is destroyed. An
// empty result therefore means that nothing was written for this version, not even a slot count.
QByteArray Stored(TDTMStringCollection& Collection, const TArrayDTMString& Strings, TFileVersion Version) {
  TMemoryStream stream;
  Collection.StreamData(&Strings, rwWrite, Version, &stream);
  return QByteArray(reinterpret_cast<const char*>(stream.Bytes().data()), static_cast<qsizetype>(stream.Size()));
}

TEST(BoundaryStrings, Slots) {
  TArrayDTMString strings;
  TDTMString* s = AddString(strings, {{0, 0, 0}});
  TDTMString* empty = AddString(strings, {});
  TDTMStringCollection collection;
  EXPECT_FALSE(collection.HasString());
  // Setting slot 3 of an empty collection grows it to four slots and leaves 0 to 2 null. Reading
  // slot 4, just past the end, gives null rather than an error.
  collection.SetString(3, s);
  EXPECT_EQ(collection.Count(), 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(collection.GetString(i), nullptr) << i;
  EXPECT_EQ(collection.GetString(3), s);
  EXPECT_EQ(collection.GetString(4), nullptr);
  EXPECT_TRUE(collection.HasString());
  EXPECT_TRUE(collection.HasString(s));
  EXPECT_FALSE(collection.HasString(empty));
  EXPECT_TRUE(collection.HasData());
  // A string without nodes still counts for HasString but not for HasData, while the single node
  // of the string before it was enough for both.
  collection.SetString(3, empty);
  EXPECT_TRUE(collection.HasString());
  EXPECT_FALSE(collection.HasData());
  collection.Clear();
  EXPECT_EQ(collection.Count(), 0);
}

TEST(BoundaryStrings, StoredForm) {
  TArrayDTMString strings;
  TDTMString* a = AddString(strings, {{0, 0, 0}, {1, 0, 0}});
  TDTMString* b = AddString(strings, {{0, 1, 0}, {1, 1, 0}});
  TDTMString outside;  // a string the array does not hold
  TDTMStringCollection collection;
  // The strings go in against their order in the array, so a stored position cannot be mistaken
  // for a slot number: slot 0 holds position 1 and slot 2 holds position 0. Slot 1 is never set.
  collection.SetString(0, b);
  collection.SetString(2, a);
  collection.SetString(3, &outside);
  // Slot count, then the position of each slot's string (-1 for none).
  const QByteArray bytes = Stored(collection, strings, TFileVersion::Create(1, 3));
  // Five little-endian 32-bit integers: 4 slots, then 1, -1, 0, -1. The string outside the array
  // is stored as -1, exactly like the empty slot 1, so it does not come back on reading.
  EXPECT_EQ(bytes.toHex(), QByteArray("04000000" "01000000" "ffffffff" "00000000" "ffffffff"));
  EXPECT_EQ(Stored(collection, strings, CurrentFileVersion()), bytes);
  EXPECT_TRUE(Stored(collection, strings, TFileVersion::Create(1, 2)).isEmpty());

  // Reading replaces the slots; a position past the array reads as empty.
  QByteArray stored = bytes;
  // Byte 12 is the low byte of slot 2's position, after four bytes of count and two slots of four.
  // Position 0 becomes 9, while the array holds only two strings.
  stored[12] = 9;
  TDTMStringCollection back;
  // A string in slot 6 makes seven slots beforehand, so the count of 4 after reading shows that
  // the old slots are dropped and not merely overwritten.
  back.SetString(6, a);
  TMemoryStream stream(std::vector<uint8_t>(stored.begin(), stored.end()));
  back.StreamData(&strings, rwRead, TFileVersion::Create(1, 3), &stream);
  // The bad position is consumed like the others, so whatever follows in a stream would still be
  // read from the right place.
  EXPECT_EQ(stream.Position(), stream.Size());
  ASSERT_EQ(back.Count(), 4);
  EXPECT_EQ(back.GetString(0), b);
  EXPECT_EQ(back.GetString(1), nullptr);
  EXPECT_EQ(back.GetString(2), nullptr);
  EXPECT_EQ(back.GetString(3), nullptr);

  // Nothing before 1.3, without a stream or without a string array.
  TDTMStringCollection kept;
  kept.SetString(0, a);
  TMemoryStream old(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  kept.StreamData(&strings, rwRead, TFileVersion::Create(1, 2), &old);
  kept.StreamData(nullptr, rwRead, CurrentFileVersion(), &old);
  kept.StreamData(&strings, rwRead, CurrentFileVersion(), nullptr);
  // The first two calls share this stream, so position 0 shows that neither read even the count.
  // The slot set before them is still there as well.
  EXPECT_EQ(old.Position(), 0);
  EXPECT_EQ(kept.Count(), 1);

  // A count the bytes cannot hold is refused before the slots change.
  TMemoryStream damaged(std::vector<uint8_t>{5, 0, 0, 0, 1, 0, 0, 0});
  // Five slots need 20 bytes after the count and only 4 remain.
  EXPECT_THROW(kept.StreamData(&strings, rwRead, CurrentFileVersion(), &damaged), EReadError);
  EXPECT_EQ(kept.GetString(0), a);
}

TEST(BoundaryStrings, Check) {
  TArrayDTMString strings;
  TDTMString* one = AddString(strings, {{0, 0, 0}});
  TDTMString* two = AddString(strings, {{0, 0, 0}, {1, 0, 0}});
  struct TCase {
    const char* Name;
    std::vector<TDTMString*> Slots;
    int Result;
    std::vector<int> Images;
  };
  // Result is both the returned value and the image of the top node, Images the image of each
  // slot's node. An empty slot passes with 0, a string of one node gives 1, and one failing slot
  // is enough to raise the total to 1.
  const TCase cases[] = {
      {"fine", {two, nullptr}, 0, {0, 0}},
      {"one node in slot 0", {one, two}, 1, {1, 0}},
      {"none", {}, 0, {}},
  };
  for (const TCase& c : cases) {
    TDTMStringCollection collection;
    for (size_t i = 0; i < c.Slots.size(); ++i) collection.SetString(static_cast<int>(i), c.Slots[i]);
    TVerifyNode root;
    EXPECT_EQ(collection.Verify(root), c.Result) << c.Name;
    ASSERT_EQ(root.Children.size(), 1u) << c.Name;
    const TVerifyNode& top = *root.Children[0];
    EXPECT_EQ(top.Text, "Boundary Strings") << c.Name;
    EXPECT_EQ(top.ImageIndex, c.Result) << c.Name;
    ASSERT_EQ(top.Children.size(), c.Images.size()) << c.Name;
    for (size_t i = 0; i < c.Images.size(); ++i) {
      const TVerifyNode& child = *top.Children[i];
      // The label counts from 0, the message from 1.
      EXPECT_EQ(child.Text, QStringLiteral("Boundary String %1").arg(i)) << c.Name;
      EXPECT_EQ(child.ImageIndex, c.Images[i]) << c.Name;
      if (c.Images[i] == 1) {
        ASSERT_EQ(child.Children.size(), 1u) << c.Name;
        EXPECT_EQ(child.Children[0]->Text, QStringLiteral("Insufficient nodes on Boundary String %1").arg(i + 1));
        EXPECT_EQ(child.Children[0]->ImageIndex, 1);
      } else {
        EXPECT_TRUE(child.Children.empty()) << c.Name;
      }
    }
  }
}

// Shapely serves as an independent reference: strings and triangles go to a Python script on
// standard input, and one line of triangle indices comes back per string. These are compared with
// the list AddIntersectElements builds.
TEST(BoundaryStrings, BarrierTrianglesAgreeWithShapely) {
  const QString python = PythonWith("shapely");
  if (python.isEmpty()) GTEST_SKIP() << "python3-shapely is not installed; scripts/install-deps.sh --test installs it";
  // A grid (strings along its edges and through its nodes touch triangles
  // exactly) and a random TIN (strings anywhere, also leaving it).
  TinFixture::TTinLists grid, random;
  grid.Grid(8, 6, 1.0, 0, 0);
  random.Random(400, 50, 7, 500, 500);
  // The fixed seed repeats the same strings on each run, so a mismatch can be reproduced.
  std::mt19937_64 engine(19);
  std::uniform_real_distribution<double> unit(0, 1);

  struct TSurfaceCase {
    const char* Name;
    TinFixture::TTinLists* Tin;
    std::vector<std::pair<std::vector<TCoOrd>, bool>> Strings;
  };
  std::vector<std::pair<std::vector<TCoOrd>, bool>> randomStrings;
  for (int s = 0; s < 6; ++s) {
    std::vector<TCoOrd> nodes;
    const int count = 2 + s;
    for (int i = 0; i < count; ++i) nodes.push_back({440 + 120 * unit(engine), 440 + 120 * unit(engine), 0});
    // Strings 2 and 5, with 4 and 7 nodes, are closed; the other four are open.
    randomStrings.emplace_back(nodes, s % 3 == 2);
  }
  std::vector<TSurfaceCase> cases = {
      {"grid",
       &grid,
       {{{{0.5, 0.5, 0}, {3.5, 0.5, 0}}, false},             // inside one row
        {{{2, 0, 0}, {2, 6, 0}}, false},                      // along edges, through nodes
        {{{4.2, 1.3, 0}, {6.7, 1.3, 0}, {6.7, 4.4, 0}}, true},  // closed: its closing segment too
        {{{-1, 3, 0}, {9, 3, 0}}, false},                      // across the whole grid along a row of nodes
        {{{1.5, 5.5, 0}}, false}}},                            // one node: no segment
      {"random", &random, randomStrings},
  };

  for (TSurfaceCase& c : cases) {
    TArrayDTMString strings;
    TDTMStringCollection collection;
    QByteArray input;
    for (size_t s = 0; s < c.Strings.size(); ++s) {
      // Only even slots are filled, so the collection has to step over the null slots between
      // them.
      collection.SetString(static_cast<int>(2 * s), AddString(strings, c.Strings[s].first, c.Strings[s].second));
      // Seventeen significant digits bring a double back unchanged, so both sides judge the same
      // coordinates. Rounding could turn an exact touch into a miss.
      for (const TCoOrd& p : c.Strings[s].first) input += QByteArray::number(p.x, 'g', 17) + ',' + QByteArray::number(p.y, 'g', 17) + ' ';
      input += c.Strings[s].second ? "closed\n" : "open\n";
    }
    input += "--\n";
    const TListElementSurface& elements = *c.Tin->Elements;
    // Triangles are written in list order, so the script's line index is t. The comparison below
    // relies on DataIndex being that same position.
    for (int t = 0; t < elements.Count(); ++t) {
      const TElementSurface* e = elements.GetElement(t);
      for (int k = 0; k < 3; ++k) input += QByteArray::number(e->NodeCoOrd(k).x, 'g', 17) + ',' + QByteArray::number(e->NodeCoOrd(k).y, 'g', 17) + ' ';
      input += '\n';
    }
    // Per string, the triangles its line meets (touching counts).
    const char* script = R"(
import sys
from shapely.geometry import LineString, Point, Polygon
strings, triangles = sys.stdin.read().split('--\n')
triangles = [Polygon([tuple(map(float, p.split(','))) for p in l.split()]) for l in triangles.splitlines()]
for l in strings.splitlines():
    *points, kind = l.split()
    points = [tuple(map(float, p.split(','))) for p in points]
    if kind == 'closed' and len(points) > 2:
        points.append(points[0])
    line = LineString(points) if len(points) > 1 else Point(points[0])
    print(' '.join(str(i) for i, t in enumerate(triangles) if len(points) > 1 and t.intersects(line)))
)";
    const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script)}, input);
    ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
    const QStringList lines = result.Output.split(QLatin1Char('\n'));
    // The output ends in a newline, which leaves an empty piece after the last string, hence at
    // least and not equal.
    ASSERT_GE(lines.size(), static_cast<int>(c.Strings.size())) << c.Name;

    collection.AddIntersectElements(elements);
    const std::vector<TElementSurface*>& found = collection.Elements().Items;
    // String after string in slot order; within a string each triangle once.
    size_t at = 0;
    for (size_t s = 0; s < c.Strings.size(); ++s) {
      std::set<int> expected;
      // A string of one node prints an empty line. Without skipping empty parts, toInt would turn
      // it into index 0 and expect a triangle that is not met.
      for (const QString& index : lines[static_cast<int>(s)].split(QLatin1Char(' '), Qt::SkipEmptyParts))
        expected.insert(index.toInt());
      std::set<int> ours;
      // The found list has no marks between strings, so each string takes as many entries as
      // shapely expects. A repeat within a string makes the set too small, and a missing or extra
      // triangle shifts the entries of the strings after it.
      for (size_t k = 0; k < expected.size() && at < found.size(); ++k) ours.insert(found[at++]->DataIndex());
      EXPECT_EQ(ours, expected) << c.Name << " string " << s;
    }
    // Entries left over after the last string would otherwise go unnoticed.
    EXPECT_EQ(at, found.size()) << c.Name;
    // Two empty results would agree too, so a minimum number of hits is required.
    EXPECT_GT(found.size(), 20u) << c.Name;
  }

  // Marking: every barrier triangle becomes a barrier, a status made where
  // none was; the others are left alone.
  TArrayDTMString strings;
  TDTMStringCollection collection;
  collection.SetString(0, AddString(strings, {{0.5, 0.5, 0}, {3.5, 0.5, 0}}));
  collection.AddIntersectElements(*grid.Elements);
  // Both ends lie on diagonals: both triangles of each of the four squares.
  ASSERT_EQ(collection.Elements().Count(), 8);
  // The marking works on the triangles collected by AddIntersectElements, so it has to come after
  // that call.
  collection.SetBarrierElements();
  int barriers = 0;
  // The whole grid is walked, not just the collected list, so a triangle marked by mistake shows
  // up. The grid case above already ran its strings over these triangles, so a null status here
  // also shows that collecting alone creates none.
  for (int t = 0; t < grid.Elements->Count(); ++t) {
    const TElementSurface* e = grid.Elements->GetElement(t);
    if (e->IsBarrier()) ++barriers;
    else EXPECT_EQ(e->ElementStatus, nullptr) << t;
  }
  EXPECT_EQ(barriers, 8);
}

}  // namespace DTMStringCollectionTest
