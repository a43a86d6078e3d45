// Interactive picks: a point, a string, the side of a string, a line or area
// digitised on the spot. A pick waits in the event loop, sleeping until the
// next event arrives (never polling), so the view keeps painting, panning
// and zooming while the caller's command is suspended.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QListWidget>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "core/Platform.h"
#include "forms/surface/FrmSurface.h"
#include "geometry/SnapGraph.h"
#include "surface/ArraySurface.h"
#include "surface/DTMStrings.h"
#include "views/MAMouse.h"
#include "views/SnapDTM.h"
#include "views/View.h"

namespace {

// Each pick pushes a TMAMouseFunc onto the view's mouse actions and then blocks in WaitForEvents
// until that action, or its cancel callback, sets a shared flag. The click handler stores its
// answer in a shared result, which the pick returns; a cancelled pick returns the initial value
// instead: NaN coordinates, null or wsNone. GetUserLine waits the same way, but on the form's
// confirm and cancel events while the user draws with the add tool. FPicking is shared by the
// picks and refuses a second one while the first waits, because the nested event loop can start
// other commands.
const QString EscToCancel = QStringLiteral("Esc to cancel...");

// Sleeps in the event loop until Done answers True; every event handled
// wakes it to ask again.
void WaitForEvents(const std::function<bool()>& Done) {
  // Done is asked before the first sleep, so a condition that already holds returns at once. Other
  // handlers run inside this loop, so form state may have changed when it returns.
  QEventLoop loop;
  while (!Done()) loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
}

// Wakes a waiting pick after a flag changed outside an event handler.
void WakeUp() {
  // Waking the dispatcher makes processEvents return, and WaitForEvents then asks Done again.
  // instance() is null in a thread without a dispatcher.
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
}

// The form's one pick at a time.
class TPickScope {
 public:
  // The flag is set without a test, so callers check FPicking first; a nested scope would clear it
  // while the outer pick still waits. The destructor clears it on exceptions too.
  explicit TPickScope(bool& APicking) : FPicking(APicking) { FPicking = true; }
  ~TPickScope() { FPicking = false; }
  TPickScope(const TPickScope&) = delete;
  TPickScope& operator=(const TPickScope&) = delete;

 private:
  bool& FPicking;
};

}  // namespace

// Returns the clicked world coordinate, or three NaNs when the pick is cancelled, another pick is
// running or there is no view. Callers must test for NaN before using the result.
TCoOrd TFrmSurface::GetCoOrd(const QString& HintText) {
  const TCoOrd none{std::nan(""), std::nan(""), std::nan("")};
  if (FPicking || !GLView) return none;
  TPickScope scope(FPicking);
  auto done = std::make_shared<bool>(false);
  // The action may outlive the pick on the view's stack: it writes only
  // what it shares.
  auto result = std::make_shared<TCoOrd>(none);
  try {
    SetStatusMessage(HintText + QStringLiteral(" - ") + EscToCancel);
    const QPoint corner = GLView->mapTo(this, QPoint(0, 0));
    ShowHintWindow(corner.x(), corner.y(), 300, 5000, HintText);
    auto action = std::make_shared<TMAMouseFunc>(
        TShiftState{ssLeft}, matDataList, [](TShiftState) { return TCursor(crCross); },
        [this, result, done](TMouseAction Action, TShiftState, TPoint Location, TPoint) {
          if (*done) return masComplete;
          if (Action != maMouseDown) return masWorking;
          TCoOrd p = GLView->WorldCoOrd(Location.X, Location.Y);
          // An active snap takes precedence: a valid snapped point replaces the click whole, and a
          // failed snap leaves the click as it was. Only without an active snap is z read from the
          // active surface.
          if (FSnapDTM && FSnapDTM->Active && p.Valid()) {
            const TClosestData snap = FSnapDTM->Snap(p);
            if (snap.CoOrd.Valid()) p = snap.CoOrd;
          } else if (const ISurfacePtr surface = GetActiveSurface(); surface && p.Valid()) {
            p.z = surface->Elevation(p);
          }
          *result = p;
          *done = true;
          return masComplete;
        },
        [done] {
          *done = true;
          WakeUp();
        });
    GLView->setFocus();
    GLView->MouseActionAdd(matDataList, action);
    GLView->SetCursor();
    // Dropping the local reference leaves the action's lifetime to the view; from here the pick
    // relies only on done and result.
    action.reset();
    WaitForEvents([done] { return *done; });
    GLView->ValidateMouseActions();
  } catch (...) {
    HideHintWindow();
    ClearStatusMessage();
    throw;
  }
  HideHintWindow();
  ClearStatusMessage();
  return *result;
}

// The tests run from general to specific, since each one relies on those before it and the first
// that fails picks the message. The last separates strings that have nodes but are hidden.
bool TFrmSurface::StringCheck() {
  QString message;
  if (!StringArray)
    message = QStringLiteral("No strings are visible and/or defined.");
  else if (StringArray->Count() == 0)
    message = QStringLiteral("No strings are defined.");
  else if (!StringArray->StringsHaveNodes(false))
    message = QStringLiteral("No strings are visible and/or defined.");
  else if (!StringArray->StringsHaveNodes(true))
    message = QStringLiteral("No strings are visible.");
  if (message.isEmpty()) return true;
  MessageDlg(message, mtInformation, {mbOK});
  return false;
}

// Lets the user correct a pick from a list, with Picked preselected. Rows follow array order, so
// the row number is the array index: row 0 reads "1", plus the description if there is one. With
// at most one string no list is shown.
TDTMString* TFrmSurface::StringChoice(TDTMString* Picked) {
  if (!StringArray || StringArray->Count() <= 1) return Picked;
  QDialog dialog(this);
  dialog.setWindowTitle(QStringLiteral("String"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* list = new QListWidget(&dialog);
  list->setObjectName(QStringLiteral("lbItems"));
  for (int i = 0; i < StringArray->Count(); ++i) {
    TDTMString* string = StringArray->GetDataArray(i);
    QString text = QString::number(i + 1);
    if (!string->GetDescription().isEmpty()) text += QStringLiteral(": ") + string->GetDescription();
    list->addItem(text);
    if (string == Picked) list->setCurrentRow(i);
  }
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  dialog.exec();
  // The choice is taken however the list closes.
  const int row = list->currentRow();
  return row >= 0 && row < StringArray->Count() ? StringArray->GetDataArray(row) : Picked;
}

// Returns the visible string nearest to the click, or null when the pick is refused or cancelled.
// A lone string is returned without a click, once StringCheck has passed it. TopLeft shifts the
// hint window from the view's corner, and DoUserSelectString offers the list afterwards, when the
// pick scope has already ended.
TDTMString* TFrmSurface::SelectString(QPoint TopLeft, bool DoUserSelectString, const QString& Hint,
                                      std::function<bool()> IsDone) {
  if (FPicking || !GLView) return nullptr;
  if (!StringCheck()) return nullptr;
  auto result = std::make_shared<TDTMString*>(nullptr);
  if (StringArray->Count() == 1) {
    *result = StringArray->GetDataArray(0);
  } else {
    TPickScope scope(FPicking);
    auto done = std::make_shared<bool>(false);
    try {
      SetStatusMessage(Hint + QStringLiteral(", ") + EscToCancel);
      const QPoint corner = GLView->mapTo(this, QPoint(0, 0)) + TopLeft + QPoint(20, 20);
      ShowHintWindow(corner.x(), corner.y(), 300, 5000, Hint);
      auto action = std::make_shared<TMAMouseFunc>(
          TShiftState{ssLeft}, matDataList, [](TShiftState) { return TCursor(crCross); },
          [this, result, done, IsDone](TMouseAction Action, TShiftState, TPoint Location, TPoint) {
            if (*done) return masComplete;
            // IsDone is asked only when a mouse action arrives, but before its kind is looked at,
            // so a click is not needed to end the pick. The result then stays null.
            if (IsDone && IsDone()) {
              *done = true;
              return masComplete;
            }
            if (Action != maMouseDown) return masWorking;
            const TCoOrd p = GLView->WorldCoOrd(Location.X, Location.Y);
            // Hidden strings and NaN distances are passed over, and a tie keeps the earlier
            // string. Distances of 4, NaN, 2.5 and 2.5 pick index 2. If nothing can be measured
            // the result is null, as after a cancel.
            float best = std::numeric_limits<float>::infinity();
            TDTMString* nearest = nullptr;
            for (int i = 0; i < StringArray->Count(); ++i) {
              TDTMString* string = StringArray->GetDataArray(i);
              if (!string->GetVisible()) continue;
              const float distance = string->ClosestDistance(p);
              if (std::isnan(distance)) continue;
              if (!nearest || distance < best) best = distance, nearest = string;
            }
            *result = nearest;
            *done = true;
            return masComplete;
          },
          [done] {
            *done = true;
            WakeUp();
          });
      GLView->MouseActionAdd(matDataList, action);
      GLView->SetCursor();
      action.reset();
      WaitForEvents([done] { return *done; });
      GLView->ValidateMouseActions();
    } catch (...) {
      HideHintWindow();
      ClearStatusMessage();
      throw;
    }
    HideHintWindow();
    ClearStatusMessage();
  }
  if (DoUserSelectString && *result) return StringChoice(*result);
  return *result;
}

// Returns what GetSide answers for the click, and wsNone for a null string, a refused pick or a
// cancel. String is held as a plain pointer during the wait, so it must stay alive until the pick
// ends.
TWhichSide TFrmSurface::SelectStringSide(QPoint Offset, TListNode3DLine* String, const QString& Hint) {
  if (FPicking || !GLView || !String) return wsNone;
  TPickScope scope(FPicking);
  auto done = std::make_shared<bool>(false);
  auto result = std::make_shared<TWhichSide>(wsNone);
  try {
    SetStatusMessage(Hint + QStringLiteral(",") + QStringLiteral(" ") + EscToCancel);
    const QPoint corner = GLView->mapTo(this, QPoint(0, 0)) + Offset + QPoint(20, 20);
    ShowHintWindow(corner.x(), corner.y(), 300, 5000, Hint);
    auto action = std::make_shared<TMAMouseFunc>(
        TShiftState{ssLeft}, matDataList, [](TShiftState) { return TCursor(crCross); },
        [this, result, done, String](TMouseAction Action, TShiftState, TPoint Location, TPoint) {
          if (*done) return masComplete;
          if (Action != maMouseDown) return masWorking;
          *result = String->GetSide(GLView->WorldCoOrd(Location.X, Location.Y));
          *done = true;
          return masComplete;
        },
        [done] {
          *done = true;
          WakeUp();
        });
    GLView->MouseActionAdd(matDataList, action);
    GLView->SetCursor();
    action.reset();
    WaitForEvents([done] { return *done; });
    GLView->ValidateMouseActions();
  } catch (...) {
    HideHintWindow();
    ClearStatusMessage();
    GLView->SetCursor();
    throw;
  }
  HideHintWindow();
  ClearStatusMessage();
  GLView->SetCursor();
  return *result;
}

TWhichSide TFrmSurface::GetStringSide(TListNode3DLine* String) {
  if (!String) {
    ClearStatusMessage();
    return wsNone;
  }
  return SelectStringSide(QPoint(0, 0), String, QStringLiteral("Click to indicate side..."));
}

// Shows the page of PageAction, starts a new list with the add tool and waits for confirm or
// cancel. Returns the confirmed line, or null. The pick scope covers the whole drawing, so the
// other picks are refused meanwhile.
TListNode3DLine* TFrmSurface::GetUserLine(QAction* PageAction) {
  if (FPicking || !PageAction || !GLView) return nullptr;
  TPickScope scope(FPicking);
  // Read before the page is switched, as it is the way back.
  QAction* previous = GetActiveDataAction();
  TListNode3DLine* result = nullptr;
  // The commands that pick a line are often working meanwhile, which turns
  // the page actions off; a page action that is off does nothing when
  // triggered, and the new line would go to the page shown before (a new
  // surface on the nodes' page). The pick shows its page whatever the
  // state, and the page shown before afterwards.
  const auto showPage = [](QAction* Page) {
    const bool enabled = Page->isEnabled();
    Page->setEnabled(true);
    Page->trigger();
    Page->setEnabled(enabled);
  };
  // Runs on every exit after this point, exceptions included. It holds result by reference, so it
  // sees the value at the time of the call. The drawn data leaves the scene before the previous
  // page returns, because FDataArray is still the one drawn into.
  const auto finish = [this, previous, &result, &showPage] {
    // The add tool goes whatever the user did with it meanwhile.
    GLView->MouseActionDispose(actGraphAdd);
    if (auto* drawable = dynamic_cast<IRender*>(FDataArray)) RemoveGraphData(drawable);
    SetConfirmMode(false);
    if (previous) showPage(previous);
    if (result) UndoRedo->DisposeItem(result);
  };
  try {
    showPage(PageAction);
    // If the page did not come up, a new list would land in the wrong array, so the command backs
    // out before creating one.
    if (!PageAction->isChecked()) {
      finish();
      return nullptr;
    }
    actDataListNewExecute();
    actGraphAdd->trigger();
    SetConfirmMode(true);
    bool cancelled = false;
    // Confirm is looked at before cancel, so it wins if both are set. The cast yields null for a
    // list that is not a line, which keeps the wait going.
    WaitForEvents([this, &result, &cancelled] {
      if (evtConfirm.IsSet()) {
        result = dynamic_cast<TListNode3DLine*>(FDataArray ? FDataArray->GetActiveDataList() : nullptr);
        // Confirming anything but a line waits for the next confirmation.
        if (!result) evtConfirm.Reset();
      } else if (evtCancel.IsSet()) {
        cancelled = true;
      }
      return result || cancelled;
    });
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return result;
}
