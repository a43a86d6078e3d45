/*
 * Checks the XML engine in steps: escaping characters, parsing the text of a single tag, then
 * whole files written and read through TXMLTestDocument. Writing runs from WriteIni through
 * NodeWrite calls to WriteFin and relies on a stack of open elements, which wsIni extends and
 * wsFin shortens. Reading only moves forward: ReadTag or GetNode returns a tag with its
 * attributes, and ReadData then takes the text that follows it. That text is not in the node until
 * the caller stores it in Data.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <memory>

#include "core/Exceptions.h"
#include "core/XMLVesk.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/RecordingUpdateUI.h"
#include "tests/support/TempDir.h"

namespace {

// The engine with a plain root element.
class TXMLTestDocument : public TXMLVesk {
 public:
  using TXMLVesk::TXMLVesk;
  // The base writes the XML declaration, which must come first; Root is then left open, so later
  // nodes are indented below it.
  void WriteIni() override {
    TXMLVesk::WriteIni();
    NodeWrite(wsIni, TXMLNode::Create(QStringLiteral("Root")));
  }
  // An empty node is enough, since the name of the end tag comes from the stack of open elements.
  void WriteFin() override { NodeWrite(wsFin, TXMLNode()); }
  // Zero once each wsIni has been matched by a wsFin.
  size_t OpenElements() const { return Nodes.size(); }
};

// A failed ASSERT leaves only this helper, not the calling test. The file is opened without text
// translation, so "\r\n" and "\n" reach the disk as given, and it is closed on return, before a
// reader opens it.
void WriteFile(const QString& FileName, const QByteArray& Bytes) {
  QFile file(FileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Bytes);
}

}  // namespace

TEST(XMLEntities, EscapeAndReplaceInOnePass) {
  // One pass matters: replacing '&' after '<' would turn the fresh "&lt;" into "&amp;lt;".
  EXPECT_EQ(TXMLVesk::EntitiesUnparse("A&B<C>\"D'E"), QByteArray("A&amp;B&lt;C&gt;&quot;D&apos;E"));
  EXPECT_EQ(TXMLVesk::EntitiesUnparse("a&b&c"), QByteArray("a&amp;b&amp;c"));
  EXPECT_EQ(TXMLVesk::EntitiesParse(QStringLiteral("&lt;a&gt; &amp;&amp;")), QStringLiteral("<a> &&"));
  // A replaced character is not looked at again; other references stay.
  EXPECT_EQ(TXMLVesk::EntitiesParse(QStringLiteral("&amp;lt;")), QStringLiteral("&lt;"));
  // Numeric references are characters too; one that names no character stays.
  EXPECT_EQ(TXMLVesk::EntitiesParse(QStringLiteral("&#65;&quot;&apos;")), QStringLiteral("A\"'"));
  // Decimal and hexadecimal forms are read, the latter with 'x' or 'X': 233 is U+00E9 and x20AC is
  // the euro sign.
  EXPECT_EQ(TXMLVesk::EntitiesParse(QStringLiteral("&#x9;&#X41;&#233;&#x20AC;")), QStringLiteral("\tA\u00e9\u20ac"));
  // In order: zero, a lone surrogate, a value above U+10FFFF, no digits in either form, a missing
  // semicolon, and a letter in a decimal number. Each is kept literally.
  EXPECT_EQ(TXMLVesk::EntitiesParse(QStringLiteral("&#0; &#xD800; &#x110000; &#; &#x; &#12 &#a;")),
            QStringLiteral("&#0; &#xD800; &#x110000; &#; &#x; &#12 &#a;"));
  // A bare '&' that starts no reference is ordinary text.
  EXPECT_EQ(TXMLVesk::EntitiesParse(QStringLiteral("a & b")), QStringLiteral("a & b"));
}

// Parse receives what stands between '<' and '>', without the brackets. A leading '/', '?' or
// "!--" decides the kind; a trailing '/' leaves the kind at tkNode and is not part of the name.
TEST(XMLNode, ClassifiesTagTexts) {
  struct Case {
    const char* text;
    TXMLNodeKind kind;
    const char* name;
    int attributes;
    const char* data;
  } cases[] = {
      {"P id=\"7\" name=\"Top\"", tkNode, "P", 2, ""},
      {"/Surface", tkNodeFin, "Surface", 0, ""},
      {"?xml version=\"1.0\" encoding=\"utf-8\"?", tkXML, "xml", 2, ""},
      {"!-- note --", tkComment, "", 0, " note "},
      {"Metric/", tkNode, "Metric", 0, ""},
      {"Metric linearUnit=\"meter\"/", tkNode, "Metric", 1, ""},
      {"a&amp;b", tkNode, "a&b", 0, ""},
      // A missing "=" ends the attribute list; unmatched quotes give empty values.
      {"P id=\"7\" broken", tkNode, "P", 1, ""},
      {"P id=\"7", tkNode, "P", 1, ""},
      {"!DOCTYPE x", tkNode, "!DOCTYPE", 0, ""},
  };
  for (const Case& c : cases) {
    const TXMLNode node = TXMLNode::Parse(c.text);
    EXPECT_EQ(node.Kind, c.kind) << c.text;
    EXPECT_EQ(node.Name, QByteArray(c.name)) << c.text;
    EXPECT_EQ(static_cast<int>(node.Attributes.size()), c.attributes) << c.text;
    EXPECT_EQ(node.Data, QByteArray(c.data)) << c.text;
  }
  // Attribute values are stored or returned decoded, so callers never see the "&amp;" of the file.
  const TXMLNode p = TXMLNode::Parse("P id=\"7\" name=\"Top &amp; Bottom\"");
  EXPECT_EQ(p.GetAttribute(QStringLiteral("name")), QStringLiteral("Top & Bottom"));
  EXPECT_EQ(p.GetAttribute(QStringLiteral("id")), QStringLiteral("7"));
  // Attribute names are case-sensitive, and an absent one gives an empty string rather than an
  // error.
  EXPECT_EQ(p.GetAttribute(QStringLiteral("Name")), QString());
  // The closing '?' must not spoil the last attribute of the declaration.
  const TXMLNode declaration = TXMLNode::Parse("?xml version=\"1.0\" encoding=\"utf-8\"?");
  EXPECT_EQ(declaration.GetAttribute(QStringLiteral("encoding")), QStringLiteral("utf-8"));
  EXPECT_EQ(TXMLNode::Parse("P id=\"7\" broken").GetAttribute(QStringLiteral("id")), QStringLiteral("7"));
  // The attribute with the unmatched quote was counted in the table above, yet its value is empty.
  EXPECT_EQ(TXMLNode::Parse("P id=\"7").GetAttribute(QStringLiteral("id")), QString());
  // A value ends at the kind of quote that opened it, so the other kind is plain text inside it.
  EXPECT_EQ(TXMLNode::Parse("P id='7' name='Top \"x\"'").GetAttribute(QStringLiteral("name")),
            QStringLiteral("Top \"x\""));
  EXPECT_TRUE(TXMLNode::Parse("Metric/").EmptyElement);
  EXPECT_TRUE(TXMLNode::Parse("Metric linearUnit=\"meter\" /").EmptyElement);
  // This slash belongs to the value: the tag text ends with a quote, so the element is not empty.
  EXPECT_FALSE(TXMLNode::Parse("Metric linearUnit=\"a/\"").EmptyElement);
}

TEST(XMLNode, DataArraySplitsAtAnyRunOfBlanks) {
  TXMLNode node = TXMLNode::Create(QStringLiteral("P"), QStringLiteral("10.5 20.25 3"));
  EXPECT_EQ(node.DataArray(), QStringList({"10.5", "20.25", "3"}));
  // Files of other programs put several blanks, tabs or line ends between values.
  node.Data = "  1  2\t3\r\n4 ";
  EXPECT_EQ(node.DataArray(), QStringList({"1", "2", "3", "4"}));
  node.Data.clear();
  // Empty text gives no values at all, not a single empty string.
  EXPECT_TRUE(node.DataArray().isEmpty());
}

TEST(XMLWriter, WritesOneTagOrTextPerIndentedLine) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("doc.xml"));
  {
    TXMLTestDocument doc(rwWrite, file, nullptr);
    doc.WriteIni();
    // wsAll opens and closes Pnts in one call, so the next node is written as its sibling.
    doc.NodeWrite(wsAll, TXMLNode::Create(QStringLiteral("Pnts"), QStringLiteral("1 2 3")));
    doc.NodeWrite(wsAll, TXMLNode::Create(QStringLiteral("Empty")));
    TXMLNode surface = TXMLNode::Create(QStringLiteral("Surface"));
    surface.AttributeAdd(QStringLiteral("name"), QStringLiteral("Pond <1> & \"dam\""));
    // wsIni leaves Surface open, so Note becomes its child.
    doc.NodeWrite(wsIni, surface);
    doc.NodeWrite(wsAll, TXMLNode::Create(QStringLiteral("Note"), QStringLiteral("a<b")));
    // Closes Surface, the innermost open element; WriteFin below then closes Root.
    doc.NodeWrite(wsFin, TXMLNode());
    doc.WriteFin();
    EXPECT_EQ(doc.OpenElements(), 0u);
    doc.Close();
  }
  // Each level adds two blanks and text stands one level below its tag: Note is two levels deep,
  // so its tags get four blanks and its text six. An element without text still gets separate
  // start and end tags.
  EXPECT_EQ(ReadFileBytes(file),
            QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                       "<Root>\r\n"
                       "  <Pnts>\r\n"
                       "    1 2 3\r\n"
                       "  </Pnts>\r\n"
                       "  <Empty>\r\n"
                       "  </Empty>\r\n"
                       "  <Surface name=\"Pond &lt;1&gt; &amp; &quot;dam&quot;\">\r\n"
                       "    <Note>\r\n"
                       "      a&lt;b\r\n"
                       "    </Note>\r\n"
                       "  </Surface>\r\n"
                       "</Root>\r\n"));
}

TEST(XMLWriter, ClosingWithNothingOpenRaises) {
  TTempDir dir;
  TXMLTestDocument doc(rwWrite, dir.File(QStringLiteral("doc.xml")), nullptr);
  doc.WriteIni();
  doc.WriteFin();
  // The first WriteFin emptied the stack, so there is no element left to name in an end tag.
  EXPECT_THROW(doc.WriteFin(), EXMLStackError);
}

// The constructor opens the file, so the error is raised there and not at the first read or write.
// A writer does not create missing folders.
TEST(XMLWriter, MissingFileOrFolderRaisesFileError) {
  TTempDir dir;
  EXPECT_THROW(TXMLTestDocument(rwRead, dir.File(QStringLiteral("none.xml")), nullptr), EFileError);
  EXPECT_THROW(TXMLTestDocument(rwWrite, dir.File(QStringLiteral("no/such/folder.xml")), nullptr), EFileError);
}

TEST(XMLWriter, WrittenFilesAreWellFormedForXmllint) {
  SKIP_WITHOUT_PROGRAM("xmllint");
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("doc.xml"));
  {
    TXMLTestDocument doc(rwWrite, file, nullptr);
    doc.WriteIni();
    // Text and attribute together hold the five characters that need escaping and a letter outside
    // ASCII, so both the escaping and the declared UTF-8 encoding are checked.
    TXMLNode node = TXMLNode::Create(QStringLiteral("Item"), QStringLiteral("x < y & 'z' > \"w\" é"));
    node.AttributeAdd(QStringLiteral("name"), QStringLiteral("A&B \"quoted\" <tag> 'é'"));
    doc.NodeWrite(wsAll, node);
    doc.WriteFin();
    // The file must be complete on disk before another process reads it.
    doc.Close();
  }
  const TProgramResult lint = RunProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
  EXPECT_EQ(lint.ExitCode, 0) << lint.Errors.toStdString();
}

TEST(XMLReader, ReadsTagsAndTextsInDocumentOrder) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("in.xml"));
  // The two escaped bytes are the UTF-8 form of é, and the blank after them ends the hex escape.
  // The sample mixes text on the tag's own line, text on a line of its own and an empty element.
  WriteFile(file,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
            "<!-- made by hand -->\r\n"
            "<Surfaces>\r\n"
            "  <Surface name=\"Bass\xC3\xA9 &amp; co\">\r\n"
            "    <P id=\"1\">10.5 20.25 3</P>\r\n"
            "    <P id=\"2\">\r\n"
            "      &lt;x&gt;\r\n"
            "    </P>\r\n"
            "    <Metric areaUnit=\"squareMeter\"/>\r\n"
            "  </Surface>\r\n"
            "</Surfaces>\r\n");
  TXMLTestDocument doc(rwRead, file, nullptr);
  EXPECT_EQ(doc.ReadTag().Kind, tkXML);
  const TXMLNode comment = doc.ReadTag();
  EXPECT_EQ(comment.Kind, tkComment);
  EXPECT_EQ(comment.Data, QByteArray(" made by hand "));
  // GetNode passes over Surfaces: the whole name has to match, not just its beginning.
  const TXMLNode surface = doc.GetNode(QStringLiteral("Surface"));
  ASSERT_EQ(surface.Kind, tkNode);
  EXPECT_EQ(surface.GetAttribute(QStringLiteral("name")), QStringLiteral("Bassé & co"));

  TXMLNode p = doc.GetNode(QStringLiteral("P"));
  EXPECT_EQ(p.GetAttribute(QStringLiteral("id")), QStringLiteral("1"));
  p.Data = doc.ReadData();
  EXPECT_EQ(p.Data, QByteArray("10.5 20.25 3"));
  EXPECT_EQ(p.DataArray().size(), 3);
  // ReadData consumed the start of </P>: the next tag is the second P.
  p = doc.ReadTag();
  EXPECT_EQ(p.Kind, tkNode);
  EXPECT_EQ(p.GetAttribute(QStringLiteral("id")), QStringLiteral("2"));
  // The line breaks and indentation around the text are trimmed, and the references are decoded.
  EXPECT_EQ(doc.ReadData(), QByteArray("<x>"));

  // ReadData has consumed the end tag of the second P too, so Metric comes next.
  const TXMLNode metric = doc.ReadTag();
  EXPECT_EQ(metric.Name, QByteArray("Metric"));
  EXPECT_EQ(metric.GetAttribute(QStringLiteral("areaUnit")), QStringLiteral("squareMeter"));
  // Metric has no end tag of its own; this one is Surface's.
  EXPECT_EQ(doc.ReadTag().Kind, tkNodeFin);
  // A search without a match runs to the end of the file, so whatever it passed is gone for this
  // reader and the next ReadTag also gives tkNone.
  EXPECT_EQ(doc.GetNode(QStringLiteral("Nothing")).Kind, tkNone);
  EXPECT_EQ(doc.ReadTag().Kind, tkNone);
}

// Markup of other programs' files that the reader once read wrongly: each
// file holds the element P whose id and text must be read, and then the tag
// named Next.
TEST(XMLReader, ThirdPartyMarkupReadsAsWritten) {
  // What labels a failure; Id and Data are the decoded results. Two of them are easy to misjudge:
  // dropping the comment from "6 <!-- <x> --> 7" leaves both blanks around it, and "&amp;" inside
  // the character-data section stays as it is, because references are not decoded there.
  struct Case {
    const char* What;
    const char* File;
    const char* Id;
    const char* Data;
  } cases[] = {
      {"an element inside a comment is no element", "<!-- <P id=\"9\">9</P> -> --><P id=\"1\">1 2</P><Next/>", "1",
       "1 2"},
      {"a '>' inside a comment", "<!-- a > b --><P id=\"1\">3</P><Next/>", "1", "3"},
      {"a '>' inside a quoted value", "<P id=\"1\" name=\"a>b\">4</P><Next/>", "1", "4"},
      {"single-quoted values", "<P id='1' name=\"x\">5</P><Next/>", "1", "5"},
      {"a comment inside the text", "<P id=\"1\">6 <!-- <x> --> 7</P><Next/>", "1", "6  7"},
      {"a character-data section inside the text", "<P id=\"1\">8 <![CDATA[<9> &amp;]]> 10</P><Next/>", "1",
       "8 <9> &amp; 10"},
      {"numeric character references", "<P id=\"&#49;\">&#x31;&#32;&#50;</P><Next/>", "1", "1 2"},
  };
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("in.xml"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // The same file is overwritten for each case; the reader of the previous case has been
    // destroyed by then.
    WriteFile(file, c.File);
    TXMLTestDocument doc(rwRead, file, nullptr);
    const TXMLNode p = doc.GetNode(QStringLiteral("P"));
    ASSERT_EQ(p.Kind, tkNode);
    EXPECT_EQ(p.GetAttribute(QStringLiteral("id")), QString::fromUtf8(c.Id));
    EXPECT_EQ(doc.ReadData(), QByteArray(c.Data));
    // Reaching Next shows that ReadData stopped right after the end tag of P, having taken neither
    // too little nor too much.
    EXPECT_EQ(doc.ReadTag().Name, QByteArray("Next"));
  }
  // A '>' inside quotes must not end the tag when the element is empty either.
  WriteFile(file, "<P id=\"1\" name=\"a>b\"/>");
  TXMLTestDocument doc(rwRead, file, nullptr);
  EXPECT_EQ(doc.ReadTag().GetAttribute(QStringLiteral("name")), QStringLiteral("a>b"));
}

// An empty-element tag has no text: reading its text must not eat the
// element after it.
TEST(XMLReader, EmptyElementsHaveNoText) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("in.xml"));
  // Covers an empty element followed by one with text, a tag that is only a name and a slash, and
  // a start tag directly followed by its end tag.
  WriteFile(file, "<Pnts><P id=\"1\"/><P id=\"2\">5 6</P><b/><P id=\"3\"></P><c/></Pnts>");
  TXMLTestDocument doc(rwRead, file, nullptr);
  EXPECT_EQ(doc.ReadTag().Name, QByteArray("Pnts"));
  TXMLNode p = doc.ReadTag();
  EXPECT_EQ(p.GetAttribute(QStringLiteral("id")), QStringLiteral("1"));
  EXPECT_TRUE(p.EmptyElement);
  // Nothing is consumed here, so the next ReadTag still finds the P with id 2.
  EXPECT_EQ(doc.ReadData(), QByteArray());
  p = doc.ReadTag();
  EXPECT_EQ(p.GetAttribute(QStringLiteral("id")), QStringLiteral("2"));
  EXPECT_FALSE(p.EmptyElement);
  EXPECT_EQ(doc.ReadData(), QByteArray("5 6"));
  const TXMLNode b = doc.ReadTag();
  EXPECT_EQ(b.Name, QByteArray("b"));
  // The slash counts neither as part of the name nor as an attribute.
  EXPECT_TRUE(b.Attributes.empty());
  EXPECT_EQ(doc.ReadData(), QByteArray());
  EXPECT_EQ(doc.GetNode(QStringLiteral("P")).GetAttribute(QStringLiteral("id")), QStringLiteral("3"));
  // This P has a real end tag, which ReadData consumes although the text is empty; otherwise the
  // next tag would be that end tag instead of c.
  EXPECT_EQ(doc.ReadData(), QByteArray());
  EXPECT_EQ(doc.ReadTag().Name, QByteArray("c"));
}

// Progress reaches the reporter only when the shown percentage changes, and
// is finished when the file ends.
TEST(XMLReader, ProgressOnceAPercentAndFinishedAtTheEnd) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("in.xml"));
  QByteArray text = "<Pnts>\r\n";
  // With 5000 elements about fifty fall on one percent, so a report for each tag would far exceed
  // the limit checked below.
  for (int i = 0; i < 5000; ++i) text += "  <P id=\"" + QByteArray::number(i) + "\">1 2 3</P>\r\n";
  text += "</Pnts>\r\n";
  WriteFile(file, text);
  const auto progress = std::make_shared<TRecordingUpdateUI>();
  TXMLTestDocument doc(rwRead, file, progress);
  int points = 0;
  // The texts are not read, so the end tags come through as well; only start tags named P are
  // counted.
  for (TXMLNode node = doc.ReadTag(); node.Kind != tkNone; node = doc.ReadTag())
    if (node.Kind == tkNode && node.IsID(QStringLiteral("P"))) ++points;
  EXPECT_EQ(points, 5000);
  // An ASSERT, because back() below must not be called on an empty list.
  ASSERT_FALSE(progress->Progress.empty());
  EXPECT_LE(progress->Progress.size(), 100u);
  EXPECT_TRUE(std::is_sorted(progress->Progress.begin(), progress->Progress.end()));
  // adjacent_find returns the end when no two neighbours are equal; together with the sorted order
  // this means strictly rising values.
  EXPECT_EQ(std::adjacent_find(progress->Progress.begin(), progress->Progress.end()), progress->Progress.end());
  // Reports stop at 99; the end of the file is signalled by the finalising call instead of a 100.
  EXPECT_EQ(progress->Progress.back(), 99);
  EXPECT_EQ(progress->Finalised, 1);
  // Reading on past the end must not finish the progress a second time.
  EXPECT_EQ(doc.ReadTag().Kind, tkNone);
  EXPECT_EQ(progress->Finalised, 1);
}

// Files of other programs break lines inside texts and between attributes.
TEST(XMLReader, LineBreaksSeparateValuesAndAttributes) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("in.xml"));
  // The tag name itself ends at a line break, and the attributes are separated by a line break and
  // a tab.
  WriteFile(file,
            "<Pnts\r\n\tcount=\"6\"\r\n\tname=\"a\">\r\n"
            "  1 2 3\r\n"
            "  4\t5  6\r\n"
            "</Pnts>\n");
  TXMLTestDocument doc(rwRead, file, nullptr);
  TXMLNode node = doc.ReadTag();
  EXPECT_EQ(node.Name, QByteArray("Pnts"));
  EXPECT_EQ(node.GetAttribute(QStringLiteral("count")), QStringLiteral("6"));
  EXPECT_EQ(node.GetAttribute(QStringLiteral("name")), QStringLiteral("a"));
  // The line break within the text survives reading as a separator, so 3 and 4 do not run
  // together.
  node.Data = doc.ReadData();
  EXPECT_EQ(node.DataArray(), QStringList({"1", "2", "3", "4", "5", "6"}));
}

TEST(XMLReader, WrittenAttributesAndTextsReadBackUnchanged) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("round.xml"));
  // Has no blanks at either end, since ReadData trims them and the text would then not come back
  // equal.
  const QString name = QStringLiteral("Étang « Süd » & <north> \"x\" 'y'");
  {
    TXMLTestDocument doc(rwWrite, file, nullptr);
    doc.WriteIni();
    // The same string serves as text and as attribute, because the two are read back by different
    // calls.
    TXMLNode node = TXMLNode::Create(QStringLiteral("Surface"), name);
    node.AttributeAdd(QStringLiteral("name"), name);
    doc.NodeWrite(wsAll, node);
    doc.WriteFin();
  }
  TXMLTestDocument doc(rwRead, file, nullptr);
  const TXMLNode node = doc.GetNode(QStringLiteral("Surface"));
  EXPECT_EQ(node.GetAttribute(QStringLiteral("name")), name);
  // ReadData returns UTF-8 bytes, while GetAttribute already gives a QString.
  EXPECT_EQ(QString::fromUtf8(doc.ReadData()), name);
}
