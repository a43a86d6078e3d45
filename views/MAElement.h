// The mouse actions that edit the triangles of a terrain model in the
// surface editor's three-dimensional view: delete the triangle under the
// pointer, add a triangle by picking its nodes, swap the diagonal shared by
// two triangles. While the pointer moves they highlight what a press would
// act on (they draw into the view themselves, after the model) and report
// in the status bar whether the candidate is valid. Every change is one
// undo item.
//
// Each owns one vertex buffer, made at creation and freed with the action:
// the view's GL context must be current whenever one is made or released.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "render/IRender.h"
#include "surface/SwapDiagonal.h"
#include "views/MAMouse.h"

class IShader;
class TListElementSurface;
class TListNodeSurface;
class TElementSurface;
class TNode3D;
class TTwoDEdge;

// A mouse action that owns one buffer of Single x, y, z triples.
class TglMouseRender : public TMAMouse {
 public:
  // The shader and the buffer are made here (a context must be current).
  TglMouseRender(TShiftState AShift, TMouseActionType AActionType);
  ~TglMouseRender() override;

  virtual void CreateBuffer();
  virtual void DeleteBuffer();
  virtual void InitialiseShader() = 0;
  // Binds the buffer to the shader's position attribute (3 floats a vertex)
  // and answers the attribute's location; -1 binds nothing.
  int glGetVertexAttribute();
  // Loads Vertices into the buffer for drawing that changes often.
  void LoadVertices(const std::vector<float>& Vertices);

  IShader* Shader = nullptr;
  unsigned VBO = 0;
};

// The triangle tools: a highlight in a colour of their own, drawn only
// while Initialised.
class TMAElement : public TglMouseRender, public virtual IRender {
 public:
  TMAElement(TShiftState AShift, TMouseActionType AActionType, TListElementSurface* AElements, TUndoRedo* AUndoRedo,
             QAction* AAction);

  // The vertex shader with its colour uniform.
  void InitialiseShader() override;
  // Press to MouseDown, move to MouseMove; anything else keeps working.
  TMouseActionStatus MouseAction(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size) override;
  virtual TMouseActionStatus MouseDown(TPoint Location, TPoint Size) = 0;
  virtual TMouseActionStatus MouseMove(TPoint Location, TPoint Size) = 0;
  virtual void DrawHighlight() = 0;
  // Dark grey, 70 % opaque.
  virtual TColor HighlightColour() const;

  // --- IRender
  bool HasRenderData(const IRender* Data) const override { return SameRenderObject(Data, this); }
  // While Initialised: blended, in the highlight colour, with the view's
  // uniforms; the GL state is put back also when drawing fails.
  void Render(const TGLUniforms& Uniforms) override;
  bool GetVisible() const override { return FVisible; }
  void SetVisible(bool Value) override { FVisible = Value; }

  TListElementSurface* Elements;
  TUndoRedo* UndoRedo;
  std::function<void()> OnUndo;
  // The world point under a pixel, on the terrain.
  std::function<TCoOrd(int X, int Y)> WorldCoOrd;
  std::function<void(const QString& Text)> StatusUpdate;
  bool FVisible = true;

 protected:
  TCoOrd PointerCoOrd(TPoint Location) const;
};

// Each press deletes the triangle under the pointer; the highlight follows
// the pointer (and stays where a deleted triangle was until the pointer
// finds another triangle or none).
class TMAElementDelete : public TMAElement {
 public:
  using TMAElement::TMAElement;
  TCursor DefaultCursor() const override { return crDeleteElement; }
  TMouseActionStatus MouseDown(TPoint Location, TPoint Size) override;
  TMouseActionStatus MouseMove(TPoint Location, TPoint Size) override;
  void DrawHighlight() override;
  void MouseCancel() override;
  void SetElement(TElementSurface* Element);

  TElementSurface* FElement = nullptr;

 private:
  // The highlight shows a triangle deleted by the last press.
  bool FShowsDeleted = false;
};

enum TElementAddStatus : uint8_t { easValid, easInValid, easAddingElement, easNone };

// Three presses per triangle: the first picks an open edge of the triangle
// under the pointer (its two nodes, reversed) or a node on or outside the
// model's boundary; the next presses pick nodes until three make a triangle
// the boundary accepts. The tool stays on for the next triangle.
class TMAElementAdd : public TMAElement {
 public:
  TMAElementAdd(TShiftState AShift, TMouseActionType AActionType, TListNodeSurface* ANodes,
                TListElementSurface* AElements, TUndoRedo* AUndoRedo, QAction* AAction);
  TCursor DefaultCursor() const override { return crAddElement; }
  TMouseActionStatus MouseDown(TPoint Location, TPoint Size) override;
  TMouseActionStatus MouseMove(TPoint Location, TPoint Size) override;
  void DrawHighlight() override;
  void MouseCancel() override;
  // Orange, 70 % opaque.
  TColor HighlightColour() const override;

  void BeginElement(const TCoOrd& CoOrd);
  void AddSecondNode(const TCoOrd& CoOrd);
  void AddThirdNode(const TCoOrd& CoOrd);
  bool ValidThirdNode(TNode3D* Node);
  void SetStatus(TElementAddStatus Value);
  TElementAddStatus Status() const { return FStatus; }
  static QString StatusText(TElementAddStatus Status);

  TListNodeSurface* Nodes;
  std::vector<TNode3D*> TriNodes;
  TElementSurface* Element = nullptr;

 private:
  // On or outside the model's boundary.
  bool OnOrOutside(const TNode3D* Node);
  TElementAddStatus FStatus = easNone;
};

// Each press on an edge between two triangles whose quadrilateral is convex
// swaps that diagonal (one undo item); the highlight shows the one or two
// triangles on the edge under the pointer and the status tells why an edge
// cannot be swapped.
class TElementSwapDiagonal : public TMAElement {
 public:
  TElementSwapDiagonal(TShiftState AShift, TMouseActionType AActionType, TListElementSurface* AElements,
                       TUndoRedo* AUndoRedo, QAction* AAction);
  ~TElementSwapDiagonal() override;
  TCursor DefaultCursor() const override { return crSwapDiagonal; }
  TMouseActionStatus MouseDown(TPoint Location, TPoint Size) override;
  TMouseActionStatus MouseMove(TPoint Location, TPoint Size) override;
  void DrawHighlight() override;
  void MouseCancel() override;

  // A new record of the edge nearest the pointer in the triangle under it;
  // nullptr off the model.
  std::unique_ptr<TTwoDEdge> GetEdge(TPoint Location) const;
  // Takes the edge when it differs from the one held (True), classifies it
  // and loads its triangles; False leaves everything as it was.
  bool SelectEdge(std::unique_ptr<TTwoDEdge> NewEdge);
  void SetGLData();
  void SetEdgeStatus(TSwapEdgeStatus Value);
  TSwapEdgeStatus EdgeStatus() const { return FEdgeStatus; }
  // The status text of an edge; nullopt where the previous text stays.
  static std::optional<QString> StatusText(TSwapEdgeStatus Status);

  std::unique_ptr<TTwoDEdge> Edge;
  std::unique_ptr<TSwapDiagonal> DiagonalData;
  int ElementCount = 0;

 private:
  TSwapEdgeStatus FEdgeStatus = esNone;
};

// The undo of a diagonal swap: swaps the diagonal joining Node0 and Node1
// back, and answers the item that swaps it again.
class TUndoSwapDiagonal : public TUndo {
 public:
  TUndoSwapDiagonal(TListElementSurface* AElements, TNode3D* ANode0, TNode3D* ANode1, TOnUndo AOnUndo);
  // The triangle list and the two nodes.
  bool Dependent(const TObject* Item) override;
  TObjectArray GetDisposeData() override { return {}; }
  // nullptr, nothing changed, when the two nodes no longer carry a
  // swappable diagonal.
  IUndoPtr Undo() override;

  TListElementSurface* Elements;
  TNode3D* Node0;
  TNode3D* Node1;
  TOnUndo OnUndo;
};
