#include "core/XMLVesk.h"

#include <array>
#include <utility>

#include "core/Stream.h"

namespace {

struct TEntity {
  char Character;
  const char* Reference;
};

// The order of replacement when escaping: "&" first so that the references
// written for the others are not escaped again.
constexpr std::array<TEntity, 5> Entities{{{'&', "&amp;"}, {'\'', "&apos;"}, {'>', "&gt;"}, {'<', "&lt;"}, {'"', "&quot;"}}};

bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 32; }

QByteArray TrimBlanks(const QByteArray& Text) {
  qsizetype start = 0, end = Text.size();
  while (start < end && IsBlankByte(Text.at(start))) ++start;
  while (end > start && IsBlankByte(Text.at(end - 1))) --end;
  return Text.mid(start, end - start);
}

}  // namespace

// --- TXMLAttribute -----------------------------------------------------------

TXMLAttribute TXMLAttribute::Create(const QString& AKey, const QString& AValue) {
  return TXMLAttribute{AKey.toUtf8(), AValue.toUtf8()};
}

QByteArray TXMLAttribute::Text() const {
  return ' ' + TXMLVesk::EntitiesUnparse(Key) + "=\"" + TXMLVesk::EntitiesUnparse(Value) + '"';
}

QByteArray TXMLAttribute::ParseAttribute(QByteArray& Attributes) {
  const qsizetype equals = Attributes.indexOf('=');
  if (equals < 0) return QByteArray();
  const QByteArray key = TrimBlanks(Attributes.left(equals));
  Attributes.remove(0, equals + 1);
  return key;
}

QByteArray TXMLAttribute::ParseValue(QByteArray& Attributes) {
  const qsizetype first = Attributes.indexOf('"');
  if (first < 0) return QByteArray();
  const qsizetype second = Attributes.indexOf('"', first + 1);
  if (second < 0) return QByteArray();
  const QByteArray value = Attributes.mid(first + 1, second - first - 1);
  Attributes.remove(0, second + 1);
  return value;
}

TXMLAttribute TXMLAttribute::ExtractAttribute(QByteArray& Attributes) {
  TXMLAttribute attribute;
  attribute.Key = TXMLVesk::EntitiesParse(ParseAttribute(Attributes));
  attribute.Value = TXMLVesk::EntitiesParse(ParseValue(Attributes));
  return attribute;
}

std::vector<TXMLAttribute> TXMLAttribute::Parse(QByteArray& Attributes) {
  std::vector<TXMLAttribute> result;
  while (!Attributes.isEmpty()) {
    TXMLAttribute attribute = ExtractAttribute(Attributes);
    if (attribute.IsEmpty()) break;
    result.push_back(std::move(attribute));
  }
  return result;
}

// --- TXMLNode ----------------------------------------------------------------

TXMLNode TXMLNode::Create(const QString& AName, const QString& AData) {
  TXMLNode node(tkNode);
  node.Name = AName.toUtf8();
  node.Data = AData.toUtf8();
  return node;
}

TXMLNode TXMLNode::Create(const QString& AName, const std::vector<TXMLAttribute>& AAttributes, const QString& AData) {
  TXMLNode node = Create(AName, AData);
  node.Attributes = AAttributes;
  return node;
}

TXMLNode TXMLNode::Parse(const QByteArray& NodeData) {
  TXMLNode node;
  if (NodeData.startsWith("?xml") && NodeData.endsWith('?') && NodeData.size() >= 5) {
    node.Kind = tkXML;
    node.Name = "xml";
    QByteArray attributes = NodeData.mid(4, NodeData.size() - 5);
    node.Attributes = TXMLAttribute::Parse(attributes);
  } else if (NodeData.startsWith("!--") && NodeData.endsWith("--") && NodeData.size() >= 5) {
    node.Kind = tkComment;
    node.Data = NodeData.mid(3, NodeData.size() - 5);
  } else if (NodeData.startsWith('/')) {
    node.Kind = tkNodeFin;
    node.Name = NodeData.mid(1);
  } else {
    node.Kind = tkNode;
    const qsizetype blank = NodeData.indexOf(' ');
    if (blank < 0) {
      node.Name = TXMLVesk::EntitiesParse(NodeData);
    } else {
      node.Name = TXMLVesk::EntitiesParse(TrimBlanks(NodeData.left(blank)));
      QByteArray attributes = TrimBlanks(NodeData.mid(blank + 1));
      node.Attributes = TXMLAttribute::Parse(attributes);
    }
  }
  return node;
}

void TXMLNode::AttributeAdd(const QString& Attribute, const QString& Value) {
  Attributes.push_back(TXMLAttribute::Create(Attribute, Value));
}

void TXMLNode::Clear() {
  Name.clear();
  Data.clear();
  Attributes.clear();
}

QByteArray TXMLNode::AttributeText() const {
  QByteArray text;
  for (const TXMLAttribute& attribute : Attributes) text += attribute.Text();
  return text;
}

QByteArray TXMLNode::Text() const { return TXMLVesk::EntitiesUnparse(Name) + AttributeText(); }

QString TXMLNode::GetAttribute(const QString& Key) const {
  const QByteArray key = Key.toUtf8();
  for (const TXMLAttribute& attribute : Attributes)
    if (attribute.Key == key) return QString::fromUtf8(attribute.Value);
  return QString();
}

QStringList TXMLNode::DataArray() const {
  // Third-party files separate values by runs of blanks and line breaks, so
  // split at any run of white space rather than at each single blank.
  return QString::fromUtf8(Data).simplified().split(QChar(' '), Qt::SkipEmptyParts);
}

// --- TXMLVesk ----------------------------------------------------------------

TXMLVesk::TXMLVesk(TModeRW AMode, const QString& FileName, IUpdateUIPtr AUpdateUI)
    : FUpdateUI(std::move(AUpdateUI)), FMode(AMode) {
  FStream = std::make_unique<TFileStream>(FileName, AMode == rwRead ? TFileMode::fmOpenRead : TFileMode::fmCreate,
                                          TFileStream::DefaultBufferSize);
}

TXMLVesk::~TXMLVesk() {
  try {
    Close();
  } catch (...) {
  }
}

void TXMLVesk::Close() {
  if (!FStream) return;
  std::unique_ptr<TFileStream> stream = std::move(FStream);
  if (FMode == rwWrite) stream->Close();
}

void TXMLVesk::SetStatus(const QString& Text) {
  if (FUpdateUI) FUpdateUI->UpdateStatus(Text);
}

void TXMLVesk::WriteLine(const QByteArray& Text) {
  if (!FStream) throw EWriteError(QStringLiteral("The XML file is closed."));
  const QByteArray line = QByteArray(FOffset, ' ') + Text + "\r\n";
  FStream->WriteBuffer(line.constData(), line.size());
}

void TXMLVesk::WriteIni() { WriteLine(R"(<?xml version="1.0" encoding="utf-8"?>)"); }

void TXMLVesk::NodeWrite(TXMLWriteScope Scope, const TXMLNode& Node) {
  auto open = [this](const TXMLNode& node) {
    Nodes.push_back(node);
    WriteLine('<' + node.Text() + '>');
    FOffset += 2;
  };
  auto close = [this]() {
    if (Nodes.empty()) throw EXMLStackError(QStringLiteral("There is no open XML element to close."));
    const TXMLNode node = std::move(Nodes.back());
    Nodes.pop_back();
    FOffset = std::max(0, FOffset - 2);
    WriteLine("</" + EntitiesUnparse(node.Name) + '>');
  };
  switch (Scope) {
    case wsIni:
      open(Node);
      break;
    case wsFin:
      close();
      break;
    case wsAll:
      open(Node);
      if (!Node.Data.isEmpty()) WriteLine(EntitiesUnparse(Node.Data));
      close();
      break;
  }
}

int TXMLVesk::NextByte() {
  if (!FStream) return -1;
  unsigned char byte = 0;
  if (FStream->Read(&byte, 1) != 1) return -1;
  return byte;
}

TXMLNode TXMLVesk::ReadTag() {
  int byte = NextByte();
  while (byte >= 0 && byte != '<') byte = NextByte();
  if (byte < 0) return TXMLNode(tkNone);
  QByteArray tag;
  for (byte = NextByte(); byte >= 0 && byte != '>'; byte = NextByte()) {
    // A line end or tab between attributes separates them like a blank.
    tag.append(byte < 32 ? ' ' : static_cast<char>(byte));
  }
  TXMLNode node = TXMLNode::Parse(QString::fromUtf8(tag).toUtf8());
  UpdateProgress();
  return node;
}

TXMLNode TXMLVesk::GetNode(const QString& NodeID) {
  const QByteArray id = NodeID.toUtf8();
  for (;;) {
    TXMLNode node = ReadTag();
    if (node.Kind == tkNone) return node;
    if (node.Kind == tkNode && node.Name == id) return node;
  }
}

QByteArray TXMLVesk::ReadData() {
  QByteArray data;
  int byte = NextByte();
  for (; byte >= 0 && byte != '<'; byte = NextByte()) {
    // Text split over several lines keeps a blank where each line ended, so
    // the last value of one line is not glued to the first of the next.
    data.append(byte < 32 ? ' ' : static_cast<char>(byte));
  }
  if (byte >= 0) NextByte();
  const QString text = QString::fromUtf8(data).trimmed();
  return EntitiesParse(text).toUtf8();
}

void TXMLVesk::UpdateProgress() {
  if (!FUpdateUI || !FStream) return;
  const int64_t size = FStream->Size();
  const int64_t position = FStream->Position();
  if (position >= size)
    FUpdateUI->Finalise();
  else
    FUpdateUI->SetProgress(position * 100 / size);
}

QByteArray TXMLVesk::EntitiesUnparse(const QByteArray& Text) {
  QByteArray result;
  result.reserve(Text.size());
  for (char c : Text) {
    bool replaced = false;
    for (const TEntity& entity : Entities)
      if (c == entity.Character) {
        result += entity.Reference;
        replaced = true;
        break;
      }
    if (!replaced) result += c;
  }
  return result;
}

QByteArray TXMLVesk::EntitiesParse(const QByteArray& Text) {
  QByteArray result;
  result.reserve(Text.size());
  qsizetype i = 0;
  while (i < Text.size()) {
    bool replaced = false;
    if (Text.at(i) == '&') {
      for (const TEntity& entity : Entities) {
        const QByteArray reference(entity.Reference);
        if (Text.mid(i, reference.size()) == reference) {
          result += entity.Character;
          i += reference.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) result += Text.at(i++);
  }
  return result;
}

QString TXMLVesk::EntitiesParse(const QString& Text) { return QString::fromUtf8(EntitiesParse(Text.toUtf8())); }
