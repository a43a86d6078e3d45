/*
 * Reads and writes XML as a stream, a tag or a text at a time, without building a tree. When
 * writing, NodeWrite keeps a stack of open names and an indent, builds each line in one shared
 * buffer and sends it to the file. When reading, ReadTag finds the next tag, TXMLNode::Parse
 * splits it into name and attributes, and ReadData takes the text that follows, so it has to be
 * called straight after the tag the text belongs to. Texts are held as UTF-8; entities are
 * replaced in names, attributes and data on reading and put back on writing.
 */
#include "core/XMLVesk.h"

#include <QByteArrayView>
#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <utility>

#include "core/Stream.h"

namespace XMLVeskText {

struct TEntity {
  char Character;
  const char* Reference;
};

// The order of replacement when escaping: "&" first so that the references
// written for the others are not escaped again.
constexpr std::array<TEntity, 5> Entities{{{'&', "&amp;"}, {'\'', "&apos;"}, {'>', "&gt;"}, {'<', "&lt;"}, {'"', "&quot;"}}};

// Control characters count as blanks too. The cast keeps the bytes of multi-byte UTF-8 characters,
// 128 and up, from being negative and so passing for blanks.
bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 32; }

QByteArray TrimBlanks(const QByteArray& Text) {
  qsizetype start = 0, end = Text.size();
  while (start < end && IsBlankByte(Text.at(start))) ++start;
  while (end > start && IsBlankByte(Text.at(end - 1))) --end;
  // Nothing to trim: the shared original is returned without a copy.
  if (start == 0 && end == Text.size()) return Text;
  return Text.mid(start, end - start);
}

// The same five pairs as in Entities, which EntitiesParse uses for reading; a change to one must
// be made in the other.
const char* EntityOf(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '\'':
      return "&apos;";
    case '>':
      return "&gt;";
    case '<':
      return "&lt;";
    case '"':
      return "&quot;";
    default:
      return nullptr;
  }
}

// Copies stretches without special characters in one piece. For a&b the loop appends a and then
// the reference, and the append after the loop adds b.
void AppendEscaped(std::string& Out, const QByteArray& Text) {
  const char* p = Text.constData();
  const char* end = p + Text.size();
  const char* run = p;
  for (; p < end; ++p) {
    if (const char* entity = EntityOf(*p)) {
      Out.append(run, static_cast<size_t>(p - run));
      Out.append(entity);
      run = p + 1;
    }
  }
  Out.append(run, static_cast<size_t>(end - run));
}

// Puts the top bits in the lead byte and six bits in each byte after it: 0xE9 becomes 0xC0 | 3 =
// 0xC3 and 0x80 | 0x29 = 0xA9. Code must be a valid character, which CharacterReference sees to.
void AppendUtf8(QByteArray& Out, char32_t Code) {
  if (Code < 0x80) {
    Out.append(static_cast<char>(Code));
  } else if (Code < 0x800) {
    Out.append(static_cast<char>(0xC0 | (Code >> 6)));
    Out.append(static_cast<char>(0x80 | (Code & 0x3F)));
  } else if (Code < 0x10000) {
    Out.append(static_cast<char>(0xE0 | (Code >> 12)));
    Out.append(static_cast<char>(0x80 | ((Code >> 6) & 0x3F)));
    Out.append(static_cast<char>(0x80 | (Code & 0x3F)));
  } else {
    Out.append(static_cast<char>(0xF0 | (Code >> 18)));
    Out.append(static_cast<char>(0x80 | ((Code >> 12) & 0x3F)));
    Out.append(static_cast<char>(0x80 | ((Code >> 6) & 0x3F)));
    Out.append(static_cast<char>(0x80 | (Code & 0x3F)));
  }
}

// A numeric character reference at Text[i] ("&#65;" or "&#x41;"): its length
// and character, or 0 when there is none or it names no character.
qsizetype CharacterReference(const QByteArray& Text, qsizetype i, char32_t& Code) {
  qsizetype j = i + 2;
  // The first test catches an ampersand at the very end of the text, before the byte behind it is
  // read.
  if (j > Text.size() || Text.at(i + 1) != '#') return 0;
  const bool hex = j < Text.size() && (Text.at(j) == 'x' || Text.at(j) == 'X');
  if (hex) ++j;
  const qsizetype digits = j;
  uint32_t value = 0;
  for (; j < Text.size(); ++j) {
    const char c = Text.at(j);
    int digit = -1;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    if (digit < 0) break;
    value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
    // Leaving at the first value past the last code point also keeps value from overflowing,
    // however many digits follow.
    if (value > 0x10FFFF) return 0;
  }
  if (j == digits || j >= Text.size() || Text.at(j) != ';') return 0;
  // Zero and the surrogates are not characters in XML; the reference then stays in the text as it
  // was written.
  if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  Code = value;
  // Counted from the ampersand: for a decimal reference to 65 at index 0, j stops at 4, on the
  // semicolon, and the length is 5.
  return j + 1 - i;
}

// Bytes that are not UTF-8 become replacement characters, once, here.
void MakeValidUtf8(QByteArray& Text) {
  // Pure ASCII needs no check. The first higher byte settles the matter for the whole text, and
  // the loop has to end there because Text may have been replaced under it.
  for (char c : Text)
    if (static_cast<unsigned char>(c) >= 0x80) {
      if (!QByteArrayView(Text).isValidUtf8()) Text = QString::fromUtf8(Text).toUtf8();
      return;
    }
}

bool Follows(const QByteArray& Text, const char* Marker) { return Text.endsWith(Marker); }

// Collects bytes a chunk at a time: appending to a QByteArray byte by byte
// would be a call per byte of every text and tag.
class TByteCollector {
 public:
  // Out must outlive the collector, and it lacks the latest bytes until Flush or the destructor
  // has run.
  explicit TByteCollector(QByteArray& Out) : FOut(Out) {}
  ~TByteCollector() { Flush(); }
  // A copy would hold the same waiting bytes and append them a second time.
  TByteCollector(const TByteCollector&) = delete;
  TByteCollector& operator=(const TByteCollector&) = delete;
  void Add(char c) {
    FChunk[FCount++] = c;
    if (FCount == static_cast<qsizetype>(sizeof FChunk)) Flush();
  }
  void Flush() {
    if (FCount > 0) FOut.append(FChunk, FCount);
    FCount = 0;
  }

 private:
  QByteArray& FOut;
  char FChunk[256];
  qsizetype FCount = 0;
};

// Text[From, To) with the blanks at both ends left out, as indexes.
void TrimIndexes(const QByteArray& Text, qsizetype& From, qsizetype& To) {
  while (From < To && IsBlankByte(Text.at(From))) ++From;
  while (To > From && IsBlankByte(Text.at(To - 1))) --To;
}

// The attributes of Text[From, To), as TXMLAttribute::Parse takes them from
// the front of a text, without copying the rest after each one. Consumed
// becomes the index after the last byte taken.
std::vector<TXMLAttribute> ParseAttributesIn(const QByteArray& Text, qsizetype From, qsizetype To,
                                             qsizetype& Consumed) {
  std::vector<TXMLAttribute> result;
  const char* data = Text.constData();
  qsizetype p = From;
  // For a="1" b='2' the first pass leaves p at 5, behind the closing quote. The second takes the
  // key from 5 to 7, trims it to b, and ends with p at 11.
  while (p < To) {
    TXMLAttribute attribute;
    // Without an equals sign the key stays empty and p stays where it is.
    const char* equals = static_cast<const char*>(std::memchr(data + p, '=', static_cast<size_t>(To - p)));
    if (equals) {
      qsizetype keyFrom = p, keyTo = equals - data;
      TrimIndexes(Text, keyFrom, keyTo);
      attribute.Key = TXMLVesk::EntitiesParse(Text.mid(keyFrom, keyTo - keyFrom));
      p = equals - data + 1;
    }
    // Whatever stands between the equals sign and the first quote is skipped.
    qsizetype quote = p;
    while (quote < To && data[quote] != '"' && data[quote] != '\'') ++quote;
    if (quote < To) {
      // Only the kind of quote that opened the value closes it, so the other kind may stand
      // inside.
      const char* closing =
          static_cast<const char*>(std::memchr(data + quote + 1, data[quote], static_cast<size_t>(To - quote - 1)));
      if (closing) {
        attribute.Value = TXMLVesk::EntitiesParse(Text.mid(quote + 1, closing - data - quote - 1));
        p = closing - data + 1;
      }
    }
    if (attribute.IsEmpty()) break;
    result.push_back(std::move(attribute));
  }
  Consumed = p;
  return result;
}

}  // namespace XMLVeskText

using namespace XMLVeskText;

// --- TXMLAttribute -----------------------------------------------------------

TXMLAttribute TXMLAttribute::Create(const QString& AKey, const QString& AValue) {
  return TXMLAttribute{AKey.toUtf8(), AValue.toUtf8()};
}

QByteArray TXMLAttribute::Text() const {
  // The leading blank belongs to the text, so attributes can be joined to a name and to each other
  // as they are.
  return ' ' + TXMLVesk::EntitiesUnparse(Key) + "=\"" + TXMLVesk::EntitiesUnparse(Value) + '"';
}

// Takes the key and the equals sign off the front of Attributes, so that ParseValue can go on from
// there. Without an equals sign Attributes stays untouched.
QByteArray TXMLAttribute::ParseAttribute(QByteArray& Attributes) {
  const qsizetype equals = Attributes.indexOf('=');
  if (equals < 0) return QByteArray();
  const QByteArray key = TrimBlanks(Attributes.left(equals));
  Attributes.remove(0, equals + 1);
  return key;
}

// Takes everything up to and including the closing quote off the front. If either quote is
// missing, Attributes stays as it was and the value is empty.
QByteArray TXMLAttribute::ParseValue(QByteArray& Attributes) {
  qsizetype first = 0;
  while (first < Attributes.size() && Attributes.at(first) != '"' && Attributes.at(first) != '\'') ++first;
  if (first >= Attributes.size()) return QByteArray();
  const qsizetype second = Attributes.indexOf(Attributes.at(first), first + 1);
  if (second < 0) return QByteArray();
  const QByteArray value = Attributes.mid(first + 1, second - first - 1);
  Attributes.remove(0, second + 1);
  return value;
}

TXMLAttribute TXMLAttribute::ExtractAttribute(QByteArray& Attributes) {
  TXMLAttribute attribute;
  // The key has to go first: ParseValue looks for the first quote in what ParseAttribute leaves.
  attribute.Key = TXMLVesk::EntitiesParse(ParseAttribute(Attributes));
  attribute.Value = TXMLVesk::EntitiesParse(ParseValue(Attributes));
  return attribute;
}

// What could not be taken as an attribute is left in Attributes.
std::vector<TXMLAttribute> TXMLAttribute::Parse(QByteArray& Attributes) {
  qsizetype consumed = 0;
  std::vector<TXMLAttribute> result = ParseAttributesIn(Attributes, 0, Attributes.size(), consumed);
  Attributes.remove(0, consumed);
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

// NodeData is the inside of a tag, without its angle brackets. The first bytes decide the kind,
// and what fits no special form is taken as an element.
TXMLNode TXMLNode::Parse(const QByteArray& NodeData) {
  TXMLNode node;
  if (NodeData.startsWith("?xml") && NodeData.endsWith('?') && NodeData.size() >= 5) {
    node.Kind = tkXML;
    node.Name = "xml";
    qsizetype consumed = 0;
    // From behind the four opening bytes up to the closing question mark.
    node.Attributes = ParseAttributesIn(NodeData, 4, NodeData.size() - 1, consumed);
  } else if (NodeData.startsWith("!--") && NodeData.endsWith("--") && NodeData.size() >= 5) {
    node.Kind = tkComment;
    // Three bytes go in front and two behind: !--a-- has 6 bytes and gives the one at index 3. The
    // least length of 5 keeps the same dashes from counting as both opening and end.
    node.Data = NodeData.mid(3, NodeData.size() - 5);
  } else if (NodeData.startsWith('/')) {
    node.Kind = tkNodeFin;
    node.Name = NodeData.mid(1);
  } else {
    node.Kind = tkNode;
    qsizetype end = NodeData.size();
    if (NodeData.endsWith('/')) {
      // The slash is taken off before the name and attributes are cut: Point/ gives the name
      // Point.
      node.EmptyElement = true;
      --end;
    }
    // Looking for the blank alone is enough for tags from ReadTag, which has turned tabs and line
    // ends into blanks.
    const char* blank = static_cast<const char*>(std::memchr(NodeData.constData(), ' ', static_cast<size_t>(end)));
    if (!blank) {
      node.Name = TXMLVesk::EntitiesParse(end == NodeData.size() ? NodeData : NodeData.left(end));
    } else {
      qsizetype nameFrom = 0, nameTo = blank - NodeData.constData();
      TrimIndexes(NodeData, nameFrom, nameTo);
      node.Name = TXMLVesk::EntitiesParse(NodeData.mid(nameFrom, nameTo - nameFrom));
      qsizetype from = blank - NodeData.constData() + 1, to = end, consumed = 0;
      TrimIndexes(NodeData, from, to);
      node.Attributes = ParseAttributesIn(NodeData, from, to, consumed);
    }
  }
  return node;
}

void TXMLNode::AttributeAdd(const QString& Attribute, const QString& Value) {
  Attributes.push_back(TXMLAttribute::Create(Attribute, Value));
}

// Kind and EmptyElement keep their values.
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

// The comparison is exact, case included. Of several attributes with the same key the first one
// counts, and a missing key gives a null string.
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

// A destructor must not throw, so an error while closing is lost here; code that has to know about
// it calls Close itself.
TXMLVesk::~TXMLVesk() {
  try {
    Close();
  } catch (...) {
  }
}

void TXMLVesk::Close() {
  if (!FStream) return;
  // Taken out of FStream first, so the document counts as closed even if closing throws, and a
  // second Close returns at once.
  std::unique_ptr<TFileStream> stream = std::move(FStream);
  if (FMode == rwWrite) stream->Close();
}

void TXMLVesk::SetStatus(const QString& Text) {
  if (FUpdateUI) FUpdateUI->UpdateStatus(Text);
}

void TXMLVesk::WriteLine() {
  if (!FStream) throw EWriteError(QStringLiteral("The XML file is closed."));
  // FLine is shared by all the writing code; each user starts its line with assign, which drops
  // the line before.
  FLine.append("\r\n");
  FStream->WriteBuffer(FLine.data(), static_cast<int64_t>(FLine.size()));
}

void TXMLVesk::WriteIni() {
  FLine.assign(static_cast<size_t>(FOffset), ' ');
  FLine.append(R"(<?xml version="1.0" encoding="utf-8"?>)");
  WriteLine();
}

// wsIni opens an element, wsFin closes the one opened last without looking at Node, and wsAll does
// both with the data in between. At an indent of 2, wsAll puts the start tag at 2, the data at 4
// and the end tag at 2 again.
void TXMLVesk::NodeWrite(TXMLWriteScope Scope, const TXMLNode& Node) {
  auto open = [this](const TXMLNode& node) {
    // The stack keeps only the name: that is all the end tag needs.
    TXMLNode opened(node.Kind);
    opened.Name = node.Name;
    Nodes.push_back(std::move(opened));
    FLine.assign(static_cast<size_t>(FOffset), ' ');
    FLine.push_back('<');
    AppendEscaped(FLine, node.Name);
    for (const TXMLAttribute& attribute : node.Attributes) {
      FLine.push_back(' ');
      AppendEscaped(FLine, attribute.Key);
      FLine.append("=\"");
      AppendEscaped(FLine, attribute.Value);
      FLine.push_back('"');
    }
    FLine.push_back('>');
    WriteLine();
    FOffset += 2;
  };
  auto close = [this]() {
    if (Nodes.empty()) throw EXMLStackError(QStringLiteral("There is no open XML element to close."));
    // The name is moved out because pop_back destroys the node that holds it.
    const QByteArray name = std::move(Nodes.back().Name);
    Nodes.pop_back();
    FOffset = std::max(0, FOffset - 2);
    FLine.assign(static_cast<size_t>(FOffset), ' ');
    FLine.append("</");
    AppendEscaped(FLine, name);
    FLine.push_back('>');
    WriteLine();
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
      // Without data the end tag follows on the next line; the short form with a slash is not
      // written.
      if (!Node.Data.isEmpty()) {
        FLine.assign(static_cast<size_t>(FOffset), ' ');
        AppendEscaped(FLine, Node.Data);
        WriteLine();
      }
      close();
      break;
  }
}

// Takes bytes until Marker has been read. Into receives what came before it, without the marker,
// behind anything it already held; if the file ends first, it keeps all that was read. A null Into
// just moves the stream on.
void TXMLVesk::ReadUpTo(const char* Marker, QByteArray* Into) {
  const size_t length = std::strlen(Marker);
  const char last = Marker[length - 1];
  // Stands in for Into when the bytes are not wanted. The 16 bytes kept when it is shortened are
  // more than the three-byte end of a comment needs.
  QByteArray seen;
  QByteArray& text = Into ? *Into : seen;
  const qsizetype start = text.size();
  for (int byte = FStream->ReadByte(); byte >= 0; byte = FStream->ReadByte()) {
    text.append(byte < 32 ? ' ' : static_cast<char>(byte));
    // The single-byte test spares most bytes the full comparison. Counting from start keeps bytes
    // that were in Into before from being taken as part of the marker.
    if (byte == last && text.size() - start >= static_cast<qsizetype>(length) && Follows(text, Marker)) {
      text.chop(static_cast<qsizetype>(length));
      return;
    }
    // Only the last few bytes matter when nothing is kept.
    if (!Into && seen.size() > 64) seen.remove(0, seen.size() - 16);
  }
}

QByteArray TXMLVesk::ReadPrefixOf(const char* Marker) {
  // Byte by byte, so that a ">" or quote that differs from the marker stays
  // for the caller.
  QByteArray read;
  for (const char* p = Marker; *p && FStream->PeekByte() == static_cast<unsigned char>(*p); ++p)
    read.append(static_cast<char>(FStream->ReadByte()));
  // A result shorter than Marker means a mismatch; the matching bytes are then already gone from
  // the stream, and the caller has to deal with them.
  return read;
}

TXMLNode TXMLVesk::ReadTag() {
  // Cleared on every call, so that ReadData sees the state of the latest tag only.
  FAfterEmptyElement = false;
  if (!FStream || Cancelled()) return TXMLNode(tkNone);
  TFileStream& stream = *FStream;
  int byte = stream.ReadByte();
  while (byte >= 0 && byte != '<') byte = stream.ReadByte();
  if (byte < 0) {
    FinishProgress();
    return TXMLNode(tkNone);
  }
  FTag.resize(0);
  TXMLNode node;
  // Tells comments and character data from other markup by looking one byte ahead. Bytes taken on
  // the way go into FTag, so that a declaration such as !DOCTYPE still reaches the loop below
  // whole.
  if (stream.PeekByte() == '!') {
    FTag.append(static_cast<char>(stream.ReadByte()));
    if (stream.PeekByte() == '-') {
      FTag.append(static_cast<char>(stream.ReadByte()));
      if (stream.PeekByte() == '-') {
        // A comment ends at "-->", whatever tags it holds.
        stream.ReadByte();
        QByteArray text;
        ReadUpTo("-->", &text);
        MakeValidUtf8(text);
        node.Kind = tkComment;
        node.Data = text;
        UpdateProgress();
        return node;
      }
    } else if (stream.PeekByte() == '[') {
      const QByteArray opening = ReadPrefixOf("[CDATA[");
      if (opening == "[CDATA[") {
        QByteArray text;
        ReadUpTo("]]>", &text);
        MakeValidUtf8(text);
        node.Kind = tkNode;
        // No element can have this name, so a caller can tell the section from ordinary nodes. Its
        // text is kept as it stands, without replacing entities.
        node.Name = "![CDATA[";
        node.Data = text;
        UpdateProgress();
        return node;
      }
      // Not a section after all: the bytes already taken belong to the tag text.
      FTag.append(opening);
    }
  }
  // A ">" inside a quoted attribute value does not end the tag. A quote opens
  // a value only after "=", so a stray apostrophe cannot swallow the file.
  char quote = 0;
  // The last byte that was not a blank, so a quote still opens a value when blanks stand between
  // it and the equals sign.
  char previous = 0;
  {
    // The block ends the collector's life, which brings its last bytes into FTag before FTag is
    // parsed.
    TByteCollector tag(FTag);
    for (byte = stream.ReadByte(); byte >= 0; byte = stream.ReadByte()) {
      const char c = static_cast<char>(byte);
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '>') {
        break;
      } else if ((c == '"' || c == '\'') && previous == '=') {
        quote = c;
      }
      // A line end or tab between attributes separates them like a blank.
      tag.Add(byte < 32 ? ' ' : c);
      if (byte > 32) previous = c;
    }
  }
  // Done on the whole tag before it is split, so that name and attributes are cut from valid text.
  MakeValidUtf8(FTag);
  node = TXMLNode::Parse(FTag);
  FAfterEmptyElement = node.Kind == tkNode && node.EmptyElement;
  UpdateProgress();
  return node;
}

// Searches forward from the current position and does not go back: tags passed on the way are
// gone. If the name is not found, the node returned has the kind tkNone.
TXMLNode TXMLVesk::GetNode(const QString& NodeID) {
  const QByteArray id = NodeID.toUtf8();
  for (;;) {
    TXMLNode node = ReadTag();
    if (node.Kind == tkNone) return node;
    if (node.Kind == tkNode && node.Name == id) return node;
  }
}

QByteArray TXMLVesk::ReadData() {
  // An element closed by its own slash has no text; reading on would take what follows the element
  // for its data.
  if (FAfterEmptyElement || !FStream || Cancelled()) {
    FAfterEmptyElement = false;
    return QByteArray();
  }
  TFileStream& stream = *FStream;
  // Runs of text (entities still to replace) and character-data sections
  // (taken as they are), in document order.
  struct TRun {
    QByteArray Text;
    bool Raw;
  };
  std::vector<TRun> runs;
  FTag.resize(0);
  TByteCollector collected(FTag);
  for (int byte = stream.ReadByte(); byte >= 0; byte = stream.ReadByte()) {
    if (byte != '<') {
      // Text split over several lines keeps a blank where each line ended,
      // so the last value of one line is not glued to the first of the next.
      collected.Add(byte < 32 ? ' ' : static_cast<char>(byte));
      continue;
    }
    // Both the bracket and the byte after it are taken, normally the slash of the end tag. The
    // next ReadTag therefore skips the rest of that tag and returns the one after it; a child's
    // start tag at this place is passed over in the same way.
    if (stream.PeekByte() != '!') {
      stream.ReadByte();
      break;
    }
    stream.ReadByte();
    if (stream.PeekByte() == '-') {
      stream.ReadByte();
      if (stream.PeekByte() != '-') break;
      stream.ReadByte();
      ReadUpTo("-->", nullptr);
      // A comment does not split the text: 12, a comment and 34 give 1234.
      continue;
    }
    if (ReadPrefixOf("[CDATA[") != "[CDATA[") break;
    // The collector has to hand over its bytes before FTag is stored and emptied, or the text
    // before the section would end up behind it.
    collected.Flush();
    runs.push_back({FTag, false});
    FTag.resize(0);
    QByteArray section;
    ReadUpTo("]]>", &section);
    runs.push_back({section, true});
  }
  collected.Flush();
  if (runs.empty()) {
    // The common case: one run of text.
    QByteArray text = EntitiesParse(TrimBlanks(FTag));
    MakeValidUtf8(text);
    return text;
  }
  // The text after the last section, possibly empty.
  runs.push_back({FTag, false});
  // Blanks are trimmed at both ends of the whole text, before references are
  // replaced.
  while (!runs.empty() && TrimBlanks(runs.front().Text).isEmpty()) runs.erase(runs.begin());
  while (!runs.empty() && TrimBlanks(runs.back().Text).isEmpty()) runs.pop_back();
  QByteArray text;
  for (size_t i = 0; i < runs.size(); ++i) {
    // The outer ends are trimmed whether the run is text or a section, and blanks between runs
    // stay. Text " a ", a section b&c and a final blank give "a b&c".
    QByteArray run = runs[i].Text;
    if (i == 0) {
      qsizetype start = 0;
      while (start < run.size() && IsBlankByte(run.at(start))) ++start;
      run.remove(0, start);
    }
    if (i + 1 == runs.size()) {
      qsizetype end = run.size();
      while (end > 0 && IsBlankByte(run.at(end - 1))) --end;
      run.truncate(end);
    }
    text += runs[i].Raw ? run : EntitiesParse(run);
  }
  MakeValidUtf8(text);
  return text;
}

void TXMLVesk::UpdateProgress() {
  if (!FUpdateUI || !FStream) return;
  const int64_t size = FStream->Size();
  const int64_t position = FStream->Position();
  // Also covers an empty file, where both are 0, so the division below cannot be by zero.
  if (position >= size) {
    FinishProgress();
    return;
  }
  // Only a change of the shown percentage reaches the reporter.
  const int percent = static_cast<int>(position * 100 / size);
  // In a file of 1000 bytes the positions 250 to 259 all give 25 and cause a single call.
  if (percent == FShownPercent) return;
  FShownPercent = percent;
  FUpdateUI->SetProgress(percent);
}

// Reached from the end of the file in ReadTag and from UpdateProgress; the flag makes sure that
// Finalise is called once at most.
void TXMLVesk::FinishProgress() {
  if (!FUpdateUI || FProgressFinished) return;
  FProgressFinished = true;
  FUpdateUI->Finalise();
}

QByteArray TXMLVesk::EntitiesUnparse(const QByteArray& Text) {
  std::string escaped;
  AppendEscaped(escaped, Text);
  // Each reference is longer than its character, so an equal length means that nothing was
  // replaced.
  if (escaped.size() == static_cast<size_t>(Text.size())) return Text;
  return QByteArray(escaped.data(), static_cast<qsizetype>(escaped.size()));
}

// Goes through the text once and does not look at its own output again. An escaped ampersand
// followed by lt; therefore becomes the ampersand and those three characters, not an angle
// bracket.
QByteArray TXMLVesk::EntitiesParse(const QByteArray& Text) {
  if (!Text.contains('&')) return Text;
  QByteArray result;
  result.reserve(Text.size());
  qsizetype i = 0;
  while (i < Text.size()) {
    if (Text.at(i) == '&') {
      bool replaced = false;
      for (const TEntity& entity : Entities) {
        const QByteArrayView reference(entity.Reference);
        if (QByteArrayView(Text).sliced(i).startsWith(reference)) {
          result += entity.Character;
          i += reference.size();
          replaced = true;
          break;
        }
      }
      if (replaced) continue;
      char32_t code = 0;
      if (const qsizetype length = CharacterReference(Text, i, code)) {
        AppendUtf8(result, code);
        i += length;
        continue;
      }
    }
    // An ampersand that begins no known reference is kept as an ordinary character.
    result += Text.at(i++);
  }
  return result;
}

QString TXMLVesk::EntitiesParse(const QString& Text) { return QString::fromUtf8(EntitiesParse(Text.toUtf8())); }

// Opens the element now and leaves its end tag to the destructor. The number of exceptions in
// flight is noted so that the destructor can tell whether a new one is ending the scope.
TXMLElementScope::TXMLElementScope(TXMLVesk& Doc, const TXMLNode& Node)
    : FDoc(Doc), FExceptions(std::uncaught_exceptions()) {
  FDoc.NodeWrite(wsIni, Node);
}

TXMLElementScope::TXMLElementScope(TXMLVesk& Doc, const char* Name)
    : TXMLElementScope(Doc, TXMLNode::Create(QString::fromLatin1(Name))) {}

// May throw, so that a failed end tag reaches the caller on the normal way out. While an exception
// unwinds the stack a second one would end the program, so it is swallowed there. Comparing with
// the noted number, not with zero, keeps errors visible in a scope that starts and ends during
// some other unwinding.
TXMLElementScope::~TXMLElementScope() noexcept(false) {
  if (std::uncaught_exceptions() > FExceptions) {
    try {
      FDoc.NodeWrite(wsFin, TXMLNode());
    } catch (...) {
    }
  } else {
    FDoc.NodeWrite(wsFin, TXMLNode());
  }
}
