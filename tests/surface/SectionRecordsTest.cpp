// The section records: a long section's profile and stored form, cross
// sections and their array, the cross-section settings, and the toe-point
// settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/Stream.h"
#include "core/VersionData.h"
#include "geometry/ListNode3DLine.h"
#include "surface/BreakLine.h"
#include "surface/CrossSection.h"
#include "surface/NodeSurface.h"
#include "surface/Section.h"
#include "surface/ToePointData.h"
#include "surface/XSectionData.h"
#include "tests/surface/SectionTestSupport.h"

namespace {

// Appends the points in order, one Add each, without clearing what the list already holds. It is a
// template so that sections, cross sections and plain lines can share it.
template <class T>
void FillSection(T& List, std::initializer_list<TCoOrd> Points) {
  for (const TCoOrd& p : Points) List.Add(p);
}

// Builds a cross section that meets the alignment at the plan origin. The profile is worked out
// from the nodes, so GenerateSection comes after they are filled in; the caller owns the result
// until it is moved into an array.
std::unique_ptr<TXSection> MakeCrossSection(double Chainage, std::initializer_list<TCoOrd> Points) {
  auto section = std::make_unique<TXSection>(TCoOrd{0, 0, 0});
  FillSection(*section, Points);
  section->Chainage = Chainage;
  section->GenerateSection();
  return section;
}

}  // namespace

// A profile point holds the plan distance run so far as x, the elevation as y and zero as z. The
// legs here are (0, 0) to (3, 4), 5 long, and (3, 4) to (3, 10), 6 long, giving distances 0, 5 and
// 11.
TEST(Section, ProfileOfOpenAndClosedSections) {
  for (const bool closed : {false, true}) {
    TSection section;
    FillSection(section, {{0, 0, 10}, {3, 4, 12}, {3, 10, 11}});
    section.SetClosed(closed);
    section.GenerateSection();
    std::vector<TCoOrd> expected = {{0, 10, 0}, {5, 12, 0}, {11, 11, 0}};
    // Closing adds the leg from (3, 10) back to (0, 0), sqrt(9 + 100) long, so the profile ends
    // with the first node's elevation, 10, a second time.
    if (closed) expected.push_back({11 + std::sqrt(109.0), 10, 0});
    EXPECT_EQ(st::CoOrds(*section.Section()), expected) << closed;
  }
  TSection single;
  FillSection(single, {{1, 2, 3}});
  single.GenerateSection();
  // One point makes no leg, so the profile is empty rather than a single point.
  EXPECT_EQ(single.Section()->Count(), 0);
  // A new section draws its profile in green; the alignment is a copy.
  EXPECT_EQ(single.SectionColour(), 0x008000);
  TListNode3DLine alignment;
  FillSection(alignment, {{0, 0, 0}, {5, 5, 5}});
  single.SetAlignment(alignment);
  // Moves the source node after SetAlignment; if the section shared its nodes, the check below
  // would see x = 99.
  alignment.GetNode(0)->CoOrd.x = 99;
  EXPECT_EQ(st::CoOrds(*single.Alignment()), (std::vector<TCoOrd>{{0, 0, 0}, {5, 5, 5}}));
  EXPECT_TRUE(single.HasRenderData(single.Section()));
  EXPECT_TRUE(single.HasRenderData(&single));
  // The outside line was only copied from, so the section does not answer for it, though its own
  // copy had equal coordinates at first.
  EXPECT_FALSE(single.HasRenderData(&alignment));
}

// Points appended together give the nodes appending them one by one gives:
// the list's own kind of node (a profile's draw two columns), each entered
// with its place, list and drawing options, on empty lists and after nodes
// already there, with none, one or many points.
TEST(Section, PointsAddedTogetherAreTheNodesAddedOneByOne) {
  // The NaN elevation and the value with no exact binary form are here to show up a batch path
  // that alters, skips or rounds a coordinate.
  const std::vector<TCoOrd> points = {{1, 2, 3}, {4.5, -6, std::nan("")}, {1e6 + 0.1, 7e6, -2}, {8, 9, 10}};
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TListNode3D>()> Make;
    // AddPoints is reached through the concrete type, so each row casts down to the type its own
    // Make creates. Pairing a cast with another row's Make would be undefined behaviour.
    std::function<void(TListNode3D&, std::span<const TCoOrd>)> AddTogether;
  };
  const TCase cases[] = {
      {"section", [] { return std::make_unique<TSection>(); },
       [](TListNode3D& L, std::span<const TCoOrd> P) { static_cast<TSection&>(L).AddPoints(P); }},
      {"cross section", [] { return std::make_unique<TXSection>(); },
       [](TListNode3D& L, std::span<const TCoOrd> P) { static_cast<TXSection&>(L).AddPoints(P); }},
      {"profile", [] { return std::make_unique<TSectionLine>(); },
       [](TListNode3D& L, std::span<const TCoOrd> P) { static_cast<TSectionLine&>(L).AddPoints(P); }},
  };
  // Three kinds of list, two starting lengths and batches of 0, 1 and 4 points: 18 combinations,
  // each on a fresh pair of lists.
  for (const TCase& c : cases)
    for (const std::size_t before : {std::size_t{0}, std::size_t{2}})
      for (const std::size_t added : {std::size_t{0}, std::size_t{1}, points.size()}) {
        const std::string name = std::string(c.Name) + ", " + std::to_string(before) + " before, " +
                                 std::to_string(added) + " added";
        const std::unique_ptr<TListNode3D> oneByOne = c.Make(), together = c.Make();
        for (std::size_t i = 0; i < before; ++i) {
          // The index is converted to double before the subtraction, so the nodes already there
          // get x = -1 and -2, and nothing wraps as unsigned.
          oneByOne->Add(TCoOrd{-1.0 - i, 0, 0});
          together->Add(TCoOrd{-1.0 - i, 0, 0});
        }
        const std::span<const TCoOrd> batch(points.data(), added);
        for (const TCoOrd& p : batch) oneByOne->Add(p);
        c.AddTogether(*together, batch);
        ASSERT_EQ(together->Count(), oneByOne->Count()) << name;
        for (int i = 0; i < together->Count(); ++i) {
          const TNode3D* a = oneByOne->GetNode(i);
          const TNode3D* b = together->GetNode(i);
          // Dereferencing makes typeid report the dynamic type, so a batch that created plain base
          // nodes in a profile would fail here.
          EXPECT_EQ(typeid(*b), typeid(*a)) << name << " node " << i;
          EXPECT_EQ(b->ClipboardString(), a->ClipboardString()) << name << " node " << i;
          // Compared as bytes because a NaN is not equal to itself: an ordinary comparison would
          // fail on the second point even when the copy is right.
          EXPECT_EQ(std::memcmp(&b->CoOrd, &a->CoOrd, sizeof(TCoOrd)), 0) << name << " node " << i;
          EXPECT_EQ(b->DataIndex(), i) << name << " node " << i;
          EXPECT_EQ(together->IndexOf(b), i) << name << " node " << i;
          EXPECT_EQ(b->Parent(), together.get()) << name << " node " << i;
          // The two lists may have separate drawing options, so against the other list only
          // presence is compared; the next check wants the very options of the node's own list.
          EXPECT_EQ(b->PaintOptions() != nullptr, a->PaintOptions() != nullptr) << name << " node " << i;
          EXPECT_EQ(b->PaintOptions(), together->PaintOptions()) << name << " node " << i;
        }
        // With nothing before and nothing added the list is empty, and both its first and last
        // node must be null.
        EXPECT_EQ(together->BaseData(), together->Count() ? together->GetNode(0) : nullptr) << name;
        EXPECT_EQ(together->FinalData(), together->Count() ? together->GetNode(together->Count() - 1) : nullptr) << name;
      }
}

TEST(Section, StoredAsTheStringThenTheProfile) {
  for (const TFileVersion version : {TFileVersion::Create(1, 6), CurrentFileVersion()}) {
    TSection section;
    FillSection(section, {{1, 2, 3}, {4, 6, 5}});
    section.SetClosed(true);
    section.GenerateSection();
    TMemoryStream string, profile, stream;
    // The qualified call bypasses the section's own StreamData and writes only the string part,
    // which gives the first half of the expected bytes. The profile written separately gives the
    // second, so any byte between or after them fails the comparison.
    section.TListNode3DLine::StreamData(rwWrite, version, string, nullptr);
    section.Section()->StreamData(rwWrite, version, profile, nullptr);
    section.StreamData(rwWrite, version, stream, nullptr);
    std::vector<uint8_t> expected = string.Bytes();
    expected.insert(expected.end(), profile.Bytes().begin(), profile.Bytes().end());
    EXPECT_EQ(stream.Bytes(), expected) << version.Minor;
    // The string part ends with the closed byte.
    EXPECT_EQ(string.Bytes().back(), 1);

    TSection read;
    stream.SetPosition(0);
    read.StreamData(rwRead, version, stream, nullptr);
    // Reading must use up every byte; a remainder would shift whatever followed the section in a
    // larger stream.
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_TRUE(read.Closed());
    EXPECT_EQ(st::CoOrds(read), st::CoOrds(section));
    EXPECT_EQ(st::CoOrds(*read.Section()), st::CoOrds(*section.Section()));
    EXPECT_EQ(read.Alignment()->Count(), 0);  // not stored
  }
}

TEST(CrossSection, OffsetClipboardAndTheArray) {
  // Crossing the alignment at (0, 0): the profile's chainage is 0 there and
  // negative to the left.
  std::unique_ptr<TXSection> section = MakeCrossSection(150, {{-30, 40, 7}, {0, 0, 8}, {30, -40, 9}});
  // The first node (-30, 40) lies 50 from the crossing point. That offset is taken off the running
  // distances 0, 50 and 100, which gives the profile's -50, 0 and 50.
  EXPECT_DOUBLE_EQ(section->GetOffset(), 50);
  EXPECT_EQ(st::CoOrds(*section->Section()), (std::vector<TCoOrd>{{-50, 7, 0}, {0, 8, 0}, {50, 9, 0}}));
  EXPECT_EQ(TXSection().GetOffset(), 0);
  // The expected text is built now because the section is moved into the array further down and
  // the pointer is null after that.
  const QString block = QStringLiteral("Cross section at Chainage: \t150.0000\r\n") + section->Section()->ClipboardString();
  EXPECT_EQ(section->ClipboardString(), block);

  // The array keeps a copy of the alignment it was made for.
  TListNode3DLine alignment;
  FillSection(alignment, {{0, 0, 0}, {0, 100, 0}, {50, 100, 0}});
  alignment.SetClosed(true);
  TXSectionArray array(&alignment);
  EXPECT_EQ(st::CoOrds(*array.Alignment()), st::CoOrds(alignment));
  EXPECT_TRUE(array.Alignment()->Closed());
  array.Add(std::move(section));
  array.Add(MakeCrossSection(250, {{1, 1, 1}, {2, 2, 2}}));
  ASSERT_EQ(array.Count(), 2);
  ASSERT_EQ(array.XSectionCount(), 2);
  EXPECT_EQ(array.GetDataArray(1), array.GetXSection(1)->Section());
  // The alignment's three nodes are counted along with the two profiles' three and two.
  EXPECT_EQ(array.GetDataCount(), 3 + 3 + 2);
  EXPECT_EQ(array.GetXSection(2), nullptr);
  // Each block is followed by two line ends, the last one included.
  EXPECT_EQ(array.ClipboardStrings(), block + QStringLiteral("\r\n\r\n") + array.GetXSection(1)->ClipboardString() +
                                          QStringLiteral("\r\n\r\n"));

  // Moving and deleting lists keeps each section on its profile.
  array.SetActiveIndex(1);
  // Moves the active list one place towards the front, so the section at 250 goes from index 1 to
  // 0. Sections and profiles must be reordered together, or a section would answer with another's
  // profile.
  array.MoveDown();
  EXPECT_EQ(array.GetXSection(0)->Chainage, 250);
  EXPECT_EQ(array.GetDataArray(0), array.GetXSection(0)->Section());
  array.DeleteList(0);
  ASSERT_EQ(array.XSectionCount(), 1);
  EXPECT_EQ(array.GetXSection(0)->Chainage, 150);
  EXPECT_EQ(array.GetDataArray(0), array.GetXSection(0)->Section());
  // Replacing a section must also replace its profile among the data lists; otherwise the array
  // would still point at the old section's one.
  array.SetXSection(0, MakeCrossSection(10, {{0, 0, 0}, {3, 4, 0}}));
  EXPECT_EQ(array.GetXSection(0)->Chainage, 10);
  EXPECT_EQ(array.GetDataArray(0), array.GetXSection(0)->Section());

  // Removing everything frees each section and profile once (the sanitizer
  // sees a second free) and empties the alignment.
  array.Add(MakeCrossSection(20, {{0, 0, 0}, {1, 0, 0}}));
  array.RemoveAll();
  EXPECT_EQ(array.Count(), 0);
  EXPECT_EQ(array.XSectionCount(), 0);
  EXPECT_EQ(array.GetDataCount(), 0);
  EXPECT_EQ(array.ActiveIndex(), -1);
  EXPECT_TRUE(array.DataChanged());
}

TEST(CrossSection, StoredThroughTheDataArray) {
  TXSectionArray array;
  array.Add(MakeCrossSection(0, {{-10, 0, 1}, {10, 0, 2}}));
  array.Add(MakeCrossSection(100, {{-10, 100, 3}, {0, 100, 4}, {10, 100, 5}}));
  // Clears the flag so that the changed byte written from 1.16 on is known to be 0.
  array.SetDataChanged(false);
  for (const int minor : {15, 16}) {
    const TFileVersion version = TFileVersion::Create(1, minor);
    TMemoryStream stream;
    array.StreamData(rwWrite, version, stream, nullptr);
    // Count, the changed byte from 1.16, then each profile behind kind 0.
    std::vector<uint8_t> expected = {2, 0, 0, 0};
    if (minor >= 16) expected.push_back(0);
    for (int i = 0; i < 2; ++i) {
      TMemoryStream profile;
      array.GetDataArray(i)->StreamData(rwWrite, version, profile, nullptr);
      expected.push_back(0);
      expected.insert(expected.end(), profile.Bytes().begin(), profile.Bytes().end());
    }
    EXPECT_EQ(stream.Bytes(), expected) << minor;

    // Only the profiles come back, each with a cross section of its own.
    TXSectionArray read;
    stream.SetPosition(0);
    read.StreamData(rwRead, version, stream, nullptr);
    ASSERT_EQ(read.Count(), 2);
    ASSERT_EQ(read.XSectionCount(), 2);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(read.GetXSection(i)->Section(), read.GetDataArray(i));
      EXPECT_EQ(st::CoOrds(*read.GetDataArray(i)), st::CoOrds(*array.GetDataArray(i)));
      EXPECT_EQ(read.GetXSection(i)->Count(), 0);
      // The second section was written at chainage 100 and still comes back as 0: neither the
      // nodes nor the chainage of a cross section are in the stream.
      EXPECT_EQ(read.GetXSection(i)->Chainage, 0);
    }
  }
}

TEST(CrossSectionData, DefaultsWidthProgressAndVertexSections) {
  TListNode3DLine alignment;
  // Two legs of 600 and 400: the inner vertex is at chainage 600 and the end at 1000. The progress
  // and vertex rows below rest on these lengths.
  FillSection(alignment, {{0, 0, 0}, {600, 0, 0}, {600, 400, 0}});
  const TXSectionData data = TXSectionData::Create(&alignment);
  EXPECT_TRUE(data.AddToDTM);
  EXPECT_TRUE(data.AddVertexLast);
  EXPECT_TRUE(data.AddVertices);
  EXPECT_EQ(data.OffsetLeft, 100);
  EXPECT_EQ(data.OffsetRight, 100);
  EXPECT_EQ(data.Spacing, 100);
  EXPECT_EQ(data.SpacingMin, 1);
  EXPECT_EQ(data.Segments(), 2);
  EXPECT_FALSE(TXSectionData().Valid());
  EXPECT_EQ(TXSectionData().Segments(), 0);

  struct TWidth {
    float Left, Right;
    bool Valid;
  };
  // The two offsets count together: 50 and -50 leave no width and are refused, while 0 and 0.5
  // leave a narrow strip and pass.
  for (const TWidth& w : {TWidth{50, -50, false}, TWidth{0, 0.5f, true}, TWidth{100, 100, true}}) {
    TXSectionData d;
    d.OffsetLeft = w.Left, d.OffsetRight = w.Right;
    EXPECT_EQ(d.WidthValid(), w.Valid) << w.Left << " " << w.Right;
  }

  TXSectionData progress = data;
  progress.Chainage = 250;
  // 250 of 1000 is 25 percent.
  EXPECT_EQ(progress.GetProgress(), 25);
  progress.Chainage = 1100;  // past the end: whole
  EXPECT_EQ(progress.GetProgress(), 100);

  // A vertex section: asked for, and at least SpacingMin from the section
  // cut before it and (inside the alignment) from the next regular one.
  struct TVertex {
    const char* Name;
    bool Closed, AddVertices, AddVertexLast;
    // Index is the segment that ends at the vertex. Distance is how far Chainage, the next regular
    // section, lies beyond that vertex, so the vertex is at Chainage - Distance: 700 - 100 = 600.
    // In the "just before" row it is 700 - 99.5 = 600.5, only 0.5 past the section cut at 600 and
    // so under SpacingMin.
    int Index;
    float Chainage, Distance, LastChainage;
    bool Expected;
  };
  // NaN as LastChainage stands for no section cut yet, in which case there is nothing for the
  // vertex to be too close to.
  const float none = std::numeric_limits<float>::quiet_NaN();
  const TVertex cases[] = {
      {"inner vertex between sections", false, true, true, 0, 700, 100, 500, true},
      {"inner vertices not asked for", false, false, true, 0, 700, 100, 500, false},
      {"last vertex of an open alignment", false, false, true, 1, 1100, 100, 900, true},
      {"last vertex of a closed alignment", true, false, true, 2, 1100, 100, 900, false},
      // A regular section falls on the vertex at the start of the next segment.
      {"regular section on the vertex", false, true, true, 0, 600, 0, 500, false},
      {"regular section just beyond", false, true, true, 0, 600.5f, 0.5f, 500, false},
      {"regular section just before", false, true, true, 0, 700, 99.5f, 600, false},
      {"the end, a regular section before it", false, true, true, 1, 1000, 0, 900, true},
      {"no section cut before", false, true, true, 0, 700, 100, none, true},
  };
  for (const TVertex& c : cases) {
    TXSectionData d = data;
    // All rows share the one alignment, so the flag is set on every pass; otherwise the closed row
    // would carry over to the rows after it.
    alignment.SetClosed(c.Closed);
    d.AddVertices = c.AddVertices;
    d.AddVertexLast = c.AddVertexLast;
    d.Chainage = c.Chainage;
    d.Distance = c.Distance;
    d.LastChainage = c.LastChainage;
    EXPECT_EQ(d.AddVertex(c.Index), c.Expected) << c.Name;
  }
}

TEST(ToePointData, OptionsAndTheRecord) {
  // Which side of the surface a string may lie on.
  TToePointOptions aboveOnly;
  aboveOnly.BelowSurface.Consider = false;
  // The string's elevation comes first and the surface's second. A string exactly on the surface
  // passes even with one side switched off.
  EXPECT_TRUE(aboveOnly.ElevationValid(5, 5));
  EXPECT_TRUE(aboveOnly.ElevationValid(6, 5));
  EXPECT_FALSE(aboveOnly.ElevationValid(4, 5));

  struct TDirection {
    bool Above, Below;
    TSlopeDirection Direction;
    TRayDirection Expected;
  };
  // With only one side considered, the slope direction fixes the sign: a string above meets the
  // surface forwards along a down slope and backwards along an up slope, and below it the signs
  // swap. Both sides, or sdBoth, give both rays. With neither side considered, the sdDown row
  // gives the same ray as below only.
  const TDirection table[] = {
      {true, true, sdUp, rdBoth},     {true, true, sdDown, rdBoth},   {true, false, sdUp, rdNeg},
      {true, false, sdDown, rdPos},   {true, false, sdBoth, rdBoth},  {false, true, sdUp, rdPos},
      {false, false, sdDown, rdNeg},  {false, true, sdBoth, rdBoth},
  };
  for (const TDirection& t : table) {
    TToePointOptions options;
    options.AboveSurface.Consider = t.Above;
    options.BelowSurface.Consider = t.Below;
    options.Direction = t.Direction;
    EXPECT_EQ(options.RayDirection(), t.Expected) << t.Above << t.Below << int(t.Direction);
  }
  TOptionLineElevation line;
  EXPECT_EQ(line.NodeElevationType(), netString);
  line.ElevationOption = TElevationOption::eoNone;
  EXPECT_EQ(line.NodeElevationType(), netNone);

  TToePointData data(true);
  EXPECT_TRUE(data.GenBreakLines);
  EXPECT_FALSE(data.LineValid());
  TListNode3DLine crest;
  FillSection(crest, {{0, 0, 5}, {10, 0, 5}});
  data.Line = &crest;
  EXPECT_TRUE(data.Valid());
  // On the line itself there is no side to slope towards, so the data is invalid although the line
  // is good.
  data.Side = wsOn;
  EXPECT_FALSE(data.Valid());
  data.Side = wsRight;
  data.Slope = -0.5f;
  // The line runs along +y, so its right side is +x. The plan part has unit length whatever the
  // segment's length (1, not 4), and z carries the slope per unit of plan distance.
  const TVector3 normal = data.NormalVectorSlope({0, 0, 0}, {0, 4, 0});
  EXPECT_EQ(normal.x, 1);
  EXPECT_EQ(normal.y, 0);
  EXPECT_EQ(normal.z, -0.5);
  // Until Elevation is set the point keeps its own z; afterwards only z is replaced.
  EXPECT_EQ(data.GetCoOrdElevation({1, 2, 3}), TCoOrd(1, 2, 3));
  data.Elevation = 100;
  EXPECT_EQ(data.GetCoOrdElevation({1, 2, 3}), TCoOrd(1, 2, 100));

  // A toe node goes to the toe string (a copy) and the toe break line (the
  // node itself), where they are set; nowhere otherwise.
  TListNodeSurface nodes;
  TNodeToe toe({7, 8, 9});
  // With neither target set this call must leave no trace: the string and break line attached
  // below end up with exactly one node each.
  data.AddToeNode(&toe);
  data.AddToeNode(nullptr);
  TListNode3DLine toeString;
  TBreakLine toeLine(bltToe, false, &nodes, nullptr);
  data.ToeNodes = &toeString;
  data.ToeBreakLine = &toeLine;
  data.AddToeNode(&toe);
  EXPECT_EQ(st::CoOrds(toeString), (std::vector<TCoOrd>{{7, 8, 9}}));
  ASSERT_EQ(toeLine.Count(), 1);
  EXPECT_EQ(toeLine.Node(0), &toe);
  data.Finalise();
  EXPECT_EQ(data.ToeBreakLine, nullptr);
  // Finalise lets go of the break line but keeps the toe string. The break line itself is not
  // destroyed and is still used below.
  EXPECT_EQ(data.ToeNodes, &toeString);
  // The break line holds the address of a node on the stack, so it is emptied while that node and
  // the surface's node list still exist.
  toeLine.ClearNodes();
}
