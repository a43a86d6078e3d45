// The contract of everything that writes itself into a DXF file.
#pragma once

class TDXF;

class IDXFExport {
 public:
  virtual ~IDXFExport() = default;
  virtual void ExportDXF(TDXF& DXF) = 0;
};
