// The DXF reader: the layer names of the TABLES section and the entities of
// the BLOCKS and ENTITIES sections (with block references expanded) of an
// ASCII DXF file, read in one pass whatever sections the file holds.
#pragma once

#include <QString>
#include <memory>

#include "core/IUpdateUI.h"
#include "exchange/DXFFile.h"
#include "exchange/ListDXFEntities.h"

class TDXFImport {
 public:
  explicit TDXFImport(const QString& AFileName) : FFileName(AFileName) {}

  // A new entity list owned by the caller; nullptr (after the warning "The
  // file does not exist.") when there is no such file; an empty list without
  // layers (after an error message) when it cannot be opened. Numbers are
  // read with "." as the decimal separator, and the user's number settings
  // are left alone. A file that is not valid DXF raises EConvertError (or
  // EReadError) after the progress is finalised and the file closed.
  std::unique_ptr<TListDXFEntities> Import(const IUpdateUIPtr& UpdateUI);
  // Reads through a buffer of this many bytes (tests cover lines split
  // between two reads with a small one).
  void SetBufferSize(std::size_t Bytes) { FDXFFile.SetBufferSize(Bytes); }

 private:
  void Parse(TListDXFEntities& Entities, const IUpdateUIPtr& UpdateUI);
  // The version and code page of the HEADER section, which decide how texts
  // are decoded.
  void ReadHeader(TDXFCode& Code, TDXFProgress& Progress);
  void ReadLayers(TDXFCode& Code, QStringList& Layers, TDXFProgress& Progress);
  // Reads the next pair; False at the end of the file.
  bool Next(TDXFCode& Code);

  TDXFFile FDXFFile;
  QString FFileName;
};
