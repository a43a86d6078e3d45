// The DXF writer: an ASCII drawing file of the AC1009 dialect with a fixed
// header built from the bounding box of the data, fixed tables (view port,
// line type, six layers, view and dimension style), an ENTITIES section that
// the model's drawable items write into, and the closing lines.
//
// Numbers use "." whatever the user's locale, and the user's own settings are
// left alone (a writer may run while other threads turn numbers into text):
// items that append their own lines format their numbers with DXFNumber or
// TCoOrd::WriteDXF.
#pragma once

#include <QString>

#include "core/StreamData.h"
#include "core/SysUtils.h"
#include "core/TextFile.h"
#include "core/Vars.h"

// What the caller shows when OpenFile fails.
QString DXFOpenFileErrorText();

// A number of a DXF file in a number-format pattern ("0.000"), or in the
// general form (shortest text of up to 15 significant digits) when the
// pattern is empty; "." is the decimal separator.
QString DXFNumber(double Value, const QString& Pattern = QString());

// Layer names and colours of the layer table.
namespace DXFLayers {
inline constexpr const char* Default = "0";
inline constexpr const char* Nodes = "NODES";
inline constexpr const char* Elements = "ELEMENTS";
inline constexpr const char* MinorContours = "MINOR_CONTOURS";
inline constexpr const char* MajorContours = "MAJOR_CONTOURS";
inline constexpr const char* Strings = "STRINGS";
}  // namespace DXFLayers

class TDXF {
 public:
  TDXF();
  ~TDXF();
  TDXF(const TDXF&) = delete;
  TDXF& operator=(const TDXF&) = delete;

  // Binds the text file: rwRead opens an existing file, rwWrite creates or
  // truncates one. False (no exception) when the file cannot be opened.
  bool OpenFile(const QString& FileName, TModeRW Mode);
  // The HEADER and TABLES sections and the opening of the ENTITIES section.
  void Initialise(const TLocationLimits& Limits);
  void WritePoint(const TCoOrd& CoOrd, const QString& Layer);
  void WriteLine(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd, const QString& Layer);
  // A triangle; its fourth corner repeats the first.
  void Write3DFace(const TCoOrd& CoOrd1, const TCoOrd& CoOrd2, const TCoOrd& CoOrd3, const QString& Layer);
  // Closes the ENTITIES section, writes the end of file and closes the file;
  // raises EWriteError when the data could not be written.
  void Finalise();

  void InitialiseTables();
  void FinaliseTables();
  void WriteViewPort(double x, double y, double Height);
  void WriteLineType(const QString& Name);
  void InitialiseLayerTable(int LayerCount);
  void WriteLayer(const QString& Name, const QString& LineName, int Colour);
  void FinaliseLayerTable();
  void WriteViewTable();
  void WriteDimensionStyleTable();

  // The output file; other writers append their own group-code lines to it.
  TTextFile DXF;

  // A group-code line and its value line.
  void WritePair(const char* Code, const QString& Value);
  void WritePair(const char* Code, const char* Value);
  // A number in the fixed form of the given decimals ("0.000" for 3).
  void WriteFixed(const char* Code, double Value, int Decimals);
};
