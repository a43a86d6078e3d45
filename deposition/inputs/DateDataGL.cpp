// The vertex buffer of a date list.
#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

#include "deposition/inputs/DateData.h"

void TListDate::glBuffersDestroy() {
  if (VBO == 0) return;
  const GLuint buffer = VBO;
  glDeleteBuffers(1, &buffer);
  // Zeroed so that a later call, such as the destructor's, returns at once instead of deleting a
  // name that GL may have handed out again.
  VBO = 0;
}

void TListDate::glBuffersCreate() {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  VBO = buffer;
}

void TListDate::glSetData() {
  TListDataVisual::glSetData();
  if (VBO == 0) return;
  std::vector<float> vertices;
  vertices.reserve(static_cast<std::size_t>(Count()) * 3);
  for (const TDateData* point = BaseData(); point; point = point->Next()) {
    vertices.push_back(static_cast<float>(point->Date));
    vertices.push_back(static_cast<float>(point->Data));
    vertices.push_back(0);
  }
  glBindBuffer(GL_ARRAY_BUFFER, VBO);
  // The data is copied into GL's storage, so the local vector may go afterwards.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               GL_DYNAMIC_DRAW);
  // Unbound so that later buffer calls do not reach this one.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}
