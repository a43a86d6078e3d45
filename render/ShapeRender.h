// Drawing of solid shapes: TShapeRender turns a shape into one filled,
// single-coloured GL shape; TCADArrow is an arrow of a cylindrical shaft and
// a conical head. Both need a current GL context from construction on.
#pragma once

#include <memory>

#include "core/Vars.h"
#include "render/GLBOShape.h"
#include "render/Shape.h"

class IShader;

class TShapeRender {
 public:
  // Loads the shape's triangles, transformed by AM, into a new buffer. With
  // AOwnsShape the render frees the shape (and any shape that replaces it).
  TShapeRender(bool AOwnsShape, TColor AColour, const TMatrix3D& AM, TShape* AShape, IShader* AShader);
  ~TShapeRender();
  TShapeRender(const TShapeRender&) = delete;
  TShapeRender& operator=(const TShapeRender&) = delete;

  // Opaque filled triangles in the colour, whatever Visible says.
  void Render();

  TColor Colour() const { return FColour; }
  void SetColour(TColor Value) { FColour = Value; }
  IShader* Shader() const { return FShader; }
  void SetShader(IShader* Value) { FShader = Value; }
  TShape* Shape() const { return FShape; }
  // Loads the shape's triangles (counter-clockwise, no offset) into the buffer.
  void SetShape(TShape* Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }

  TMatrix3D M;
  std::unique_ptr<TGLBOShape> BO;
  const bool OwnsShape;

 private:
  bool FVisible = false;
  IShader* FShader = nullptr;
  TShape* FShape = nullptr;
  std::unique_ptr<TShape> FOwnedShape;
  TColor FColour;
};

class TCADArrow {
 public:
  // The arrow starts at AP and runs along +z (shaft, then head) before a
  // quarter turn about y makes it run along +x.
  TCADArrow(TColor AColour, const TRadLen& AShaft, const TRadLen& AHead, const TCoOrd& AP, IShader* AShader);

  // The shaft, then the head.
  void Render();

  TColor Colour() const { return FColour; }
  // Both parts take the colour.
  void SetColour(TColor Value);
  IShader* Shader() const { return FShader; }

  TCoOrd P;
  std::unique_ptr<TShapeRender> Shaft;
  std::unique_ptr<TShapeRender> Head;

 private:
  TColor FColour;
  IShader* FShader;
};
