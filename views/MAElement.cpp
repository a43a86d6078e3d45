/*
 * Turns presses and moves of the pointer into edits of a surface's triangles, and draws a
 * highlight of what is being edited. A pixel becomes a world point through the WorldCoOrd
 * callback, the triangle list finds the triangle there, and the tool keeps its pick between calls.
 * Moves load that pick into the vertex buffer and set Initialised, which Render requires before it
 * draws; presses change the list, hand an undo item to UndoRedo when there is one, and have the
 * list load its own buffers again. Picks are raw pointers into the model, so they are dropped or
 * replaced once an edit has used them.
 */
#include "views/MAElement.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "core/Object.h"
#include "geometry/Edge.h"
#include "render/GLRender.h"
#include "render/IShader.h"
#include "render/IShaderManager.h"
#include "surface/ElementSurface.h"
#include "surface/ListEdge2D.h"
#include "surface/ListElementSurface.h"

// ---------------------------------------------------------------------------
// The buffer

TglMouseRender::TglMouseRender(TShiftState AShift, TMouseActionType AActionType) : TMAMouse(AShift, AActionType) {
  // The descendants' shaders are all the manager's: one call here serves
  // them (C++ would not reach an override from this constructor).
  TglMouseRender::CreateBuffer();
}

// Qualified because a destructor no longer reaches a descendant's override; a descendant with more
// to release must do so in its own destructor.
TglMouseRender::~TglMouseRender() { TglMouseRender::DeleteBuffer(); }

// Overwrites VBO without looking at it, so a buffer already held has to go through DeleteBuffer
// first or its name is lost.
void TglMouseRender::CreateBuffer() {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  VBO = buffer;
}

void TglMouseRender::DeleteBuffer() {
  // GL never hands out 0 as a buffer name, so 0 stands for "none" and a second call does nothing.
  if (VBO == 0) return;
  const GLuint buffer = VBO;
  glDeleteBuffers(1, &buffer);
  VBO = 0;
}

// The stride of 12 is 3 floats of 4 bytes. On success the buffer stays bound and the attribute
// enabled: the caller has to undo both, as Render does.
int TglMouseRender::glGetVertexAttribute() {
  const int location = Shader ? Shader->GetPositionAttribute() : -1;
  if (location < 0) return location;
  glBindBuffer(GL_ARRAY_BUFFER, VBO);
  glVertexAttribPointer(static_cast<GLuint>(location), 3, GL_FLOAT, GL_FALSE, 12, nullptr);
  glEnableVertexAttribArray(static_cast<GLuint>(location));
  return location;
}

// Replaces the whole content, so the buffer holds just the last shape loaded: one triangle is 9
// floats, 36 bytes. The draw counts in the DrawHighlight methods must fit what was loaded here
// last.
void TglMouseRender::LoadVertices(const std::vector<float>& Vertices) {
  if (VBO == 0) return;
  glBindBuffer(GL_ARRAY_BUFFER, VBO);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(Vertices.size() * sizeof(float)), Vertices.data(),
               GL_DYNAMIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// ---------------------------------------------------------------------------
// The triangle tools

TMAElement::TMAElement(TShiftState AShift, TMouseActionType AActionType, TListElementSurface* AElements,
                       TUndoRedo* AUndoRedo, QAction* AAction)
    : TglMouseRender(AShift, AActionType), Elements(AElements), UndoRedo(AUndoRedo) {
  SetAction(AAction);
  TMAElement::InitialiseShader();
}

// Without a shader manager Shader stays nullptr; Render then returns at once, and the tool still
// edits but shows no highlight.
void TMAElement::InitialiseShader() { Shader = ShaderManager ? ShaderManager->GetShader(shVertex) : nullptr; }

TColor TMAElement::HighlightColour() const { return static_cast<TColor>(TColorVesk::Create(0.2f, 0.2f, 0.2f, 0.7f).IntColor); }

TCoOrd TMAElement::PointerCoOrd(TPoint Location) const {
  return WorldCoOrd ? WorldCoOrd(Location.X, Location.Y) : TCoOrd::Invalid();
}

// The test of Elements here is what lets the MouseDown and MouseMove methods use the list without
// testing it again.
TMouseActionStatus TMAElement::MouseAction(TMouseAction Action, TShiftState, TPoint Location, TPoint Size) {
  if (!Elements) return masWorking;
  switch (Action) {
    case maMouseDown: return MouseDown(Location, Size);
    case maMouseMove: return MouseMove(Location, Size);
    default: return masWorking;
  }
}

void TMAElement::Render(const TGLUniforms& Uniforms) {
  if (!Initialised || !Shader) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Declared outside the try and started at -1, so that the handler can tell whether an attribute
  // was enabled before the failure.
  int location = -1;
  try {
    location = glGetVertexAttribute();
    Shader->Use();
    Shader->SetUniformColour("glcolour", HighlightColour());
    Shader->SetUniforms(Uniforms);
    if (location >= 0) DrawHighlight();
  } catch (...) {
    // The same clean-up as on the normal way out. Left enabled, the attribute or the blending
    // would leak into whatever the view draws next.
    if (location >= 0) glDisableVertexAttribArray(static_cast<GLuint>(location));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisable(GL_BLEND);
    throw;
  }
  if (location >= 0) glDisableVertexAttribArray(static_cast<GLuint>(location));
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDisable(GL_BLEND);
}

// ---------------------------------------------------------------------------
// Delete

void TMAElementDelete::SetElement(TElementSurface* Element) {
  FElement = Element;
  FShowsDeleted = false;
  Initialised = Element != nullptr;
  // With no element the old vertices stay in the buffer; Initialised, now false, keeps them from
  // being drawn.
  if (Element) LoadVertices(Element->glGetCoOrds());
}

// Works from the list index, because both the undo item and the removal ask for one. A triangle
// the list does not know (index below 0) is left alone.
TMouseActionStatus TMAElementDelete::MouseDown(TPoint Location, TPoint) {
  TElementSurface* element = Elements->GetElementCoOrd(PointerCoOrd(Location));
  if (!element) return masWorking;
  const int index = Elements->GetIndex(element);
  if (index < 0) return masWorking;
  if (UndoRedo) {
    // The item is made while the index still names this triangle; after Delete the same index
    // would mean another triangle or none.
    UndoRedo->Add(Elements->GetUndo(UndoActionDelete, index, OnUndo));
    Elements->Delete(index);
  } else {
    Elements->DeleteIndexAndFree(index);
  }
  // The highlight stays where the triangle was; the triangle itself is not
  // looked at again.
  FElement = nullptr;
  // Needed for a pointer that moves off the model after the press: the element found and FElement
  // are then both nullptr and look unchanged, and this flag alone makes MouseMove clear the
  // highlight.
  FShowsDeleted = true;
  Elements->glSetData();
  return masWorkingRender;
}

// Reloads the buffer and asks for a redraw only when the triangle under the pointer changes, so
// moves inside one triangle cost no drawing.
TMouseActionStatus TMAElementDelete::MouseMove(TPoint Location, TPoint) {
  TElementSurface* element = Elements->GetElementCoOrd(PointerCoOrd(Location));
  if (element == FElement && !FShowsDeleted) return masWorking;
  SetElement(element);
  return masWorkingRender;
}

void TMAElementDelete::DrawHighlight() { glDrawArrays(GL_TRIANGLES, 0, 3); }

void TMAElementDelete::MouseCancel() {
  TMAElement::MouseCancel();
  SetElement(nullptr);
}

// ---------------------------------------------------------------------------
// Add

TMAElementAdd::TMAElementAdd(TShiftState AShift, TMouseActionType AActionType, TListNodeSurface* ANodes,
                             TListElementSurface* AElements, TUndoRedo* AUndoRedo, QAction* AAction)
    : TMAElement(AShift, AActionType, AElements, AUndoRedo, AAction), Nodes(ANodes) {}

TColor TMAElementAdd::HighlightColour() const { return static_cast<TColor>(TColorVesk::Create(1.0f, 0.5f, 0.0f, 0.7f).IntColor); }

QString TMAElementAdd::StatusText(TElementAddStatus Status) {
  switch (Status) {
    case easValid: return QStringLiteral("Valid Element");
    case easInValid: return QStringLiteral("Invalid Element");
    case easAddingElement: return QStringLiteral("Adding Element");
    case easNone: break;
  }
  return QString();
}

// The status is stored before the callback runs, so a callback that reads Status() gets the new
// value.
void TMAElementAdd::SetStatus(TElementAddStatus Value) {
  FStatus = Value;
  if (StatusUpdate) StatusUpdate(StatusText(Value));
}

// The boundary list is made on first need. A node exactly on the boundary passes too, since
// anything but ieIn is accepted; new triangles have to be able to join the existing edge.
bool TMAElementAdd::OnOrOutside(const TNode3D* Node) {
  if (!Elements->BoundaryEdgeList) Elements->GenerateBoundary();
  return Elements->BoundaryEdgeList->PointInArea(Node->CoOrd) != ieIn;
}

TMouseActionStatus TMAElementAdd::MouseDown(TPoint Location, TPoint) {
  // Hides the highlight until the next move reloads the buffer. A press can raise TriNodes from 1
  // to 2 while the buffer still holds 2 vertices, and DrawHighlight would then ask for 3.
  Initialised = false;
  const TCoOrd p = PointerCoOrd(Location);
  if (!p.Valid()) return masWorking;
  // The number of nodes picked is the tool's whole state. A first press that finds an open edge
  // stores two nodes at once, so the next press goes straight to the third node; starting from a
  // free node takes three presses.
  switch (TriNodes.size()) {
    case 0: BeginElement(p); break;
    case 1: AddSecondNode(p); break;
    default: AddThirdNode(p); break;
  }
  return masWorking;
}

void TMAElementAdd::BeginElement(const TCoOrd& CoOrd) {
  Element = Elements->GetElementCoOrd(CoOrd);
  if (Element) {
    // The new triangle goes on the other side of the open edge: its nodes
    // are taken the other way round.
    const std::vector<TNode3D*> edge = Element->GetClosestOpenEdge(CoOrd);
    // For an edge returned as A, B this stores B, A: two neighbours with the same winding run
    // along their common edge in opposite directions. A triangle without an open edge leaves
    // TriNodes empty, and the next press begins again.
    if (edge.size() == 2) TriNodes = {edge[1], edge[0]};
  } else if (TNode3D* node = Nodes ? Nodes->ClosestNode(CoOrd) : nullptr; node && OnOrOutside(node)) {
    TriNodes = {node};
  }
  SetStatus(easAddingElement);
}

// A press that finds no node, the first node again or one inside the boundary changes nothing, so
// the user can simply press again.
void TMAElementAdd::AddSecondNode(const TCoOrd& CoOrd) {
  TNode3D* node = Nodes ? Nodes->ClosestNode(CoOrd) : nullptr;
  if (node && node != TriNodes.front() && OnOrOutside(node)) TriNodes.push_back(node);
}

// Tests the two edges the third node brings, in the triangle's own direction: from the second node
// to the new one, and from the new one back to the first. Both must be accepted by the boundary.
bool TMAElementAdd::ValidThirdNode(TNode3D* Node) {
  if (!Elements->BoundaryEdgeList) Elements->GenerateBoundary();
  const TTwoDEdgeList& boundary = *Elements->BoundaryEdgeList;
  const TCoOrd second[2] = {TriNodes[1]->CoOrd, Node->CoOrd};
  const TCoOrd closing[2] = {Node->CoOrd, TriNodes[0]->CoOrd};
  return boundary.ValidElementEdge(second) && boundary.ValidElementEdge(closing);
}

void TMAElementAdd::AddThirdNode(const TCoOrd& CoOrd) {
  TNode3D* node = Nodes ? Nodes->ClosestNode(CoOrd) : nullptr;
  if (!node || node == TriNodes[0] || node == TriNodes[1] || !ValidThirdNode(node)) return;
  // Asking for the undo item is also what adds the triangle; no separate call adds it, so this has
  // to run even when there is no UndoRedo.
  TUndoPtr undo = Elements->GetUndoAddTriNodes({TriNodes[0], TriNodes[1], node}, OnUndo);
  if (UndoRedo) UndoRedo->Add(undo);
  Elements->glSetData();
  // Empties TriNodes, so that the next press starts another triangle.
  MouseCancel();
  // Adding the triangle turned its edges in the boundary list the list keeps
  // in step; a list that keeps none is made afresh.
  if (!Elements->BoundaryEdgeList || !Elements->UpdateBoundaryEdgeList) Elements->GenerateBoundary();
}

// Has two modes. With nodes picked it loads them followed by the pointer's point, giving 2
// vertices for a line or 3 for a triangle. Before the first press it draws nothing and only
// reports whether the triangle under the pointer has an open edge to build on.
TMouseActionStatus TMAElementAdd::MouseMove(TPoint Location, TPoint) {
  const TCoOrd p = PointerCoOrd(Location);
  if (!TriNodes.empty()) {
    if (!p.Valid()) return masWorking;
    std::vector<float> vertices;
    for (const TNode3D* node : TriNodes)
      vertices.insert(vertices.end(), {static_cast<float>(node->CoOrd.x), static_cast<float>(node->CoOrd.y),
                                       static_cast<float>(node->CoOrd.z)});
    vertices.insert(vertices.end(), {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    LoadVertices(vertices);
    Initialised = true;
    return masWorkingRender;
  }
  Element = p.Valid() ? Elements->GetElementCoOrd(p) : nullptr;
  if (!Element)
    SetStatus(easNone);
  else
    SetStatus(Element->GetClosestOpenEdge(p).empty() ? easInValid : easValid);
  return masWorking;
}

// One node picked means a line of 2 vertices, two nodes a triangle of 3, matching what MouseMove
// loads. The line width is set back to 1 because it is GL state shared with the view.
void TMAElementAdd::DrawHighlight() {
  if (TriNodes.size() == 1) {
    glLineWidth(3);
    glDrawArrays(GL_LINES, 0, 2);
    glLineWidth(1);
  } else if (TriNodes.size() == 2) {
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
}

void TMAElementAdd::MouseCancel() {
  TriNodes.clear();
  Element = nullptr;
  SetStatus(easNone);
  TMAElement::MouseCancel();
}

// ---------------------------------------------------------------------------
// Swap diagonal

TElementSwapDiagonal::TElementSwapDiagonal(TShiftState AShift, TMouseActionType AActionType,
                                           TListElementSurface* AElements, TUndoRedo* AUndoRedo, QAction* AAction)
    : TMAElement(AShift, AActionType, AElements, AUndoRedo, AAction),
      DiagonalData(std::make_unique<TSwapDiagonal>(nullptr)) {
  FEdgeStatus = esNone;
}

TElementSwapDiagonal::~TElementSwapDiagonal() {
  // DiagonalData was given the raw pointer of Edge, so it goes first.
  DiagonalData.reset();
  Edge.reset();
}

// An empty text and nullopt differ: SetEdgeStatus passes the empty text on, which replaces the one
// shown, while nullopt leads to no call at all.
std::optional<QString> TElementSwapDiagonal::StatusText(TSwapEdgeStatus Status) {
  switch (Status) {
    case esConvex: return QStringLiteral("Valid Edge - Convex Polygon");
    case esModelEdge: return QStringLiteral("Invalid Edge - Model Boundary");
    case esConcave: return QStringLiteral("Invalid Edge - Concave Polygon");
    case esNoElement: return QStringLiteral("Invalid - No Elements");
    case esOnEdge: return std::nullopt;
    case esNone: break;
  }
  return QString();
}

void TElementSwapDiagonal::SetEdgeStatus(TSwapEdgeStatus Value) {
  FEdgeStatus = Value;
  if (!StatusUpdate) return;
  if (const std::optional<QString> text = StatusText(Value)) StatusUpdate(*text);
}

// The caller owns the record returned. Each call makes a new one, so two records of the same edge
// have different addresses and must be compared by their nodes.
std::unique_ptr<TTwoDEdge> TElementSwapDiagonal::GetEdge(TPoint Location) const {
  const TCoOrd p = PointerCoOrd(Location);
  if (!p.Valid()) return nullptr;
  const TElementSurface* element = Elements->GetElementCoOrd(p);
  if (!element) return nullptr;
  return std::unique_ptr<TTwoDEdge>(element->ClosestEdge(p));
}

bool TElementSwapDiagonal::SelectEdge(std::unique_ptr<TTwoDEdge> NewEdge) {
  // Differs when just one of the two is nullptr, or when both exist with other nodes. Two null
  // edges count as the same, so moving about off the model causes no redraw.
  const bool differs = (NewEdge == nullptr) != (Edge == nullptr) ||
                       (NewEdge && Edge && !NewEdge->SameNodes(Edge.get()));
  if (!differs) return false;
  Edge = std::move(NewEdge);
  // Must follow the assignment directly: the move has just freed the old edge, to which
  // DiagonalData still pointed.
  DiagonalData->SetEdge(Edge.get());
  SetEdgeStatus(Edge ? DiagonalData->Status() : esNone);
  if (TGLRender::RendersRunning() == 0) SetGLData();
  Initialised = Edge != nullptr;
  return true;
}

void TElementSwapDiagonal::SetGLData() {
  if (!Edge) {
    ElementCount = 0;
    return;
  }
  std::vector<float> vertices;
  int count = 0;
  // An edge on the model's border gives one triangle (3 vertices), an inner edge two (6 vertices,
  // 18 floats). ElementCount carries that number to DrawHighlight.
  for (TElement* element : Edge->ConnectedElements()) {
    const std::vector<float> corners = element->glCoOrds();
    vertices.insert(vertices.end(), corners.begin(), corners.end());
    if (++count == 2) break;
  }
  ElementCount = count;
  LoadVertices(vertices);
}

TMouseActionStatus TElementSwapDiagonal::MouseDown(TPoint Location, TPoint) {
  // Selects again at the press itself, so that the swap acts on the edge under the pointer now and
  // not on the one from the last move.
  SelectEdge(GetEdge(Location));
  if (!Edge || FEdgeStatus != esConvex || !DiagonalData->Valid()) return masWorkingRender;
  // The new diagonal joins the nodes opposite the edge in its two triangles.
  TNode3D* node0 = DiagonalData->Records()[0]->UniqueNode;
  TNode3D* node1 = DiagonalData->Records()[1]->UniqueNode;
  if (!Elements->SwapDiagonal(Edge.get())) return masWorkingRender;
  // The item keeps the ends of the new diagonal. With triangles ABC and ACD on edge AC, the
  // opposite nodes are B and D; the swap makes BD the diagonal, and that is the edge the undo has
  // to look for.
  if (UndoRedo) UndoRedo->Add(std::make_shared<TUndoSwapDiagonal>(Elements, node0, node1, OnUndo));
  // The edge held is gone from the model: the next selection starts afresh.
  Edge.reset();
  // With both Edge and this cleared, the selection below compares with nothing, so an edge found
  // there is taken and classified anew.
  DiagonalData->SetEdge(nullptr);
  SelectEdge(GetEdge(Location));
  Elements->glSetData();
  return masWorkingRender;
}

TMouseActionStatus TElementSwapDiagonal::MouseMove(TPoint Location, TPoint) {
  return SelectEdge(GetEdge(Location)) ? masWorkingRender : masWorking;
}

void TElementSwapDiagonal::DrawHighlight() {
  // A host drawing now may be reading the buffer's triangles.
  if (TGLRender::RendersRunning() != 0) return;
  if (ElementCount > 0) glDrawArrays(GL_TRIANGLES, 0, 3 * ElementCount);
}

void TElementSwapDiagonal::MouseCancel() {
  Edge.reset();
  DiagonalData->SetEdge(nullptr);
  ElementCount = 0;
  SetEdgeStatus(esNone);
  TMAElement::MouseCancel();
}

// ---------------------------------------------------------------------------
// The swap's undo

TUndoSwapDiagonal::TUndoSwapDiagonal(TListElementSurface* AElements, TNode3D* ANode0, TNode3D* ANode1, TOnUndo AOnUndo)
    : Elements(AElements), Node0(ANode0), Node1(ANode1), OnUndo(std::move(AOnUndo)) {}

// Compares addresses as TObject, to which the casts convert the typed pointers first. The item
// holds these objects as raw pointers and cannot be used once one of them is gone.
bool TUndoSwapDiagonal::Dependent(const TObject* Item) {
  return Item && (Item == static_cast<const TObject*>(Elements) || Item == static_cast<const TObject*>(Node0) ||
                  Item == static_cast<const TObject*>(Node1));
}

// Rebuilds the edge from its two nodes and swaps it as a press would. The opposite nodes are read
// before the swap because they become the ends of the next diagonal: undoing BD finds A and C, and
// the item returned for redo holds that pair.
IUndoPtr TUndoSwapDiagonal::Undo() {
  TTwoDEdge edge(Node0, Node1);
  TSwapDiagonal swap(&edge);
  if (swap.Status() != esConvex || !swap.Valid()) return nullptr;
  TNode3D* node0 = swap.Records()[0]->UniqueNode;
  TNode3D* node1 = swap.Records()[1]->UniqueNode;
  if (!Elements->SwapDiagonal(&edge)) return nullptr;
  Elements->glSetData();
  if (OnUndo) OnUndo();
  return std::make_shared<TUndoSwapDiagonal>(Elements, node0, node1, OnUndo);
}
