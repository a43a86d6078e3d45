// The GL side of the drawable item and list base: the shader and the logic
// operation of the editable drawings. Descendants keep their buffers and
// drawing in GL files of their own in the same way.
#include "render/DataVisual.h"
#include "render/GLVesk.h"
#include "render/IShaderManager.h"
#include "render/ListDataVisual.h"

void TDataVisual::SetglPenMode(TPenMode Value) { glSetPenMode(Value); }

void TListDataVisual::SetShader() { Shader = ShaderManager ? ShaderManager->GetShader(shVertex) : nullptr; }
