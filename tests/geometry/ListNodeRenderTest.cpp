// The point buffers of a node list in a headless GL context: which value
// sets have buffers, and what the list, its marked nodes and its active node
// draw.
#include <gtest/gtest.h>

#include "core/HelperVCL.h"
#include "geometry/ListNode3D.h"
#include "render/RenderOptions.h"
#include "tests/render/GLTestFixture.h"

namespace {

class ListNodeRenderTest : public TGLTest {
 protected:
  // Nodes at pixel centres along y = 64.5.
  void MakeNodes(TListNode3D& List) {
    for (double x : {60.5, 128.5, 196.5}) List.Add(TCoOrd(x, 64.5, 0));
    List.NodePaintOptions()->Pen.Color = clLime;
  }
};

}  // namespace

TEST_F(ListNodeRenderTest, ValueSetBuffersFollowTheValueIndex) {
  TListNode3D list;
  MakeNodes(list);
  EXPECT_EQ(list.ValueCount(), 0);
  EXPECT_EQ(list.ValueIndex(), -1);
  EXPECT_EQ(list.Dimensions(), 0);
  list.InitialiseGraphics();
  EXPECT_EQ(list.BufferTags(), (std::vector<int>{-2, -1}));
  list.SetValueIndex(-1);
  EXPECT_EQ(list.BufferTags(), (std::vector<int>{-1}));
  list.SetValueIndex(3);
  EXPECT_EQ(list.BufferTags(), (std::vector<int>{3, -1}));
  list.SetValueIndex(5);
  EXPECT_EQ(list.BufferTags(), (std::vector<int>{5, -1}));
  EXPECT_NE(list.GetBufferNode(-1), nullptr);
  EXPECT_EQ(list.GetBufferNode(4), nullptr);
  EXPECT_EQ(list.GetVBO(4), 0u);
  list.glBuffersDestroy();
  EXPECT_TRUE(list.BufferTags().empty());
  EXPECT_EQ(GLErrors(), QString());
}

TEST_F(ListNodeRenderTest, NodesMarkedNodesAndTheActiveNode) {
  TListNode3D list;
  MakeNodes(list);
  list.GetNode(1)->Marked = true;
  list.InitialiseGraphics();
  list.glSetData();
  Clear();
  list.Render(PixelUniforms());
  SaveImage(QStringLiteral("node-list-points"));
  EXPECT_EQ(RGB(60, 64), 0x00FF00u);
  EXPECT_EQ(RGB(128, 64), 0xFFFF00u);  // marked: yellow over the pen
  EXPECT_EQ(RGB(196, 64), 0x00FF00u);
  EXPECT_EQ(RGB(100, 64), 0u);

  // The active node of a focused list is drawn red and large.
  list.SetFocused(true);
  list.SetActiveIndex(2);
  Clear();
  list.Render(PixelUniforms());
  EXPECT_EQ(RGB(196, 64), 0xFF0000u);
  EXPECT_EQ(RGB(196 + 4, 64), 0xFF0000u);

  // Hidden, only the marked nodes remain.
  list.SetVisible(false);
  Clear();
  list.Render(PixelUniforms());
  EXPECT_EQ(RGB(60, 64), 0u);
  EXPECT_EQ(RGB(128, 64), 0xFFFF00u);
  list.SetIDVisible(false);
  Clear();
  list.Render(PixelUniforms());
  EXPECT_EQ(RGB(128, 64), 0u);
  EXPECT_EQ(GLErrors(), QString());
}
