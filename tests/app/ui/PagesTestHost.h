// A bare model document behind the deposition pages, standing in for the
// main window: the undo manager, the active list, the changed flag and what
// the pages asked of the window.
#pragma once

#include <memory>

#include "app/ui/DepositionPageHost.h"
#include "core/FileData.h"
#include "core/IList.h"
#include "core/Undo.h"
#include "deposition/run/ModelDataVeskTD.h"

class TPagesTestHost : public IDepositionPageHost {
 public:
  TPagesTestHost() : Model(TModelData::Create<TModelDataVeskTD>(TGetProjectionParams())) {
    GlobalModelData = Model.get();
    ModelDataChanged = false;
  }
  ~TPagesTestHost() override {
    GlobalModelData = nullptr;
    ModelDataChanged = false;
  }

  TUndoRedo& PageUndoRedo() override { return UndoRedo; }
  IListDataEdit* PageDataList() override { return List; }
  TModelDataVeskTD* PageModel() override { return Model.get(); }
  void SetPageDataChanged() override {
    if (UndoRedo.Enabled()) ProjectChanged = true;
  }
  void SetPageDataList(IListDataEdit* AList) override { List = AList; }
  void ShowDataGridPage(bool Visible) override { GridPage = Visible; }
  bool MaterialPageShown() override { return true; }
  bool MaterialsShown() override { return true; }
  void RunFillResults() override { ++FillRuns; }
  void PassBeachProfileDataToWizard() override {}
  void PassPondDataToWizard() override {}
  void ProfileChanged() override {}

  std::shared_ptr<TModelDataVeskTD> Model;
  TUndoRedo UndoRedo;
  IListDataEdit* List = nullptr;
  bool ProjectChanged = false;
  bool GridPage = false;
  int FillRuns = 0;
};
