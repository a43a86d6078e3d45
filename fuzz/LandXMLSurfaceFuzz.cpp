// Fuzz target of the LandXML surface import: any bytes read as a LandXML
// document into a surface array. Besides crashes, hangs and memory errors it
// checks that
// - a document is read or refused with the program's own error;
// - every triangle read has three different nodes of its surface, runs
//   counter-clockwise (or is flat) and is listed once by each node;
// - what was read in full, once written and read again (so that its numbers
//   are those of the file's precision), writes the same bytes each time;
// - a node deleted from what was read, each surface triangulated again and
//   another node deleted leave every link true.
#include <cstdint>

#include "core/XMLLand.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SurfaceFuzzChecks.h"
#include "surface/ArraySurface.h"

namespace LandXMLSurfaceFuzzTarget {

void Check(const ISurface3D& Surface) {
  SurfaceFuzzChecks::CheckTriangleLinks(*Surface.GetNodes(), *Surface.GetElements());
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
  for (int i = 0; i < first.Count(); ++i)
    if (auto* surface = dynamic_cast<TSurface*>(first.GetSurface(i).get())) SurfaceFuzzChecks::EditAfterRead(*surface, true);
  return 0;
}
