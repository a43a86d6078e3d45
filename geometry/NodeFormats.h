// The coordinate column formats of node lists: x and y for plan lists
// (T2DNodeDataFormats), x, y and z for 3D lists (T3DNodeDataFormats). New
// formats take the user's default decimals for x, y and z coordinates.
//
// Edit shows the node format dialog that the program installs
// (geometry/ui); without one it falls back to the generic format editor.
#pragma once

#include <functional>

#include "core/DataFormat.h"
#include "core/FormatData.h"

class T2DNodeDataFormats : public TFieldFormatData {
 public:
  T2DNodeDataFormats();

  // Shows the dialog; the decimals change only when the user accepts.
  void Edit() override;

  TXCoOrdFormat& XCoOrd() const { return *FXCoOrd; }
  TYCoOrdFormat& YCoOrd() const { return *FYCoOrd; }

 protected:
  TXCoOrdFormat* FXCoOrd;
  TYCoOrdFormat* FYCoOrd;
};

class T3DNodeDataFormats : public T2DNodeDataFormats {
 public:
  T3DNodeDataFormats();

  void Edit() override;

  TZCoOrdFormat& ZCoOrd() const { return *FZCoOrd; }

 private:
  TZCoOrdFormat* FZCoOrd;
};

// How Edit shows the dialogs; True when the user pressed OK. Each setter
// answers the editor it replaces, so a caller (a test) can put it back.
using TNodeFormats2DEditor = std::function<bool(T2DNodeDataFormats& Formats)>;
using TNodeFormats3DEditor = std::function<bool(T3DNodeDataFormats& Formats)>;
TNodeFormats2DEditor SetNodeFormats2DEditor(TNodeFormats2DEditor Editor);
TNodeFormats3DEditor SetNodeFormats3DEditor(TNodeFormats3DEditor Editor);
