// The results of one raise at a time: a short summary of the raise (all
// materials or one) and a grid with one row per deposition vector of each
// sequence, in the vector fill columns the user chose. The same rows are
// copied or exported (tab-separated text or comma-separated values) for the
// active raise or for all raises. The frame shows what it is given and owns
// none of it; TFrmDepositionResults is the window around it.
#pragma once

#include <QString>
#include <functional>
#include <QWidget>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QTableWidget;
class TDepositionOutputOptions;
class TListRaiseFill;
class TMaterial;
class TRaiseFill;
class TVectorFillOutput;

class TFmeDepositionResults : public QWidget {
 public:
  explicit TFmeDepositionResults(QWidget* Parent = nullptr);

  TListRaiseFill* ListRaiseFill() const { return FListRaiseFill; }
  // With a list and lift output options: the material and raise lists
  // filled, the first of each chosen, the first raise active. Otherwise the
  // materials emptied and the grid cleared.
  void SetListRaiseFill(TListRaiseFill* Value);
  TVectorFillOutput* VectorOutputOptions() const { return FVectorOutputOptions; }
  // One column per option after the vector number; the rows and headings
  // again. nullptr clears the grid.
  void SetVectorOutputOptions(TVectorFillOutput* Value);
  TDepositionOutputOptions* LiftOutputOptions() const { return FLiftOutputOptions; }
  // Set before the list is attached.
  void SetLiftOutputOptions(TDepositionOutputOptions* Value) { FLiftOutputOptions = Value; }
  TRaiseFill* RaiseFill() const { return FRaiseFill; }
  // The active raise: labels and grid refreshed.
  void SetRaiseFill(TRaiseFill* Value);
  TMaterial* Material() const { return FMaterial; }
  // The chosen material (nullptr: all): the grid refreshed.
  void SetMaterial(TMaterial* Value);

  // --- Commands (the actions and lists run them)

  void cbRaiseElevChange();
  void cbMaterialChange();
  // "Options" of the grid menu: the vector fill columns edited; new columns
  // after OK.
  void mnuEditVectorOptionsClick();
  // The texts: the headings line, then one line per vector fill; Separator
  // between fields. Empty without vector options, and the active one without
  // an active raise.
  QString ActiveRaiseText(QChar Separator) const;
  QString AllRaisesText(QChar Separator) const;
  void CopyActiveRaise();
  void CopyAllRaises();
  // Ask for a file and write the text into it; a cancelled dialog writes
  // nothing, a file that cannot be created is reported and left alone.
  void ExportTextActiveRaise();
  void ExportTextAllRaises();
  void ExportCSVActiveRaise();
  void ExportCSVAllRaises();
  // The grid's columns sized to its width: the vector number 100 pixels, the
  // rest shared.
  void pnlSequenceResize();

  QGroupBox* gpData;
  QComboBox* cbRaiseElev;
  QComboBox* cbMaterial;
  QLabel* lblDateValue;
  QLabel* lblVolumeValue;
  QLabel* lblVolumeCumulativeValue;
  QLabel* lblTonnageValue;
  QLabel* lblTonnageCumulativeValue;
  QTableWidget* sgVectorData;
  QMenu* pmGrid;
  QAction* mnuEditVectorOptions;
  // The frame's main menu; the window shows it as its menu bar.
  QMenuBar* MainMenu;
  QAction* actCopyActiveRaiseElev;
  QAction* actCopyAllRaiseElev;
  QAction* actExportCSVActiveRaiseElev;
  QAction* actExportCSVAllRaiseElev;
  QAction* actExportTextActiveRaiseElev;
  QAction* actExportTextAllRaiseElev;

 protected:
  void resizeEvent(QResizeEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void RefreshLabels();
  void RefreshGrid();
  void WriteHeadings();
  void Export(bool CSV, bool All);
  // Runs a command; an error it raises is shown instead of leaving the event
  // loop.
  void Run(const std::function<void()>& Command);

  TListRaiseFill* FListRaiseFill = nullptr;
  TVectorFillOutput* FVectorOutputOptions = nullptr;
  TDepositionOutputOptions* FLiftOutputOptions = nullptr;
  TRaiseFill* FRaiseFill = nullptr;
  TMaterial* FMaterial = nullptr;
};
