// "Settings": the project options of the document windows, in three levels.
// TDlgOptions is the frame (navigation buttons beside pages without tabs,
// "Ok" and "Cancel", the changed flag that marks the project changed on
// "Ok"); TDlgOptionsSurface adds the "Surface" page (how new nodes get their
// elevation, per surface, and the default shading colours); TDlgOptionsModel
// adds the "Result File" page. Descendants add their own pages and answer
// the document's surfaces.
//
// Made with TDlgOptions::Create<T>(...): the pages are filled (GetData)
// once the whole dialog exists. "Ok" stores every page (SetData, base level
// first); "Cancel" stores nothing. The dialog works on copies: nothing
// reaches the document before "Ok".
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "geometry/DataNavigate.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TArraySurface;
class TColourBox;
class TFileResult;
class TNumberBox;

class TDlgOptions : public QDialog {
 public:
  template <class T, class... TArgs>
  static std::unique_ptr<T> Create(TArgs&&... Args) {
    auto dialog = std::make_unique<T>(std::forward<TArgs>(Args)...);
    dialog->FormCreate();
    return dialog;
  }

  explicit TDlgOptions(QWidget* AOwner);

  // Fills the pages (GetData), then shows FirstEnabledPage.
  void FormCreate();
  // The first enabled page; 0 when none is.
  virtual int FirstEnabledPage() const;
  virtual void GetData() {}
  // Marks the project changed when anything was edited (never clears it).
  virtual void SetData();
  // Whether "Ok" may store the pages; a page that refuses says why.
  virtual bool CanConfirm() { return true; }

  // The shared change handler of the edit controls (ignored while pages are
  // being filled).
  void DataChange();
  bool DataChanged() const { return FDataChanged; }
  void SetDataChanged(bool Value) { FDataChanged = Value; }

  // A page with its navigation button; answers its index.
  int AddPage(const QString& Caption, QWidget* Page);
  // Shows the page and presses its button.
  void ShowPage(int Index);
  int PageIndex() const;
  // Enables or disables a page and its navigation action.
  void SetPageEnabled(int Index, bool Enabled);
  QAction* NavigationAction(int Index) const { return FNavigation[size_t(Index)]; }

  QWidget* svNavigation;
  QStackedWidget* pcOptions;
  QAction* actConfirm;
  QPushButton* btnOk;
  QPushButton* btnCancel;

 protected:
  // True while GetData fills the controls.
  bool FLoading = false;

 private:
  QVBoxLayout* FNavigationLayout;
  std::vector<QAction*> FNavigation;
  std::vector<QToolButton*> FNavigationButtons;
  bool FDataChanged = false;
};

class TDlgOptionsSurface : public TDlgOptions {
 public:
  explicit TDlgOptionsSurface(QWidget* AOwner);

  void GetData() override;
  void SetData() override;
  // The document's surfaces; descendants answer them (nullptr for none).
  virtual TArraySurface* GetSurfaces() const = 0;
  TArraySurface* Surfaces() const { return GetSurfaces(); }

  // The surface shown on the page.
  int IndexSurface = 0;
  // -1 when the document has no surface.
  int ActiveSurfaceIndex = -1;
  // Working copies of every surface's node settings, in surface order.
  std::vector<std::unique_ptr<TDataGenerate>> SurfaceGen;

  int tsSurface;
  QLabel* lblSurface;
  QComboBox* cbxSurface;
  QRadioButton* rbNodeElevSurface;
  QRadioButton* rbNodeElevFixed;
  TNumberBox* edtNodeElevation;
  TColourBox* cbLowColShading;
  TColourBox* cbHighColShading;
  TColourBox* cbLowColValShading;
  TColourBox* cbHighColValShading;

 protected:
  void ShowNodeGeneration();
  void StoreNodeGeneration();
  // The surface list changed: the shown settings are kept and the chosen
  // surface's shown.
  virtual void cbxSurfaceChange();
};

class TDlgOptionsModel : public TDlgOptionsSurface {
 public:
  TDlgOptionsModel(QWidget* AOwner, TFileResult* AFileResult);

  void GetData() override;
  void SetData() override;
  TFileResult* FileResult() const { return FFileResult; }

  int tsResultFile;
  QCheckBox* chkAutoWrite;
  QCheckBox* chkAlwaysPrompt;
  QCheckBox* chkPromptIfFileExists;
  QLabel* lblWriteInterval;
  // From 1 to 100: whole numbers for an interval of iterations, decimals
  // for one of time.
  QDoubleSpinBox* edtIntervalWrite;

 protected:
  // Not owned; may be nullptr.
  TFileResult* FFileResult;
};
