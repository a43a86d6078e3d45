/*
 * Exercises arrays that hold several strings of nodes but answer, hide and draw through one active
 * string. The plain tests check these answers and the stored byte layout without the drawing
 * fixture, while the fixture tests render and read pixels back. AddString fills the arrays for
 * both kinds, and later checks find each string by its index in the order added.
 */
#include <gtest/gtest.h>

#include "core/Stream.h"
#include "geometry/LineNodeListArray.h"
#include "tests/render/GLTestFixture.h"

namespace StringArrayTest {

using TPoints = std::vector<TCoOrd>;

template <class T>
T* AddString(TLineNodeListArray<T>& Array, const TPoints& Points) {
  // The -1 appends the string. The cast gives null if the array made another kind of string, and
  // adding the first point would then dereference it.
  T* line = dynamic_cast<T*>(Array.AddNew(-1));
  for (const TCoOrd& p : Points) line->Add(p);
  return line;
}

TEST(StringArray, AnswersForTheActiveStringOnly) {
  TNodeListLineArray empty;
  // With no active string every call must still cope: the queries answer false, and SetVisible and
  // Render have nothing to act on.
  empty.SetActiveIndex(-1);
  EXPECT_FALSE(empty.GetVisible());
  EXPECT_FALSE(empty.HasRenderData(&empty));
  empty.SetVisible(true);
  empty.Render(TGLUniforms());

  TNodeListLineArray lines;
  TNodeListLine* a = AddString(lines, {{0, 0, 0}, {1, 0, 0}});
  TNodeListLine* b = AddString(lines, {});
  TNodeListLine* c = AddString(lines, {{0, 2, 0}, {1, 2, 0}});
  EXPECT_FALSE(b->Closed());
  EXPECT_EQ(b->GetParent(), &lines);
  lines.SetActiveIndex(1);
  // An active string without nodes has nothing to draw.
  EXPECT_FALSE(lines.HasRenderData(&lines));
  // One node is enough to count as render data, and the answer follows the string's present nodes
  // without the index being set again.
  b->Add(TCoOrd(5, 5, 5));
  EXPECT_TRUE(lines.HasRenderData(&lines));
  // Another drawable is never this one, whatever the array holds.
  EXPECT_FALSE(lines.HasRenderData(&empty));
  EXPECT_FALSE(lines.HasRenderData(nullptr));
  // Hiding goes to the active string b alone; its neighbours a and c stay visible.
  lines.SetVisible(false);
  EXPECT_FALSE(lines.GetVisible());
  EXPECT_FALSE(b->Visible());
  EXPECT_TRUE(a->Visible());
  EXPECT_TRUE(c->Visible());

  TNodeListAreaArray areas;
  TNodeListArea* area = dynamic_cast<TNodeListArea*>(areas.AddNew(-1));
  // An area string is closed from the start, even before it has nodes.
  EXPECT_TRUE(area->Closed());
  EXPECT_EQ(area->Count(), 0);
}

TEST(StringArray, StoredAsTheSetWithEveryStringUnderTypeZero) {
  TNodeListAreaArray areas;
  AddString(areas, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}});
  AddString(areas, {{9, 9, 9}});
  TMemoryStream stream;
  areas.StreamData(rwWrite, CurrentFileVersion(), stream, nullptr);
  // Count, changed flag, then per string its type code and stored form.
  std::vector<uint8_t> expected = {2, 0, 0, 0, 1, 0};
  TMemoryStream first;
  areas.GetDataArray(0)->StreamData(rwWrite, CurrentFileVersion(), first, nullptr);
  expected.insert(expected.end(), first.Bytes().begin(), first.Bytes().end());
  // This is the second string's type code; the first one's is the last byte of the initial list.
  expected.push_back(0);
  TMemoryStream second;
  areas.GetDataArray(1)->StreamData(rwWrite, CurrentFileVersion(), second, nullptr);
  expected.insert(expected.end(), second.Bytes().begin(), second.Bytes().end());
  EXPECT_EQ(stream.Bytes(), expected);

  TNodeListAreaArray read;
  // Writing left the position at the end, so reading has to start again from 0.
  stream.SetPosition(0);
  read.StreamData(rwRead, CurrentFileVersion(), stream, nullptr);
  ASSERT_EQ(read.Count(), 2);
  EXPECT_TRUE(read.GetDataArray(0)->Closed());
  EXPECT_EQ(read.GetDataArray(0)->Count(), 3);
  EXPECT_EQ(read.GetDataArray(1)->FinalData()->CoOrd, TCoOrd(9, 9, 9));
  EXPECT_EQ(read.ActiveIndex(), 0);
}

class StringArrayRender : public TGLTest {};

TEST_F(StringArrayRender, OnlyTheActiveStringIsDrawn) {
  TNodeListLineArray lines;
  // Lines through pixel centres, so each inks one row.
  for (const double y : {20.5, 64.5, 100.5}) {
    TNodeListLine* line = AddString(lines, {{20, y, 0}, {230, y, 0}});
    line->PaintOptions()->Pen.Color = clYellow;
    line->PaintOptions()->Pen.Width = 1;
  }
  // Graphics are set up for every string, not just the active one.
  lines.InitialiseGraphics();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(lines.GetDataArray(i)->GraphicsInitialised()) << i;
  // Index 1 is the line at y 64.5, so row 64 is yellow while rows 20 and 100 stay black.
  lines.SetActiveIndex(1);
  Clear();
  lines.Render(PixelUniforms());
  EXPECT_EQ(RGB(128, 64), 0xFFFF00u);
  EXPECT_EQ(RGB(128, 20), 0u);
  EXPECT_EQ(RGB(128, 100), 0u);
  lines.SetVisible(false);
  Clear();
  lines.Render(PixelUniforms());
  EXPECT_TRUE(InkBox(0, 10).Empty());
  EXPECT_TRUE(GLErrors().isEmpty()) << GLErrors().toStdString();
}

TEST_F(StringArrayRender, AClosedStringDrawsItsClosingSegment) {
  for (const bool closed : {false, true}) {
    TListNode3DLine line;
    for (const TCoOrd& p : TPoints{{50.5, 30.5, 0}, {200.5, 30.5, 0}, {200.5, 100.5, 0}, {50.5, 100.5, 0}}) line.Add(p);
    line.SetClosed(closed);
    line.PaintOptions()->Pen.Color = clYellow;
    line.PaintOptions()->Pen.Width = 1;
    line.InitialiseGraphics();
    Clear();
    line.Render(PixelUniforms());
    // The sides drawn either way, and the closing side only when closed.
    EXPECT_EQ(RGB(125, 30), 0xFFFF00u) << closed;
    EXPECT_EQ(RGB(200, 65), 0xFFFF00u) << closed;
    // The closing side runs from (50.5, 100.5) back to (50.5, 30.5), so pixel (50, 65) lies about
    // midway along it.
    EXPECT_EQ(RGB(50, 65), closed ? 0xFFFF00u : 0u) << closed;
  }
}

}  // namespace StringArrayTest
