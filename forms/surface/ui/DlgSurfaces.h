// Choosing two surfaces of the document for the commands that compare or
// combine them: "Surfaces" (a volume surface and a base surface, with a swap
// button), "Grid Volume" (the same with a grid spacing; the volume-elevation
// dialogs derive from it too) and "Merge Surfaces" (a source, a destination
// and a merge rule).
//
// The dialogs remember their last choice for the rest of the run, as item
// indexes (and the grid spacing); a remembered index that no longer fits the
// document's surfaces falls back to a fixed choice. Nothing is written to a
// file.
#pragma once

#include <QDialog>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

#include "core/Vars.h"
#include "surface/Surface.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class TArraySurface;
class TNumberBox;

// A chosen pair of surfaces: entry 0 the first combo's ("Volume Surface"),
// entry 1 the second's ("Base Surface").
class TDataSurfaces {
 public:
  virtual ~TDataSurfaces() = default;
  // Both surfaces chosen.
  virtual bool Valid() const { return Surface[0] && Surface[1]; }

  std::array<ISurfacePtr, 2> Surface;
};

// A pair and the spacing of the grid the volume is sampled on.
class TDataSurfacesGrid : public TDataSurfaces {
 public:
  bool Valid() const override { return TDataSurfaces::Valid() && Spacing > 0 && !IsZero(Spacing); }

  double Spacing = 0;
};

// The options of the surfaces-intersection command: whether the
// intersection lines become strings, whether their nodes join Surface, and
// the least offset.
class TDataSurfaceIntersection {
 public:
  bool StringsAdd = false;
  bool SurfaceAdd = false;
  float MinOffset = 0;
  ISurfacePtr Surface;
};

enum TSurfaceSelectOptions : uint8_t { soAllowDuplicate };
// The options of a surface pair choice.
class TSurfaceSelectOptionsSet {
 public:
  constexpr TSurfaceSelectOptionsSet() = default;
  constexpr TSurfaceSelectOptionsSet(std::initializer_list<TSurfaceSelectOptions> Values) {
    for (TSurfaceSelectOptions v : Values) FBits = uint8_t(FBits | (1u << v));
  }
  // With soAllowDuplicate both combos may name the same surface.
  constexpr bool Contains(TSurfaceSelectOptions v) const { return (FBits & (1u << v)) != 0; }

 private:
  uint8_t FBits = 0;
};

class TDlgSurfaces : public QDialog {
 public:
  static constexpr int HelpContext = 25;

  // Data, Options and Surfaces are kept (none owned); the combos are filled
  // (LoadSurfaces). A descendant that loads more calls its own loading in
  // its constructor.
  TDlgSurfaces(TDataSurfaces* AData, TSurfaceSelectOptionsSet AOptions, TArraySurface* ASurfaces, QWidget* AOwner);
  // Remembers the two selections for the next dialog of the family.
  ~TDlgSurfaces() override;

  // The usual entry: with two or more surfaces the dialog is shown and the
  // confirmed, valid pair answered (nullptr otherwise); with fewer, the
  // pair of surface 0 (nullptr entries for none) when duplicates are
  // allowed, else nullptr, without a dialog.
  static std::unique_ptr<TDataSurfaces> Surfaces(const QStringList& Labels, TSurfaceSelectOptionsSet Options,
                                                 TArraySurface* Surfaces);

  // The first text captions the first combo, the second the second.
  void SetLabels(const QStringList& Labels);
  // OK: the pair into the data object (Accepted), or refused when both
  // combos name one surface without soAllowDuplicate (the message is shown,
  // the second combo takes the focus: Rejected stands for "stay open").
  virtual QDialog::DialogCode ValidateSurfaces();
  // Fills both combos and selects the remembered surfaces (the last surface
  // and the first when nothing fitting is remembered).
  virtual void LoadSurfaces();
  void accept() override;

  // The remembered selections of the two combos, -1 before any dialog.
  static inline std::array<int, 2> RememberedIndex{-1, -1};

  QLabel* lblSurface1;
  QComboBox* cbxSurface1;
  QLabel* lblSurface2;
  QComboBox* cbxSurface2;
  QPushButton* btnSwapSurfaces;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

 protected:
  TDataSurfaces* FData;
  TSurfaceSelectOptionsSet FOptions;
  TArraySurface* FSurfaces;
  // Rows of the controls; descendants add theirs below the surfaces.
  QGridLayout* FGrid;
};

class TDlgSurfaceGrid : public TDlgSurfaces {
 public:
  static constexpr int HelpContext = 269;

  TDlgSurfaceGrid(TDataSurfacesGrid* AData, TArraySurface* ASurfaces, QWidget* AOwner);
  // Remembers the spacing, then the selections.
  ~TDlgSurfaceGrid() override;

  // Shows "Grid Volume": the confirmed, valid choice, nullptr otherwise.
  static std::unique_ptr<TDataSurfacesGrid> SurfacesGrid(TArraySurface* Surfaces, QWidget* AOwner = nullptr);

  // The pair as the base dialog takes it, then the spacing: one that is not
  // above zero is refused with a message.
  QDialog::DialogCode ValidateSurfaces() override;

  // The remembered spacing: 5 at the start of a run.
  static inline double RememberedSpacing = 5;

  QLabel* lblGridSpacing;
  TNumberBox* edtGridSpacing;

 private:
  TDataSurfacesGrid* FDataGrid;
};

class TDlgSurfaceMerge : public QDialog {
 public:
  static constexpr int HelpContext = 23;

  TDlgSurfaceMerge(QWidget* AOwner, TArraySurface* ASurfaces);

  struct TChoice {
    ISurfacePtr Source;
    ISurfacePtr Destination;
    TMergeType MergeType = mtAll;
  };
  // Shows "Merge Surfaces": the confirmed choice, or nothing.
  static std::optional<TChoice> Execute(TArraySurface* Surfaces, QWidget* AOwner = nullptr);

  // The surfaces at the combos' selections (nullptr outside the array).
  ISurfacePtr Source() const;
  ISurfacePtr Destination() const;
  TMergeType MergeType() const;
  // OK: refused with a message when source and destination are one
  // surface; otherwise both selections are remembered.
  void accept() override;

  // The remembered selections, -1 before any merge.
  static inline int RememberedSource = -1;
  static inline int RememberedDestination = -1;

  QComboBox* cbxSource;
  QComboBox* cbxDestination;
  QRadioButton* rbMergeAll;
  QRadioButton* rbMergeGreater;
  QRadioButton* rbMergeLess;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

 private:
  TArraySurface* FSurfaces;
};
