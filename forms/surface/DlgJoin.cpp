/*
 * Measures between two 3-D points and shows the result as a five-row table and as a line in the
 * view. One TJoin holds the points and is shared by the frame and the line's renderer, so the
 * points are changed in place and the object is not replaced. Picks, swaps and SetCoOrds write the
 * points first and then refresh the boxes and the table, while typing runs the other way, from the
 * boxes into the points. The line itself is refreshed separately, by UpdateView. The surrounding
 * window supplies the pick function, the view and the auto-hide choice, and keeps its position in
 * the settings file.
 */
#include "forms/surface/DlgJoin.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "core/SysUtils.h"
#include "core/VeskIniFile.h"
#include "core/ui/NumberBox.h"
#include "render/GLBO.h"
#include "render/IGLRender.h"
#include "render/IView.h"

// ======== TJoin

namespace {

// Plan distances and elevation differences up to this size count as zero, so that rounding residue
// does not turn into a huge slope or slip past the special cases of DoJoin.
constexpr double JoinZero = 1e-12;

QString JoinNumber(double Value) { return FormatFloat(QStringLiteral("#,##0.00"), Value); }

}  // namespace

double TJoin::HorizontalDistance() const { return std::hypot(CoOrdTo.x - CoOrdFrom.x, CoOrdTo.y - CoOrdFrom.y); }

double TJoin::SlopingDistance() const {
  const double dx = CoOrdTo.x - CoOrdFrom.x, dy = CoOrdTo.y - CoOrdFrom.y, dz = CoOrdTo.z - CoOrdFrom.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double TJoin::ElevationDifference() const { return CoOrdTo.z - CoOrdFrom.z; }

// Signed: positive when To lies above From. From (0,0,0) to (3,4,2) the plan distance is 5 and the
// slope 2 / 5 = 0.4. A plumb line gives +infinity whether it runs up or down.
double TJoin::Slope() const {
  const double h = HorizontalDistance();
  if (std::fabs(h) <= JoinZero) return std::numeric_limits<double>::infinity();
  return ElevationDifference() / h;
}

// The narrowing to float concerns the drawn line only; the measures are computed from the double
// coordinates.
std::vector<float> TJoin::glGetVerices() const {
  return {static_cast<float>(CoOrdFrom.x), static_cast<float>(CoOrdFrom.y), static_cast<float>(CoOrdFrom.z),
          static_cast<float>(CoOrdTo.x),   static_cast<float>(CoOrdTo.y),   static_cast<float>(CoOrdTo.z)};
}

// ======== TFmeJoin

namespace {

TNumberBox* JoinBox(QWidget* Parent) {
  auto* box = new TNumberBox(Parent);
  box->SetDecimals(3);
  box->SetDisplayFormat(QStringLiteral("#,##0.000"));
  return box;
}

// The boxes and the button are handed back through the reference parameters, which sets the
// frame's own members. The button takes row 3, below the three coordinate rows, across both
// columns.
QGroupBox* PointGroup(const QString& Caption, const QString& Button, TNumberBox*& X, TNumberBox*& Y, TNumberBox*& Z,
                      QPushButton*& Pick, QWidget* Parent) {
  auto* group = new QGroupBox(Caption, Parent);
  auto* grid = new QGridLayout(group);
  X = JoinBox(group);
  Y = JoinBox(group);
  Z = JoinBox(group);
  const char* names[] = {"x", "y", "z"};
  TNumberBox* boxes[] = {X, Y, Z};
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(new QLabel(QLatin1String(names[i]), group), i, 0);
    grid->addWidget(boxes[i], i, 1);
  }
  Pick = new QPushButton(Button, group);
  grid->addWidget(Pick, 3, 0, 1, 2);
  return group;
}

}  // namespace

TFmeJoin::TFmeJoin(QWidget* Parent) : QWidget(Parent), Join(std::make_shared<TJoin>()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* points = new QHBoxLayout;
  points->addWidget(PointGroup(QStringLiteral("From"), QStringLiteral("Get Coordinate"), edtFromX, edtFromY, edtFromZ,
                               btnFrom, this));
  points->addWidget(PointGroup(QStringLiteral("To"), QStringLiteral("Get CoOrdinate"), edtToX, edtToY, edtToZ, btnTo,
                               this));
  layout->addLayout(points);
  vleResults = new QTableWidget(0, 2, this);
  vleResults->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
  vleResults->verticalHeader()->hide();
  vleResults->horizontalHeader()->setStretchLastSection(true);
  vleResults->setColumnWidth(0, 170);
  vleResults->setWordWrap(false);
  vleResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
  vleResults->setStyleSheet(QStringLiteral("QTableWidget { background-color: #FFFFE1; }"));
  layout->addWidget(vleResults, 1);
  connect(btnFrom, &QPushButton::clicked, this, [this] { GetCoOrdClick(true); });
  connect(btnTo, &QPushButton::clicked, this, [this] { GetCoOrdClick(false); });
  // Qt sends textEdited for the user's edits and not for setText, unlike textChanged.
  for (TNumberBox* box : {edtFromX, edtFromY, edtFromZ, edtToX, edtToY, edtToZ})
    connect(box, &QLineEdit::textEdited, this, [this] { CoOrdEdited(); });
}

// The line leaves the renderer before the points are released, and the redraw comes last so that
// the view is painted without it. Render and View are plain pointers and must outlive the frame.
TFmeJoin::~TFmeJoin() {
  if (Render && LineRender) Render->RemoveData(LineRender.get());
  Join.reset();
  if (View) View->Render();
}

void TFmeJoin::SetRenderData(const TGetCoOrd& AGetCoOrd, IGLRender* ARender, IView* AView) {
  GetCoOrd = AGetCoOrd;
  Render = ARender;
  View = AView;
  // Without a renderer the frame still measures; LineRender stays empty and UpdateView then only
  // redraws the view.
  if (!Render) return;
  LineRender = std::make_shared<TGLBORender<TGLBO>>(Join);
  Render->AddGraphData(LineRender);
}

// Leaves the drawn line alone; a caller that wants it current follows with UpdateView, as
// TDlgJoin::SetCoOrds does.
void TFmeJoin::SetCoOrds(const TCoOrd& From, const TCoOrd& To) {
  Join->CoOrdFrom = From;
  Join->CoOrdTo = To;
  LoadCoOrds();
  DoJoin();
}

void TFmeJoin::LoadCoOrds() {
  // The former flag is put back instead of False, because GetCoOrdClick calls this with the flag
  // already set and needs it to stay set until its own scope ends.
  const bool setting = SettingData;
  SettingData = true;
  edtFromX->SetValue(Join->CoOrdFrom.x);
  edtFromY->SetValue(Join->CoOrdFrom.y);
  edtFromZ->SetValue(Join->CoOrdFrom.z);
  edtToX->SetValue(Join->CoOrdTo.x);
  edtToY->SetValue(Join->CoOrdTo.y);
  edtToZ->SetValue(Join->CoOrdTo.z);
  SettingData = setting;
}

// From (0,0,0) to (3,4,2) the rows read 5.00, 5.39, 2.00, 0.40 and 1V:2.50H. The flat and plumb
// cases are sorted out first because a flat line would make 1 / Slope divide by zero and a plumb
// one has no finite slope.
void TFmeJoin::DoJoin() {
  const double h = Join->HorizontalDistance();
  const double dz = Join->ElevationDifference();
  const bool flat = std::fabs(dz) <= JoinZero;
  const bool plumb = std::fabs(h) <= JoinZero;
  QString slope, inverse;
  if (plumb && flat) {
    slope = inverse = QStringLiteral("Point");
  } else if (plumb) {
    slope = QStringLiteral("Vertical");
    inverse = QStringLiteral("1V:") + JoinNumber(0) + QStringLiteral("H");
  } else if (flat) {
    slope = QStringLiteral("Horizontal");
    inverse = QStringLiteral("1V:\u221EH");
  } else {
    slope = JoinNumber(Join->Slope());
    inverse = QStringLiteral("1V:") + JoinNumber(1 / Join->Slope()) + QStringLiteral("H");
  }
  const QString rows[][2] = {{QStringLiteral("Horizontal Distance"), JoinNumber(h)},
                             {QStringLiteral("Sloping Distance"), JoinNumber(Join->SlopingDistance())},
                             {QStringLiteral("Elevation Difference"), JoinNumber(dz)},
                             {QStringLiteral("\u0394y/\u0394x (Slope)"), slope},
                             {QStringLiteral("\u0394x/\u0394y"), inverse}};
  vleResults->setRowCount(5);
  // The table owns its items and deletes the one a new item replaces, so recomputing does not pile
  // up items.
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 2; ++j) vleResults->setItem(i, j, new QTableWidgetItem(rows[i][j]));
}

void TFmeJoin::CoOrdEdited() {
  // With the window left visible during a pick the user can still type. The points are then left
  // alone and the value column is blanked; the end of the pick reloads the boxes and the table.
  if (SettingData) {
    for (int i = 0; i < vleResults->rowCount(); ++i)
      if (QTableWidgetItem* item = vleResults->item(i, 1)) item->setText(QString());
    return;
  }
  Join->CoOrdFrom = TCoOrd(edtFromX->Value(), edtFromY->Value(), edtFromZ->Value());
  Join->CoOrdTo = TCoOrd(edtToX->Value(), edtToY->Value(), edtToZ->Value());
  DoJoin();
}

void TFmeJoin::GetCoOrdClick(bool From) {
  QWidget* window = this->window();
  const bool hide = AutoHide && AutoHide();
  if (hide) window->hide();
  SettingData = true;
  // Brings the window back and clears the flag however the scope is left, also when the pick
  // throws; otherwise the window could stay hidden and typing would go on blanking the results.
  struct TShowAgain {
    TFmeJoin& Frame;
    QWidget* Window;
    ~TShowAgain() {
      Window->show();
      Frame.SettingData = false;
    }
  };
  {
    TShowAgain again{*this, window};
    if (GetCoOrd) {
      const TCoOrd picked = GetCoOrd(QStringLiteral("Click to indidcate location"));
      (From ? Join->CoOrdFrom : Join->CoOrdTo) = picked;
    }
    // Still inside the guard's scope, so the boxes and results are renewed before the window is
    // shown again.
    LoadCoOrds();
    DoJoin();
  }
  UpdateView();
}

// The elevation difference and the slope change sign while both distances stay. The segment covers
// the same ground, so the line needs no refresh.
void TFmeJoin::SwapCoOrdinates() {
  Join->SwapCoOrd();
  LoadCoOrds();
  DoJoin();
}

void TFmeJoin::UpdateView() {
  if (LineRender) LineRender->glSetData();
  if (View) View->Render();
}

QString TFmeJoin::ResultName(int Row) const {
  const QTableWidgetItem* item = vleResults->item(Row, 0);
  return item ? item->text() : QString();
}

QString TFmeJoin::ResultValue(int Row) const {
  const QTableWidgetItem* item = vleResults->item(Row, 1);
  return item ? item->text() : QString();
}

int TFmeJoin::ResultCount() const { return vleResults->rowCount(); }

// ======== TDlgJoin

namespace {
const QString JoinSection = QStringLiteral("Join Dialog");
}

TDlgJoin::TDlgJoin(QWidget* AOwner, const std::array<TCoOrd, 2>& ACoOrds, IView* AView, IGLRender* ARender,
                   const TGetCoOrd& AGetCoOrd)
    : QDialog(AOwner, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setWindowTitle(QStringLiteral("Join"));
  // Closing deletes the dialog, so a pointer to it must not be used afterwards, and the destructor
  // is the place where the settings get saved.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  auto* menuBar = new QMenuBar(this);
  QMenu* tools = menuBar->addMenu(QStringLiteral("Tools"));
  mniSwapCoordinates = tools->addAction(QStringLiteral("Swap Coordinates"));
  layout->setMenuBar(menuBar);
  FmeJoin = new TFmeJoin(this);
  layout->addWidget(FmeJoin, 1);
  chkAutoHide = new QCheckBox(QStringLiteral("Auto Hide"), this);
  chkAutoHide->setChecked(true);
  layout->addWidget(chkAutoHide);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOk = new QPushButton(QStringLiteral("Ok"), this);
  btnHelp = new QPushButton(QStringLiteral("Help"), this);
  btnHelp->setEnabled(false);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnHelp);
  layout->addLayout(buttons);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::close);
  connect(mniSwapCoordinates, &QAction::triggered, FmeJoin, &TFmeJoin::SwapCoOrdinates);
  // Asked anew at each pick, so a change of the check box counts from the next pick on.
  FmeJoin->AutoHide = [this] { return chkAutoHide->isChecked(); };

  FmeJoin->SetRenderData(AGetCoOrd, ARender, AView);
  FmeJoin->SetCoOrds(ACoOrds[0], ACoOrds[1]);
  TVeskIniFile ini(DefaultIniName());
  resize(sizeHint().expandedTo(QSize(420, 340)));
  // The position the window has now serves as the default when none is stored; the size is not
  // kept.
  move(ini.FormLeft(JoinSection, QStringLiteral("Left"), x()), ini.FormTop(JoinSection, QStringLiteral("Top"), y()));
  chkAutoHide->setChecked(ini.ReadBool(JoinSection, QStringLiteral("Auto Hide"), true));
}

// The check box can still be read here, since Qt deletes child widgets in the base class
// destructor, after this body.
TDlgJoin::~TDlgJoin() {
  TVeskIniFile ini(DefaultIniName());
  ini.WriteInteger(JoinSection, QStringLiteral("Left"), x());
  ini.WriteInteger(JoinSection, QStringLiteral("Top"), y());
  ini.WriteBool(JoinSection, QStringLiteral("Auto Hide"), chkAutoHide->isChecked());
}

std::array<TCoOrd, 2> TDlgJoin::CoOrds() const { return {FmeJoin->Join->CoOrdFrom, FmeJoin->Join->CoOrdTo}; }

void TDlgJoin::SetCoOrds(const std::array<TCoOrd, 2>& Value) {
  FmeJoin->SetCoOrds(Value[0], Value[1]);
  FmeJoin->UpdateView();
}
