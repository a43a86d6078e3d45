// The model's boundary strings: references to strings of the model's string
// array that deposition fronts must not cross. The collection finds the
// surface triangles the strings cross (the barrier triangles), marks them
// for a run, checks the strings and stores the references as positions in
// the string array.
#pragma once

#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "core/StreamData.h"
#include "core/Vars.h"

class TArrayDTMString;
class TDTMString;
class TListElementSurface;
class TListSurfaceElement;
class TVerifyNode;

class TDTMStringCollection {
 public:
  TDTMStringCollection();
  ~TDTMStringCollection();
  TDTMStringCollection(const TDTMStringCollection&) = delete;
  TDTMStringCollection& operator=(const TDTMStringCollection&) = delete;

  // Removes every slot.
  void Clear() { FDTMStrings.clear(); }
  // The number of slots.
  int Count() const { return static_cast<int>(FDTMStrings.size()); }
  // The string in slot Index; nullptr for a slot past the last.
  TDTMString* GetString(int Index) const;
  // Slot Index takes Value; past the last slot the collection first grows
  // with empty slots.
  void SetString(int Index, TDTMString* Value);
  // Some slot holds a string.
  bool HasString() const;
  // Some slot holds exactly this string.
  bool HasString(const TDTMString* DTMString) const;
  // Some held string has a node.
  bool HasData() const;

  // The barrier triangles: the triangles of SurfaceElements that the held
  // strings cross, string after string in slot order (a triangle crossed by
  // two strings is held twice). The search walks each segment's triangles,
  // so it costs what the strings cross, not the size of the surface.
  void AddIntersectElements(const TListElementSurface& SurfaceElements);
  // Marks every barrier triangle processed without data, so that deposition
  // fronts treat it as a barrier; a triangle without a status object is
  // given one.
  void SetBarrierElements();
  // The barrier triangles the last AddIntersectElements found.
  const TListSurfaceElement& Elements() const { return *FElements; }
  // The plan segments of the held strings, slot after slot (a closed
  // string's closing segment too).
  std::vector<std::pair<TCoOrd, TCoOrd>> Segments() const;

  // From version 1.3, with a stream and a string array: the slot count
  // (Int32), then per slot the position of its string in StringArray (Int32;
  // -1 for an empty slot or a string not in the array). Reading replaces the
  // slots; an index the array cannot resolve reads as an empty slot.
  void StreamData(const TArrayDTMString* StringArray, TModeRW Action, TFileVersion Version, TStream* Stream);
  // "Boundary Strings" with a child per slot; a string of fewer than two
  // nodes is a warning. Answers 0 or 1.
  int Verify(TVerifyNode& Items) const;

 private:
  std::unique_ptr<TListSurfaceElement> FElements;
  std::vector<TDTMString*> FDTMStrings;
};
