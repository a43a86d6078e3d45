/*
 * Draws a shape's triangles in a single colour, and an arrow as a cylinder and a cone drawn that
 * way. The transformed vertices are handed to the buffer when the shape is set, so a later change
 * to the shape shows only after another SetShape.
 */
#include "render/ShapeRender.h"

#include <numbers>

#include "render/IShader.h"
#include "render/Matrix3D.h"
#include "render/SolidShapes.h"

TShapeRender::TShapeRender(bool AOwnsShape, TColor AColour, const TMatrix3D& AM, TShape* AShape, IShader* AShader)
    : M(AM), BO(std::make_unique<TGLBOShape>()), OwnsShape(AOwnsShape), FColour(AColour) {
  SetShape(AShape);
  FShader = AShader;
}

TShapeRender::~TShapeRender() = default;

void TShapeRender::SetShape(TShape* Value) {
  // Resetting to the pointer already held would delete the shape that the next lines use, hence
  // the comparison.
  if (OwnsShape && Value != FOwnedShape.get()) FOwnedShape.reset(Value);
  FShape = Value;
  if (FShape && BO) BO->SetBO(FShape->GetBO(M, eoAntiClockwise, 0));
}

void TShapeRender::Render() {
  if (!BO || !FShader) return;
  BO->SetShader(FShader);
  try {
    FShader->SetColour(FColour);
    BO->RenderFill();
  } catch (...) {
    BO->SetShader(nullptr);
    throw;
  }
  BO->SetShader(nullptr);
}

TCADArrow::TCADArrow(TColor AColour, const TRadLen& AShaft, const TRadLen& AHead, const TCoOrd& AP,
                     IShader* AShader)
    : P(AP), FColour(AColour), FShader(AShader) {
  // Shaft and head are laid out along z, the head starting AShaft.L beyond P; the quarter turn
  // about y brings both onto the x direction.
  const TMatrix3D m = TMatrix3DHelper::CreateRotation(TPoint3D{0, 1, 0}, static_cast<float>(std::numbers::pi / 2));
  Shaft = std::make_unique<TShapeRender>(true, FColour, m, new TCylinder(true, false, AShaft, P), FShader);
  Head = std::make_unique<TShapeRender>(true, FColour, m, new TCone(true, AHead, P + TCoOrd(0, 0, AShaft.L)), FShader);
}

void TCADArrow::Render() {
  Shaft->Render();
  Head->Render();
}

void TCADArrow::SetColour(TColor Value) {
  FColour = Value;
  Shaft->SetColour(Value);
  Head->SetColour(Value);
}
