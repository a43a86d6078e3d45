#include "surface/SurfaceLandXML.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>
#include <vector>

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

// The points' ids, each naming the position of the last point that carried
// it (a later point with the same id takes it over). Ids that lie close
// together (as writers number their points) are looked up in a table over
// their range, others by bisection of the sorted ids.
class TPointIds {
 public:
  TPointIds(std::vector<std::pair<int64_t, int32_t>>&& Carried, std::size_t Points) {
    if (Carried.empty()) return;
    const auto [low, high] = std::minmax_element(Carried.begin(), Carried.end());
    FFirst = low->first;
    // The range as unsigned: ids at both ends of int64_t would overflow.
    const uint64_t range = static_cast<uint64_t>(high->first) - static_cast<uint64_t>(FFirst);
    if (range < 4 * static_cast<uint64_t>(std::max(Carried.size(), Points)) + 1024) {
      FTable.assign(static_cast<std::size_t>(range) + 1, -1);
      for (const auto& [id, position] : Carried) FTable[static_cast<std::size_t>(static_cast<uint64_t>(id) - static_cast<uint64_t>(FFirst))] = position;
      return;
    }
    // By id, then position: the last of each run of one id is the point
    // that holds it.
    std::sort(Carried.begin(), Carried.end());
    for (std::size_t i = 0; i < Carried.size(); ++i)
      if (i + 1 == Carried.size() || Carried[i + 1].first != Carried[i].first) FSorted.push_back(Carried[i]);
  }
  // The position of the point carrying Id, -1 for none.
  int32_t Find(int64_t Id) const {
    if (!FTable.empty()) {
      const uint64_t offset = static_cast<uint64_t>(Id) - static_cast<uint64_t>(FFirst);
      return offset < FTable.size() ? FTable[static_cast<std::size_t>(offset)] : -1;
    }
    const auto found = std::lower_bound(FSorted.begin(), FSorted.end(), Id, [](const auto& Entry, int64_t Value) { return Entry.first < Value; });
    return found != FSorted.end() && found->first == Id ? found->second : -1;
  }

 private:
  int64_t FFirst = 0;
  std::vector<int32_t> FTable;
  std::vector<std::pair<int64_t, int32_t>> FSorted;
};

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
  // The nodes read, in order, and the id each point carried (a point
  // without one is named by no face); ids need not start at 1 or follow on.
  std::vector<TNode3D*> read;
  std::vector<std::pair<int64_t, int32_t>> carried;  // id, position in read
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
        read.push_back(node);
        for (const TXMLAttribute& attribute : p.Attributes)
          if (attribute.Key == "id") {
            const QByteArray id = attribute.Value.trimmed();
            carried.emplace_back(ToInteger(id.constData(), id.constData() + id.size()), static_cast<int32_t>(read.size() - 1));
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
  // The triangles of the faces as positions in read (-1: an id no point
  // carried), a face of three ids one, of four two, of any other count
  // none; Last[f] is one past face f's last triangle.
  const TPointIds ids(std::move(carried), read.size());
  std::vector<std::array<int32_t, 3>> triangles;
  std::vector<std::size_t> last;
  triangles.reserve(static_cast<std::size_t>(faceCount) + static_cast<std::size_t>(faceCount) / 8);
  last.reserve(static_cast<std::size_t>(faceCount));
  for (std::size_t at = 0; at < faces.size();) {
    const int64_t count = faces[at];
    const int64_t* f = faces.data() + at + 1;
    const auto corners = [&](int64_t A, int64_t B, int64_t C) { triangles.push_back({ids.Find(A), ids.Find(B), ids.Find(C)}); };
    if (count == 3) {
      corners(f[0], f[1], f[2]);
    } else if (count == 4) {
      corners(f[0], f[1], f[2]);
      corners(f[2], f[3], f[0]);
    }
    last.push_back(triangles.size());
    at += static_cast<std::size_t>(count) + 1;
  }
  std::vector<int64_t>().swap(faces);
  // A triangle naming an id no point carried or one point twice, repeating
  // the corners of one before it (in any order), or laid on an edge two
  // before it share makes none (the node links, edges and boundary would
  // not agree). All of them are checked at once; only faces with copies or
  // folds are taken one by one.
  std::vector<uint8_t> skip(triangles.size(), 0);
  for (std::size_t t = 0; t < triangles.size(); ++t) {
    const auto& c = triangles[t];
    skip[t] = c[0] < 0 || c[1] < 0 || c[2] < 0 || c[0] == c[1] || c[1] == c[2] || c[0] == c[2];
  }
  if (!CheckIndexedCorners(triangles, skip, read.size()).Sound) {
    TTriangleCorners made;
    made.Reserve(triangles.size());
    for (std::size_t t = 0; t < triangles.size(); ++t) {
      if (skip[t]) continue;
      const TNode3D *a = read[static_cast<std::size_t>(triangles[t][0])], *b = read[static_cast<std::size_t>(triangles[t][1])],
                    *c = read[static_cast<std::size_t>(triangles[t][2])];
      if (made.Made(a, b, c) || made.Folds(a, b, c))
        skip[t] = 1;
      else
        made.Add(a, b, c);
    }
  }

  // Bulk work: the boundary is made once at the end rather than toggled.
  const bool toggled = Elements.UpdateBoundaryEdgeList;
  Elements.UpdateBoundaryEdgeList = false;
  try {
    int shown = -1;
    std::size_t t = 0;
    for (std::size_t j = 0; j < last.size() && !XML.Cancelled(); ++j) {
      for (; t < last[j]; ++t) {
        if (skip[t]) {
          ++report.FacesSkipped;
          continue;
        }
        TNode3D *n0 = read[static_cast<std::size_t>(triangles[t][0])], *n1 = read[static_cast<std::size_t>(triangles[t][1])],
                *n2 = read[static_cast<std::size_t>(triangles[t][2])];
        // Other programs write their faces clockwise as often as not.
        if (Predicates::Orient2D(n0->CoOrd.x, n0->CoOrd.y, n1->CoOrd.x, n1->CoOrd.y, n2->CoOrd.x, n2->CoOrd.y) < 0)
          std::swap(n1, n2);
        Elements.Add(n0, n1, n2);
        ++report.Triangles;
      }
      const int percent = static_cast<int>(Round(static_cast<double>(j + 1) * 100.0 / faceCount));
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
