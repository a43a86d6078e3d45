// A vertex buffer of single-precision x, y, z triples and its binding to the
// "position" attribute of a shader: the vertex store of every drawable.
#pragma once

#include <span>
#include <vector>

class IShader;

class TGLBO {
 public:
  // Generates the buffer; a GL context must be current.
  TGLBO();
  virtual ~TGLBO();
  TGLBO(const TGLBO&) = delete;
  TGLBO& operator=(const TGLBO&) = delete;

  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }

  // Replaces the whole store with the vertices (x, y, z each); the vertex
  // count is the number of floats divided by 3, rounded down.
  void SetVBO(const std::vector<float>& Vertices);
  // The same with the pieces' vertices one after another, without joining
  // them first: each piece is sent, then emptied and its memory let go.
  void SetVBOPieces(std::span<std::vector<float>* const> Pieces);
  // Binds the buffer to an attribute location (3 floats a vertex) and enables
  // the attribute; the buffer stays bound.
  void BindVBO(int Index);
  // Disables an attribute location and unbinds the array buffer.
  static void ClearVBO(int Index);
  virtual void BindAttributes();
  // A shader makes its program current and binds the buffer to its position
  // attribute; nullptr releases the binding. Drawing goes: shader set, pen
  // and uniforms, a Render call, shader cleared (also on failure).
  void SetShader(IShader* Value);

  void RenderPoints();
  void RenderLines();
  void RenderLineStrip();
  void RenderLineLoop();

  // The attribute location the buffer is bound to; -1 when not bound.
  int VBOIndex = -1;
  unsigned VBO = 0;
  int VBOCount = 0;

 protected:
  // Derived buffers extend these with their further buffers and attributes.
  // The constructor and destructor generate and delete only this class's
  // buffer: a derived buffer makes and deletes its own in its constructor and
  // destructor.
  virtual void ReleaseAttributes();
  virtual void CreateBuffers();
  virtual void DeleteBuffers();
  virtual void SetAttributeIndices(IShader& Shader);

 private:
  bool FVisible = true;
};
