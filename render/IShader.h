// The contracts through which drawable objects use a shader program: uniform
// uploads by name, pens, attribute locations, and the uniform sources that a
// view hands to every drawable.
#pragma once

#include <memory>
#include <vector>

#include "core/Vars.h"
#include "core/VectorTypes.h"

class IShader;
class TPen;

// A source of uniform values (matrices, lighting) that writes them into a
// shader, looking each location up by name through the shader.
class IGLUniform {
 public:
  virtual ~IGLUniform() = default;
  virtual void SetUniforms(IShader& Shader) = 0;
};

// The uniform sources a view hands to its drawables, in the order model, view,
// projection, lighting; an entry may be empty.
using TGLUniforms = std::vector<std::shared_ptr<IGLUniform>>;

class IGLUniformMatrix : public IGLUniform {
 public:
  virtual TMatrix3D GetMatrix() const = 0;
  virtual void GenerateMatrix() = 0;
  virtual void SetMatrix(const TMatrix3D& Value) = 0;
};

// A shader program. Holding a pointer to one never keeps it alive: the shader
// manager owns every shader. Every setter looks the location up by name on
// each call; a location of -1 (a name the program lacks, or one the GL
// dropped because the program never reads it) makes the setter do nothing.
class IShader {
 public:
  virtual int GetAttibuteLocation(const char* AName) = 0;
  virtual int GetUniformLocation(const char* AName) = 0;
  virtual void SetUniformBoolean(const char* AUniformName, bool Value) = 0;
  // Red, green, blue and alpha from the four bytes of the colour value
  // (lowest byte red, highest alpha), each divided by 255.
  virtual void SetUniformColour(const char* AUniformName, TColor AColour) = 0;
  virtual void SetUniformFloat(const char* AUniformName, float Value) = 0;
  // One 4 x 4 matrix, its 16 Singles in storage order, not transposed.
  virtual void SetUniformMatrix3D(const char* AUniformName, const TMatrix3D& Matrix) = 0;
  // Makes the program current, then lets every non-empty source write its
  // uniforms, in order.
  virtual void SetUniforms(const TGLUniforms& Uniforms) = 0;
  virtual void Use() = 0;
  virtual void SetColour(TColor Colour) = 0;
  virtual int GetColourAttribute() = 0;
  virtual int GetNormalAttribute() = 0;
  virtual int GetPositionAttribute() = 0;
  virtual void SetLineWidth(int Width) = 0;
  virtual void SetOpacity(float Value) = 0;
  // Line stipple from the pen's style, line width, then "glcolour".
  virtual void SetPen(const TPen& Pen) = 0;
  virtual void SetPointSize(int Size) = 0;

 protected:
  ~IShader() = default;
};
