// Volume and slope commands: TIN volumes between two surfaces as a task,
// the cut/fill window, the slope analysis and the surface areas.
#include <QCheckBox>
#include <QGroupBox>

#include "core/CancelOp.h"
#include "core/Platform.h"
#include "core/SysUtils.h"
#include "forms/surface/ui/DataVolElev.h"
#include "forms/surface/ui/DlgSmall.h"
#include "forms/surface/FrmCutFill.h"
#include "forms/surface/FrmSurface.h"
#include "surface/ArraySurface.h"
#include "surface/BoundData.h"
#include "surface/FillData.h"
#include "surface/ListElementSurface.h"
#include "surface/ui/DlgLowerUpperBound.h"
#include "waterplanes/VolElevCurve.h"

// Hands the volume work to RunSurfaceTaskWork and deals with its results in the second callback.
// True means only that the work was handed over, not that volumes were found. Fewer than two
// surfaces, or missing or invalid data, gives false before anything is started.
bool TFrmSurface::TINVolume(std::unique_ptr<TDataVolElev> Data) {
  if (!Surfaces || Surfaces->Count() < 2) {
    MessageDlg(QStringLiteral("Two surfaces are required to calculate fill volumes."), mtInformation, {mbOK});
    return false;
  }
  if (!Data || !Data->Valid()) return false;
  // Elevations and results are shared because both callbacks hold them and may run after this
  // method has returned. Holding the request as well keeps its surfaces for the work.
  std::shared_ptr<TDataVolElev> data(std::move(Data));
  auto elevations = std::make_shared<std::vector<double>>(data->GetElevations());
  auto results = std::make_shared<std::vector<std::unique_ptr<TFillData>>>();
  const IUpdateUIPtr updateUI = GetUpdateUI(true, nullptr);
  // A surface compared with itself is listed only once as busy.
  std::vector<ISurfacePtr> busy{data->Surface[0]};
  if (data->Surface[1] != data->Surface[0]) busy.push_back(data->Surface[1]);
  SetStatusMessage(QStringLiteral("Calculating TIN Volume..."));
  try {
    RunSurfaceTaskWork(
        busy, VolumeCancelQuestion,
        [data, elevations, results, updateUI](std::atomic<bool>&) {
          *results = data->Surface[0]->TINVolume(*elevations, data->Surface[1].get(), updateUI);
        },
        [this, elevations, results, updateUI] {
          // On the UI thread, also after a failure of the work.
          updateUI->Finalise();
          ClearStatusMessage();
          LastVolumeElevations = *elevations;
          // Stored before anything is shown, because the pointers collected for the curves refer
          // to the items of LastVolumeResults, which stays their owner.
          LastVolumeResults = std::move(*results);
          // A single result is shown as plain figures. Several, say five elevations with five
          // results, become one cut and one fill curve. An empty list, as after failed work, shows
          // nothing.
          if (LastVolumeResults.size() == 1) {
            ShowVolume(*LastVolumeResults.front());
          } else if (LastVolumeResults.size() > 1) {
            std::vector<const TFillData*> fills;
            for (const auto& f : LastVolumeResults) fills.push_back(f.get());
            auto cut = std::make_unique<TVolElevCurve>();
            auto fill = std::make_unique<TVolElevCurve>();
            cut->AddCutData(LastVolumeElevations, fills);
            fill->AddFillData(LastVolumeElevations, fills);
            ShowCutFill(std::move(cut), std::move(fill));
          }
        });
  } catch (...) {
    ClearStatusMessage();
    throw;
  }
  return true;
}

TFrmCutFill* TFrmSurface::ShowCutFill(std::unique_ptr<TVolElevCurve> Cut, std::unique_ptr<TVolElevCurve> Fill) {
  auto* form = TFrmData::Create<TFrmCutFill>(this);
  form->setWindowFlag(Qt::Window);
  form->SetCurves(std::move(Cut), std::move(Fill));
  form->show();
  return form;
}

// Returns the sentence to show, or an empty string without an active surface, which the caller
// takes as nothing to report.
QString TFrmSurface::SlopeAnalysis(TBoundData Bounds, bool Copy) {
  const ISurfacePtr surface = GetActiveSurface();
  if (!surface) return QString();
  // The dialog asks for percent while SlopeArea gets a ratio, so 25 becomes 0.25. Bounds is a
  // copy, so the caller's values stay in percent.
  Bounds.LowerBound /= 100;
  Bounds.UpperBound /= 100;
  const QString area = FormatFloat(QStringLiteral("#,##0.0"), surface->SlopeArea(Bounds));
  QString text = QStringLiteral("The model plan area based on the defined slope bounds is ") + area + QStringLiteral(". ");
  if (Copy) {
    // Only the formatted number goes to the clipboard, not the sentence around it.
    Platform().SetClipboardText(area);
    text += QStringLiteral("\n") + QStringLiteral("The value has been copied to the clipboard. ");
  }
  return text;
}

void TFrmSurface::actSlopeAnalysisExecute() {
  TDlgLowerUpperBoundClipBrd dialog(this);
  dialog.grpLowerBound->setTitle(dialog.grpLowerBound->title() + QStringLiteral(" Slope (%)"));
  dialog.grpUpperBound->setTitle(dialog.grpUpperBound->title() + QStringLiteral(" Slope (%)"));
  dialog.setWindowTitle(QStringLiteral("Slope Analysis"));
  if (dialog.exec() != QDialog::Accepted) return;
  const QString text = SlopeAnalysis(*dialog.BoundData, dialog.chkCopyToClipboard->isChecked());
  if (!text.isEmpty()) MessageDlg(text, mtInformation, {mbOK});
}

void TFrmSurface::actAreasExecute() {
  TListElementSurface* elements = GetActiveElements();
  if (!elements) return;
  // The dialog takes floats, which keep about seven significant digits.
  TDlgArea dialog(static_cast<float>(elements->Area2D()), static_cast<float>(elements->Area3D()), this);
  dialog.exec();
}
