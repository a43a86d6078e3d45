// The shader program base: builds a program from the vertex and fragment
// texts of its class and implements the shader contract on it.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "core/Exceptions.h"
#include "core/HelperVCL.h"
#include "render/IShader.h"

// A shader program failed to compile or link; the message carries the GL's log.
class EShaderError : public EVesk {
 public:
  using EVesk::EVesk;
};

class TShader : public IShader {
 public:
  virtual ~TShader();
  TShader(const TShader&) = delete;
  TShader& operator=(const TShader&) = delete;

  // Makes a shader of class T and builds its program (a GL context must be
  // current). Raises EShaderError when a stage fails to compile or the
  // program fails to link.
  template <class T>
  static std::unique_ptr<T> Create() {
    std::unique_ptr<T> shader(new T);
    shader->Build();
    return shader;
  }

  // The GL program object.
  unsigned glProgram = 0;

  int GetAttibuteLocation(const char* AName) override;
  int GetUniformLocation(const char* AName) override;
  void SetUniformBoolean(const char* AUniformName, bool Value) override;
  void SetUniformColour(const char* AUniformName, TColor AColour) override;
  void SetUniformFloat(const char* AUniformName, float Value) override;
  void SetUniformMatrix3D(const char* AUniformName, const TMatrix3D& Matrix) override;
  void SetUniforms(const TGLUniforms& Uniforms) override;
  void Use() override;
  void SetColour(TColor Colour) override;
  int GetColourAttribute() override;
  int GetNormalAttribute() override;
  int GetPositionAttribute() override;
  void SetLineWidth(int Width) override;
  void SetOpacity(float Value) override;
  void SetPen(const TPen& Pen) override;
  void SetPointSize(int Size) override;

  // The fixed-function current colour from the colour's red, green and blue.
  void SetColor(TColor Color);
  // The line stipple of a pen style alone: solid switches stippling off, the
  // dashed and dotted styles switch it on with their pattern, any other style
  // leaves the stipple as it is.
  static void SetLineStyle(TPenStyle Style);

 protected:
  TShader() = default;

  // The texts of the two stages. Every joined text is a plain concatenation;
  // the GLSL version line is added when the text is compiled.
  virtual std::string FragmentSource() const;
  virtual std::string VertexSource() const;
  // Declarations shared by the transformed vertex programs.
  virtual std::string VertexDeclarations() const;
  // The program's name in error messages.
  virtual QString ProgramName() const = 0;

 private:
  void Build();
  unsigned Compile(unsigned ShaderType, const std::string& Source);
};
