// Joining loose 3D segments into node strings: the surface intersection
// collects the segments where two surfaces cross and chains them here into
// its intersection lines. Ends are matched in plan only; each node keeps
// the z of the segment end it came from.
#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include "core/GenericList.h"
#include "geometry/Lines.h"
#include "geometry/ListNode3DLine.h"

namespace TLine3DListHelper {

// Consumes Lines (every segment is taken out) and answers the strings, the
// caller's. A segment joins a string at an end that it meets in x and y
// within Epsilon, reversed as needed, the front first; a string grows until
// no segment left meets it. Strings that collapse to a point are dropped. A
// string of three or more distinct nodes whose ends meet within 2 Epsilon is
// a loop: it is closed, without its repeated end node. TString is the kind
// of string made (the terrain's own strings derive from the node string).
template <class TString = TListNode3DLine>
std::vector<std::unique_ptr<TString>> GenerateStrings(TList<TLine3D>& Lines, float Epsilon) {
  static_assert(std::is_base_of_v<TListNode3DLine, TString>, "segments are joined into node strings");
  std::vector<std::unique_ptr<TString>> strings;
  while (Lines.Count() > 0) {
    auto line = std::make_unique<TString>();
    int i = Lines.Count() - 1;
    while (i >= 0) {
      if (line->AddLine(Lines[i], Epsilon)) {
        Lines.Delete(i);
        i = Lines.Count() - 1;
      } else {
        --i;
      }
    }
    strings.push_back(std::move(line));
  }
  for (int i = static_cast<int>(strings.size()) - 1; i >= 0; --i)
    if (strings[static_cast<size_t>(i)]->Singular(Epsilon)) strings.erase(strings.begin() + i);
  const float closeEpsilon = static_cast<float>(2 * Epsilon);
  for (auto& line : strings) {
    line->CloseCoincident(closeEpsilon);
    // A closed string does not repeat its first node: the flag carries the
    // closing segment.
    if (line->Count() >= 4 && line->FinalData()->CoOrd == line->BaseData()->CoOrd) {
      line->DeleteIndexAndFree(line->Count() - 1);
      line->SetClosed(true);
    }
  }
  return strings;
}

}  // namespace TLine3DListHelper
