// Layers and their z-order, screen rectangles, translucent panels and margins.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include "core/Stream.h"
#include "exchange/DXF.h"
#include "exchange/IDXFExport.h"
#include "render/GLLayer.h"
#include "render/GLMargins.h"
#include "render/GLRect.h"
#include "render/GLVesk.h"
#include "tests/render/GLTestFixture.h"

namespace {
// A drawable that records its draws; it may also stand for another object.
class TFakeRender : public IRender, public IRenderIndex {
 public:
  TFakeRender(char AName, std::string* ALog) : Name(AName), Log(ALog) {}
  // The layer tests look items up by a pointer that may be the drawable itself or the object it
  // stands for, so both match. Represents is tested for null first; otherwise a null Data would
  // match a drawable that stands for nothing.
  bool HasRenderData(const IRender* Data) const override {
    return SameRenderObject(Data, this) || (Represents && Data == Represents);
  }
  void Render(const TGLUniforms&) override { *Log += Name; }
  bool GetVisible() const override { return true; }
  void SetVisible(bool) override {}
  void SetRenderIndex(int Value) override { RenderIndex = Value; }

  char Name;
  std::string* Log;
  const IRender* Represents = nullptr;
  // Stays -1 until a layer passes an index on, so a test can tell an item that was told from one
  // that was not.
  int RenderIndex = -1;
};

// A layer holding A, B and C in that order, back to front. Log is declared before the drawables
// because each keeps a pointer to it; being destroyed last, it outlives them. A copy would leave
// its drawables writing to the first object's Log.
struct TFakeLayer {
  std::string Log;
  std::shared_ptr<TFakeRender> A = std::make_shared<TFakeRender>('A', &Log);
  std::shared_ptr<TFakeRender> B = std::make_shared<TFakeRender>('B', &Log);
  std::shared_ptr<TFakeRender> C = std::make_shared<TFakeRender>('C', &Log);
  TGLLayer Layer;

  TFakeLayer() {
    Layer.Add(A);
    Layer.Add(B);
    Layer.Add(C);
  }
  // Draws the layer and returns the names in the order drawn, so the last letter is the item in
  // front. The log is cleared first, or a second call would return both runs joined.
  std::string Order() {
    Log.clear();
    Layer.Render(true, {});
    return Log;
  }
};
}  // namespace

TEST(GLLayer, ZOrderOperationsMoveOnlyItemsThatCanMove) {
  using TOperation = void (TGLLayer::*)(const IRender*);
  // Each case starts from ABC. BringForward on A swaps it with its neighbour and gives BAC, while
  // BringToFront carries it to the end and gives BCA. An item already at the end it is sent
  // towards leaves ABC as it was.
  struct Case {
    TOperation Operation;
    char Item;
    const char* Order;
  } cases[] = {
      {&TGLLayer::BringForward, 'A', "BAC"}, {&TGLLayer::BringToFront, 'A', "BCA"},
      {&TGLLayer::SendBackwards, 'C', "ACB"}, {&TGLLayer::SendToBack, 'C', "CAB"},
      {&TGLLayer::BringForward, 'C', "ABC"},  {&TGLLayer::BringToFront, 'C', "ABC"},
      {&TGLLayer::SendToBack, 'A', "ABC"},    {&TGLLayer::SendBackwards, 'A', "ABC"},
      {&TGLLayer::BringToFront, 'B', "ACB"},  {&TGLLayer::SendToBack, 'B', "BAC"},
  };
  for (const Case& c : cases) {
    // A fresh layer for each case, since the expected orders all count from ABC.
    TFakeLayer f;
    const IRender* item = c.Item == 'A' ? f.A.get() : (c.Item == 'B' ? f.B.get() : f.C.get());
    (f.Layer.*c.Operation)(item);
    EXPECT_EQ(f.Order(), c.Order) << c.Item << " -> " << c.Order;
  }
  // An item the layer does not hold moves nothing.
  TFakeLayer f;
  std::string elsewhere;
  TFakeRender stranger('X', &elsewhere);
  f.Layer.BringToFront(&stranger);
  f.Layer.SendToBack(&stranger);
  EXPECT_EQ(f.Order(), "ABC");
  EXPECT_EQ(f.Layer.GetIndexRender(&stranger), -1);
  EXPECT_FALSE(f.Layer.HasDataList(&stranger));
}

TEST(GLLayer, ItemsAreFoundByWhatTheyRepresentButRemovedOnlyAsThemselves) {
  TFakeLayer f;
  std::string elsewhere;
  TFakeRender data('D', &elsewhere);
  // B now answers for data in HasRenderData, so a lookup by data finds B at index 1 and moving
  // data moves B.
  f.B->Represents = &data;
  EXPECT_EQ(f.Layer.GetIndexRender(&data), 1);
  f.Layer.BringToFront(&data);
  EXPECT_EQ(f.Order(), "ACB");
  EXPECT_FALSE(f.Layer.RemoveGraphData(&data));  // B stands for it but is another object
  EXPECT_EQ(f.Layer.Count(), 3);

  // The layer now holds A, C, B, A. One removal must take out both entries for A: the order
  // becomes CB, and a use count of 1 shows that only the fixture still owns A.
  f.Layer.Add(f.A);  // held twice
  EXPECT_TRUE(f.Layer.RemoveGraphData(f.A.get()));
  EXPECT_EQ(f.Order(), "CB");
  EXPECT_EQ(f.A.use_count(), 1);

  // A has left the layer by now, so it keeps its -1 while B is told 4.
  f.Layer.SetRenderIndex(4);
  EXPECT_EQ(f.B->RenderIndex, 4);
  EXPECT_EQ(f.A->RenderIndex, -1);
  f.Layer.RemoveAll();
  EXPECT_EQ(f.Layer.Count(), 0);
  EXPECT_EQ(f.B.use_count(), 1);
}

namespace {
// A drawable that writes itself to DXF.
class TFakeExport : public TFakeRender, public IDXFExport {
 public:
  using TFakeRender::TFakeRender;
  void ExportDXF(TDXF& DXF) override {
    *Log += Name;
    Target = &DXF;
  }
  TDXF* Target = nullptr;
};
}  // namespace

TEST(GLLayer, ItemsThatCanExportWriteThemselvesToDXFInOrder) {
  std::string log;
  TGLLayer layer;
  auto first = std::make_shared<TFakeExport>('1', &log);
  auto second = std::make_shared<TFakeExport>('2', &log);
  // Added before first, so the log "21" follows the layer's order and not the names. The plain
  // drawable between them would leave a '-' if it were drawn during the export.
  layer.Add(second);
  layer.Add(std::make_shared<TFakeRender>('-', &log));  // draws, cannot export
  layer.Add(first);
  TDXF dxf;
  layer.ExportDXF(dxf);
  EXPECT_EQ(log, "21");
  EXPECT_EQ(first->Target, &dxf);
}

TEST(GLMargins, ArithmeticOnTheFourMargins) {
  // The first two values are the horizontal margins and the last two the vertical ones: width 1 +
  // 2 = 3, height 3 + 4 = 7. Adding a point changes just the first and the fourth value, while
  // multiplying by one scales each pair by its own coordinate.
  TGLMargins m = TGLMargins::Create(1, 2, 3, 4);
  EXPECT_EQ(m.GLWidth(), 3);
  EXPECT_EQ(m.GLHeight(), 7);
  const TGLMargins moved = m + TPointF{10, 20};
  EXPECT_EQ(moved, TGLMargins::Create(11, 2, 3, 24));
  EXPECT_EQ(m + m, TGLMargins::Create(2, 4, 6, 8));
  EXPECT_EQ((TPointF{2, 3} * m), TGLMargins::Create(2, 4, 9, 12));
  // From here on m itself changes. The merge keeps the larger value in each place: (1, 2, 3, 4)
  // with (5, 0, 9, 1) gives (5, 2, 9, 4), which the two scalings then start from.
  m.MergeGreater(TGLMargins::Create(5, 0, 9, 1));
  EXPECT_EQ(m, TGLMargins::Create(5, 2, 9, 4));
  m.ScaleX(2);
  m.ScaleY(0.5f);
  EXPECT_EQ(m, TGLMargins::Create(10, 4, 4.5f, 2));
}

namespace {
class GLRectTest : public TGLTest {
 protected:
  // A panel of a colour over part of the clip square, with no transparency.
  std::shared_ptr<TGLClearArea> Panel(uint8_t Red, uint8_t Green, uint8_t Blue, TRectF Rect) {
    auto panel = std::make_shared<TGLClearArea>(0);
    panel->Colour = static_cast<int32_t>(TColorVesk::Create(Red, Green, Blue).IntColor);
    panel->Transparency = 0;
    panel->SetRect(Rect);
    return panel;
  }
};

// Reads back four corners of three floats, 12 x 4 = 48 bytes. It needs a current GL context and
// leaves no array buffer bound.
std::vector<float> StoredVertices(unsigned Buffer) {
  std::vector<float> vertices(12);
  glBindBuffer(GL_ARRAY_BUFFER, Buffer);
  glGetBufferSubData(GL_ARRAY_BUFFER, 0, 48, vertices.data());
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return vertices;
}
}  // namespace

TEST_F(GLRectTest, LayerDrawsOverlappingPanelsInZOrder) {
  // All three panels cover the centre, so without a depth test the one drawn last decides the
  // pixel there.
  glDisable(GL_DEPTH_TEST);
  TGLLayer layer;
  const auto red = Panel(255, 0, 0, {-0.8f, 0.8f, 0.2f, -0.8f});
  const auto green = Panel(0, 255, 0, {-0.5f, 0.6f, 0.5f, -0.6f});
  const auto blue = Panel(0, 0, 255, {-0.2f, 0.8f, 0.8f, -0.8f});
  layer.Add(red);
  layer.Add(green);
  layer.Add(blue);
  auto front = [&] {
    Clear();
    layer.Render(false, {});
    return RGB(Width / 2, Height / 2);
  };
  EXPECT_EQ(front(), 0x0000FFu);
  SaveImage(QStringLiteral("layer-blue-front"));
  layer.SendToBack(blue.get());  // blue, red, green
  EXPECT_EQ(front(), 0x00FF00u);
  layer.SendBackwards(green.get());  // blue, green, red
  EXPECT_EQ(front(), 0xFF0000u);
  layer.BringForward(blue.get());  // green, blue, red
  EXPECT_EQ(front(), 0xFF0000u);
  layer.BringToFront(green.get());  // blue, red, green
  EXPECT_EQ(front(), 0x00FF00u);
  SaveImage(QStringLiteral("layer-green-front"));
  EXPECT_TRUE(layer.RemoveGraphData(green.get()));
  EXPECT_EQ(front(), 0xFF0000u);
  // Where only blue lies, blue shows whatever the order.
  EXPECT_EQ(RGB(Width * 85 / 100, Height / 2), 0x0000FFu);
}

TEST_F(GLRectTest, TranslucentPanelBlendsOverWhatIsDrawn) {
  Clear(1, 1, 1);
  TGLClearArea panel(-1);
  EXPECT_EQ(panel.Colour & 0xFFFFFF, 0x262626);
  EXPECT_FLOAT_EQ(panel.Transparency, 0.25f);
  panel.SetRect({-1, 0.5f, 0, -0.5f});  // left half, middle band
  panel.Render({});
  SaveImage(QStringLiteral("translucent-panel"));
  // 0.75 x 38 + 0.25 x 255 = 92.25
  EXPECT_EQ(RGB(Width / 4, Height / 2), 0x5C5C5Cu);
  EXPECT_EQ(RGB(Width * 3 / 4, Height / 2), 0xFFFFFFu);
  EXPECT_EQ(RGB(Width / 4, 5), 0xFFFFFFu);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));

  // A hidden panel draws nothing and still leaves blending off.
  panel.SetVisible(false);
  panel.SetRect({-1, 1, 1, -1});
  // Blending is switched on by hand so that the last check proves Render turns it off even when it
  // draws nothing. The wider rectangle would cover the right-hand pixel if it were drawn.
  glEnable(GL_BLEND);
  panel.Render({});
  EXPECT_EQ(RGB(Width * 3 / 4, Height / 2), 0xFFFFFFu);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(GLRectTest, RectangleBufferHoldsItsCornersAtItsDepth) {
  TGLRect rect(-1);
  // Corners run upper left, lower left, lower right, upper right, each as x, y, z; the z of -1 is
  // the constructor's argument.
  EXPECT_EQ(StoredVertices(rect.VBO), (std::vector<float>{-1, 1, -1, -1, -1, -1, 1, -1, -1, 1, 1, -1}));
  rect.SetZ(0.5f);
  EXPECT_EQ(StoredVertices(rect.VBO)[2], -1);  // the depth waits for the next rectangle
  rect.SetRect({1, 4, 3, 2});
  EXPECT_EQ(StoredVertices(rect.VBO), (std::vector<float>{1, 4, 0.5f, 1, 2, 0.5f, 3, 2, 0.5f, 3, 4, 0.5f}));
  // A rectangle without a shader binds nothing.
  EXPECT_LT(rect.glBindPosition(), 0);
}

TEST_F(GLRectTest, PanelSettingsAreStoredAndAShortStreamKeepsTheRest) {
  TGLClearArea written(0);
  written.Colour = 0x00102030;
  written.Transparency = 0.6f;
  TMemoryStream stream;
  written.StreamData(rwWrite, TFileVersion::Create(), stream);
  EXPECT_EQ(stream.Size(), 8);

  TGLClearArea read(0);
  // Writing left the position at the end, so reading has to start by going back.
  stream.SetPosition(0);
  read.StreamData(rwRead, TFileVersion::Create(), stream);
  EXPECT_EQ(read.Colour, 0x00102030);
  EXPECT_FLOAT_EQ(read.Transparency, 0.6f);

  TGLClearArea partial(0);
  // Cuts the block to its first four bytes, the colour. The transparency is then missing and keeps
  // the 0.25 a new panel starts with.
  stream.SetSize(4);
  stream.SetPosition(0);
  partial.StreamData(rwRead, TFileVersion::Create(), stream);
  EXPECT_EQ(partial.Colour, 0x00102030);
  EXPECT_FLOAT_EQ(partial.Transparency, 0.25f);
}

TEST_F(GLRectTest, PenModeSwitchesLogicOperations) {
  // The modes alternate so that each copy mode follows an XOR mode and has to undo it; GL_COPY is
  // also GL's initial value and would prove little on its own.
  struct Case {
    TPenMode Mode;
    bool LogicOp;
  } cases[] = {{pmXor, true}, {pmCopy, false}, {pmNotXor, true}, {pmNotCopy, false}};
  for (const Case& c : cases) {
    glSetPenMode(c.Mode);
    EXPECT_EQ(bool(glIsEnabled(GL_COLOR_LOGIC_OP)), c.LogicOp) << int(c.Mode);
    GLint op = 0;
    glGetIntegerv(GL_LOGIC_OP_MODE, &op);
    EXPECT_EQ(op, c.LogicOp ? GL_XOR : GL_COPY) << int(c.Mode);
  }
  // Red is in the lowest byte: 0x99 is red, 0x66 green and 0x33 blue.
  glColour(0x00336699);
  GLfloat colour[4] = {};
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[0], 0x99 / 255.0f);
  EXPECT_FLOAT_EQ(colour[2], 0x33 / 255.0f);
}
