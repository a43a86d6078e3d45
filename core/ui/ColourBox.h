// A colour box: a drop-down list of the standard and extended colours by
// name with a swatch each, and a custom entry that holds any other colour
// (a system colour among them) and offers the colour dialog.
#pragma once

#include <QComboBox>

#include "core/Vars.h"

class TColourBox : public QComboBox {
 public:
  explicit TColourBox(QWidget* Parent = nullptr);

  // The chosen colour value (0x00BBGGRR or a system colour).
  TColor Selected() const;
  // Selects the named entry of the colour, or puts it in the custom entry.
  void SetSelected(TColor Colour);

 private:
  void SetCustom(TColor Colour);
  void ChooseCustom();

  TColor FCustom = 0;
  int FLastIndex = -1;
};
