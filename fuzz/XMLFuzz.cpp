// Any bytes read as XML the way the LandXML import walks a file: every tag,
// and the text after each start tag. Check: the elements read, written again
// by our writer and read back, are the same elements (line ends and tabs in
// values read as blanks, so values are compared with those as blanks).
#include <cstdint>
#include <vector>

#include "core/Stream.h"
#include "core/XMLVesk.h"
#include "fuzz/FuzzSupport.h"

namespace {

class TFuzzXML final : public TXMLVesk {
 public:
  using TXMLVesk::TXMLVesk;
  void WriteIni() override {
    TXMLVesk::WriteIni();
    NodeWrite(wsIni, TXMLNode::Create(QStringLiteral("Root")));
  }
  void WriteFin() override { NodeWrite(wsFin, TXMLNode()); }
};

QByteArray Blanked(QByteArray Text, bool Trim) {
  for (char& c : Text)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  if (!Trim) return Text;
  qsizetype start = 0, end = Text.size();
  while (start < end && Text.at(start) == ' ') ++start;
  while (end > start && Text.at(end - 1) == ' ') --end;
  return Text.mid(start, end - start);
}

// Whether the writer can write Name as an element name that reads back as
// itself: names are written as they are, so one with a blank or control
// character, a final "/" or the first character of a declaration, comment,
// section or end tag would read as something else.
bool WritableName(const QByteArray& Name) {
  if (Name.isEmpty()) return true;
  if (Name.front() == '?' || Name.front() == '!' || Name.front() == '/' || Name.back() == '/') return false;
  for (char c : Name)
    if (static_cast<unsigned char>(c) <= 32) return false;
  return true;
}

// Keys are written as they are too: one with a "=" would split, and one made
// only of control characters (from references) would read as no key.
bool WritableKeys(const TXMLNode& Node) {
  for (const TXMLAttribute& attribute : Node.Attributes)
    if (attribute.Key.contains('=') || (!attribute.Key.isEmpty() && Blanked(attribute.Key, true).isEmpty()))
      return false;
  return true;
}

// The start tags of a file with their texts, in document order (at most a
// few hundred, to keep each run short).
std::vector<TXMLNode> Elements(const QString& FileName, bool SkipRoot) {
  std::vector<TXMLNode> elements;
  TFuzzXML xml(rwRead, FileName, nullptr);
  for (TXMLNode node = xml.ReadTag(); node.Kind != tkNone; node = xml.ReadTag()) {
    if (node.Kind != tkNode) continue;
    if (SkipRoot) {
      SkipRoot = false;
      continue;
    }
    node.Data = xml.ReadData();
    if (node.EmptyElement && !node.Data.isEmpty()) FuzzFailure("an empty element has text");
    if (WritableName(node.Name) && WritableKeys(node)) elements.push_back(std::move(node));
    if (elements.size() >= 300) break;
  }
  return elements;
}

bool SameElement(const TXMLNode& A, const TXMLNode& B) {
  if (Blanked(A.Name, true) != Blanked(B.Name, true) || Blanked(A.Data, true) != Blanked(B.Data, true)) return false;
  if (A.Attributes.size() != B.Attributes.size()) return false;
  for (size_t i = 0; i < A.Attributes.size(); ++i)
    if (Blanked(A.Attributes[i].Key, true) != Blanked(B.Attributes[i].Key, true) ||
        Blanked(A.Attributes[i].Value, false) != Blanked(B.Attributes[i].Value, false))
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFileStream::SyncOnClose = false;
  const QString fileName = FuzzWriteFile("in.xml", Data, Size);
  std::vector<TXMLNode> read;
  try {
    read = Elements(fileName, false);
  } catch (const EVesk&) {
    return 0;
  }
  const QString written = FuzzFileName("out.xml");
  {
    TFuzzXML xml(rwWrite, written, nullptr);
    xml.WriteIni();
    for (TXMLNode node : read) {
      node.EmptyElement = false;
      xml.NodeWrite(wsAll, node);
    }
    xml.WriteFin();
  }
  const std::vector<TXMLNode> back = Elements(written, true);
  if (back.size() != read.size())
    FuzzFailure("elements lost or gained", QStringLiteral("%1 -> %2").arg(read.size()).arg(back.size()));
  for (size_t i = 0; i < read.size(); ++i)
    if (!SameElement(read[i], back[i]))
      FuzzFailure("an element reads back changed",
                  QString::fromUtf8(read[i].Name + " / " + back[i].Name + " : " + read[i].Data + " / " + back[i].Data));
  return 0;
}
