// What the deposition definition pages need of the window that shows them:
// its undo manager, its active data list, the model document, the project
// changed flag and a few refreshes. The main window implements it; tests
// implement it over a bare model.
#pragma once

class IListDataEdit;
class TModelDataVeskTD;
class TUndoRedo;

class IDepositionPageHost {
 public:
  virtual ~IDepositionPageHost() = default;

  // The window's undo manager (undo items are pushed only while it is
  // enabled; page fills disable it).
  virtual TUndoRedo& PageUndoRedo() = 0;
  // The list the grid shows; nullptr without one.
  virtual IListDataEdit* PageDataList() = 0;
  virtual TModelDataVeskTD* PageModel() = 0;
  // Sets the project-changed flag (kept only while undo is enabled).
  virtual void SetPageDataChanged() = 0;
  // Makes List the window's data list (the pond's table when its control
  // changes).
  virtual void SetPageDataList(IListDataEdit* List) = 0;
  // Shows or hides the grid page's tab after the page of the kind.
  virtual void ShowDataGridPage(bool Visible) = 0;
  // Whether the material page's tab is shown, and whether materials are the
  // data kind: the profile boxes are filled only then.
  virtual bool MaterialPageShown() = 0;
  virtual bool MaterialsShown() = 0;
  // Re-runs the fill of the existing results with the current material data.
  virtual void RunFillResults() = 0;
  // The deposition wizard, when open, takes the profile or pond data again.
  virtual void PassBeachProfileDataToWizard() = 0;
  virtual void PassPondDataToWizard() = 0;
  // The profile's grid data and the 2-D view follow a change of the profile.
  virtual void ProfileChanged() = 0;
};

// Suspends undo recording for a scope (page fills), also when an error
// leaves it.
class TUndoSuspend {
 public:
  explicit TUndoSuspend(TUndoRedo& AUndoRedo);
  ~TUndoSuspend();
  TUndoSuspend(const TUndoSuspend&) = delete;
  TUndoSuspend& operator=(const TUndoSuspend&) = delete;

 private:
  TUndoRedo& FUndoRedo;
};

// Whether two reals are the same value for the pages: within
// max(min(|a|, |b|) 1e-12, 1e-12).
bool PageValuesEqual(double A, double B);
