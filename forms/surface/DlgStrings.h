// The dialogs of the string commands: choosing two strings to join and the
// ends to join ("Join Strings"), laying nodes along a string onto a surface
// ("String - Interpolate Nodes"), generating toe nodes from a crest string
// ("String - Toe Points") and the offset distance of the parallel-string
// command ("Offset Distance", modeless). Their last entries are kept for the
// run of the program, in no file.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "core/Vars.h"
#include "surface/DTMStrings.h"
#include "surface/Surface.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TArraySurface;
class TLineInterpolate;
class TNumberBox;
class TToePointData;
struct TToePointOptions;

// The add-nodes surface chosen last (its combo offers one item past the
// surfaces, a new surface); 0 at start-up.
extern int32_t AddNodesSurfaceIndex;
// The toe-point dialog's last slope (1V in ...H), direction and the two
// "Consider" boxes, and whether it has been shown in this run.
extern double ToeSideSlope;
extern bool ToeSlopeUp;
extern bool ToeConsiderAbove;
extern bool ToeConsiderBelow;
extern bool ToeDialogShown;

// Two strings and the ends to connect: the first word of the mode names the
// end of JoinTo, the second the end of JoinFrom.
struct TDTMStringJoin {
  TDTMString* JoinFrom = nullptr;
  TDTMString* JoinTo = nullptr;
  TStringJoinMode JoinMode = jmLastToLast;
  // JoinFrom's nodes joined onto JoinTo and its graphics refilled; False
  // (nothing changed) when either string is missing.
  bool DoJoin() const;
};

class TDlgGetStrings : public QDialog {
 public:
  static constexpr int HelpContext = 313;
  TDlgGetStrings(QWidget* AOwner, TArrayDTMString* AStrings, TDTMString* String1, TDTMString* String2);

  TDTMString* String1() const;
  TDTMString* String2() const;

  TArrayDTMString* Strings;
  QComboBox* cbxString1;
  QComboBox* cbxString2;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

 protected:
  QLabel* lblString1;
  QLabel* lblString2;
};

class TDlgStringJoin : public TDlgGetStrings {
 public:
  static constexpr int HelpContext = 30;
  TDlgStringJoin(QWidget* AOwner, TArrayDTMString* AStrings, TDTMString* String1, TDTMString* String2);

  TDTMStringJoin Join() const;

  QRadioButton* FirstJoinStringRadioButton;
  QRadioButton* LastJoinStringRadioButton;
  QRadioButton* FirstDestinationStringRadioButton;
  QRadioButton* LastDestinationStringRadioButton;
};

// The spacing edits of the interpolation and toe-point dialogs.
struct TSpacingChoice {
  QRadioButton* rbNodeSpacing;
  QRadioButton* rbTotalNodeCount;
  QRadioButton* rbSegmentNodeCount;
  TNumberBox* edtNodeSpacing;
  TNumberBox* edtTotalNodeCount;
  TNumberBox* edtNodeSegmentCount;
};

class TDlgStringInterpolateNodes : public QDialog {
 public:
  static constexpr int HelpContext = 20;
  TDlgStringInterpolateNodes(QWidget* AOwner, TDTMString* AString, TArrayDTMString* AStrings,
                             TArraySurface* ASurfaces);
  ~TDlgStringInterpolateNodes() override;

  // Builds the interpolation from the entries; a spacing or count that gives
  // no node is refused (message, focus, the dialog stays open).
  void accept() override;
  // After OK: the nodes along the string added to the surface.
  void InterpolateNodes();
  // The surface of the add combo; surfaces are appended first when it names
  // the new-surface item.
  ISurfacePtr SurfaceModel();

  TDTMString* DTMString = nullptr;
  std::unique_ptr<TLineInterpolate> InterpolateNodeData;

  TArrayDTMString* Strings;
  TArraySurface* Surfaces;
  QComboBox* cbString;
  QComboBox* cbxSurfaceAdd;
  TSpacingChoice Spacing;
  QCheckBox* chkAddVertices;
  QRadioButton* rbStringElevation;
  QRadioButton* rbDefinedElevation;
  QRadioButton* rbSurfaceElevation;
  TNumberBox* edtElevation;
  QComboBox* cbxSurfaceBase;
  QPushButton* btnOk;
  QPushButton* btnCancel;
};

class TDlgStringToePoint : public QDialog {
 public:
  static constexpr int HelpContext = 21;
  TDlgStringToePoint(QWidget* AOwner, TDTMString* AString, TArrayDTMString* AStrings, TArraySurface* ASurfaces);
  ~TDlgStringToePoint() override;

  // Stores the entries (a spacing or count that gives no node is refused).
  void accept() override;
  // The toe nodes of the chosen string on Side added to Surface.
  void GenerateToePoints(TWhichSide Side);

  TDTMString* DTMString = nullptr;
  ISurfacePtr Surface;
  ISurfacePtr BaseModel;
  std::unique_ptr<TToePointOptions> ToePointOptions;
  TToePointData* ToePoints() const { return ToePointData.get(); }

  TArrayDTMString* Strings;
  TArraySurface* Surfaces;
  QCheckBox* chkBelowSurface;
  QCheckBox* chkAboveSurface;
  TSpacingChoice Spacing;
  QRadioButton* rbDown;
  QRadioButton* rbUp;
  TNumberBox* edtSideSlope;
  QComboBox* cbxString;
  QComboBox* cbxSurfaceAdd;
  QComboBox* cbxSurfaceBase;
  QPushButton* btnOk;
  QPushButton* btnCancel;

 private:
  std::unique_ptr<TToePointData> ToePointData;
  std::unique_ptr<TLineInterpolate> FInterpolate;
};

// Borderless and on top; "Done" and closing call OnDone.
class TDlgOffset : public QDialog {
 public:
  static constexpr int HelpContext = 22;
  TDlgOffset(QWidget* AOwner, std::function<void()> AOnDone);

  double Offset() const;
  // True while a pick runs: "Done" is disabled.
  void SetBusy(bool Value);

  TNumberBox* edtOffset;
  QPushButton* btnDone;
  QPushButton* btnHelp;

 protected:
  void closeEvent(QCloseEvent* Event) override;

 private:
  std::function<void()> OnDone;
};

// The interpolation object of the chosen spacing option with its value; a
// value that gives no node is refused with the interpolation's own message
// and the focus on its box (nullptr then).
std::unique_ptr<TLineInterpolate> CreateLineInterpolate(const TSpacingChoice& Choice);
