/*
 * Hosts the result frame in a separate window and manages the lifetime of the column choices the
 * frame uses. The constructor creates the choices, hands them to the frame and only then attaches
 * the raise list, since the frame expects its options first. The destructor runs the other way:
 * the opener's callback, then detaching, then freeing the choices. The remaining methods pass
 * through to the frame.
 */
#include "deposition/run/ui/FrmDepositionResults.h"

#include <QAction>
#include <QMenuBar>

#include "deposition/geometry/VectorFillOutput.h"
#include "deposition/run/DepositionOutputOptions.h"
#include "deposition/run/ui/FmeDepositionResults.h"

TFrmDepositionResults::TFrmDepositionResults(TListRaiseFill* AListRaiseFill, TFormProc InitialiseForm,
                                             TFormProc FinaliseForm, QWidget* AOwner)
    : QMainWindow(AOwner), Finalise(std::move(FinaliseForm)) {
  setWindowTitle(QStringLiteral("Deposition Result Detail"));
  // Closing deletes the object, so the form must be created with new, and a pointer kept by the
  // opener is dead after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  // A window of its own beside its owner, not a child drawn inside it.
  setWindowFlag(Qt::Window);
  FmeDepositionResults = new TFmeDepositionResults(this);
  setCentralWidget(FmeDepositionResults);
  setMenuBar(FmeDepositionResults->MainMenu);
  FmeDepositionResults->MainMenu->show();
  FmeDepositionResults->actExportCSVActiveRaiseElev->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  FmeDepositionResults->actExportCSVAllRaiseElev->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
  FmeDepositionResults->actExportTextActiveRaiseElev->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  FmeDepositionResults->actExportTextAllRaiseElev->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));

  FLiftOutputOptions = std::make_unique<TDepositionOutputOptions>(QStringLiteral("DetailedLiftOutputOptions"));
  FmeDepositionResults->SetLiftOutputOptions(FLiftOutputOptions.get());
  FVectorOutputOptions = std::make_unique<TVectorFillOutput>();
  FmeDepositionResults->SetVectorOutputOptions(FVectorOutputOptions.get());
  SetListRaiseFill(AListRaiseFill);
  SetMaterial(nullptr);
  // Called last, so the callback finds the list, options and material already in place.
  if (InitialiseForm) InitialiseForm(this);
}

TFrmDepositionResults::~TFrmDepositionResults() {
  // Runs while the frame and the choices are still whole, so the callback may use the form as
  // usual.
  if (Finalise) Finalise(this);
  // The frame lets go of the choices before they are written back and freed.
  FmeDepositionResults->SetListRaiseFill(nullptr);
  // The frame is a child widget and is destroyed by the base class, after this form's members are
  // gone. Without detaching it would hold pointers to freed choices in between.
  FmeDepositionResults->SetVectorOutputOptions(nullptr);
  FmeDepositionResults->SetLiftOutputOptions(nullptr);
  FVectorOutputOptions.reset();
  FLiftOutputOptions.reset();
}

TListRaiseFill* TFrmDepositionResults::ListRaiseFill() const { return FmeDepositionResults->ListRaiseFill(); }

void TFrmDepositionResults::SetListRaiseFill(TListRaiseFill* Value) { FmeDepositionResults->SetListRaiseFill(Value); }

void TFrmDepositionResults::SetMaterial(TMaterial* Value) { FmeDepositionResults->SetMaterial(Value); }

TFrmDepositionResults* ShowDepositionResultDetail(TListRaiseFill* AListRaiseFill, QWidget* AOwner,
                                                  TFrmDepositionResults::TFormProc InitialiseForm,
                                                  TFrmDepositionResults::TFormProc FinaliseForm) {
  auto* form = new TFrmDepositionResults(AListRaiseFill, std::move(InitialiseForm), std::move(FinaliseForm), AOwner);
  if (AOwner) {
    const QRect owner = AOwner->window()->frameGeometry();
    // Sets the position before maximising. An owner centred at (960, 540) and a form whose own
    // centre is (320, 240) put the top left corner at (640, 300).
    form->move(owner.center() - form->rect().center());
  }
  form->showMaximized();
  return form;
}
