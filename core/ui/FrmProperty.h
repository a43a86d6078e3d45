// "Properties": the floating window of the property editor. The data forms
// keep at most one open (FrmPropertyEdit) and hand it the properties of the
// current selection. Closing frees it; its placement and column widths are
// kept in the settings file, section "PropertyEditor".
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

class IProperty;
class TFmeProperty;

class TFrmPropertyEdit : public QWidget {
 public:
  static constexpr int HelpContext = 231;

  // Restores the placement, shows the objects (not owned) and calls
  // DataChange after every apply.
  TFrmPropertyEdit(QWidget* AOwner, std::function<void()> DataChange, const std::vector<IProperty*>& Properties);
  // Saves the placement and clears FrmPropertyEdit.
  ~TFrmPropertyEdit() override;

  const std::vector<IProperty*>& Properties() const;
  void SetProperties(const std::vector<IProperty*>& Properties);
  // Refills from the same objects after they changed elsewhere.
  void UpdateData();

  TFmeProperty* FmeProperty;
};

// The open property window; nullptr while none is open.
extern TFrmPropertyEdit* FrmPropertyEdit;
