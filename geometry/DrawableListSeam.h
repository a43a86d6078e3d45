// Stand-ins for the drawable data item and the drawable editable list until
// those join the core: only what the list of lists takes from them, a
// coordinate on the item and paint options on the list. The list of lists
// derives from these two names alone, so putting the drawable bases in their
// place is a change of this file.
#pragma once

#include <memory>

#include "core/Data.h"
#include "core/ListDataEdit.h"
#include "render/RenderOptions.h"

// An item with a location; the base has none to give or take.
class TDataVisualSeam : public TData, public virtual IDataCoOrd {
 public:
  TCoOrd GetCoOrd() const override { return TCoOrd(); }
  void SetCoOrd(const TCoOrd&) override {}
};

// An editable list with paint options, made by the virtual
// CreatePaintOptions on first use (a constructor could not reach the
// descendant's override).
class TListDataVisualEditSeam : public TListDataEdit {
 public:
  // Nullptr for a list that draws nothing.
  TRenderOptions* PaintOptions() {
    if (!FPaintOptionsMade) {
      FPaintOptions = CreatePaintOptions();
      FPaintOptionsMade = true;
    }
    return FPaintOptions.get();
  }

 protected:
  virtual std::unique_ptr<TRenderOptions> CreatePaintOptions() { return TRenderOptions::Create(); }
  // Frees the options; the next use makes new ones.
  void ResetPaintOptions() {
    FPaintOptions.reset();
    FPaintOptionsMade = false;
  }

 private:
  std::unique_ptr<TRenderOptions> FPaintOptions;
  bool FPaintOptionsMade = false;
};
