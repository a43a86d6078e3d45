/*
 * Edits a TVideoParams through three spin boxes. SetParams remembers the object and loads the
 * boxes; SetData writes them back when the owner asks, not while the user types. DataChanged
 * records changes in between, and no method here clears it.
 */
#include "core/ui/FmeVideoParams.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include "core/Video.h"

namespace {

QSpinBox* VideoBox(QWidget* Parent, int Min, int Max, int Value) {
  auto* box = new QSpinBox(Parent);
  // The range comes first, as a spin box clamps a value to the range it has at that moment.
  box->setRange(Min, Max);
  box->setValue(Value);
  box->setAlignment(Qt::AlignRight);
  return box;
}

}  // namespace

TFmeVideoParams::TFmeVideoParams(QWidget* AParent) : QWidget(AParent) {
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  lblIterations = new QLabel(QStringLiteral("Iterations"), this);
  lblFrameLength = new QLabel(QStringLiteral("Frame Length"), this);
  lblFinalFrameLength = new QLabel(QStringLiteral("Final Frame Length"), this);
  edtIterations = VideoBox(this, 0, 65500, 0);
  edtFrameLength = VideoBox(this, 5, 10000, 5);
  edtFinalFrameLength = VideoBox(this, 5, 10000, 5);
  layout->addWidget(lblIterations, 0, 0);
  layout->addWidget(edtIterations, 0, 1);
  layout->addWidget(lblFrameLength, 1, 0);
  layout->addWidget(edtFrameLength, 1, 1);
  layout->addWidget(new QLabel(QStringLiteral("milliseconds"), this), 1, 2);
  layout->addWidget(lblFinalFrameLength, 2, 0);
  layout->addWidget(edtFinalFrameLength, 2, 1);
  layout->addWidget(new QLabel(QStringLiteral("milliseconds"), this), 2, 2);
  lblIterations->setBuddy(edtIterations);
  lblFrameLength->setBuddy(edtFrameLength);
  lblFinalFrameLength->setBuddy(edtFinalFrameLength);
  for (QSpinBox* box : {edtIterations, edtFrameLength, edtFinalFrameLength})
    connect(box, &QSpinBox::valueChanged, this, [this] { DataChanged = true; });
}

void TFmeVideoParams::SetParams(TVideoParams* Value) {
  FVideoData = Value;
  if (!Value) return;
  // setValue can fire valueChanged, so the flag is put back after loading. A value outside a box's
  // range is clamped: a frame length of 2 shows as 5, and SetData would then store 5.
  const bool changed = DataChanged;
  edtIterations->setValue(Value->Loops);
  edtFrameLength->setValue(Value->Value);
  edtFinalFrameLength->setValue(Value->ValueFinal);
  DataChanged = changed;
}

void TFmeVideoParams::SetData() {
  if (!FVideoData) return;
  FVideoData->Loops = edtIterations->value();
  // The box ends at 10000, so the cast to 16 bits loses nothing.
  FVideoData->Value = static_cast<uint16_t>(edtFrameLength->value());
  FVideoData->ValueFinal = static_cast<uint16_t>(edtFinalFrameLength->value());
}

void TFmeVideoParams::SetVideoEnabled(bool Value) {
  for (QSpinBox* box : {edtIterations, edtFrameLength, edtFinalFrameLength}) box->setEnabled(Value);
}
