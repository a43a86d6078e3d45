/*
 * Lets the user pick one surface from a list, through a labelled combo box that can sit in a
 * dialog of its own. SetSurfaces fills the box and keeps the list pointer, and GetSurface turns
 * the chosen row back into a surface, so the list must stay alive and in the same order between
 * the two.
 */
#include "views/DlgSurface.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Vars.h"
#include "core/ui/DialogButtons.h"
#include "surface/ArraySurface.h"

TFmeGetSurface::TFmeGetSurface(QWidget* AParent) : QWidget(AParent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  lblSurface = new QLabel(QStringLiteral("Surface"), this);
  lblSurface->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  cbxSurface = new QComboBox(this);
  cbxSurface->setMinimumWidth(200);
  lblSurface->setBuddy(cbxSurface);
  layout->addWidget(lblSurface);
  layout->addWidget(cbxSurface, 1);
}

// The box is cleared before the null test, so a null list empties it. BaseSurfaceIndex is
// preselected if it is a valid row; with 3 rows, an index of 5 or -1 selects row 0.
void TFmeGetSurface::SetSurfaces(TArraySurface* Value) {
  FSurfaces = Value;
  cbxSurface->clear();
  if (!Value) return;
  cbxSurface->addItems(Value->GetStrings());
  const int count = cbxSurface->count();
  if (BaseSurfaceIndex >= 0 && BaseSurfaceIndex < count)
    cbxSurface->setCurrentIndex(BaseSurfaceIndex);
  else if (count > 0)
    cbxSurface->setCurrentIndex(0);
}

ISurfacePtr TFmeGetSurface::GetSurface() const {
  // An empty box has current index -1, which must not reach the list.
  if (!FSurfaces || FSurfaces->SurfaceCount() == 0) return nullptr;
  return FSurfaces->GetSurface(cbxSurface->currentIndex());
}

int TFmeGetSurface::SurfaceIndex() const { return cbxSurface->currentIndex(); }

TDlgSurface::TDlgSurface(QWidget* AOwner, TArraySurface* Surfaces) : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Select Surface"));
  auto* layout = new QVBoxLayout(this);
  FmeSurface = new TFmeGetSurface(this);
  layout->addWidget(FmeSurface);
  AddOkCancelRow(this, layout, QStringLiteral("OK"), btnOk, btnCancel);
  FmeSurface->SetSurfaces(Surfaces);
}

// A single surface is returned without asking. Null means either nothing to choose from or a
// cancelled dialog.
ISurfacePtr TDlgSurface::Surface(TArraySurface* Surfaces) {
  if (!Surfaces || Surfaces->SurfaceCount() == 0) return nullptr;
  if (Surfaces->SurfaceCount() == 1) return Surfaces->GetSurface(0);
  TDlgSurface dialog(QApplication::activeWindow(), Surfaces);
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  return dialog.FmeSurface->GetSurface();
}
