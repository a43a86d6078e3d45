// "Deposition Line Data": the definition page of the active deposition line.
// Whether the line deposits at all, whether it is closed (a boundary), on
// which side the tailings go and where its vectors move (each either chosen
// or found from the closed line's orientation), how its vectors are spaced,
// and the deposition type all this gives. Every edit but "Active" is one undo
// item and marks the line changed, so its vectors count as out of date;
// filling the page records nothing.
//
// Check boxes and radio buttons act on every change of their state, also by
// code (an undo toggles the box or checks the old button; the handler then
// stores it with undo suspended), but not while the page sets them itself.
// Number boxes commit when the user finishes an entry.
#pragma once

#include <QWidget>

#include "app/ui/DepositionPageHost.h"
#include "core/Undo.h"
#include "core/Vars.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TDepositionLine;
class TNumberBox;
struct TDepositionVectorData;

// What the line page needs of the window besides the common page host.
class IDepositionLinePageHost : public IDepositionPageHost {
 public:
  // Whether deposition lines are the data kind (captions and the type label
  // follow the line only then), and whether the line page's tab shows.
  virtual bool LinesShown() = 0;
  virtual bool LinePageShown() = 0;
  // The views that draw the line take its new shape.
  virtual void LineViewsChanged(TDepositionLine* Line) = 0;
  virtual void ReloadGrid() = 0;
  // The deposition model settings on their deposition-line page.
  virtual void ShowModelOptions() = 0;
  // The embankment dialog over Line, modal.
  virtual void ShowEmbankmentDialog(TDepositionLine* Line) = 0;
};

class TPageDepositionLine : public QWidget {
 public:
  TPageDepositionLine(IDepositionLinePageHost& AHost, QWidget* AParent = nullptr);

  // The host's data list when it is a deposition line.
  TDepositionLine* ActiveLine() const;
  static inline const QString NoLinesText =
      QStringLiteral("No deposition lines exist. Please generate a deposition line and try again.");

  // --- Fill and enabling (undo suspended)
  void GetDepositionLineData();
  void UpdateDepositionDirectionControls();
  void SetDirectionCaptions();
  void ShowVectorDirection();
  void ShowDepositionType();
  // Every control but "Active".
  void SetDepositionLineControlsEnabled(bool Enabled);
  // The caption of a deposition type.
  static QString DepositionTypeText(int Type);

  // --- Handlers
  void chkDepositionLineActiveClick();
  void ClosedBoundaryChanged();
  void chkAutoDepositionDirectionClick();
  void chkAutoVectorDirectionClick();
  void DepositionSideClick(TWhichSide Side);
  void VectorDirectionClick(TWhichSide Direction);
  // Spacing by a fixed distance (True) or a fixed count per segment.
  void VectorSpacingClick(bool FixedDistance);
  // |integer|, at least 1.
  bool CommitVectorCount();
  // Within 0.1 .. 1e9.
  bool CommitVectorSpacing();
  void btnOptionsClick();
  void btnEmbankmentClick();
  // After the window's "Closed" command: the box follows the line.
  void LineClosedByCommand();

  QCheckBox* chkDepositionLineActive;
  QCheckBox* chkClosedBoundary;
  QGroupBox* gbAuto;
  QCheckBox* chkAutoDepositionDirection;
  QCheckBox* chkAutoVectorDirection;
  QGroupBox* gbDepositionDirection;
  QRadioButton* rbLeft;
  QRadioButton* rbRight;
  QRadioButton* rbOn;
  QGroupBox* gbVectorDirection;
  QRadioButton* rbInsideBoundary;
  QRadioButton* rbOutsideBoundary;
  QRadioButton* rbOnBoundary;
  QGroupBox* gbVectorSpacing;
  QRadioButton* rbFixedNoVectors;
  QRadioButton* rbFixedDistance;
  TNumberBox* edtVectorCount;
  TNumberBox* edtVectorSpacing;
  QLabel* lblDepositionType;
  QPushButton* btnOptions;
  QPushButton* btnEmbankment;

 private:
  TDepositionVectorData* GenData(TDepositionLine* Line) const;
  QRadioButton* SideButton(TWhichSide Side) const;
  QRadioButton* DirectionButton(TWhichSide Direction) const;
  // The vector-direction group and its buttons.
  void EnableVectorDirection(bool Enabled);
  // After a change of the vector direction: the type again, side slopes
  // where nodes lack them, the label, the grid.
  void CommitDepositionType(TDepositionLine* Line);
  // The line changed: its vectors are out of date, the project changed.
  void MarkChanged(TDepositionLine* Line);

  IDepositionLinePageHost& FHost;
  // The page sets its own controls: their handlers wait.
  int FFilling = 0;
};
