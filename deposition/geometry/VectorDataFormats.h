// The number formats of the two grids that show deposition vectors: the
// vector grid (four numeric columns) and the vector-sequence grid, whose
// columns depend on the run mode (automatic: x, y, order; manual: order,
// elevation). The vector sequence list creates the formats and stores them
// with its data (from file version 1.8). The "Data Formats" dialog with a
// page per kind of run edits the decimals of x, y and the manual elevation;
// the orders are not edited there.
//
// The raise modes are the sequence modes of their kind here: the manual
// raise mode shows the manual columns and edits them on the "Manual" page,
// the automatic raise mode the automatic ones.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/DataFormat.h"
#include "core/FormatData.h"
#include "deposition/geometry/RunData.h"

// Which vector grid the main window shows (UI thread): 0 the vector grid,
// 1 the vector-sequence grid. 0 at start.
uint8_t VectorFormatsGrid();
void SetVectorFormatsGrid(uint8_t Value);

class TVectorDataFormats : public TFormatData {
 public:
  // Every format with its quantity's default decimals.
  TVectorDataFormats();

  // The vector grid: 4. The sequence grid: 3 in the automatic modes, 2 in
  // the manual modes, 0 in the cancel modes and without run data. Any other
  // grid: 0.
  int Count() const override;
  // Shows the "Data Formats" dialog that the widgets install (nothing
  // without one); the formats change only when the user confirms.
  void Edit() override;
  // The vector grid: VectorEditFormats[DataIndex]. The sequence grid,
  // automatic: x, y, order; manual: order, elevation. nullptr otherwise.
  TDoubleFormat* GetFormatDouble(int DataIndex) override;
  // From 1.8: the four vector-grid formats, x, y, the automatic order, the
  // manual order, the manual elevation. Older files leave the defaults.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  TElevationFormat& ElevationManual() const { return *FElevationManual; }
  TDoubleFormat& OrderAuto() const { return *FOrderAuto; }
  TDoubleFormat& OrderManual() const { return *FOrderManual; }
  TXCoOrdFormat& XCoOrdAuto() const { return *FXCoOrdAuto; }
  TYCoOrdFormat& YCoOrdAuto() const { return *FYCoOrdAuto; }

  // The four numeric columns of the vector grid.
  std::array<std::unique_ptr<TGeneralDoubleFormat>, 4> VectorEditFormats;

  // The run mode the sequence grid follows: the program's run data, a raise
  // mode as the sequence mode of its kind; drmCancel without run data.
  static TDepositionRunMode SequenceMode();

 private:
  std::unique_ptr<TElevationFormat> FElevationManual;
  std::unique_ptr<TDoubleFormat> FOrderAuto;
  std::unique_ptr<TDoubleFormat> FOrderManual;
  std::unique_ptr<TXCoOrdFormat> FXCoOrdAuto;
  std::unique_ptr<TYCoOrdFormat> FYCoOrdAuto;
};

// How Edit shows the dialog; True when the user confirmed. Answers the
// editor it replaces, so that a caller (a test) can put it back.
using TVectorDataFormatsEditor = std::function<bool(TVectorDataFormats& Formats)>;
TVectorDataFormatsEditor SetVectorDataFormatsEditor(TVectorDataFormatsEditor Editor);
