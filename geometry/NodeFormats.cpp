/*
 * Holds one replaceable dialog function for the plan formats and one for the 3D formats, and
 * builds the coordinate columns they edit. Edit hands the whole format object to the installed
 * function, or to the generic editor while that function is empty.
 */
#include "geometry/NodeFormats.h"

#include <memory>
#include <utility>

namespace NodeFormatEditors {

// Built on first use, so a setter may run even during another file's static initialisation.
TNodeFormats2DEditor& Editor2D() {
  static TNodeFormats2DEditor editor;
  return editor;
}

TNodeFormats3DEditor& Editor3D() {
  static TNodeFormats3DEditor editor;
  return editor;
}

}  // namespace NodeFormatEditors

TNodeFormats2DEditor SetNodeFormats2DEditor(TNodeFormats2DEditor Editor) {
  return std::exchange(NodeFormatEditors::Editor2D(), std::move(Editor));
}

TNodeFormats3DEditor SetNodeFormats3DEditor(TNodeFormats3DEditor Editor) {
  return std::exchange(NodeFormatEditors::Editor3D(), std::move(Editor));
}

T2DNodeDataFormats::T2DNodeDataFormats() {
  FXCoOrd = &AddField(std::make_unique<TXCoOrdFormat>(true));
  FYCoOrd = &AddField(std::make_unique<TYCoOrdFormat>(true));
}

void T2DNodeDataFormats::Edit() {
  if (const TNodeFormats2DEditor& editor = NodeFormatEditors::Editor2D()) {
    editor(*this);
    return;
  }
  EditFormatData(*this, {QStringLiteral("X Coordinate"), QStringLiteral("Y Coordinate")});
}

// The base constructor has already added x and y, so z comes third, as the captions in Edit
// expect.
T3DNodeDataFormats::T3DNodeDataFormats() { FZCoOrd = &AddField(std::make_unique<TZCoOrdFormat>(true)); }

void T3DNodeDataFormats::Edit() {
  if (const TNodeFormats3DEditor& editor = NodeFormatEditors::Editor3D()) {
    editor(*this);
    return;
  }
  EditFormatData(*this, {QStringLiteral("X Coordinate"), QStringLiteral("Y Coordinate"), QStringLiteral("Z Coordinate")});
}
