/*
 * Keeps a window, the render host it shows and the current mouse action in step. Data, colour and
 * zoom calls are passed on to FRenderData, which may be null. Keys and tool commands change or
 * query the host's action stacks; SetMouseActionRD then asks the host which action fits a shift
 * state, and SetMouseAction stores it and updates the cursor. Adding or dropping a tool and
 * cancelling with Escape make the GL context current first. Copying and saving both take their
 * picture from CopyToBitmap.
 */
#include "views/View.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QSurfaceFormat>
#include <cmath>
#include <limits>

#include "core/DataFormat.h"
#include "core/Platform.h"
#include "views/Cursors.h"
#include "views/MAMouse.h"
#include "views/ViewImage.h"

TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons) {
  TShiftState shift;
  if (Modifiers & Qt::ShiftModifier) shift.Include(ssShift);
  if (Modifiers & Qt::AltModifier) shift.Include(ssAlt);
  if (Modifiers & Qt::ControlModifier) shift.Include(ssCtrl);
  if (Buttons & Qt::LeftButton) shift.Include(ssLeft);
  if (Buttons & Qt::RightButton) shift.Include(ssRight);
  if (Buttons & Qt::MiddleButton) shift.Include(ssMiddle);
  return shift;
}

TView::TView(QWidget* AParent, TOnUndo OnUndo)
    : QOpenGLWidget(AParent), FCursorWorking(crHourGlass), FOnUndo(std::move(OnUndo)) {
  TView::InitialiseDefaults();
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt sends moves only while a button is held, and an action that follows the
  // pointer between two clicks would see none.
  setMouseTracking(true);
}

TView::~TView() {
  FormatDouble.reset();
  FormatDateTime.reset();
  // The QPointer is null when the editor has already gone, and deleting null does nothing.
  delete PropertyEditor.data();
}

void TView::InitialiseDefaults() {
  FormatDouble = std::make_unique<TCoOrdFormat>(true);
  FormatDateTime = std::make_unique<TDateTimeFormat>(QStringLiteral("yyyy/mm/dd"));
  FVisible = true;
}

void TView::DoMouseEnter() {
  if (OnMouseEnter) OnMouseEnter();
}

void TView::DoMouseLeave() {
  if (OnMouseLeave) OnMouseLeave();
  // A standing action does not keep its cursor outside the view.
  if (FMouseAction && FMouseAction->GetActionType() == matSystem) SetMouseAction(nullptr);
}

TCoOrd TView::Centroid(const TLocationLimits& Limits) const {
  return {(Limits.Minimum.x + Limits.Maximum.x) / 2, (Limits.Minimum.y + Limits.Maximum.y) / 2,
          (Limits.Minimum.z + Limits.Maximum.z) / 2};
}

void TView::CopyToClipboard() { Platform().SetClipboardImage(CopyToBitmap()); }

TLocationLimits TView::GetCoOrdLimits(TGraphDataSelect GraphDataSelect) {
  TLocationLimits limits;
  limits.Invalidate(std::numeric_limits<double>::quiet_NaN());
  return FRenderData ? FRenderData->GetDataLimits(GraphDataSelect) : limits;
}

bool TView::RemoveData(const IRender* Data) { return FRenderData && FRenderData->RemoveData(Data); }

QString TView::ProposedImageName() {
  // Dots separate the parts of the time, since Windows file names cannot hold colons.
  return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
}

void TView::SaveToFile() {
  // The picture is taken before the dialog covers the view.
  const QImage image = CopyToBitmap();
  TFileDialogParams params;
  params.DefaultExt = QStringLiteral("jpg");
  params.Filter = ViewImageFilter;
  params.FileName = ProposedImageName();
  QString fileName;
  if (!Platform().SaveDialog(params, fileName) || fileName.isEmpty()) return;
  WriteViewImage(fileName, image);
}

bool TView::SaveImageToFile(const QString& FileName) { return WriteViewImage(FileName, CopyToBitmap()); }

QImage TView::CopyToBitmap() {
  // The reinterpretation below only relabels the pixels, so a white background stored with alpha 0
  // stays 255, 255, 255. Converted as premultiplied, its colour would depend on that alpha.
  QImage image = grabFramebuffer();
  // The background is cleared with alpha 0, as on a window's back buffer:
  // the picture is opaque whatever the alpha channel holds.
  if (image.format() == QImage::Format_RGBA8888_Premultiplied)
    image.reinterpretAsFormat(QImage::Format_RGBA8888);
  else if (image.format() == QImage::Format_ARGB32_Premultiplied)
    image.reinterpretAsFormat(QImage::Format_ARGB32);
  return image.convertToFormat(QImage::Format_RGB32);
}

void TView::ShowCursor(TCursor Cursor) {
  FCurrentCursor = Cursor;
  setCursor(CursorOf(Cursor));
}

void TView::SetCursor() {
  if (FMouseAction)
    ShowCursor(FMouseAction->GetCursor());
  else if (FWorking)
    ShowCursor(FCursorWorking);
  else
    ShowCursor(crCrossHair);
}

void TView::SetView() {
  if (FRenderData) FRenderData->SetViews();
}

void TView::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (FRenderData) FRenderData->StreamData(Action, Version, Stream);
}

void TView::ZoomExtents() {
  if (FRenderData) FRenderData->ZoomExtents();
  Invalidate();
}

TColor TView::GetColour() const { return FRenderData ? FRenderData->GetColour() : FColour; }

void TView::SetColour(TColor Value) {
  FColour = Value;
  if (FRenderData) FRenderData->SetColour(Value);
  Invalidate();
}

void TView::SetRenderData(IGLRenderPtr Value) {
  FRenderData = std::move(Value);
  if (FRenderData) {
    // FColour answers GetColour while there is no host, so a view whose host is taken away goes on
    // with the last colour stored here.
    FColour = FRenderData->GetColour();
    FRenderData->SetOwner(this);
    FRenderData->SetWindowSize(width(), height());
  }
  Invalidate();
}

void TView::AddGraphData(std::shared_ptr<IRender> Data) {
  if (Data && FRenderData) FRenderData->AddGraphData(std::move(Data));
}

void TView::RemoveAllData() {
  if (FRenderData) FRenderData->RemoveAllData();
  delete PropertyEditor.data();
}

bool TView::HasDataList(const IRender* DataList) const { return FRenderData && FRenderData->HasDataList(DataList); }

void TView::AddUndo(IUndoPtr Undo) {
  if (FUndoRedo) FUndoRedo->Add(std::move(Undo));
}

void TView::Reset() {
  RemoveAllData();
  ZoomExtents();
  Invalidate();
}

void TView::SetWorking(bool Value) {
  FWorking = Value;
  SetCursor();
}

void TView::SetViewVisible(bool Value) {
  FVisible = Value;
  Invalidate();
}

void TView::MouseActionAdd(TMouseActionType ActionType, IMAMousePtr Action) {
  if (!FRenderData) return;
  FRenderData->MouseActionAdd(ActionType, std::move(Action));
  SetMouseActionRD({ssLeft});
}

bool TView::MouseActionDispose(const QObject* Action) {
  // Made current before the host lets go of the action, whose end may free GL buffers.
  // FMouseAction can still hold the same action, so the last reference may go only in
  // SetMouseActionRD below.
  MakeContextCurrent();
  if (!FRenderData || !FRenderData->MouseActionDispose(Action)) return false;
  SetMouseActionRD({ssLeft});
  SetCursor();
  Invalidate();
  return true;
}

bool TView::ToggleTool(QAction* Command, const std::function<std::shared_ptr<TMAMouse>()>& MakeAction) {
  if (MouseActionDispose(Command)) return false;
  MakeContextCurrent();
  std::shared_ptr<TMAMouse> action = MakeAction ? MakeAction() : nullptr;
  if (!action) return false;
  // Linked before it is pushed, so that the next toggle can find it by its command.
  action->SetAction(Command);
  // Read before the move: C++ leaves the order of argument evaluation open, so inside the call the
  // pointer might already be empty.
  const TMouseActionType type = action->GetActionType();
  MouseActionAdd(type, std::move(action));
  Invalidate();
  return true;
}

void TView::SetMouseActionRD(TShiftState Shift) {
  IMAMousePtr action = FRenderData ? FRenderData->MouseAction(Shift) : nullptr;
  // The host may have dropped the current action: it is no longer current.
  if (action != FMouseAction) SetMouseAction(std::move(action));
}

void TView::SetMouseAction(IMAMousePtr Value) {
  FMouseAction = std::move(Value);
  SetCursor();
}

// The left button is added to the held modifiers, so the action that a press would use, with Shift
// for example, is current before the button goes down. Escape then cancels in the host and chooses
// again for the plain left button, since the action just made current may be the one dropped.
void TView::KeyDown(int Key, TShiftState Shift) {
  if (GraphOnKeyDown) GraphOnKeyDown(Key, Shift);
  TShiftState withLeft = Shift;
  withLeft.Include(ssLeft);
  SetMouseActionRD(withLeft);
  if (Key == Qt::Key_Escape) {
    MakeContextCurrent();
    if (FRenderData) FRenderData->CancelAction();
    SetMouseActionRD({ssLeft});
    Invalidate();
  }
}

// Any release goes back to the plain left-button action, even while another modifier is still
// held.
void TView::KeyUp(int, TShiftState) { SetMouseActionRD({ssLeft}); }

void TView::keyPressEvent(QKeyEvent* Event) {
  KeyDown(Event->key(), ShiftStateOf(Event->modifiers(), Qt::NoButton));
  if (GraphOnKeyPress && !Event->text().isEmpty()) GraphOnKeyPress(Event->key());
}

void TView::keyReleaseEvent(QKeyEvent* Event) {
  // Qt also sends releases for the auto-repeat of a held key; acting on them would switch back to
  // the plain left-button action while the key is still down.
  if (Event->isAutoRepeat()) return;
  KeyUp(Event->key(), ShiftStateOf(Event->modifiers(), Qt::NoButton));
}

void TView::enterEvent(QEnterEvent*) { DoMouseEnter(); }

void TView::leaveEvent(QEvent*) { DoMouseLeave(); }

void TView::focusOutEvent(QFocusEvent* Event) {
  if (PropertyEditor) PropertyEditor->hide();
  QOpenGLWidget::focusOutEvent(Event);
}

// Only the sign of the delta counts: one call for each event however far the wheel turned, and
// none for a purely horizontal scroll. Accepting the event keeps it from the parent widget.
void TView::wheelEvent(QWheelEvent* Event) {
  const int delta = Event->angleDelta().y();
  if (delta < 0 && OnMouseWheelDown) OnMouseWheelDown();
  if (delta > 0 && OnMouseWheelUp) OnMouseWheelUp();
  Event->accept();
}
