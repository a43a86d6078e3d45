// "Join": the measuring tool of the terrain view. Between two 3-D points it
// shows the plan and sloping distances, the elevation difference and the
// slope, draws the line in the view, and lets the user re-pick either end,
// type coordinates or swap the ends. The window stays on top, remembers its
// place (settings section "Join Dialog") and frees itself when closed.
#pragma once

#include <QDialog>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "core/Vars.h"
#include "render/GLBORender.h"

class IGLRender;
class IView;
class QCheckBox;
class QGroupBox;
class QTableWidget;
class TNumberBox;
class TGLBO;

// The two points and their measures; serves its one line segment to a view.
class TJoin : public IDataVertices {
 public:
  TCoOrd CoOrdFrom;
  TCoOrd CoOrdTo;

  double HorizontalDistance() const;
  double SlopingDistance() const;
  // To minus From.
  double ElevationDifference() const;
  // Rise over run; +infinity when the plan distance is zero (within 1e-12).
  double Slope() const;
  void SwapCoOrd() { std::swap(CoOrdFrom, CoOrdTo); }
  // x, y, z of From, then of To.
  std::vector<float> glGetVerices() const override;
};

// A pick of the view: the prompt in, the picked point out (NaN when
// cancelled).
using TGetCoOrd = std::function<TCoOrd(const QString& Prompt)>;

// The coordinate boxes, pick buttons and results list.
class TFmeJoin : public QWidget {
 public:
  explicit TFmeJoin(QWidget* Parent);
  ~TFmeJoin() override;

  // Draws the line in the host's view from now on.
  void SetRenderData(const TGetCoOrd& AGetCoOrd, IGLRender* ARender, IView* AView);
  void SetCoOrds(const TCoOrd& From, const TCoOrd& To);
  // The results list, recomputed from the points.
  void DoJoin();
  // The boxes from the points.
  void LoadCoOrds();
  // "Get Coordinate" of From (True) or To.
  void GetCoOrdClick(bool From);
  void SwapCoOrdinates();
  // The line's buffer and a redraw.
  void UpdateView();

  // The rows of the results list as "name", "value".
  QString ResultName(int Row) const;
  QString ResultValue(int Row) const;
  int ResultCount() const;

  std::shared_ptr<TJoin> Join;
  IView* View = nullptr;
  IGLRender* Render = nullptr;
  std::shared_ptr<TGLBORender<TGLBO>> LineRender;
  TGetCoOrd GetCoOrd;
  bool SettingData = false;
  // Set by the window: hides it while a point is picked.
  std::function<bool()> AutoHide;

  TNumberBox* edtFromX;
  TNumberBox* edtFromY;
  TNumberBox* edtFromZ;
  TNumberBox* edtToX;
  TNumberBox* edtToY;
  TNumberBox* edtToZ;
  QPushButton* btnFrom;
  QPushButton* btnTo;
  QTableWidget* vleResults;

 private:
  void CoOrdEdited();
};

class TDlgJoin : public QDialog {
 public:
  TDlgJoin(QWidget* AOwner, const std::array<TCoOrd, 2>& ACoOrds, IView* AView, IGLRender* ARender,
           const TGetCoOrd& AGetCoOrd);
  ~TDlgJoin() override;

  std::array<TCoOrd, 2> CoOrds() const;
  // Stores both points, reloads the boxes, recomputes, redraws the line.
  void SetCoOrds(const std::array<TCoOrd, 2>& Value);

  TFmeJoin* FmeJoin;
  QCheckBox* chkAutoHide;
  QAction* mniSwapCoordinates;
  QPushButton* btnOk;
  QPushButton* btnHelp;
};
