// Fuzz target of the LandXML surface import: any bytes read as a LandXML
// document into a surface array. Besides crashes, hangs and memory errors it
// checks that
// - a document is read or refused with the program's own error;
// - every triangle read has three different nodes of its surface, runs
//   counter-clockwise (or is flat) and is listed once by each node;
// - what was read in full, once written and read again (so that its numbers
//   are those of the file's precision), writes the same bytes each time.
#include <QSet>
#include <cstdint>

#include "core/XMLLand.h"
#include "fuzz/FuzzSupport.h"
#include "surface/ArraySurface.h"
#include "surface/Predicates.h"

namespace LandXMLSurfaceFuzzTarget {

void Check(const ISurface3D& Surface) {
  const TListNode3D& nodes = *Surface.GetNodes();
  const TListElementSurface& elements = *Surface.GetElements();
  QSet<const TNode3D*> held;
  for (int i = 0; i < nodes.Count(); ++i) held.insert(nodes.GetNode(i));
  std::size_t links = 0;
  for (int t = 0; t < elements.Count(); ++t) {
    const TElementSurface* e = elements.GetElement(t);
    for (int k = 0; k < 3; ++k) {
      const TNode3D* n = e->Node(k);
      if (!n || !held.contains(n)) FuzzFailure("a triangle names a node outside its surface");
      if (std::count(n->Elements.begin(), n->Elements.end(), e) != 1) FuzzFailure("a triangle is not listed once by its node");
    }
    if (e->Node(0) == e->Node(1) || e->Node(1) == e->Node(2) || e->Node(0) == e->Node(2))
      FuzzFailure("a triangle uses a node twice");
    const TCoOrd &a = e->NodeCoOrd(0), &b = e->NodeCoOrd(1), &c = e->NodeCoOrd(2);
    if (Predicates::Orient2D(a.x, a.y, b.x, b.y, c.x, c.y) < 0) FuzzFailure("a triangle runs clockwise");
    links += 3;
  }
  std::size_t listed = 0;
  for (int i = 0; i < nodes.Count(); ++i) listed += nodes.GetNode(i)->Elements.size();
  if (listed != links) FuzzFailure("a node lists a triangle that does not use it");
}

QByteArray Written(TArraySurface& Array) {
  const QString file = FuzzFileName("written.xml");
  {
    TXMLLand xml(rwWrite, file, QStringLiteral("fuzz.vsk"), nullptr);
    xml.SetClock([] { return QDateTime(QDate(2026, 1, 1), QTime(0, 0)); });
    xml.WriteIni();
    Array.XMLWrite(xml);
    xml.WriteFin();
    xml.Close();
  }
  return FuzzReadFile(file);
}

// Reads File into Array; false when the read was refused part-way.
bool Read(const QString& File, TArraySurface& Array) {
  try {
    TXMLLand xml(rwRead, File, QString(), nullptr);
    for (const ISurface3DPtr& surface : Array.XMLRead(xml, nullptr)) Check(*surface);
    return true;
  } catch (const EVesk&) {
    for (int i = 0; i < Array.Count(); ++i) Check(*Array.GetSurface(i));
    return false;
  }
}

// Writes Array, reads what was written into a new array and answers it.
std::unique_ptr<TArraySurface> Cycle(TArraySurface& Array, const char* Name, QByteArray& Bytes) {
  Bytes = Written(Array);
  const QString file = FuzzFileName(Name);
  {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(Bytes) != Bytes.size()) FuzzFailure("the scratch file cannot be written");
  }
  auto read = std::make_unique<TArraySurface>();
  if (!Read(file, *read)) FuzzFailure("what was written does not read");
  return read;
}

}  // namespace LandXMLSurfaceFuzzTarget

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace LandXMLSurfaceFuzzTarget;
  const QString input = FuzzWriteFile("input.xml", Data, Size);
  TArraySurface first;
  if (!Read(input, first)) return 0;
  QByteArray once, twice, thrice;
  std::unique_ptr<TArraySurface> second = Cycle(first, "once.xml", once);
  std::unique_ptr<TArraySurface> third = Cycle(*second, "twice.xml", twice);
  Cycle(*third, "thrice.xml", thrice);
  if (thrice != twice) FuzzFailure("read, written and read again, the surfaces write other bytes");
  return 0;
}
