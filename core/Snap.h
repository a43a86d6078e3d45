// A snap request: whether snapping to a list is on and which targets count.
#pragma once

#include <cstdint>
#include <memory>

class TSnapData {
 public:
  // Inactive, accepting both kinds of target.
  TSnapData() = default;
  virtual ~TSnapData() = default;

  // A new inactive request of class T after its own Initialise (a node snap
  // request then accepts nodes only).
  template <class T = TSnapData>
  static std::unique_ptr<T> Create() {
    auto snap = std::make_unique<T>();
    snap->Active = false;
    snap->Initialise();
    return snap;
  }

  // Sets the kinds of target the request accepts: both flags in the base.
  virtual void Initialise();
  // Accepts no target.
  void Clear() { SearchType = 0; }

  // Snap to the items' own points.
  bool SearchNodes() const { return (SearchType & NodesFlag) != 0; }
  void SetSearchNodes(bool Value) { SetFlag(NodesFlag, Value); }
  // Snap to the foot of the perpendicular onto the nearest segment of a string.
  bool SearchNormal() const { return (SearchType & NormalFlag) != 0; }
  void SetSearchNormal(bool Value) { SetFlag(NormalFlag, Value); }

  static constexpr uint8_t NodesFlag = 1;   // bit 0
  static constexpr uint8_t NormalFlag = 2;  // bit 1

  uint8_t SearchType = NodesFlag | NormalFlag;
  bool Active = false;

 private:
  void SetFlag(uint8_t Flag, bool Value) { SearchType = Value ? (SearchType | Flag) : (SearchType & ~Flag); }
};
