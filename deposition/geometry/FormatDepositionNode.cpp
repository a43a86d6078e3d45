/*
 * Supplies the number format for each column of the deposition node grids, streams those formats
 * and opens the dialog that edits the vector set. A column is found by index: the class asked
 * answers for the indices it adds and passes the rest to its base. Streaming climbs the same
 * chain, base first, which fixes the stored order. The dialog goes through one replaceable
 * function shared by the whole program.
 */
#include "deposition/geometry/FormatDepositionNode.h"

#include <utility>

namespace {
// A function-local static is built on first use, so an editor can be installed even during another
// file's static initialisation.
TDepositionNodeFormatsEditor& NodeFormatsEditor() {
  static TDepositionNodeFormatsEditor editor;
  return editor;
}
}  // namespace

TDepositionNodeFormatsEditor SetDepositionNodeFormatsEditor(TDepositionNodeFormatsEditor Editor) {
  return std::exchange(NodeFormatsEditor(), std::move(Editor));
}

TDepositionLineDataFormats::TDepositionLineDataFormats()
    : FMaterial(std::make_unique<TIntegerFormat>()),
      FVectorSlope(std::make_unique<TIntegerFormat>()),
      FRaiseElevation(std::make_unique<TIntegerFormat>()),
      FOrder(std::make_unique<TGeneralDoubleFormat>(true)) {}

TDoubleFormat* TDepositionLineDataFormats::GetFormatDouble(int DataIndex) {
  if (DataIndex == 6) return FOrder.get();
  return T3DNodeDataFormats::GetFormatDouble(DataIndex);
}

TIntegerFormat* TDepositionLineDataFormats::GetFormatInteger(int DataIndex) {
  switch (DataIndex) {
    case 3:
      return FMaterial.get();
    case 4:
      return FVectorSlope.get();
    case 5:
      return FRaiseElevation.get();
    default:
      return T3DNodeDataFormats::GetFormatInteger(DataIndex);
  }
}

void TDepositionLineDataFormats::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  T3DNodeDataFormats::StreamData(Action, Version, Stream);
  FMaterial->StreamData(Action, Version, Stream);
  FVectorSlope->StreamData(Action, Version, Stream);
  FRaiseElevation->StreamData(Action, Version, Stream);
}

TVectorDepositionNodeDataFormats::TVectorDepositionNodeDataFormats()
    : FAngle(std::make_unique<TGeneralDoubleFormat>(true)) {}

void TVectorDepositionNodeDataFormats::Edit() {
  // An empty std::function tests false, so installing one brings back the generic editor. The bool
  // the installed editor returns is not used.
  if (const TDepositionNodeFormatsEditor& editor = NodeFormatsEditor()) {
    editor(*this);
    return;
  }
  EditFormatData(*this, {QStringLiteral("X Coordinate"), QStringLiteral("Y Coordinate"),
                         QStringLiteral("Z Coordinate"), QStringLiteral("Material"), QStringLiteral("Vector Slope"),
                         QStringLiteral("Raise Elev."), QStringLiteral("Angle"), QStringLiteral("Order")});
}

TDoubleFormat* TVectorDepositionNodeDataFormats::GetFormatDouble(int DataIndex) {
  // Index 6 must be caught before the base sees it, because the base would answer with the order
  // there. So 6 gives the angle, 7 the base's order, and 2 falls through to the coordinate
  // formats.
  if (DataIndex == 6) return FAngle.get();
  if (DataIndex == 7) return &Order();
  return TDepositionLineDataFormats::GetFormatDouble(DataIndex);
}

void TVectorDepositionNodeDataFormats::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  TDepositionLineDataFormats::StreamData(Action, Version, Stream);
  FAngle->StreamData(Action, Version, Stream);
}
