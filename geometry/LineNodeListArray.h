// An owning array of node strings that a data page edits as one collection
// and a view draws through one drawable: the view shows, hides and draws
// only the active string. The surface editor keeps one array of open strings
// (TNodeListLineArray) and one of area strings (TNodeListAreaArray) in
// memory only.
//
// New strings are empty strings of the element class (an area string is
// closed); the stored form is the set's, every string under type code 0.
#pragma once

#include <type_traits>

#include "geometry/ListNode3DLine.h"
#include "render/ArrayListData.h"
#include "render/IRender.h"

template <class T>
class TLineNodeListArray : public TArrayListData<T>, public IRender {
  static_assert(std::is_base_of_v<TListNode3DLine, T>, "the array holds node strings");

 public:
  // The active string's visible flag; False without one.
  bool GetVisible() const override {
    const T* active = this->ActiveList();
    return active && active->Visible();
  }
  // Straight into the active string's flag; nothing without one.
  void SetVisible(bool Value) override {
    if (T* active = this->ActiveList()) active->SetVisible(Value);
  }
  // This array, with an active string that holds a node. Layers find and
  // reorder their drawables with it, so another drawable is never this one.
  bool HasRenderData(const IRender* Data) const override {
    const T* active = this->ActiveList();
    return active && active->Count() > 0 && SameRenderObject(Data, this);
  }
  void Render(const TGLUniforms& Uniforms) override {
    if (T* active = this->ActiveList()) active->Render(Uniforms);
  }
  // Every string's graphics, in array order.
  void InitialiseGraphics() {
    for (auto& line : this->FDataArray) line->InitialiseGraphics();
  }
};

using TNodeListLineArray = TLineNodeListArray<TNodeListLine>;
using TNodeListAreaArray = TLineNodeListArray<TNodeListArea>;
