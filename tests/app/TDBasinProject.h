// A small deposition project for the main window's tests: a bowl 200 m
// across read from LandXML as other programs write it, a raise table of
// five lifts from 103 to 113, a 1:2 side slope, one material and a closed
// deposition line round the middle, with the deposition vectors generated.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include "core/XMLLand.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodeLine.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "tests/support/BasinLandXML.h"

namespace TDBasinProject {

inline void WriteBasin(const QString& FileName) { WriteBasinLandXML(FileName); }

constexpr double Rate = 2000;
constexpr int Lifts = 5;
// The raises an automatic run stores when it goes to its end over this
// project (the tests compare a stopped run with it).
constexpr int FullRunRaises = 4;

// The basin as the deposition surface of Doc, with its run data.
inline bool Build(TModelDataVeskTD& Doc, const QString& XmlFile) {
  WriteBasin(XmlFile);
  TXMLLand xml(rwRead, XmlFile, QString(), nullptr);
  if (Doc.XMLImport(xml, nullptr).size() != 1) return false;
  const int imported = Doc.SurfaceModelArray()->Count() - 1;
  Doc.SurfaceModelArray()->SurfaceTDIndex = imported;
  for (int i = imported - 1; i >= 0; --i) Doc.SurfaceModelArray()->Remove(i);
  Doc.RaiseElevs->Intervals->Items(0) = Lifts;
  Doc.RaiseElevs->Record(0)->Elevations = {103, 113};
  Doc.SideSlopes->GetDataArray(0)->SetSlope(0.5);
  auto* row = static_cast<TThroughput*>(Doc.Materials->GetDataArray(0)->Add());
  row->StartDate = 45000;
  row->Throughput = Rate;
  TDepositionLine* line = Doc.DepositionLines->Line(0);
  for (const TCoOrd& c : {TCoOrd(60, 60, 104), TCoOrd(140, 60, 104), TCoOrd(140, 140, 104), TCoOrd(60, 140, 104)})
    line->Add(c);
  line->SetClosed(true);
  line->UpdateDepositionType();
  Doc.GenerateDepositionVectors();
  return Doc.HasVectors();
}

}  // namespace TDBasinProject
