#include "surface/SurfaceLandXML.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <unordered_map>

#include "core/Exceptions.h"
#include "core/SysUtils.h"
#include "core/XMLVesk.h"
#include "geometry/ListNode3DLine.h"
#include "surface/DTMStrings.h"
#include "surface/ListElementSurface.h"
#include "surface/Predicates.h"
#include "surface/TriangleCorners.h"

namespace SurfaceLandXML {

namespace {

// Opens an element and closes it when the scope ends, also when a write in
// between raised (a failure to close then gives way to the first error).
class TOpenElement {
 public:
  TOpenElement(TXMLVesk& XML, const TXMLNode& Node) : FXML(XML), FExceptions(std::uncaught_exceptions()) {
    FXML.NodeWrite(wsIni, Node);
  }
  ~TOpenElement() noexcept(false) {
    if (std::uncaught_exceptions() > FExceptions) {
      try {
        FXML.NodeWrite(wsFin, TXMLNode());
      } catch (...) {
      }
    } else {
      FXML.NodeWrite(wsFin, TXMLNode());
    }
  }
  TOpenElement(const TOpenElement&) = delete;
  TOpenElement& operator=(const TOpenElement&) = delete;

 private:
  TXMLVesk& FXML;
  int FExceptions;
};

TXMLAttribute Attribute(const char* Key, const QString& Value) {
  return TXMLAttribute::Create(QLatin1String(Key), Value);
}

QString Number(const char* Pattern, double Value) {
  // An empty surface has no elevations: a plain 0 rather than no number.
  if (!std::isfinite(Value)) Value = 0;
  return FormatFloat(QLatin1String(Pattern), Value, InvariantFormatSettings());
}

void WriteFaces(TListElementSurface& Elements, TXMLVesk& XML) {
  TOpenElement faces(XML, TXMLNode::Create(QStringLiteral("Faces")));
  // Faces are numbered as written: a triangle lacking a corner is left out
  // and numbered 0, so that neighbours name written faces only.
  int written = 0;
  for (int t = 0; t < Elements.Count(); ++t) {
    TElementSurface* e = Elements.GetElement(t);
    e->SetDataIndex(e->Valid() ? written++ : -1);
  }
  for (int t = 0; t < Elements.Count(); ++t) {
    const TElementSurface* e = Elements.GetElement(t);
    if (!e->Valid()) continue;
    QString neighbours, corners;
    for (int k = 0; k < 3; ++k) {
      const TElement2D* other = e->ConnectedEdgeElement(e->Node(k), e->GetNextNode(k));
      if (k > 0) {
        neighbours += QLatin1Char(' ');
        corners += QLatin1Char(' ');
      }
      neighbours += QString::number(other ? std::max(other->DataPos(), 0) : 0);
      corners += QString::number(e->Node(k)->DataPos());
    }
    XML.NodeWrite(wsAll, TXMLNode::Create(QStringLiteral("F"), {Attribute("n", neighbours)}, corners));
  }
}

void WriteDefinition(TListNode3D& Nodes, TListElementSurface& Elements, TXMLVesk& XML) {
  TOpenElement definition(
      XML, TXMLNode::Create(QStringLiteral("Definition"),
                            {Attribute("surfType", QStringLiteral("TIN")),
                             Attribute("area2DSurf", Number("###0.00", Elements.Area2D())),
                             Attribute("area3DSurf", Number("###0.00", Elements.Area3D())),
                             Attribute("elevMin", Number("###0.000", Nodes.MinElevation())),
                             Attribute("elevMax", Number("###0.000", Nodes.MaxElevation()))}));
  if (TTwoDEdgeList* edges = Elements.GetBoundaryEdgeList(); edges && edges->Count() > 0) {
    // The outline as strings drawn on the terrain, one per loop.
    std::vector<std::unique_ptr<TDTMString>> strings = TDTMString::GetStrings(*edges);
    if (!strings.empty()) {
      TOpenElement boundaries(XML, TXMLNode::Create(QStringLiteral("Boundaries")));
      for (auto& string : strings) string->XMLWriteBoundary(XML);
    }
  }
  Nodes.XMLWrite(XML);
  WriteFaces(Elements, XML);
}

[[noreturn]] void NotANumber(const char* Begin, const char* End, bool Integer) {
  const QString word = QString::fromUtf8(Begin, static_cast<int>(std::min<std::ptrdiff_t>(End - Begin, 40)));
  throw EConvertError(Integer ? QStringLiteral("'%1' is not a valid integer value").arg(word)
                              : QStringLiteral("'%1' is not a valid floating point value").arg(word));
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Calls Word for each word between runs of blanks.
template <class TWord>
void ForEachWord(const QByteArray& Text, TWord Word) {
  const char* p = Text.constData();
  const char* end = p + Text.size();
  while (p < end) {
    while (p < end && Blank(*p)) ++p;
    const char* start = p;
    while (p < end && !Blank(*p)) ++p;
    if (p > start) Word(start, p);
  }
}

double ToDouble(const char* Begin, const char* End) {
  const char* p = Begin;
  if (p < End && *p == '+') ++p;
  double value = 0;
  const auto [stop, error] = std::from_chars(p, End, value);
  if (error != std::errc() || stop != End || p == End) NotANumber(Begin, End, false);
  return value;
}

// A coordinate: a number within the coordinate range ("nan", "inf" and
// 1e39 read as numbers, but are none the terrain can hold).
double ToCoOrd(const char* Begin, const char* End) {
  const double value = ToDouble(Begin, End);
  if (!CoOrdValueInRange(value)) throw EConvertError(CoOrdOutOfRangeText(value));
  return value;
}

int64_t ToInteger(const char* Begin, const char* End) {
  const char* p = Begin;
  if (p < End && *p == '+') ++p;
  int64_t value = 0;
  const auto [stop, error] = std::from_chars(p, End, value);
  if (error != std::errc() || stop != End || p == End) NotANumber(Begin, End, true);
  return value;
}

bool Named(const TXMLNode& Node, const char* Name) { return Node.Name == Name; }

}  // namespace

std::vector<double> ParseDoubles(const QByteArray& Text) {
  std::vector<double> values;
  ForEachWord(Text, [&](const char* b, const char* e) { values.push_back(ToDouble(b, e)); });
  return values;
}

std::vector<int64_t> ParseIntegers(const QByteArray& Text) {
  std::vector<int64_t> values;
  ForEachWord(Text, [&](const char* b, const char* e) { values.push_back(ToInteger(b, e)); });
  return values;
}

void XMLWriteSourceData(TXMLVesk& XML) {
  TOpenElement sourceData(XML, TXMLNode::Create(QStringLiteral("SourceData")));
  XMLWriteBoundary(XML);
}

void XMLWriteBoundary(TXMLVesk& XML) {
  TOpenElement boundaries(XML, TXMLNode::Create(QStringLiteral("Boundaries")));
  XML.NodeWrite(wsAll, TXMLNode::Create(QStringLiteral("PntList3D")));
}

void XMLWrite(int Index, TListNode3D& Nodes, TListElementSurface& Elements, TXMLVesk& XML) {
  QString name = Nodes.GetDescription();
  if (name.isEmpty()) name = QStringLiteral("Surface ") + QString::number(Index + 1);
  TOpenElement surface(XML, TXMLNode::Create(QStringLiteral("Surface"), {Attribute("name", name), Attribute("desc", name)}));
  XMLWriteSourceData(XML);
  WriteDefinition(Nodes, Elements, XML);
}

TReadReport XMLRead(TListNode3D& Nodes, TListElementSurface& Elements, TXMLVesk& XML, const IUpdateUIPtr& UpdateUI) {
  TReadReport report;
  // Nodes by the id of their point; ids need not start at 1 or follow on.
  std::unordered_map<int64_t, TNode3D*> ids;
  std::vector<int64_t> faces;  // the ids of each face, a count first
  int faceCount = 0;
  for (;;) {
    const TXMLNode tag = XML.ReadTag();
    if (tag.Kind == tkNone || tag.Kind == tkEOF) break;
    if (Named(tag, "Surface") && tag.Kind == tkNodeFin) break;
    if (tag.Kind != tkNode) continue;
    if (Named(tag, "Pnts") && !tag.EmptyElement) {
      XML.SetStatus(QStringLiteral("Parsing nodes..."));
      for (;;) {
        const TXMLNode p = XML.ReadTag();
        if (p.Kind == tkNone || p.Kind == tkEOF || Named(p, "Pnts")) break;
        if (p.Kind != tkNode || !Named(p, "P")) continue;
        const QByteArray text = XML.ReadData();
        // Only a point of exactly three words (northing, easting,
        // elevation) is read.
        std::pair<const char*, const char*> words[3];
        int count = 0;
        ForEachWord(text, [&](const char* b, const char* e) {
          if (count < 3) words[count] = {b, e};
          ++count;
        });
        if (count != 3) continue;
        const double y = ToCoOrd(words[0].first, words[0].second);
        const double x = ToCoOrd(words[1].first, words[1].second);
        const double z = ToCoOrd(words[2].first, words[2].second);
        auto* node = static_cast<TNode3D*>(Nodes.AddData({x, y, z}));
        ++report.Nodes;
        for (const TXMLAttribute& attribute : p.Attributes)
          if (attribute.Key == "id") {
            const QByteArray id = attribute.Value.trimmed();
            ids[ToInteger(id.constData(), id.constData() + id.size())] = node;
            break;
          }
      }
      XML.SetStatus(QString());
    } else if (Named(tag, "Faces") && !tag.EmptyElement) {
      XML.SetStatus(QStringLiteral("Parsing Elements..."));
      for (;;) {
        const TXMLNode f = XML.ReadTag();
        if (f.Kind == tkNone || f.Kind == tkEOF || Named(f, "Faces")) break;
        if (f.Kind != tkNode || !Named(f, "F")) continue;
        // A face marked invisible ("i" 1) is a void of the other program's
        // surface, no triangle of it.
        const bool invisible = std::any_of(f.Attributes.begin(), f.Attributes.end(), [](const TXMLAttribute& a) {
          const QByteArray value = a.Value.trimmed();
          return a.Key == "i" && (value == "1" || value == "true");
        });
        if (invisible) {
          ++report.FacesInvisible;
          (void)XML.ReadData();
          continue;
        }
        const std::size_t head = faces.size();
        faces.push_back(0);
        ForEachWord(XML.ReadData(), [&](const char* b, const char* e) { faces.push_back(ToInteger(b, e)); });
        faces[head] = static_cast<int64_t>(faces.size() - head - 1);
        ++faceCount;
      }
      XML.SetStatus(QString());
    }
  }

  if (UpdateUI) UpdateUI->InitialiseProgress(1, 0, 100);
  XML.SetStatus(QStringLiteral("Processing Faces..."));
  // Bulk work: the boundary is made once at the end rather than toggled.
  const bool toggled = Elements.UpdateBoundaryEdgeList;
  Elements.UpdateBoundaryEdgeList = false;
  // The corners and edges of each triangle made: a face repeating another's
  // corners (in any order), or laid on an edge two faces share already,
  // makes none (the node links, edges and boundary would not agree).
  TTriangleCorners made;
  const auto add = [&](int64_t A, int64_t B, int64_t C) {
    const auto a = ids.find(A), b = ids.find(B), c = ids.find(C);
    if (a == ids.end() || b == ids.end() || c == ids.end() || a->second == b->second || b->second == c->second ||
        a->second == c->second || made.Made(a->second, b->second, c->second) ||
        made.Folds(a->second, b->second, c->second)) {
      ++report.FacesSkipped;
      return;
    }
    made.Add(a->second, b->second, c->second);
    TNode3D *n0 = a->second, *n1 = b->second, *n2 = c->second;
    // Other programs write their faces clockwise as often as not.
    if (Predicates::Orient2D(n0->CoOrd.x, n0->CoOrd.y, n1->CoOrd.x, n1->CoOrd.y, n2->CoOrd.x, n2->CoOrd.y) < 0)
      std::swap(n1, n2);
    Elements.Add(n0, n1, n2);
    ++report.Triangles;
  };
  try {
    int j = 0;
    int shown = -1;
    for (std::size_t at = 0; at < faces.size() && !XML.Cancelled(); ++j) {
      const int64_t count = faces[at];
      const int64_t* f = faces.data() + at + 1;
      if (count == 3) {
        add(f[0], f[1], f[2]);
      } else if (count == 4) {
        add(f[0], f[1], f[2]);
        add(f[2], f[3], f[0]);
      }
      at += static_cast<std::size_t>(count) + 1;
      const int percent = static_cast<int>(Round((j + 1) * 100.0 / faceCount));
      if (UpdateUI && percent != shown) UpdateUI->SetProgress(shown = percent);
    }
  } catch (...) {
    Elements.UpdateBoundaryEdgeList = toggled;
    Elements.GenerateBoundary();
    throw;
  }
  Elements.UpdateBoundaryEdgeList = toggled;
  // A cancelled read is thrown away: its outline is not worth making.
  if (!XML.Cancelled()) Elements.GenerateBoundary();
  if (report.Triangles > 0) Elements.SetDataChanged(true);
  if (report.Nodes > 0) Nodes.SetDataChanged(true);
  XML.SetStatus(QString());
  if (UpdateUI) UpdateUI->InitialiseProgress(1, 0, 100);
  return report;
}

}  // namespace SurfaceLandXML
