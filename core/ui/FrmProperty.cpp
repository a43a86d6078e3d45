/*
 * Hosts the property frame in a tool window and carries its placement from one opening to the next
 * through the settings file. The constructor sets default sizes, lets the settings replace them,
 * then hands the objects and the callback to the frame; the destructor writes the same keys back.
 * The other methods forward to the frame, which holds the property list.
 */
#include "core/ui/FrmProperty.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include "core/Exceptions.h"
#include "core/VeskIniFile.h"
#include "core/ui/FmeProperty.h"
#include "core/ui/FormScale.h"

TFrmPropertyEdit* FrmPropertyEdit = nullptr;

namespace FrmProperty {

const QString Section = QStringLiteral("PropertyEditor");

}  // namespace FrmProperty

TFrmPropertyEdit::TFrmPropertyEdit(QWidget* AOwner, std::function<void()> DataChange,
                                   const std::vector<IProperty*>& Properties)
    : QWidget(AOwner, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Properties"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FmeProperty = new TFmeProperty(this);
  layout->addWidget(FmeProperty);
  // The defaults come before the settings are read, because the reads below pass the current size
  // and column widths along. At 96 DPI the window starts at 253 by 353.
  resize(FormScale(506), FormScale(706));
  FmeProperty->vleData->SetColWidths(0, FormScale(254));
  FmeProperty->vleData->SetColWidths(1, FormScale(246));

  TVeskIniFile ini(DefaultIniName());
  const int left = ini.FormLeft(FrmProperty::Section, QStringLiteral("Left"), x());
  const int top = ini.FormTop(FrmProperty::Section, QStringLiteral("Top"), y());
  const int width = ini.FormWidth(FrmProperty::Section, QStringLiteral("Width"), this->width(), 1);
  const int height = ini.FormHeight(FrmProperty::Section, QStringLiteral("Height"), this->height(), 1);
  move(left, top);
  resize(width, height);
  TValueListEditor* table = FmeProperty->vleData;
  for (int column : {0, 1})
    table->SetColWidths(column, ini.FormWidth(FrmProperty::Section, QStringLiteral("ColWidth%1").arg(column),
                                              table->ColWidths(column), 1));

  FmeProperty->SetProperties(Properties);
  // Set after the first fill, so that filling the table cannot reach the callback.
  FmeProperty->OnDataChange = std::move(DataChange);
}

TFrmPropertyEdit::~TFrmPropertyEdit() {
  // An exception that leaves a destructor ends the program, so EVesk has to stop here.
  try {
    TVeskIniFile ini(DefaultIniName());
    ini.WriteInteger(FrmProperty::Section, QStringLiteral("Left"), x());
    ini.WriteInteger(FrmProperty::Section, QStringLiteral("Top"), y());
    ini.WriteInteger(FrmProperty::Section, QStringLiteral("Width"), width());
    ini.WriteInteger(FrmProperty::Section, QStringLiteral("Height"), height());
    // The frame still exists at this point: QWidget deletes its children after this body has run.
    ini.WriteInteger(FrmProperty::Section, QStringLiteral("ColWidth0"), FmeProperty->vleData->ColWidths(0));
    ini.WriteInteger(FrmProperty::Section, QStringLiteral("ColWidth1"), FmeProperty->vleData->ColWidths(1));
  } catch (const EVesk&) {
    // A settings file that cannot be written only loses the placement.
  }
  // Another window may have taken over the global by now, and its pointer must survive.
  if (FrmPropertyEdit == this) FrmPropertyEdit = nullptr;
}

const std::vector<IProperty*>& TFrmPropertyEdit::Properties() const { return FmeProperty->Properties(); }

void TFrmPropertyEdit::SetProperties(const std::vector<IProperty*>& Properties) {
  FmeProperty->SetProperties(Properties);
}

void TFrmPropertyEdit::UpdateData() { FmeProperty->SetEditorData(); }
