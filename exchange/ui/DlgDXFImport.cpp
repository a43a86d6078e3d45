/*
 * Lets the user choose which layers and which kinds of entity a DXF import takes. The constructor
 * builds two pages, then loads the layer names and the import settings into the widgets; from
 * there on the widgets hold the state, and the settings object is written only when the user
 * presses Ok. Layer names move between an import list and a don't-import list, and the list that
 * last had the focus is the one moved from. The import code reaches the dialog through a
 * registered callback, which restricts the entity boxes after construction and reports whether the
 * user accepted.
 */
#include "exchange/ui/DlgDXFImport.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "exchange/DXFImportEntities.h"
#include "exchange/ListDXFEntities.h"
#include "exchange/ui/NavigationPanel.h"

namespace {

// The size is scaled from the label's own font, so a 10 point default gives a 12 point bold
// heading.
QLabel* Heading(const QString& Text, QWidget* Parent) {
  auto* label = new QLabel(Text, Parent);
  QFont font = label->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.2);
  label->setFont(font);
  return label;
}

QListWidget* LayerList(QWidget* Parent) {
  auto* list = new QListWidget(Parent);
  list->setViewMode(QListView::ListMode);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The rows must stay uneditable: their text is read back as the layer names.
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setMinimumSize(180, 240);
  return list;
}

}  // namespace

TDlgImportDXF::TDlgImportDXF(TListDXFEntities* AEntities, TDXFImportEntities* AImportEntities, QWidget* AOwner)
    : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("DXF Import"));
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

  actLayers = new QAction(QStringLiteral("Layers"), this);
  actEntities = new QAction(QStringLiteral("Entities"), this);
  actMove = new QAction(QStringLiteral("Move ->"), this);
  actOk = new QAction(QStringLiteral("Ok"), this);

  pcPages = new QStackedWidget(this);
  auto* navigation = new TNavigationPanel(this);

  // Layers page.
  tsLayers = new QWidget(pcPages);
  {
    auto* layout = new QGridLayout(tsLayers);
    layout->addWidget(Heading(QStringLiteral("Import Layers"), tsLayers), 0, 0, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("Import"), tsLayers), 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("Don't Import"), tsLayers), 1, 2);
    lvValidLayers = LayerList(tsLayers);
    lvInvalidLayers = LayerList(tsLayers);
    layout->addWidget(lvValidLayers, 2, 0);
    btnMove = new QToolButton(tsLayers);
    // The button takes its text and enabled state from the action, so EnterLayerList changes only
    // actMove.
    btnMove->setDefaultAction(actMove);
    btnMove->setMinimumWidth(80);
    layout->addWidget(btnMove, 2, 1, Qt::AlignCenter);
    layout->addWidget(lvInvalidLayers, 2, 2);
  }
  pcPages->addWidget(tsLayers);

  // Entities page.
  tsEntities = new QWidget(pcPages);
  {
    auto* layout = new QVBoxLayout(tsEntities);
    layout->addWidget(Heading(QStringLiteral("Entities to Import"), tsEntities));
    gbPoints = new QGroupBox(QStringLiteral("Points/Vertices"), tsEntities);
    auto* points = new QVBoxLayout(gbPoints);
    chkPoint = new QCheckBox(QStringLiteral("Point"), gbPoints);
    chkVertex = new QCheckBox(QStringLiteral("Vertex"), gbPoints);
    points->addWidget(chkPoint);
    points->addWidget(chkVertex);
    gbLines = new QGroupBox(QStringLiteral("Lines"), tsEntities);
    auto* lines = new QVBoxLayout(gbLines);
    chkLine = new QCheckBox(QStringLiteral("Line"), gbLines);
    chkPolyline = new QCheckBox(QStringLiteral("Polyline"), gbLines);
    chkLWPolyline = new QCheckBox(QStringLiteral("LW Polyline"), gbLines);
    lines->addWidget(chkLine);
    lines->addWidget(chkPolyline);
    lines->addWidget(chkLWPolyline);
    gb3DFaces = new QGroupBox(QStringLiteral("3D Faces"), tsEntities);
    auto* faces = new QVBoxLayout(gb3DFaces);
    chk3DFace = new QCheckBox(QStringLiteral("3D Face"), gb3DFaces);
    rbFaceNodes = new QRadioButton(QStringLiteral("Nodes"), gb3DFaces);
    rbFaceElements = new QRadioButton(QStringLiteral("Elements"), gb3DFaces);
    // Radio buttons with the same parent exclude each other, so one of the two is checked even
    // when there are no settings to load.
    rbFaceNodes->setChecked(true);
    faces->addWidget(chk3DFace);
    faces->addWidget(rbFaceNodes);
    faces->addWidget(rbFaceElements);
    layout->addWidget(gbPoints);
    layout->addWidget(gbLines);
    layout->addWidget(gb3DFaces);
    layout->addStretch(1);
  }
  pcPages->addWidget(tsEntities);

  btnLayers = navigation->AddAction(actLayers, pcPages, tsLayers);
  btnEntities = navigation->AddAction(actEntities, pcPages, tsEntities);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(actOk->text(), QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  // Ok goes through actOk, whose handler stores the widgets' state before it closes the dialog.
  // The button box's accepted signal stays unconnected; Cancel rejects without calling SetData,
  // which leaves the settings as they were.
  connect(ok, &QPushButton::clicked, actOk, &QAction::trigger);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(actOk, &QAction::triggered, this, [this] {
    SetData();
    accept();
  });

  auto* body = new QHBoxLayout;
  body->addWidget(navigation);
  body->addWidget(pcPages, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body);
  layout->addWidget(buttons);
  // Holds the dialog at its size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(actMove, &QAction::triggered, this, &TDlgImportDXF::MoveLayers);
  // The clicked signal comes from the user only, not from setChecked; code that sets the box must
  // set the radio buttons' enabled state itself, as SetEntityTypes does.
  connect(chk3DFace, &QCheckBox::clicked, this, [this](bool checked) {
    rbFaceNodes->setEnabled(checked);
    rbFaceElements->setEnabled(checked);
  });
  lvValidLayers->installEventFilter(this);
  lvInvalidLayers->installEventFilter(this);

  GetData();
  actLayers->trigger();
  FMoveFromView = lvValidLayers;
  // The list is still empty here, so Move starts disabled until a layer list receives the focus.
  actMove->setEnabled(lvValidLayers->count() > 0);
  SetEntities(AEntities);
  SetImportEntities(AImportEntities);
}

void TDlgImportDXF::SetEntities(TListDXFEntities* Value) {
  FEntities = Value;
  SetLayers(Value ? Value->Layers.get() : nullptr);
}

// The pointer is kept, not copied: SetData writes through it on Ok, so the object must live as
// long as the dialog can be accepted.
void TDlgImportDXF::SetImportEntities(TDXFImportEntities* Value) {
  FImportEntities = Value;
  GetData();
}

// Names are added to the rows already there, since nothing clears the list. A null Value adds no
// names of its own.
void TDlgImportDXF::SetLayers(const QStringList* Value) {
  FLayers = Value;
  if (Value)
    for (const QString& name : *Value) lvValidLayers->addItem(name);
  // Layer 0 exists in every DXF drawing, so it is offered even when the names lack it: "Walls"
  // alone gives the rows "Walls" and "0", while "Walls" and "0" gain nothing.
  if (lvValidLayers->findItems(QStringLiteral("0"), Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
    lvValidLayers->addItem(QStringLiteral("0"));
}

// Sets every check box from the set, replacing what GetData loaded; only the choice between nodes
// and elements survives. With etLine alone, the three line boxes are checked and enabled, and the
// point, vertex and face boxes are unchecked and disabled.
void TDlgImportDXF::SetEntityTypes(TSetCADEntityTypes Value) {
  const auto set = [](QWidget* control, bool on) {
    control->setEnabled(on);
    if (auto* check = qobject_cast<QCheckBox*>(control)) check->setChecked(on);
  };
  const bool points = Value.Contains(etPoint);
  for (QWidget* control : {static_cast<QWidget*>(chkPoint), static_cast<QWidget*>(chkVertex)}) set(control, points);
  gbPoints->setEnabled(points);
  const bool lines = Value.Contains(etLine);
  for (QWidget* control : {static_cast<QWidget*>(chkLine), static_cast<QWidget*>(chkLWPolyline),
                           static_cast<QWidget*>(chkPolyline)})
    set(control, lines);
  gbLines->setEnabled(lines);
  const bool faces = Value.Contains(et3DFace);
  set(chk3DFace, faces);
  rbFaceNodes->setEnabled(faces);
  rbFaceElements->setEnabled(faces);
  gb3DFaces->setEnabled(faces);
}

void TDlgImportDXF::GetData() {
  if (!FImportEntities) return;
  chkPoint->setChecked(FImportEntities->ImportPoints());
  chkVertex->setChecked(FImportEntities->ImportVertices());
  chkLine->setChecked(FImportEntities->ImportLines());
  chkPolyline->setChecked(FImportEntities->ImportPolylines());
  chkLWPolyline->setChecked(FImportEntities->ImportLWPolylines());
  chk3DFace->setChecked(FImportEntities->Import3DFaces());
  // The wanted button is checked rather than the other unchecked, because an exclusive group keeps
  // its checked button until another is checked.
  if (FImportEntities->ImportFaceOption() == ifoNodes)
    rbFaceNodes->setChecked(true);
  else
    rbFaceElements->setChecked(true);
}

void TDlgImportDXF::SetData() {
  if (!FImportEntities) return;
  FImportEntities->SetImportPoints(chkPoint->isChecked());
  FImportEntities->SetImportVertices(chkVertex->isChecked());
  FImportEntities->SetImportLines(chkLine->isChecked());
  FImportEntities->SetImportPolylines(chkPolyline->isChecked());
  FImportEntities->SetImportLWPolylines(chkLWPolyline->isChecked());
  FImportEntities->SetImport3DFaces(chk3DFace->isChecked());
  FImportEntities->SetImportFaceOption(rbFaceElements->isChecked() ? ifoElements : ifoNodes);
  FImportEntities->ValidLayers << ValidLayers();
  FImportEntities->InvalidLayers << InvalidLayers();
}

namespace {

QStringList Captions(const QListWidget* List) {
  QStringList captions;
  for (int i = 0; i < List->count(); ++i) captions << List->item(i)->text();
  return captions;
}

}  // namespace

QStringList TDlgImportDXF::ValidLayers() const { return Captions(lvValidLayers); }

QStringList TDlgImportDXF::InvalidLayers() const { return Captions(lvInvalidLayers); }

bool TDlgImportDXF::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::FocusIn) {
    if (Watched == lvValidLayers) EnterLayerList(lvValidLayers);
    if (Watched == lvInvalidLayers) EnterLayerList(lvInvalidLayers);
  }
  // The focus event is only observed; swallowing it would keep it from the list itself.
  return QDialog::eventFilter(Watched, Event);
}

// Makes List the source of the next move. Clearing the other list's selection leaves rows selected
// on one side only, matching the arrow on the button.
void TDlgImportDXF::EnterLayerList(QListWidget* List) {
  const bool valid = List == lvValidLayers;
  actMove->setText(valid ? QStringLiteral("Move ->") : QStringLiteral("<- Move"));
  FMoveFromView = List;
  actMove->setEnabled(List->count() > 0);
  (valid ? lvInvalidLayers : lvValidLayers)->clearSelection();
}

void TDlgImportDXF::MoveLayers() {
  QListWidget* from = FMoveFromView;
  QListWidget* to = from == lvValidLayers ? lvInvalidLayers : lvValidLayers;
  // Walking the rows gives the moved names their list order, whatever order the user clicked them
  // in. With nothing selected, both loops below do nothing.
  QList<QListWidgetItem*> selected;
  for (int i = 0; i < from->count(); ++i)
    if (from->item(i)->isSelected()) selected << from->item(i);
  for (QListWidgetItem* item : selected) to->addItem(item->text());
  // The row is looked up anew for each item because every removal shifts the rows below: with rows
  // 1 and 2 selected, taking row 1 puts the second item at row 1. takeItem hands over ownership,
  // hence the delete.
  for (QListWidgetItem* item : selected) delete from->takeItem(from->row(item));
}

void InstallDXFImportDialog() {
  SetDXFImportDialog([](TListDXFEntities* Entities, TDXFImportEntities& ImportEntities, TSetCADEntityTypes EntityTypes) {
    TDlgImportDXF dialog(Entities, &ImportEntities, QApplication::activeWindow());
    // Must follow the constructor, which loads the stored settings into the same boxes and would
    // otherwise undo the restriction.
    dialog.SetEntityTypes(EntityTypes);
    return dialog.exec() == QDialog::Accepted;
  });
}
