// The GL side of the node list: its point buffers and their drawing.
#include <GL/gl.h>
#include <GL/glext.h>

#include "core/Parallel.h"
#include "core/Platform.h"
#include "geometry/ListNode.h"
#include "render/IShader.h"

void TListNode::glBuffersCreate() {
  glBuffersDestroy();
  const int shown = ValueIndex();
  BufferVBO.push_back(std::make_unique<TGLBONodes>(shown == -1 ? -2 : shown));
  BufferVBO.push_back(std::make_unique<TGLBONodes>(-1));
  VBOID = std::make_unique<TGLBO>();
  VBOID->SetVisible(FIDVisible);
  VBOActive = std::make_unique<TGLBO>();
}

void TListNode::glBuffersDestroy() {
  VBOID.reset();
  VBOActive.reset();
  BufferVBO.clear();
}

void TListNode::SetBufferValueIndex(int AValIndex) {
  if (AValIndex == -1) {
    for (auto i = static_cast<ptrdiff_t>(BufferVBO.size()) - 1; i >= 0; --i)
      if (BufferVBO[static_cast<size_t>(i)]->ValueIndex != -1) BufferVBO.erase(BufferVBO.begin() + i);
    return;
  }
  if (BufferVBO.size() == 1) {
    BufferVBO.insert(BufferVBO.begin(), std::make_unique<TGLBONodes>(AValIndex));
    return;
  }
  if (!BufferVBO.empty()) BufferVBO.front()->ValueIndex = AValIndex;
}

void TListNode::glSetData() {
  TListDataVisualEdit::glSetData();
  // The buffers are the view's, filled on the UI thread where its context is
  // current: an undo of work a task ran (a paste or an import taken back)
  // leaves them to the task's last step, which sends them again.
  if (!GraphicsInitialised() || !Platform().IsUIThread()) return;
  glSetVertices(nullptr);
  glVBOIDSetData();
}

void TListNode::glSetVertices(const TVertexProc& VertexProc) {
  for (const auto& buffer : BufferVBO) {
    if (buffer->ValueIndex == -2) continue;
    std::vector<float> coOrds = glGetCoOrds(buffer->ValueIndex);
    if (buffer->ValueIndex == -1 && VertexProc) coOrds = VertexProc(coOrds);
    buffer->SetVBO(coOrds);
  }
  glSetActive();
}

void TListNode::glSetVerticesValIndex(int ValIndex, const std::vector<float>& CoOrds) {
  if (TGLBONodes* buffer = GetBufferNode(ValIndex)) buffer->SetVBO(CoOrds);
}

void TListNode::glVBOIDSetData() {
  if (VBOID) VBOID->SetVBO(VerticesID());
}

void TListNode::glSetActive() {
  if (VBOActive) VBOActive->SetVBO(VerticesActive());
}

void TListNode::SetActiveIndex(int Value) {
  TListDataVisualEdit::SetActiveIndex(Value);
  if (VBOActive) glSetActive();
}

void TListNode::SetActive(IData* Data) {
  if (GetActiveData() != Data) glSetActive();
}

bool TListNode::GetIDVisible() const { return VBOID ? VBOID->GetVisible() : FIDVisible; }

void TListNode::SetIDVisible(bool Value) {
  FIDVisible = Value;
  if (VBOID) VBOID->SetVisible(Value);
}

void TListNode::glIntialiseVBO(int AttributePos, unsigned VBO) {
  glBindBuffer(GL_ARRAY_BUFFER, VBO);
  glVertexAttribPointer(static_cast<GLuint>(AttributePos), 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  glEnableVertexAttribArray(static_cast<GLuint>(AttributePos));
}

void TListNode::glAddClick(const TCoOrd& CoOrd) {
  TListDataVisualEdit::glAddClick(CoOrd);
  const TRenderOptionsNode* options = NodePaintOptions();
  const TColorVesk colour = TColorVesk::Create(options ? options->Pen.Color : clBlack, 255);
  glDrawBuffer(GL_FRONT);
  bool begun = false;
  try {
    glPointSize(static_cast<GLfloat>(options ? options->Size : 1));
    glColor4ub(colour.GetRed(), colour.GetGreen(), colour.GetBlue(), 255);
    glBegin(GL_POINTS);
    begun = true;
    glVertex3d(CoOrd.x, CoOrd.y, CoOrd.z);
  } catch (...) {
    if (begun) glEnd();
    glFlush();
    glDrawBuffer(GL_BACK);
    throw;
  }
  glEnd();
  glFlush();
  glDrawBuffer(GL_BACK);
}

void TListNode::RenderVertices(TGLBONodes& Buffer) { Buffer.RenderPoints(); }

void TListNode::Render(const TGLUniforms& Uniforms) {
  if (!Shader) return;
  TRenderOptionsNode* options = NodePaintOptions();
  Shader->Use();
  Shader->SetUniforms(Uniforms);
  const int position = Shader->GetPositionAttribute();
  if (options) {
    Shader->SetPointSize(options->Size);
    Shader->SetPen(options->Pen);
  }
  glAttributePosition = position;
  if (position < 0) return;
  // Each buffer is released after its draw, also when the draw fails.
  const auto draw = [position](TGLBO& Buffer, auto&& Drawing) {
    Buffer.BindVBO(position);
    try {
      Drawing();
    } catch (...) {
      TGLBO::ClearVBO(position);
      throw;
    }
    TGLBO::ClearVBO(position);
  };
  // Drawn from the buffers alone, never the list: a surface task may change
  // the list while the view paints, and the buffers hold what was last sent.
  if (Visible())
    for (const auto& buffer : BufferVBO)
      if (buffer->ValueIndex != -2 && buffer->VBOCount > 0) draw(*buffer, [&] { RenderVertices(*buffer); });
  if (Visible() && Focused() && VBOActive && VBOActive->VBOCount > 0) {
    // The active node is drawn over everything; the depth test is put back
    // as it was, so the drawables after this list still hide each other.
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    Shader->SetPointSize(10);
    glDisable(GL_DEPTH_TEST);
    Shader->SetColour(0x0000FF);
    draw(*VBOActive, [&] { VBOActive->RenderPoints(); });
    if (depthTest) glEnable(GL_DEPTH_TEST);
  }
  if (VBOID && VBOID->GetVisible() && VBOID->VBOCount > 0) {
    if (options) Shader->SetPointSize(options->Size);
    Shader->SetColour(0x00FFFF);
    draw(*VBOID, [&] { VBOID->RenderPoints(); });
  }
}
