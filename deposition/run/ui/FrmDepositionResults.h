// "Deposition Result Detail": the window around TFmeDepositionResults over
// a run's raise results. It owns its column choices: the raise columns
// (settings section "DetailedLiftOutputOptions") and the vector fill columns,
// read when it opens and written back when it goes. It is not modal, frees
// itself when closed, and several may be open at once; the opener learns of
// its end through FinaliseForm (to forget it, or to close it before the
// results it shows go).
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>

class TDepositionOutputOptions;
class TFmeDepositionResults;
class TListRaiseFill;
class TMaterial;
class TVectorFillOutput;

class TFrmDepositionResults : public QMainWindow {
 public:
  using TFormProc = std::function<void(TFrmDepositionResults*)>;

  // The column choices read from the settings, the list attached (first
  // raise active, all materials), then InitialiseForm called with the form.
  TFrmDepositionResults(TListRaiseFill* AListRaiseFill, TFormProc InitialiseForm, TFormProc FinaliseForm,
                        QWidget* AOwner = nullptr);
  // FinaliseForm called with the form, then the column choices written back.
  ~TFrmDepositionResults() override;

  TListRaiseFill* ListRaiseFill() const;
  void SetListRaiseFill(TListRaiseFill* Value);
  TDepositionOutputOptions* LiftOutputOptions() const { return FLiftOutputOptions.get(); }
  TVectorFillOutput* VectorOutputOptions() const { return FVectorOutputOptions.get(); }
  void SetMaterial(TMaterial* Value);

  TFmeDepositionResults* FmeDepositionResults;

 private:
  std::unique_ptr<TDepositionOutputOptions> FLiftOutputOptions;
  std::unique_ptr<TVectorFillOutput> FVectorOutputOptions;
  TFormProc Finalise;
};

// The "Result Detail" command of the main window: a new detail window over
// AListRaiseFill, centred on AOwner and shown maximised, without waiting.
TFrmDepositionResults* ShowDepositionResultDetail(TListRaiseFill* AListRaiseFill, QWidget* AOwner,
                                                  TFrmDepositionResults::TFormProc InitialiseForm = nullptr,
                                                  TFrmDepositionResults::TFormProc FinaliseForm = nullptr);
