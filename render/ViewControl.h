// The window control that shows a view, as the drawing code sees it: its
// size in pixels. Legends and value bars map their pixel layout to GL units
// through it; the views implement it over their widget.
#pragma once

class IViewControl {
 public:
  virtual ~IViewControl() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // The height inside the control's frame; a view has no frame.
  virtual int ClientHeight() const { return Height(); }
};
