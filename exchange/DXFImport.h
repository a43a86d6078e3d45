// The DXF reader: the layer names of the TABLES section and the entities of
// the ENTITIES section (with block references expanded) of an ASCII DXF file.
#pragma once

#include <QString>
#include <memory>

#include "core/IUpdateUI.h"
#include "core/TextFile.h"
#include "exchange/ListDXFEntities.h"

class TDXFImport {
 public:
  explicit TDXFImport(const QString& AFileName) : FFileName(AFileName) {}

  // A new entity list owned by the caller; nullptr (after the warning "The
  // file does not exist.") when there is no such file; an empty list without
  // layers (after an error message) when it cannot be opened. While it runs
  // the program-wide decimal separator is ".". A file that is not valid DXF
  // raises EConvertError (or EReadError) after the progress is finalised and
  // the file closed.
  std::unique_ptr<TListDXFEntities> Import(const IUpdateUIPtr& UpdateUI);

 private:
  // Positions the file after the name of the section; False when the file
  // has no such section.
  bool FindSection(TDXFCode& Code, const char* Name);
  void ReadLayers(TDXFCode& Code, QStringList& Layers, const IUpdateUIPtr& UpdateUI);

  TTextFile FDXFFile;
  QString FFileName;
};
