// The window over the basin project that the walks over the program's
// commands share: the project, its result file and survey in the case's
// folder, the document, its results and the data grid. At the end the
// window's run and surface tasks are waited for before the window goes.
#pragma once

#include <QString>

#include "core/ui/VirtualStringGrid.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "tests/app/MainWindowFixture.h"

// The questions and notices both walks meet, by their texts.
namespace BasinWalk {
inline const QString AskStop = QStringLiteral("Do you want to stop the model run?");
inline const QString RunFinished = QStringLiteral("The run had already finished.");
inline const QString AskCancelImport = QStringLiteral("Do you want to cancel the LandXML import?");
inline const QString ImportFinished = QStringLiteral("The LandXML import had already finished.");
}  // namespace BasinWalk

class BasinWalkFixture : public MainWindowFixture {
 protected:
  void TearDown() override {
    if (Form) {
      Form->WaitForRun();
      Form->WaitForSurfaceTasks();
    }
    Scripted().SetServingUIThread(false);
    MainWindowFixture::TearDown();
  }

  QString Project() const { return Dir.File(QStringLiteral("basin.vsk")); }
  QString ResultFile() const { return Dir.File(QStringLiteral("basin.res")); }
  QString Survey() const { return Dir.File(QStringLiteral("basin.xml")); }
  TModelDataVeskTD& Doc() const { return *Form->ModelTD(); }
  TListRaiseFill& Results() const { return *Form->SurfaceModel()->DepositionResults; }
  TVirtualStringGrid& Grid() const { return *Form->DataGrid; }
};
