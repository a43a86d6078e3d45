// "Boundary Audit Data": the limits of the boundary-triangle audit (the
// largest boundary edge kept, the least angle) filled into a
// TBoundaryAuditData. The entries are kept in "BoundaryAuditData.ini"
// (section "General"): read when the form is made, written when it goes,
// whether it closed with OK or Cancel.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class TBoundaryAuditData;
class TNumberBox;

class TFrmBoundaryAudit : public QDialog {
 public:
  static constexpr double MinLengthLimit = 0.1;
  static constexpr double MaxLengthLimit = 1e30;

  // AuditData is the caller's (filled on OK); the settings file is read.
  TFrmBoundaryAudit(TBoundaryAuditData* AAuditData, QWidget* AOwner);
  // Writes the settings file.
  ~TFrmBoundaryAudit() override;

  static QString IniFileName() { return QStringLiteral("BoundaryAuditData.ini"); }
  // Shows the form over AuditData: True when it closed with OK.
  static bool Execute(TBoundaryAuditData& AuditData, QWidget* AOwner = nullptr);

  // The length box; the angle box in radians; the two check boxes.
  double MaxLength() const;
  double MinAngle() const;
  bool SetMaxLength() const;
  bool SetMinAngle() const;
  // The form into the audit data.
  void SetData();
  // OK: refused (the form stays open) when a ticked box holds no number or
  // the length lies outside 0.1 to 1e30; otherwise SetData and close.
  void accept() override;

  QCheckBox* chkLength;
  QLabel* lblLength;
  TNumberBox* edtLength;
  QCheckBox* chkAngle;
  QLabel* lblAngle;
  TNumberBox* edtAngle;
  QPushButton* btnOk;
  QPushButton* btnCancel;

 private:
  void UpdateControls();

  TBoundaryAuditData* FAuditData;
};
