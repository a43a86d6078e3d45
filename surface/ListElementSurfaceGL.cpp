// The GL side of the triangle list: two surface buffers over the node list's
// vertex buffers (the shown value set, the elevations), filled shaded
// triangles, their borders and the contour lines.
#include <GL/gl.h>
#include <malloc.h>

#include <cmath>

#include "core/IntervalShading.h"
#include "core/Parallel.h"
#include "core/Platform.h"
#include "render/IShaderManager.h"
#include "surface/GLSurfaceChanges.h"
#include "surface/ListElementSurface.h"
#include "surface/SurfaceVirtual.h"

namespace ListElementSurfaceGL {

constexpr TColor NoShadingColour = 0x808080;

// The pair handed to a surface buffer: major lines first.
std::array<std::vector<float>, 2> MajorFirst(std::vector<std::vector<float>> MinorMajor) {
  MinorMajor.resize(2);
  return {std::move(MinorMajor[1]), std::move(MinorMajor[0])};
}

// The shown set's normals and colours as each node gives them
// (TNode3D::glGetNormalColours: its triangles' normals summed in its own
// order), but each triangle's normal worked out once rather than once for
// every corner. A triangle found at its index in the list takes the one
// worked out; any other is asked, so the sums are the same to the bit.
// Made as the buffer holds them.
std::vector<TGLNormalColour> NormalColours(TListElementSurface& Elements, TListNode3D& Nodes, int ValIndex) {
  const int count = Elements.Count();
  std::vector<TVector3> normals(static_cast<std::size_t>(count));
  ParallelForChunks(0, count, [&](int64_t Begin, int64_t End) {
    for (int64_t i = Begin; i < End; ++i)
      normals[static_cast<std::size_t>(i)] =
          static_cast<const TNodeContainer*>(Elements.GetElement(static_cast<int>(i)))->Normal(ValIndex);
  });
  const TIntervalShading* shading = Nodes.GetIntervalData(ValIndex);
  std::vector<TGLNormalColour> result(static_cast<std::size_t>(Nodes.Count()));
  ParallelForChunks(0, Nodes.Count(), [&](int64_t Begin, int64_t End) {
    for (int64_t i = Begin; i < End; ++i) {
      const TNode3D* node = Nodes.GetNode(static_cast<int>(i));
      TVector3 normal{0, 0, 1};
      if (!node->Elements.empty()) {
        TVector3 sum;
        for (const TNodeContainer* element : node->Elements) {
          if (!element) continue;
          const int k = element->DataIndex();
          const bool listed = k >= 0 && k < count && Elements.GetElement(k) == element;
          sum = sum + (listed ? normals[static_cast<std::size_t>(k)] : element->Normal(ValIndex));
        }
        normal = sum.Normalise();
      }
      const TColorVesk colour = TColorVesk::Create(node->ColourVertex(ValIndex, shading), 255);
      result[static_cast<std::size_t>(i)] =
          TGLNormalColour::Create(TNormalColour::Create(normal.ToCoOrd(), colour.Vector()));
    }
  });
  return result;
}

}  // namespace ListElementSurfaceGL

using namespace ListElementSurfaceGL;

void TListElementSurface::SetShader() {
  Shader = ShaderManager ? ShaderManager->GetShader(shElement) : nullptr;
  ShaderCoOrd = ShaderManager ? ShaderManager->GetShader(shVertexOffset) : nullptr;
}

void TListElementSurface::glBuffersCreate() {
  Buffers.clear();
  if (!FNodes) return;
  const int shown = ValueIndex();
  const int first = shown == -1 ? -2 : shown;
  const TGLBONodes* firstNodes = FNodes->GetBufferNode(first);
  const TGLBONodes* elevationNodes = FNodes->GetBufferNode(-1);
  if (!firstNodes || !elevationNodes) return;  // the node list draws nothing yet
  Buffers.push_back(std::make_unique<TGLBOSurface>(first, *firstNodes));
  Buffers.push_back(std::make_unique<TGLBOSurface>(-1, *elevationNodes));
}

void TListElementSurface::glBuffersDestroy() {
  Buffers.clear();
  TListElement::glBuffersDestroy();
}

TGLBOSurface* TListElementSurface::GetBuffer(int ValIndex) const {
  for (const auto& buffer : Buffers)
    if (buffer->ValueIndex == ValIndex) return buffer.get();
  return nullptr;
}

void TListElementSurface::glSetData() {
  TListElement::glSetData();
  // The buffers are the view's: filled on the UI thread, where its context
  // is current. A surface task's work (moved nodes, a merge) leaves them to
  // the task's last step, which sends them again.
  if (!GraphicsInitialised() || !Platform().IsUIThread()) return;
  for (const auto& buffer : Buffers) glSetDataValIndex(buffer->ValueIndex);
}

std::vector<uint32_t> TListElementSurface::GLNodeIndices() const {
  std::vector<uint32_t> indices(3 * static_cast<std::size_t>(Count()));
  if (!FNodes) return indices;
  // The nodes keep their list positions, as a read of the surface leaves
  // them: what finds a node's place by its position (the triangle mesh a
  // run builds) then need not look each one up.
  FNodes->SetDataPos();
  // Chunk by chunk, without a call through the loop's procedure for each
  // of a million triangles.
  ParallelForChunks(0, Count(), [&](int64_t Begin, int64_t End) {
    for (int64_t i = Begin; i < End; ++i) {
      const auto* element = static_cast<const TElement2D*>(Items(static_cast<int>(i)));
      uint32_t* corners = indices.data() + 3 * i;
      for (int c = 0; c < 3; ++c) corners[c] = static_cast<uint32_t>(element->Node(c)->DataIndex());
    }
  });
  return indices;
}

void TListElementSurface::glSetDataValIndex(int ValIndex) {
  if (ValIndex == -1 && FGLChanges && FGLChanges->Apply() >= 0) return;
  TGLBOSurface* buffer = GetBuffer(ValIndex);
  if (!buffer || !FNodes || ValIndex == -2) return;
  if (ValIndex == ValueIndex()) {
    glSetDataShown();
    return;
  }
  // Another value set: only its value triangles, over the nodes they use.
  TSurfaceVirtual subset;
  subset.AddValueElements(ValIndex, *this);
  subset.Elements().SetNodes(*FNodes);
  const std::vector<TNode3D*>& nodes = subset.GetNodes();
  std::vector<float> vertices(3 * nodes.size());
  std::vector<TNormalColour> colours(nodes.size());
  const TIntervalShading* shading = FNodes->GetIntervalData(ValIndex);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const TCoOrd p = nodes[i]->ValueCoOrd(ValIndex);
    vertices[3 * i] = static_cast<float>(p.x);
    vertices[3 * i + 1] = static_cast<float>(p.y);
    vertices[3 * i + 2] = static_cast<float>(p.z);
    colours[i] = nodes[i]->glGetNormalColours(ValIndex, shading);
  }
  FNodes->glSetVerticesValIndex(ValIndex, vertices);
  buffer->SetNBO(colours);
  buffer->SetEBO(subset.Elements().glGetNodeIndices());
  buffer->SetContours(MajorFirst(subset.Elements().glGetContourVBO(ValIndex, *ElementOptions()->ContourData)));
}

void TListElementSurface::glSetDataShown(const std::vector<uint32_t>* NodeIndices) {
  const int shown = ValueIndex();
  TGLBOSurface* buffer = GetBuffer(shown);
  if (!buffer || !FNodes || shown == -2) return;
  // One array at a time, each let go once sent: at survey scale the arrays
  // held together, not the buffers, set the memory's peak.
  FNodes->glSetVerticesValIndex(shown, FNodes->glGetCoOrds(shown));
  buffer->SetNBO(NormalColours(*this, *FNodes, shown));
  if (NodeIndices)
    buffer->SetEBO(*NodeIndices);
  else
    buffer->SetEBO(GLNodeIndices());
  // The contour lines sent from the blocks they were cut in, not joined
  // first.
  std::vector<TContourBlock> blocks = glGetContourBlocks(shown);
  std::vector<std::vector<float>*> major, minor;
  major.reserve(blocks.size());
  minor.reserve(blocks.size());
  for (TContourBlock& block : blocks) {
    major.push_back(&block.Major);
    minor.push_back(&block.Minor);
  }
  buffer->MajorContours->SetVBOPieces(major);
  buffer->MinorContours->SetVBOPieces(minor);
  // The blocks were cut on the pool's threads, in those threads' heaps,
  // which keep what is freed in them: their pages go back to the system
  // now (at 10^6 nodes some 15 MiB the drawing would otherwise hold).
  malloc_trim(0);
}

void TListElementSurface::GenerateValueContours(TGLBOSurface& Buffer) {
  TSurfaceVirtual subset;
  subset.AddValueElements(Buffer.ValueIndex, *this);
  subset.Elements().SetNodes(*FNodes);
  Buffer.SetContours(MajorFirst(subset.Elements().glGetContourVBO(Buffer.ValueIndex, *ElementOptions()->ContourData)));
}

void TListElementSurface::GenerateValueContours(TGLBOSurface& Buffer, std::span<const int32_t> Triangles) {
  TListSurfaceElement triangles;
  triangles.Items.reserve(Triangles.size());
  for (const int32_t t : Triangles) triangles.Items.push_back(GetElement(t));
  Buffer.SetContours(MajorFirst(triangles.glGetContourVBO(Buffer.ValueIndex, *ElementOptions()->ContourData)));
}

void TListElementSurface::GenerateContours() {
  for (const auto& buffer : Buffers) {
    if (buffer->ValueIndex == -2) continue;
    if (buffer->ValueIndex == ValueIndex())
      buffer->SetContours(MajorFirst(glGetContourVBO(buffer->ValueIndex)));
    else
      GenerateValueContours(*buffer);
  }
}

float TListElementSurface::GetOpacity(int AValueIndex) {
  return AValueIndex == -1 ? 1 - ElementOptions()->Transparency / 100 : 1;
}

void TListElementSurface::SetValueIndex(int Value) {
  ElementOptions()->SetValueIndex(Value);
  if (Buffers.empty()) return;
  Buffers[0]->ValueIndex = Value == -1 ? -100 : Value;
  if (Value == -1) {
    // Nothing of the value set stays on screen.
    Buffers[0]->SetEBO({});
    Buffers[0]->SetContours({});
  } else if (const TGLBONodes* nodes = FNodes ? FNodes->GetBufferNode(Value) : nullptr) {
    Buffers[0] = std::make_unique<TGLBOSurface>(Value, *nodes);
  }
  glSetData();
}

void TListElementSurface::SetPolygonOffset() { glPolygonOffset(1, 1); }

void TListElementSurface::Render(const TGLUniforms& Uniforms) {
  if (!GetVisible() || !Shader || !ShaderCoOrd) return;
  // Uniforms go to the program in use.
  Shader->Use();
  Shader->SetUniforms(Uniforms);
  ShaderCoOrd->Use();
  ShaderCoOrd->SetUniforms(Uniforms);
  for (const auto& buffer : Buffers) {
    if (buffer->ValueIndex == -2 || buffer->EBOCount == 0) continue;
    RenderFill(*buffer);
    RenderBorder(*buffer);
    RenderContours(*buffer);
  }
}

void TListElementSurface::RenderBuffer(TGLBOSurface& Buffer) {
  RenderFill(Buffer);
  RenderBorder(Buffer);
}

void TListElementSurface::RenderFill(TGLBOSurface& Buffer) {
  if (!ElementOptions()->RenderFill(ValueIndex())) return;
  Buffer.SetShader(Shader);
  try {
    Shader->SetOpacity(GetOpacity(Buffer.ValueIndex));
    Buffer.RenderFill();
  } catch (...) {
    Buffer.SetShader(nullptr);
    throw;
  }
  Buffer.SetShader(nullptr);
}

void TListElementSurface::RenderBorder(TGLBOSurface& Buffer) {
  if (!ElementOptions()->Options.Contains(epElement)) return;
  Buffer.SetShader(ShaderCoOrd);
  try {
    ShaderCoOrd->SetPen(ElementOptions()->Pen);
    Buffer.RenderBorder();
  } catch (...) {
    Buffer.SetShader(nullptr);
    throw;
  }
  Buffer.SetShader(nullptr);
}

void TListElementSurface::RenderContours(TGLBOSurface& Buffer) {
  if (!ElementOptions()->RenderContours(Buffer.ValueIndex)) return;
  ShaderCoOrd->Use();
  for (auto [lines, pen] : {std::pair{Buffer.MinorContours.get(), &ElementOptions()->PenContourMinor()},
                            std::pair{Buffer.MajorContours.get(), &ElementOptions()->PenContourMajor()}}) {
    if (lines->VBOCount == 0) continue;
    lines->SetShader(ShaderCoOrd);
    try {
      ShaderCoOrd->SetPen(*pen);
      lines->RenderLines();
    } catch (...) {
      lines->SetShader(nullptr);
      throw;
    }
    lines->SetShader(nullptr);
  }
}

void TListElementSurface::AutoShade() {
  if (!FNodes) return;
  try {
    const TShadingColours& colours = DefaultShadingColours();
    ElementOptions()->SetShading(FNodes->ShadingElevations(), ShadingColourArray(colours));
  } catch (...) {
    FNodes->glSetData();
    glSetData();
    throw;
  }
  FNodes->glSetData();
  glSetData();
}

TColor TListElementSurface::GetNodeColour(const TNode3D& Node, const std::vector<const TIntervalShading*>& Shadings) {
  if (Shadings.empty()) return NoShadingColour;
  const TIntervalShading* first = Shadings.front();
  const TIntervalShading* last = Shadings.back();
  const double v = Node.GetValue(ValueIndex());
  const double z = Node.CoOrd.z;
  switch (static_cast<int>(last->Option)) {
    case 0:
      return last->InterpolateColour(z);
    case 1:
      return last->InterpolateColour(z - v);
    case 2:
      return std::fabs(z - v) <= 0.005 ? first->InterpolateColour(z) : last->InterpolateColour(z - v);
    default:
      return NoShadingColour;
  }
}
