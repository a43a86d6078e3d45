// The views: a window that shows one render host (IGLRender) through its
// own OpenGL context, routes keys and the mouse to the host's mouse actions,
// keeps the current action and the cursor in step, maps window pixels to
// world coordinates, and copies, saves and prints what it shows.
//
// TView is the window-level part (host, current action, cursor, keys, the
// mouse entering and leaving, formats of the coordinate texts, output);
// TViewGL adds the context, the drawing, the mouse buttons and the mapping.
// A view is a QOpenGLWidget whose contexts share their objects with every
// other view (Qt::AA_ShareOpenGLContexts), so buffers and shaders made in
// one view are valid in all. UI thread only.
#pragma once

#include <QOpenGLWidget>
#include <QPointer>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "core/IMAMouse.h"
#include "core/StreamData.h"
#include "core/Undo.h"
#include "core/Vars.h"
#include "render/IGLRender.h"
#include "render/IView.h"
#include "render/ViewControl.h"

class QAction;
class TCoOrdFormat;
class TDateTimeFormat;
class TLegend;
class TMAMouse;
class TStream;

// The keys and buttons of a Qt event as a shift state.
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons);

class TView : public QOpenGLWidget, public IView, public IViewControl {
 public:
  // A view in AParent (which owns it); OnUndo runs after the undo or redo of
  // items made for the view's data.
  TView(QWidget* AParent, TOnUndo OnUndo);
  // Frees the formats and the property editor, releases the host.
  ~TView() override;

  // --- Virtual operations
  // Defaults after construction: the formats, visible.
  virtual void InitialiseDefaults();
  virtual void DoMouseEnter();
  virtual void DoMouseLeave();
  virtual void SetPaintActiveData(bool Value) { FPaintActiveData = Value; }
  // The middle of the box in x, y and z.
  virtual TCoOrd Centroid(const TLocationLimits& Limits) const;
  // The view's picture on the clipboard.
  virtual void CopyToClipboard();
  // The host's limits of its data; all NaN without a host.
  virtual TLocationLimits GetCoOrdLimits(TGraphDataSelect GraphDataSelect);
  virtual void InitialiseFrontBuffer() {}
  // Nothing here (TViewGL prints).
  virtual void Print() {}
  virtual bool RemoveData(const IRender* Data);
  virtual void ResetView() {}
  // Asks for a file name (the proposed name made from the date and time)
  // and writes the view's picture by the extension chosen.
  virtual void SaveToFile();
  // The current action's cursor; without one the working cursor while
  // Working, else the cross hair.
  virtual void SetCursor();
  // The host's SetViews.
  void SetView() override;
  // The host's stored view settings.
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);
  // Drops the host's actions that say they are complete.
  virtual void ValidateMouseActions() = 0;
  // The world point under the window pixel (X, Y).
  TCoOrd WorldCoOrd(int X, int Y) override = 0;
  // The status-bar texts of the coordinate under (X, Y).
  virtual QStringList WorldCoOrdStrings(int X, int Y, const TCoOrd& CoOrd) = 0;
  // The host's ZoomExtents, then a repaint.
  void ZoomExtents() override;
  // Draws now (IView).
  void Render() override = 0;

  // --- IView
  TColor GetColour() const override;
  // The panel's and the host's colour.
  void SetColour(TColor Value) override;

  // --- IViewControl
  int Width() const override { return width(); }
  int Height() const override { return height(); }

  // --- Data
  const IGLRenderPtr& RenderData() const { return FRenderData; }
  // Stores the host; a host takes the panel's place as owner and its size,
  // and its colour becomes the panel's. Repaints.
  void SetRenderData(IGLRenderPtr Value);
  // Adds a drawable to the host (nullptr is ignored).
  void AddGraphData(std::shared_ptr<IRender> Data);
  // Clears the host's data and frees the property editor.
  void RemoveAllData();
  bool HasDataList(const IRender* DataList) const;
  bool HasRenderData(const IGLRender* ARenderData) const { return ARenderData && ARenderData == FRenderData.get(); }
  // Onto the owning form's undo stack, when one is set.
  void AddUndo(IUndoPtr Undo);
  // RemoveAllData, ZoomExtents, repaint.
  void Reset();
  // Asks for a repaint (drawn when the window system next paints).
  virtual void Invalidate() { update(); }

  // --- Mouse actions
  const IMAMousePtr& MouseAction() const { return FMouseAction; }
  // Pushes the action on the host's stack of its type, then re-chooses the
  // current action for the left button.
  void MouseActionAdd(TMouseActionType ActionType, IMAMousePtr Action);
  // Drops the action of a tool command: True (current action re-chosen,
  // cursor, repaint) when one was on a stack; False and nothing else when
  // none was.
  bool MouseActionDispose(const QObject* Action);
  // The toggle of a tool command: when an action of Command is on a stack it
  // is dropped (the tool is off) and False is answered; otherwise MakeAction
  // makes one, which is linked to Command (checking it) and pushed on the
  // stack of its type, and True is answered.
  bool ToggleTool(QAction* Command, const std::function<std::shared_ptr<TMAMouse>()>& MakeAction);
  // Makes the host's action for Shift current when it is another one.
  void SetMouseActionRD(TShiftState Shift);
  // Makes Value current and shows its cursor.
  void SetMouseAction(IMAMousePtr Value);
  // A key pressed or released in the view (the window's own handlers call
  // these): Escape drops the newest zoom action, else the newest data-list
  // action.
  void KeyDown(int Key, TShiftState Shift);
  void KeyUp(int Key, TShiftState Shift);

  // --- Output
  // The view as drawn now, read from its own GL framebuffer (never from the
  // screen), opaque.
  QImage CopyToBitmap();
  // Writes the picture to FileName by its extension; False (with the message
  // shown) for an extension that is not an image kind.
  bool SaveImageToFile(const QString& FileName);
  // The name the save dialog proposes: "yyyy-mm-dd hh.mm.ss" of now.
  static QString ProposedImageName();

  // --- Properties
  bool Working() const { return FWorking; }
  // Stores the flag and updates the cursor.
  void SetWorking(bool Value);
  bool ViewVisible() const { return FVisible; }
  // Stores the flag and repaints.
  void SetViewVisible(bool Value);
  TCursor CursorWorking() const { return FCursorWorking; }
  void SetCursorWorking(TCursor Value) { FCursorWorking = Value; }
  bool PaintActiveData() const { return FPaintActiveData; }
  TUndoRedo* UndoRedo() const { return FUndoRedo; }
  void SetUndoRedo(TUndoRedo* Value) { FUndoRedo = Value; }
  const TOnUndo& OnUndo() const { return FOnUndo; }
  // The cursor shown now (the last one set).
  TCursor CurrentCursor() const { return FCurrentCursor; }

  std::unique_ptr<TCoOrdFormat> FormatDouble;
  std::unique_ptr<TDateTimeFormat> FormatDateTime;
  // An editor window the owner attaches: hidden when the view loses the
  // focus, freed with the data.
  QPointer<QWidget> PropertyEditor;
  // Slots the owning forms fill and use; the view only keeps them.
  TLegend* Legend = nullptr;
  std::function<void()> OnDataChanged;
  // After each drawing of the scene (the GL views).
  std::function<void()> OnDrawn;
  std::function<void()> OnMouseEnter;
  std::function<void()> OnMouseLeave;
  std::function<void()> OnMouseWheelDown;
  std::function<void()> OnMouseWheelUp;
  std::function<void(int Key, TShiftState Shift)> GraphOnKeyDown;
  std::function<void(int Key)> GraphOnKeyPress;
  std::function<void()> StatusAddDataChange;
  std::function<void()> StatusDeleteDataChange;
  std::function<void()> StatusDragDataChange;
  std::function<void()> StatusInsertDataChange;
  std::function<void()> StatusPanChange;
  std::function<void()> StatusZoomInChange;
  std::function<void()> StatusZoomOutChange;
  std::function<void()> StatusZoomWindowChange;

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;
  void enterEvent(QEnterEvent* Event) override;
  void leaveEvent(QEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  // Shows a cursor number.
  void ShowCursor(TCursor Cursor);
  // The view's GL context current (when it has one): actions make, fill and
  // free GL buffers when they act and when they go.
  void MakeContextCurrent() {
    if (context()) makeCurrent();
  }

  IGLRenderPtr FRenderData;
  IMAMousePtr FMouseAction;
  TCursor FCursorWorking;
  bool FWorking = false;
  bool FVisible = true;
  bool FPaintActiveData = false;
  TUndoRedo* FUndoRedo = nullptr;
  TOnUndo FOnUndo;
  TColor FColour = 0xFFFFFF;
  TCursor FCurrentCursor = crCrossHair;
};

class TViewGL : public TView {
 public:
  // A view asking for the program's pixel format: double-buffered RGBA (8
  // bits each), 16 depth and 8 stencil bits, an OpenGL 2.0 compatibility
  // context. AColor is not used: the colour comes from the host.
  TViewGL(QWidget* AParent, TColor AColor, TOnUndo OnUndo);
  // Drops the current action and releases the host with the context
  // current, then deletes the context.
  ~TViewGL() override;

  // Makes the context now (before the view is first shown) and runs GLInit
  // in it; later calls do nothing. Raises EVesk when no context can be made.
  void OpenGLInit();
  // The view's fixed GL state, the viewport, the view, and the program's
  // shader manager when there is none yet.
  virtual void GLInit();
  // Sets the fixed-function drawing colour to white with alpha 0.
  virtual void Clear();
  // The host's ZoomPrevious and a repaint.
  virtual void ZoomPrevious();
  // Makes the view's context current; False when there is none.
  bool MakeCurrent();

  // Draws now into the view's framebuffer (read back at once by the depth
  // reads and copies), shown on the screen at the next frame; nothing while
  // hidden or while a drawing runs.
  void Render() override;
  // The next frame draws afresh.
  void Invalidate() override;
  // The print dialog, then PrintPicture; nothing while hidden or when the
  // dialog is cancelled.
  void Print() override;
  // The picture as drawn now on the current printer, without a dialog,
  // keeping its shape within margins of a thirtieth of the page width.
  void PrintPicture();
  void SetCursor() override;
  // The host's SetViews, then a repaint.
  void SetView() override;
  void ValidateMouseActions() override;
  TCoOrd WorldCoOrd(int X, int Y) override;
  QStringList WorldCoOrdStrings(int X, int Y, const TCoOrd& CoOrd) override;

  // While held (calls nest), the view keeps the picture it shows and draws
  // nothing, neither at the window's repaints nor through Render; the last
  // release draws it afresh when a drawing was asked for meanwhile.
  void HoldDrawing();
  void ReleaseDrawing();
  bool DrawingHeld() const { return FDrawingHeld > 0; }

  // The host's SetViews and a repaint.
  void ApplyView();
  // Drops the current action, then empties the host's stacks of those kinds.
  void MACancel(const std::vector<TMouseActionType>& MouseActions);
  // The depth drawn at window pixel (X, Y) as 2 d - 1 (-1 near, 1 far; 1
  // where nothing is drawn or outside the window).
  float ScreenZ(int X, int Y);
  // The window pixel of a world point.
  TPoint ScreenLocation(const TPoint3D& CoOrd);
  // A coordinate text for axis Index: empty for NaN; dates in the date
  // format, every other kind in the coordinate format.
  QString GetAxisString(int Index, const std::vector<TValueType>& AxisTypes, double Value) const;
  // The viewport follows the window; the host gets its size.
  void SetGLViewport();

  // Mouse events as the window delivers them (the handlers below call these).
  void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y);
  void MouseMove(TShiftState Shift, int X, int Y);
  void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y);

  bool Rendering() const { return FRendering; }
  float AspectRatio() const { return FAspectRatio; }
  // Recomputes the aspect ratio from the window (1 for an empty window).
  void UpdateAspectRatio();
  // The host's projection and view uniforms; nullptr without a host.
  std::shared_ptr<IGLUniformProjection> Projection() const;
  std::shared_ptr<IGLUniformView> ViewData() const;
  // How many times the view was drawn.
  int RenderCount() const { return FRenderCount; }
  // When the last drawing reached the window (its frame swapped after the
  // window's composition, which a software renderer spends most on), and
  // how long that took from the drawing's start.
  std::chrono::steady_clock::time_point LastDrawn() const { return FLastDrawn; }
  std::chrono::steady_clock::duration LastDrawTime() const { return FLastDrawTime; }

  // The window's own mouse handling: press (only while no action is
  // current), move and release (always).
  std::function<void(Qt::MouseButton Button, TShiftState Shift, int X, int Y)> OnMouseDown;
  std::function<void(TShiftState Shift, int X, int Y)> OnMouseMove;
  std::function<void(Qt::MouseButton Button, TShiftState Shift, int X, int Y)> OnMouseUp;

 protected:
  void initializeGL() override;
  void resizeGL(int W, int H) override;
  // Draws the scene, unless Render drew it since the last change.
  void paintGL() override;
  // The drawing itself: clear, the host, the current action.
  void DrawScene();
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  // The host disposes of a finished action, the current action is chosen
  // again, the view drawn at once and the cursor updated.
  void ActionComplete(const IMAMousePtr& Action);

 private:
  bool FRendering = false;
  bool FInitialised = false;
  // The framebuffer holds what Render drew and nothing changed since.
  bool FFresh = false;
  int FDrawingHeld = 0;
  bool FDrawOwed = false;
  float FAspectRatio = 1;
  int FRenderCount = 0;
  std::chrono::steady_clock::time_point FDrawStart{};
  std::chrono::steady_clock::time_point FLastDrawn{};
  std::chrono::steady_clock::duration FLastDrawTime{};
  // A drawing made whose frame has not been swapped yet.
  bool FDrawSwapping = false;
};
