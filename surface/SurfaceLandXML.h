// A TIN as a LandXML 1.2 "Surface": its points ("Pnts", "P") and faces
// ("Faces", "F"), its outline as outer boundaries, and the reading of the
// same from files of other programs (faces in either turning, numbers
// between any blanks or line breaks).
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/IUpdateUI.h"

class TListElementSurface;
class TListNode3D;
class TListNode3DLine;
class TTwoDEdgeList;
class TXMLVesk;

namespace SurfaceLandXML {

// "Surface" with name and desc (the node list's description, else
// "Surface <Index + 1>"), its "SourceData" and its "Definition" (the
// outline's strings as outer boundaries, the points, the faces).
void XMLWrite(int Index, TListNode3D& Nodes, TListElementSurface& Elements, TXMLVesk& XML);
// "SourceData" holding one "Boundaries" with an empty "PntList3D".
void XMLWriteSourceData(TXMLVesk& XML);
// A "Boundaries" element holding one empty "PntList3D".
void XMLWriteBoundary(TXMLVesk& XML);

// What one "Surface" element gave.
struct TReadReport {
  int Nodes = 0;
  int Triangles = 0;
  // Faces that named an id no point carried, or a point twice, or repeated
  // the corners of a face before them, or lay on an edge two faces before
  // them share.
  int FacesSkipped = 0;
  // Faces marked invisible (i="1"), voids of the other program's surface.
  int FacesInvisible = 0;
};

// Reads up to and including the "Surface" end tag (its start tag read by
// the caller). Points and triangles are added to the lists; a number that
// does not convert, or a coordinate out of range, ends the read with
// EConvertError (what was added stays).
TReadReport XMLRead(TListNode3D& Nodes, TListElementSurface& Elements, TXMLVesk& XML, const IUpdateUIPtr& UpdateUI);

// The words of a text between runs of blanks, tabs and line breaks, as
// numbers; EConvertError names the first word that is none.
std::vector<double> ParseDoubles(const QByteArray& Text);
std::vector<int64_t> ParseIntegers(const QByteArray& Text);

}  // namespace SurfaceLandXML
