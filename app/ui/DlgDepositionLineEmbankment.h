// "Deposition Embankment": the cyclone-sand embankment a deposition line
// carries. Whether it is built during a run, its crest width, the slopes of
// its faces, how nodes are spaced along its crests and the elevations it is
// raised through.
//
// The upstream face takes the line's vector slope: choosing another one
// through the slope label, and switching "Generate Embankment", act on the
// line at once, whether the dialog then ends with OK or Cancel. The other
// boxes are written on OK only. OK keeps the dialog open (with the boxes
// already written) while the embankment is generated and the crest-node
// entry is not greater than zero. The dialog pushes no undo item.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDepositionLine;
class TEmbankmentCyclone;
class TNumberBox;
class TVectorSlopeArray;

class TDlgCycloneEmbankment : public QDialog {
 public:
  static constexpr int HelpContext = 53;

  TDlgCycloneEmbankment(QWidget* Owner, TDepositionLine* ALine, TVectorSlopeArray* ASideSlopes);

  // The line's cyclone embankment; nullptr without a line.
  TEmbankmentCyclone* Embankment() const;
  // What the upstream slope label reads.
  QString UpstreamSlopeText() const;

  // The slope label clicked: a vector slope chosen for the line.
  void lblUpstreamSlopeValueClick();
  void chkRunEmbankmentClick();
  // OK's writing; False when the dialog is to stay open.
  bool WriteEmbankment();
  void accept() override;

  QTabWidget* pcEmbankment;
  QWidget* tsEmbankment;
  QWidget* tsCrestNodes;
  QWidget* tsElevations;
  QCheckBox* chkRunEmbankment;
  TNumberBox* edtCrestWidth;
  QLabel* lblUpstreamSlopeValue;
  TNumberBox* edtDownstreamSlope;
  QRadioButton* rbNodeSpacing;
  TNumberBox* edtNodeSpacing;
  QRadioButton* rbTotalNodeCount;
  TNumberBox* edtTotalNodeCount;
  QRadioButton* rbNodeSegmentCount;
  TNumberBox* edtNodeSegmentCount;
  TNumberBox* edtStartElevation;
  TNumberBox* edtEndElevation;
  TNumberBox* edtRaiseHeight;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void LoadControls();
  // Into the first wall's upstream face.
  void SetUpstreamSlope(double Value);

  TDepositionLine* uDepositionLine;
  TVectorSlopeArray* SideSlopes;
};
