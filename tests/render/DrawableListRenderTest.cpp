// A drawable node list in a GL context: its graphics life cycle, its nodes
// drawn with the list's pen and node shape, the drawing following undo and
// copies, and the XOR pen of the editable drawings.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "core/UndoDataList.h"
#include "core/UndoListData.h"
#include "render/IShaderManager.h"
#include "tests/render/DrawableTestList.h"
#include "tests/render/GLTestFixture.h"

namespace {
class DrawableListRenderTest : public TGLTest {
 protected:
  // Nodes at pixel centres: (60.5, 64.5), (128.5, 64.5), (196.5, 64.5).
  void MakeNodes(TTestNodeList& List) {
    for (double x : {60.5, 128.5, 196.5}) List.AddNode(x, 64.5);
  }
};
}  // namespace

TEST_F(DrawableListRenderTest, GraphicsAreMadeOnceAndFilledAfterEveryChange) {
  TTestNodeList list;
  MakeNodes(list);
  EXPECT_FALSE(list.GraphicsInitialised());
  list.glResetData();  // nothing to fill yet
  EXPECT_EQ(list.SetDataCalls, 0);
  list.InitialiseGraphics();
  EXPECT_TRUE(list.GraphicsInitialised());
  EXPECT_EQ(list.Shader, ShaderManager->GetShader(shVertex));
  ASSERT_NE(list.NodeBuffer, nullptr);
  const TGLBO* buffer = list.NodeBuffer.get();
  EXPECT_EQ(list.SetDataCalls, 1);
  list.InitialiseGraphics();  // the buffers stay; the nodes are sent again
  EXPECT_EQ(list.NodeBuffer.get(), buffer);
  EXPECT_EQ(list.SetDataCalls, 2);
  list.glResetData();
  EXPECT_EQ(list.SetDataCalls, 3);

  // A copy into a list without graphics fills nothing; into one with
  // graphics, its drawing follows its new nodes.
  TTestNodeList hidden, shown;
  list.AssignTo(hidden);
  EXPECT_EQ(hidden.SetDataCalls, 0);
  EXPECT_EQ(hidden.Count(), 3);
  shown.InitialiseGraphics();
  list.AssignTo(shown);
  EXPECT_EQ(shown.SetDataCalls, 2);
  EXPECT_EQ(shown.NodeBuffer->VBOCount, 3 * 8);  // three boxes of four lines
}

TEST_F(DrawableListRenderTest, NodesDrawnWithThePenAndNodeShape) {
  // (x, y) offsets from a node's centre that each shape inks or leaves.
  struct Case {
    TPointPaintShape Shape;
    std::vector<TPoint> Inked, Empty;
  } cases[] = {
      {psBox, {{-4, 0}, {4, 0}, {0, -4}, {0, 4}}, {{0, 0}, {2, 2}, {-6, 0}}},
      {psCross, {{0, 0}, {-3, 0}, {0, 3}}, {{2, 2}, {-3, -3}}},
      {psCircle, {{4, 0}, {0, 4}, {0, -4}}, {{0, 0}, {6, 0}, {2, 2}}},
      {psPoint, {{0, 0}, {4, 4}, {-3, -3}}, {{6, 0}, {-5, 0}, {0, -6}}},  // 8 pixels square
  };
  for (const Case& c : cases) {
    TTestNodeList list;
    MakeNodes(list);
    list.NodeOptions().SetShape(c.Shape, 8);
    list.PaintOptions()->Pen.Color = clYellow;
    list.PaintOptions()->Pen.Width = 1;
    list.InitialiseGraphics();
    Clear();
    list.Render(PixelUniforms());
    SaveImage(QStringLiteral("node-list-shape-%1").arg(int(c.Shape)));
    for (int x : {60, 128, 196}) {
      for (const TPoint& p : c.Inked) EXPECT_EQ(RGB(x + p.X, 64 + p.Y), 0xFFFF00u) << int(c.Shape) << " " << x;
      for (const TPoint& p : c.Empty) EXPECT_EQ(RGB(x + p.X, 64 + p.Y), 0u) << int(c.Shape) << " " << x;
    }
  }

  // The node being edited shows in the active pen; a hidden list shows nothing.
  TTestNodeList list;
  MakeNodes(list);
  list.NodeOptions().SetShape(psCross, 8);
  list.PaintOptions()->ActivePen.Color = clRed;
  list.InitialiseGraphics();
  list.GraphicActive = true;
  Clear();
  list.Render(PixelUniforms());
  EXPECT_EQ(RGB(128, 64), 0xFF0000u);
  list.SetVisible(false);
  Clear();
  list.Render(PixelUniforms());
  EXPECT_TRUE(InkBox(0, 10).Empty());
}

TEST_F(DrawableListRenderTest, AnUndoRedrawsTheList) {
  TTestNodeList list;
  MakeNodes(list);
  list.NodeOptions().SetShape(psCross, 8);
  list.PaintOptions()->Pen.Color = clWhite;
  list.InitialiseGraphics();
  auto undo = std::make_shared<TUndoListData>(true, nullptr, &list);
  undo->Add(list.GetUndo(UndoActionDelete, 1, nullptr));
  list.Delete(1);
  list.glSetData();
  Clear();
  list.Render(PixelUniforms());
  EXPECT_EQ(RGB(128, 64), 0u);

  IUndoPtr redo = undo->Undo();  // the list hears of it through OnUndo
  Clear();
  list.Render(PixelUniforms());
  SaveImage(QStringLiteral("node-list-after-undo"));
  EXPECT_EQ(RGB(128, 64), 0xFFFFFFu);
  EXPECT_EQ(list.Count(), 3);
  ASSERT_NE(redo, nullptr);
  IUndoPtr again = redo->Undo();
  Clear();
  list.Render(PixelUniforms());
  EXPECT_EQ(RGB(128, 64), 0u);
  // The redo took the node out again; its inverse holds it until dropped.
  ASSERT_NE(again, nullptr);
  for (TObject* data : again->GetDisposeData()) delete data;
}

TEST_F(DrawableListRenderTest, PenModeSwitchesTheLogicOperation) {
  // Rubber bands and highlights are drawn in XOR; every other pen copies.
  struct Case {
    TPenMode Mode;
    bool Logic;
    GLint Operation;
  } cases[] = {{pmXor, true, GL_XOR}, {pmCopy, false, GL_COPY}, {pmNotXor, true, GL_XOR}, {pmNotCopy, false, GL_COPY}};
  for (const Case& c : cases) {
    TListDataVisual::SetglPenMode(c.Mode);
    GLint operation = 0;
    glGetIntegerv(GL_LOGIC_OP_MODE, &operation);
    EXPECT_EQ(bool(glIsEnabled(GL_COLOR_LOGIC_OP)), c.Logic) << int(c.Mode);
    EXPECT_EQ(operation, c.Operation) << int(c.Mode);
  }
}
