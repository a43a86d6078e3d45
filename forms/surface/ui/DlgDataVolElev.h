// The dialogs of a volume-elevation run and of a surface intersection:
// "Volume/Elevation Data" (the two surfaces, final or incremental volume and
// the elevation increment, remembered for the run), "Volume Elevation Data"
// (type and increment only, for a caller that knows the surfaces) and
// "Surface Intersection" (the two surfaces, whether the lines become strings
// and whether their nodes join a surface, possibly a new one).
#pragma once

#include <functional>

#include "forms/surface/ui/DataVolElev.h"
#include "forms/surface/ui/DlgSurfaces.h"

class QCheckBox;

class TDlgDataVolElev : public TDlgSurfaces {
 public:
  TDlgDataVolElev(TDataVolElev* AData, TArraySurface* ASurfaces, QWidget* AOwner);
  // Remembers the increment (single precision) and the type.
  ~TDlgDataVolElev() override;

  // The pair as the base takes it and the increment: both are tested; one
  // that is not above zero is refused with a message.
  QDialog::DialogCode ValidateSurfaces() override;

  // Remembered for the run: final volume and 0.5 at its start.
  static inline TVolType RememberedType = vtFinal;
  static inline float RememberedIncrement = 0.5f;

  QRadioButton* rbFinalVol;
  QRadioButton* rbIncrementalVol;
  TNumberBox* edtElevIncrements;

 protected:
  // A double click on either volume type acts as OK.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  TDataVolElev* FDataVolElev;
};

class TDlgVolElevData : public QDialog {
 public:
  TDlgVolElevData(TDataVolElev* AData, QWidget* AOwner);
  // OK: an increment that is not above zero is refused (the dialog stays).
  void accept() override;

  QRadioButton* rbFinalVol;
  QRadioButton* rbIncementalVol;
  TNumberBox* edtElevIncrements;
  QPushButton* btnOk;
  QPushButton* btnCancel;

 private:
  TDataVolElev* FData;
};

class TDlgDataSurfaceIntersection : public TDlgSurfaces {
 public:
  using TOnAddSurface = std::function<void(const ISurfacePtr& Surface)>;

  TDlgDataSurfaceIntersection(TOnAddSurface OnAddSurface, TDataSurfaces* AData, TDataSurfaceIntersection* AIntersection,
                              TArraySurface* ASurfaces, QWidget* AOwner);

  // The options and the receiving surface (a new one made for the last
  // entry, once), then the pair as the base takes it.
  QDialog::DialogCode ValidateSurfaces() override;

  // Remembered for the run: strings on, nodes off, offset 0.1.
  static inline bool RememberedStringsAdd = true;
  static inline bool RememberedSurfaceAdd = false;
  static inline float RememberedMinOffset = 0.1f;

  QCheckBox* chkStringsAdd;
  QCheckBox* chkSurfaceAdd;
  TNumberBox* edtMinOffset;
  QComboBox* cbxSurfaceAdd;

 private:
  void LoadIntersection();

  TOnAddSurface FOnAddSurface;
  TDataSurfaceIntersection* FIntersection;
};
