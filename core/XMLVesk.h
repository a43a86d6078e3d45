// The small streaming XML engine behind the LandXML and KML files: a writer
// that puts one tag or one text per line with two-blank indentation, and a
// pull reader that hands out one tag at a time and the text after it.
//
// It knows start, end and empty-element tags, attributes in double or single
// quotes, the XML declaration, comments, character-data sections, the five
// predefined entities and numeric character references; nothing of
// namespaces, DTDs or validation. The reader keeps no nesting state. Both
// directions go through the stream's buffer a byte or a line at a time.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/IUpdateUI.h"
#include "core/StreamData.h"

class TFileStream;

enum TXMLNodeKind : uint8_t { tkNone, tkXML, tkComment, tkNode, tkNodeFin, tkEOF };

// wsIni opens an element, wsFin closes the one opened last, wsAll writes a
// whole element (start tag, text, end tag).
enum TXMLWriteScope : uint8_t { wsIni, wsFin, wsAll };

// Closing an element when none is open.
class EXMLStackError : public EVesk {
 public:
  using EVesk::EVesk;
};

// An attribute; key and value are held UTF-8 encoded.
struct TXMLAttribute {
  QByteArray Key;
  QByteArray Value;

  static TXMLAttribute Create(const QString& AKey, const QString& AValue);

  // A blank, the escaped key, =, and the escaped value in double quotes.
  QByteArray Text() const;
  bool IsEmpty() const { return Key.isEmpty() && Value.isEmpty(); }

  // The key before the first "=" (blanks around it removed); the text up to
  // and including the "=" is taken off Attributes. No "=": an empty key and
  // Attributes unchanged.
  static QByteArray ParseAttribute(QByteArray& Attributes);
  // The text between the first quote (double or single) and the next quote
  // of the same kind; the text up to and including that quote is taken off.
  // No closing quote: an empty value and Attributes unchanged.
  static QByteArray ParseValue(QByteArray& Attributes);
  // Key then value, each with its entity references replaced.
  static TXMLAttribute ExtractAttribute(QByteArray& Attributes);
  // Every attribute of an attribute text, in order.
  static std::vector<TXMLAttribute> Parse(QByteArray& Attributes);
};

struct TXMLNode {
  TXMLNodeKind Kind = tkNone;
  QByteArray Name;
  std::vector<TXMLAttribute> Attributes;
  // The element's text when writing, the comment text when read.
  QByteArray Data;
  // Read from a tag that closes itself (<P id="1"/>): no text and no end tag
  // follow it.
  bool EmptyElement = false;

  TXMLNode() = default;
  explicit TXMLNode(TXMLNodeKind AKind) : Kind(AKind) {}
  // A start tag with its text.
  static TXMLNode Create(const QString& AName, const QString& AData = QString());
  static TXMLNode Create(const QString& AName, const std::vector<TXMLAttribute>& AAttributes,
                         const QString& AData = QString());
  // Classifies and parses the text of a tag as read between "<" and ">".
  static TXMLNode Parse(const QByteArray& NodeData);

  void AttributeAdd(const QString& Attribute, const QString& Value);
  // Empties name, data and attributes; the kind stays.
  void Clear();
  // The escaped name followed by the text of every attribute.
  QByteArray Text() const;
  QByteArray AttributeText() const;
  // The value of the first attribute with exactly this key; empty when none.
  QString GetAttribute(const QString& Key) const;
  bool IsID(const QString& ID) const { return Name == ID.toUtf8(); }
  // The words of Data: split at blanks, tabs and line ends, with no empty
  // items however many blanks stand between them.
  QStringList DataArray() const;
};

class TXMLVesk {
 public:
  // Opens FileName for reading (it must exist) or creates it anew for
  // writing; a file that cannot be opened raises EFileError.
  TXMLVesk(TModeRW AMode, const QString& FileName, IUpdateUIPtr AUpdateUI);
  virtual ~TXMLVesk();
  TXMLVesk(const TXMLVesk&) = delete;
  TXMLVesk& operator=(const TXMLVesk&) = delete;

  // The XML declaration (version 1.0, encoding utf-8). Descendants call it
  // first and then open their root element.
  virtual void WriteIni();
  // Descendants close their root element.
  virtual void WriteFin() = 0;

  void NodeWrite(TXMLWriteScope Scope, const TXMLNode& Node);

  // The next tag of the file; a tkNone node at the end of the file.
  TXMLNode ReadTag();
  // Reads tags up to the first start tag named exactly NodeID; tkNone when
  // the file ends first.
  TXMLNode GetNode(const QString& NodeID);
  // The text after the start tag just read, trimmed and with its entity
  // and character references replaced; comments inside it are left out and
  // character-data sections taken as they stand. Line ends and tabs inside
  // the text read as blanks. Consumes the "<" that ends the text and the
  // byte after it, so the end tag of the element is passed over by the next
  // ReadTag. After an empty-element tag it is empty and consumes nothing.
  QByteArray ReadData();

  // Flushes buffered output and closes the file; raises EWriteError when the
  // data could not be written. The destructor closes silently.
  void Close();

  // A read that Flag cancels (nullptr: none) stops as though the file had
  // ended: ReadTag answers tkNone and ReadData nothing, so every reader's
  // loop ends; Cancelled tells the reader's caller why.
  void SetCancel(const std::atomic<bool>* Flag) { FCancel = Flag; }
  bool Cancelled() const { return FCancel && FCancel->load(std::memory_order_relaxed); }

  TModeRW Mode() const { return FMode; }
  const IUpdateUIPtr& UpdateUI() const { return FUpdateUI; }
  void SetStatus(const QString& Text);

  static QByteArray EntitiesUnparse(const QByteArray& Text);
  // Replaces the five predefined entities and numeric character references
  // ("&#32;", "&#x9;") in one pass; a replaced character is not looked at
  // again, and references to no character stay as they are.
  static QString EntitiesParse(const QString& Text);
  static QByteArray EntitiesParse(const QByteArray& Text);

 protected:
  // The elements opened and not yet closed, last opened at the back.
  std::vector<TXMLNode> Nodes;

 private:
  // Writes FLine, indented, with its line end.
  void WriteLine();
  void UpdateProgress();
  void FinishProgress();
  // Reads a comment or character-data section up to its closing marker,
  // after its opening one; Into collects its bytes (line ends as blanks).
  void ReadUpTo(const char* Marker, QByteArray* Into);
  // Takes the bytes that follow as long as they match Marker; answers them.
  QByteArray ReadPrefixOf(const char* Marker);

  int FOffset = 0;
  std::unique_ptr<TFileStream> FStream;
  IUpdateUIPtr FUpdateUI;
  const std::atomic<bool>* FCancel = nullptr;
  TModeRW FMode;
  // The tag just read closed itself, so it has no text to read.
  bool FAfterEmptyElement = false;
  int FShownPercent = -1;
  bool FProgressFinished = false;
  // The line being written and the tag or text being read, kept so their
  // memory is reused.
  std::string FLine;
  QByteArray FTag;
};

// Opens an element and closes it when the scope ends, also when a write in
// between raised (a failure to close then gives way to the first error).
class TXMLElementScope {
 public:
  TXMLElementScope(TXMLVesk& Doc, const TXMLNode& Node);
  TXMLElementScope(TXMLVesk& Doc, const char* Name);
  ~TXMLElementScope() noexcept(false);
  TXMLElementScope(const TXMLElementScope&) = delete;
  TXMLElementScope& operator=(const TXMLElementScope&) = delete;

 private:
  TXMLVesk& FDoc;
  int FExceptions;
};
