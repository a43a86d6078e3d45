// Choosing one surface of the document: the frame TFmeGetSurface (a
// labelled list of the surfaces, also placed in other dialogs) and the
// "Select Surface" dialog around it.
#pragma once

#include <QDialog>
#include <QWidget>

#include "surface/Surface.h"

class QComboBox;
class QLabel;
class QPushButton;
class TArraySurface;

class TFmeGetSurface : public QWidget {
 public:
  explicit TFmeGetSurface(QWidget* AParent);

  // Keeps the surfaces (not owned) and lists them ("1", "2: Name", ...);
  // the remembered base surface is selected when it is one of them, else
  // the first.
  void SetSurfaces(TArraySurface* Value);
  TArraySurface* Surfaces() const { return FSurfaces; }
  // The selected surface; nullptr when there is none.
  ISurfacePtr GetSurface() const;
  // The list's selection, -1 for none.
  int SurfaceIndex() const;

  QLabel* lblSurface;
  QComboBox* cbxSurface;

 private:
  TArraySurface* FSurfaces = nullptr;
};

class TDlgSurface : public QDialog {
 public:
  static constexpr int HelpContext = 314;

  TDlgSurface(QWidget* AOwner, TArraySurface* Surfaces);

  // The surface to work on: none without surfaces and the only one when
  // there is one, without asking; otherwise the one chosen in the dialog,
  // none when it is cancelled.
  static ISurfacePtr Surface(TArraySurface* Surfaces);

  TFmeGetSurface* FmeSurface;
  QPushButton* btnOk;
  QPushButton* btnCancel;
};
