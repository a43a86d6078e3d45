/*
 * Turns the GLSL texts that derived classes supply into a linked OpenGL program and passes drawing
 * values to it. Create constructs the object before it calls Build, so the virtual source methods
 * already resolve to the derived class. Build compiles both stages and links them, raising
 * EShaderError with the driver's log when either step fails. The uniform setters look up their
 * location by name at each call and write to the program in use, so Use or SetUniforms has to come
 * before them. Line width, point size and stipple belong to the GL context and outlast the
 * program.
 */
#include "render/Shader.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

#include "render/GLVesk.h"

namespace {
// Every stage is compiled as GLSL 1.10 (attribute/varying style), which any
// OpenGL 2.0 or later compatibility context accepts.
constexpr char GLSLVersion[] = "#version 110\n";

QString InfoLog(unsigned Object, bool IsProgram) {
  GLint length = 0;
  if (IsProgram)
    glGetProgramiv(Object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(Object, GL_INFO_LOG_LENGTH, &length);
  // The reported length counts the terminating null, so 1 also means an empty log.
  if (length <= 1) return QStringLiteral("(the OpenGL driver gave no details)");
  std::vector<char> log(static_cast<size_t>(length));
  if (IsProgram)
    glGetProgramInfoLog(Object, length, nullptr, log.data());
  else
    glGetShaderInfoLog(Object, length, nullptr, log.data());
  return QString::fromUtf8(log.data()).trimmed();
}
}  // namespace

// The program's GL context must be current here. After a failed Build glProgram is 0 and there is
// nothing to delete.
TShader::~TShader() {
  if (glProgram) glDeleteProgram(glProgram);
}

// EyePosition stops short of the projection so that a derived main can still change the eye-space
// depth, as the offset line program does.
std::string TShader::VertexDeclarations() const {
  return "attribute vec3 position;\n"
         "uniform vec4 glcolour;\n"
         "uniform mat4 model;\n"
         "uniform mat4 view;\n"
         "uniform mat4 projection;\n"
         "uniform vec3 vieworigin;\n"
         // Matrix by vector, from the model outwards: a product of the
         // matrices first would add map coordinates of millions to their
         // negatives in single precision, and a vertex would move by metres.
         "vec4 EyePosition()\n"
         "{\n"
         "  vec4 world = model * vec4(position, 1.0);\n"
         "  return view * vec4(world.xyz - vieworigin * world.w, world.w);\n"
         "}\n";
}

// Holds no main, so a class that is to link must override it.
std::string TShader::VertexSource() const { return VertexDeclarations(); }

// The vertex stage has to declare Colour as a vec4 varying and write it; a different type under
// that name makes the link fail.
std::string TShader::FragmentSource() const {
  return "varying vec4 Colour;\n"
         "uniform float Opacity;\n"
         "void main()\n"
         "{\n"
         "  gl_FragColor = Colour;\n"
         "}\n";
}

// The caller owns the returned shader object and must delete it; on failure nothing is left
// behind.
unsigned TShader::Compile(unsigned ShaderType, const std::string& Source) {
  const QString stage = ShaderType == GL_VERTEX_SHADER ? QStringLiteral("vertex") : QStringLiteral("fragment");
  if (Source.empty())
    throw EShaderError(QStringLiteral("The %1 stage of the %2 shader program has no source.").arg(stage, ProgramName()));
  const GLuint shader = glCreateShader(ShaderType);
  if (!shader)
    throw EShaderError(QStringLiteral("OpenGL could not create the %1 stage of the %2 shader program; "
                                      "no OpenGL context may be current.")
                           .arg(stage, ProgramName()));
  // GLSL wants the version directive ahead of all other code, so the stage texts must not bring
  // their own.
  const std::string text = GLSLVersion + Source;
  const char* texts[] = {text.c_str()};
  glShaderSource(shader, 1, texts, nullptr);
  glCompileShader(shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled != GL_TRUE) {
    // The log has to be read while the shader object still exists.
    const QString log = InfoLog(shader, false);
    glDeleteShader(shader);
    throw EShaderError(QStringLiteral("The %1 stage of the %2 shader program could not be compiled:\n%3")
                           .arg(stage, ProgramName(), log));
  }
  return shader;
}

void TShader::Build() {
  const GLuint vertex = Compile(GL_VERTEX_SHADER, VertexSource());
  GLuint fragment = 0;
  try {
    fragment = Compile(GL_FRAGMENT_SHADER, FragmentSource());
  } catch (...) {
    // Compile deletes its own failed object, which leaves only the vertex stage to free.
    glDeleteShader(vertex);
    throw;
  }
  glProgram = glCreateProgram();
  glAttachShader(glProgram, vertex);
  glAttachShader(glProgram, fragment);
  glLinkProgram(glProgram);
  // The program keeps its attached stages alive.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint linked = GL_FALSE;
  glGetProgramiv(glProgram, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    const QString log = InfoLog(glProgram, true);
    glDeleteProgram(glProgram);
    // Zero keeps the destructor from deleting the program a second time.
    glProgram = 0;
    throw EShaderError(QStringLiteral("The %1 shader program could not be linked:\n%2").arg(ProgramName(), log));
  }
}

int TShader::GetAttibuteLocation(const char* AName) { return glGetAttribLocation(glProgram, AName); }

// Gives -1 for a name the linked program does not use, including one the linker optimised away.
// The setters skip such names, so callers can set a uniform that only some programs have.
int TShader::GetUniformLocation(const char* AName) { return glGetUniformLocation(glProgram, AName); }

void TShader::SetUniformBoolean(const char* AUniformName, bool Value) {
  const GLint location = GetUniformLocation(AUniformName);
  if (location >= 0) glUniform1i(location, Value ? 1 : 0);
}

void TShader::SetUniformColour(const char* AUniformName, TColor AColour) {
  const GLint location = GetUniformLocation(AUniformName);
  if (location < 0) return;
  const TColorVesk colour{static_cast<uint32_t>(AColour)};
  glUniform4f(location, colour.ValRed(), colour.ValGreen(), colour.ValBlue(), colour.ValAlpha());
}

void TShader::SetUniformFloat(const char* AUniformName, float Value) {
  const GLint location = GetUniformLocation(AUniformName);
  if (location >= 0) glUniform1f(location, Value);
}

void TShader::SetUniformMatrix3D(const char* AUniformName, const TMatrix3D& Matrix) {
  const GLint location = GetUniformLocation(AUniformName);
  // Sent untransposed: points are row vectors here (p . M), so each matrix row in memory becomes
  // the column that GLSL needs for model * position.
  if (location >= 0) glUniformMatrix4fv(location, 1, GL_FALSE, &Matrix.m[0][0]);
}

// Each non-null entry writes its own values by calling back into this shader, which is why the
// program is made current first.
void TShader::SetUniforms(const TGLUniforms& Uniforms) {
  Use();
  for (const auto& uniform : Uniforms)
    if (uniform) uniform->SetUniforms(*this);
}

void TShader::Use() { glUseProgram(glProgram); }

void TShader::SetColour(TColor Colour) { SetUniformColour("glcolour", Colour); }

int TShader::GetColourAttribute() { return GetAttibuteLocation("colour"); }

int TShader::GetNormalAttribute() { return GetAttibuteLocation("normal"); }

int TShader::GetPositionAttribute() { return GetAttibuteLocation("position"); }

void TShader::SetLineWidth(int Width) { glLineWidth(static_cast<GLfloat>(Width)); }

void TShader::SetOpacity(float Value) { SetUniformFloat("Opacity", Value); }

// Does not make the program current: the colour reaches it only if Use was called before, while
// stipple and width take effect regardless.
void TShader::SetPen(const TPen& Pen) {
  SetLineStyle(Pen.Style);
  glLineWidth(static_cast<GLfloat>(Pen.Width));
  SetUniformColour("glcolour", Pen.Color);
}

void TShader::SetPointSize(int Size) { glPointSize(static_cast<GLfloat>(Size)); }

void TShader::SetColor(TColor Color) { glColour(Color); }

void TShader::SetLineStyle(TPenStyle Style) {
  struct TStipple {
    GLint Factor;
    GLushort Pattern;
  };
  switch (Style) {
    case psSolid:
      glDisable(GL_LINE_STIPPLE);
      return;
    case psDash:
    case psDot:
    case psDashDot:
    case psDashDotDot: {
      // Indexed by distance from psDash, so the entries must follow the order of the enum. Bits
      // are read from the lowest up and each is repeated Factor times: psDot, {2, 0xCCCC}, gives
      // four pixels off, then four on.
      static constexpr TStipple stipples[] = {{1, 0xFF00}, {2, 0xCCCC}, {2, 0xFF3C}, {2, 0xFCCC}};
      const TStipple& stipple = stipples[Style - psDash];
      glEnable(GL_LINE_STIPPLE);
      glLineStipple(stipple.Factor, stipple.Pattern);
      return;
    }
    default:
      return;  // clear, inside-frame and the rest keep the stipple in force
  }
}
