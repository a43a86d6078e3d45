/*
 * Chooses number formats for whichever vector grid is showing and streams them with the model. The
 * grid number and the dialog callback are shared by the whole program, while each
 * TVectorDataFormats object owns its formats. Column count and format lookup read the grid and run
 * mode afresh on each call, so a change of mode takes effect without any notification.
 */
#include "deposition/geometry/VectorDataFormats.h"

#include <utility>

namespace VectorDataFormatsText {

constexpr TFileVersion kFormatsStored = TFileVersion::Create(1, 8);

// A static inside a function is created on first use, so callers in other units don't depend on
// initialisation order.
uint8_t& Grid() {
  static uint8_t grid = 0;
  return grid;
}

TVectorDataFormatsEditor& Installed() {
  static TVectorDataFormatsEditor editor;
  return editor;
}

}  // namespace VectorDataFormatsText

uint8_t VectorFormatsGrid() { return VectorDataFormatsText::Grid(); }

void SetVectorFormatsGrid(uint8_t Value) { VectorDataFormatsText::Grid() = Value; }

TVectorDataFormatsEditor SetVectorDataFormatsEditor(TVectorDataFormatsEditor Editor) {
  return std::exchange(VectorDataFormatsText::Installed(), std::move(Editor));
}

TVectorDataFormats::TVectorDataFormats() {
  for (auto& format : VectorEditFormats) format = std::make_unique<TGeneralDoubleFormat>(true);
  FOrderManual = std::make_unique<TDoubleFormat>(true);
  FElevationManual = std::make_unique<TElevationFormat>(true);
  FXCoOrdAuto = std::make_unique<TXCoOrdFormat>(true);
  FYCoOrdAuto = std::make_unique<TYCoOrdFormat>(true);
  FOrderAuto = std::make_unique<TDoubleFormat>(true);
}

TDepositionRunMode TVectorDataFormats::SequenceMode() {
  if (!GlobalRunData) return drmCancel;
  switch (const TDepositionRunMode mode = GlobalRunData->RunMode()) {
    case drmManualLift:
      return drmManual;
    case drmAutomaticLift:
      return drmAutomatic;
    default:
      // The cancel modes pass through unchanged, and Count then finds no columns for them.
      return mode;
  }
}

int TVectorDataFormats::Count() const {
  switch (VectorFormatsGrid()) {
    case 0:
      return static_cast<int>(VectorEditFormats.size());
    case 1:
      switch (SequenceMode()) {
        case drmAutomatic:
          return 3;
        case drmManual:
          return 2;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

void TVectorDataFormats::Edit() {
  if (const TVectorDataFormatsEditor& editor = VectorDataFormatsText::Installed()) editor(*this);
}

// Must agree with Count: three automatic columns mean indexes 0 to 2, two manual ones 0 and 1.
// Other indexes fall through to the base class.
TDoubleFormat* TVectorDataFormats::GetFormatDouble(int DataIndex) {
  switch (VectorFormatsGrid()) {
    case 0:
      if (DataIndex >= 0 && DataIndex < static_cast<int>(VectorEditFormats.size()))
        return VectorEditFormats[static_cast<size_t>(DataIndex)].get();
      break;
    case 1:
      if (SequenceMode() == drmAutomatic) {
        if (DataIndex == 0) return FXCoOrdAuto.get();
        if (DataIndex == 1) return FYCoOrdAuto.get();
        if (DataIndex == 2) return FOrderAuto.get();
      } else if (SequenceMode() == drmManual) {
        if (DataIndex == 0) return FOrderManual.get();
        if (DataIndex == 1) return FElevationManual.get();
      }
      break;
    default:
      break;
  }
  return TFormatData::GetFormatDouble(DataIndex);
}

void TVectorDataFormats::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  // Leaves before touching the stream, because older files hold no bytes for these formats.
  if (Version < VectorDataFormatsText::kFormatsStored) return;
  if (Action != rwRead && Action != rwWrite) return;
  // This sequence is the file layout and differs from the order of the member declarations;
  // changing it would misread stored files.
  for (auto& format : VectorEditFormats) format->StreamData(Action, Version, Stream);
  FXCoOrdAuto->StreamData(Action, Version, Stream);
  FYCoOrdAuto->StreamData(Action, Version, Stream);
  FOrderAuto->StreamData(Action, Version, Stream);
  FOrderManual->StreamData(Action, Version, Stream);
  FElevationManual->StreamData(Action, Version, Stream);
}
