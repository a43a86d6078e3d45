// Render options: defaults through the virtual pens, print mode, property
// lines, node painting and the stored layouts across their version gates.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/ValueListStrings.h"
#include "render/RenderOptions.h"

namespace RenderOptionsTest {

// Appends the value's bytes as they lie in memory, in the byte order of the machine. Callers name
// T explicitly because it fixes the stored width: Put<int32_t> adds four bytes whatever the
// argument's own type.
template <class T>
void Put(std::vector<uint8_t>& Bytes, T Value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&Value);
  Bytes.insert(Bytes.end(), p, p + sizeof(T));
}

// A stored pen takes 1 + 1 + 4 + 4 = 10 bytes. The tests below rely on this: three pens make the
// 30 bytes at which streams are cut short.
void PutPen(std::vector<uint8_t>& Bytes, TPenStyle Style, TPenMode Mode, TColor Colour, int32_t Width) {
  Put<uint8_t>(Bytes, Style);
  Put<uint8_t>(Bytes, Mode);
  Put<int32_t>(Bytes, Colour);
  Put<int32_t>(Bytes, Width);
}

// Options cannot be const here, since the same StreamData call serves both reading and writing.
std::vector<uint8_t> Written(TRenderOptions& Options, TFileVersion Version) {
  TMemoryStream stream;
  Options.StreamData(rwWrite, Version, stream);
  return stream.Bytes();
}

// Options whose own defaults replace the base pens during construction.
class TLineOptions : public TRenderOptionsNode {
 public:
  // Replaces colour and width and leaves the pen's style and mode as they were.
  void SetDefaultPen() override {
    Pen.Color = 0x00FFFF;
    Pen.Width = 3;
  }
  // Doubling the size makes the virtual call visible: Create with size 4 ends with size 8 if
  // construction goes through this override.
  void SetShape(TPointPaintShape AShape, int ASize) override {
    TRenderOptionsNode::SetShape(AShape, ASize * 2);
  }
};

// The box around every pixel that is not white.
QRect InkBox(const QImage& Image) {
  // Starts as a null rectangle, which adds nothing when united with a pixel. An image without ink
  // gives the null box back.
  QRect box;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x)
      if (Image.pixel(x, y) != qRgb(255, 255, 255)) box |= QRect(x, y, 1, 1);
  return box;
}

// Background is what Paint is told about the colour behind the node; the canvas itself is filled
// white whatever is passed. The node is centred on (20, 20) of a 40 by 40 image, which leaves room
// around the sizes used here.
QImage Painted(const TRenderOptionsNode& Options, TColor Background = 0xFFFFFF) {
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  Options.Paint(TPoint{20, 20}, Background, painter);
  // Painting has to end before the image is handed out, so that no painter is still active on it.
  painter.end();
  return image;
}


TEST(RenderOptions, DefaultsComeFromTheClassesOwnPens) {
  const auto base = TRenderOptions::Create();
  // The pen values are style, mode, colour and width. Colours hold red in the lowest byte, so
  // 0xFF0000 is blue and 0x0000FF is red.
  EXPECT_EQ(base->Pen, (TPen{psSolid, pmCopy, 0xFF0000, 2}));
  EXPECT_EQ(base->ActivePen, (TPen{psSolid, pmCopy, 0x0000FF, 2}));
  EXPECT_EQ(base->ActiveOptions.Pen, (TPen{psSolid, pmCopy, 0x0000FF, 1}));
  EXPECT_EQ(base->ActiveOptions.Brush.Style, bsClear);
  EXPECT_EQ(base->Point.Size, 7);
  EXPECT_FALSE(base->Print());

  const auto line = TRenderOptionsNode::Create<TLineOptions>(psCross, 4);
  // The base class would give a blue pen of width 2. Seeing the subclass's values shows that its
  // SetDefaultPen took effect during creation.
  EXPECT_EQ(line->Pen.Color, 0x00FFFF);
  EXPECT_EQ(line->Pen.Width, 3);
  EXPECT_EQ(line->Shape, psCross);
  EXPECT_EQ(line->Size, 8);
  EXPECT_TRUE(line->FillArea);
  EXPECT_EQ(line->ValueIndex(), -1);

  // The element options replace the base pen after it was set; given pen
  // values replace the element's.
  const auto element = TRenderOptions::Create<TRenderOptionsElement>();
  EXPECT_EQ(element->Pen, (TPen{psSolid, pmCopy, 0x00FF00, 1}));
  EXPECT_EQ(element->Options,
            (TElementDrawOptions{epClear, epContour, epFill, epContourValue, epFillValue}));
  EXPECT_EQ(element->ValueIndex(), -1);
  EXPECT_EQ(element->IntervalData->Option, ioElevation);
  // The arguments are colour, width and style. They go to the normal pen; the active pen keeps its
  // default width of 2.
  const auto given = TRenderOptions::Create<TRenderOptionsElement>(0x123456, 4, psDot);
  EXPECT_EQ(given->Pen, (TPen{psDot, pmCopy, 0x123456, 4}));
  EXPECT_EQ(given->ActivePen.Width, 2);
}

TEST(RenderOptions, ContoursAndFillByValueIndex) {
  // ValueIndex is set on the element and Index is the one asked about. With both at -1 the plain
  // flags decide and the value flags count for nothing. When both are 2 the value flags decide,
  // each for its own part. In the last row 3 is set and 2 is asked, so nothing is drawn although
  // all four flags are on.
  struct TCase {
    TElementDrawOptions Options;
    int ValueIndex, Index;
    bool Contours, Fill;
  };
  const TCase cases[] = {
      {{epContour, epFill}, -1, -1, true, true},
      {{epContourValue, epFillValue}, -1, -1, false, false},
      {{epContourValue}, 2, 2, true, false},
      {{epFillValue}, 2, 2, false, true},
      {{epContour, epFill, epContourValue, epFillValue}, 3, 2, false, false},
  };
  for (const TCase& c : cases) {
    const auto element = TRenderOptions::Create<TRenderOptionsElement>();
    element->Options = c.Options;
    element->SetValueIndex(c.ValueIndex);
    EXPECT_EQ(element->RenderContours(c.Index), c.Contours) << c.ValueIndex << " " << c.Index;
    EXPECT_EQ(element->RenderFill(c.Index), c.Fill) << c.ValueIndex << " " << c.Index;
  }
}

TEST(RenderOptions, ContourLinesSplitIntoMinorAndMajor) {
  const auto element = TRenderOptions::Create<TRenderOptionsElement>();
  // Three level lines at elevations 10, 11 and 12, used with the default contour intervals.
  const std::vector<TContourLine> lines{TContourLine::Create({0, 0, 10}, {1, 0, 10}),
                                        TContourLine::Create({0, 1, 11}, {1, 1, 11}),
                                        TContourLine::Create({0, 2, 12}, {1, 2, 12})};
  const auto contours = element->GetContours(lines);
  // Entry 1 holds the major lines and entry 0 the minor ones. Each line adds six floats, its two
  // end points in turn: 10 is major here, while 11 and 12 follow one another in the minor list.
  ASSERT_EQ(contours.size(), 2u);
  EXPECT_EQ(contours[1], (std::vector<float>{0, 0, 10, 1, 0, 10}));
  EXPECT_EQ(contours[0], (std::vector<float>{0, 1, 11, 1, 1, 11, 0, 2, 12, 1, 2, 12}));
  // The next contour is one minor interval further on, from 10 to 11.
  EXPECT_EQ(element->NextContour(10), 11);
  EXPECT_EQ(element->ContourLimits({3.7, 98.2}), (std::vector<double>{3, 98}));
  // The setters take the elevation first and the colour second, while an interval lists its colour
  // first. The two ends set here become the two intervals expected below.
  element->SetMinShading(-5, 0x111111);
  element->SetMaxShading(5, 0x222222);
  EXPECT_EQ(element->IntervalData->Intervals(), (std::vector<TIntervalElevation>{{0x111111, -5}, {0x222222, 5}}));
}

TEST(RenderOptions, PrintModeWidensPensOnceAndRestoresEachObjectsOwnOptions) {
  const auto first = TRenderOptions::Create<TRenderOptionsElement>();
  const auto second = TRenderOptions::Create<TRenderOptionsElement>();
  first->Options = {epClear, epElement};
  second->Options = {epClear, epFill, epFillValue};
  // A width other than the default shows that print mode scales the current value and does not set
  // a fixed one.
  first->PenContourMajor().Width = 2;
  first->SetPrint(true);
  // The repeated call must change nothing. Print mode multiplies widths by 5, so 1 becomes 5 and
  // the major contour's 2 becomes 10; a second scaling would give 25 and 50.
  first->SetPrint(true);
  second->SetPrint(true);
  EXPECT_EQ(first->Pen.Width, 5);
  EXPECT_EQ(first->PenContourMajor().Width, 10);
  EXPECT_EQ(first->PenContourMinor().Width, 5);
  // Print mode takes epClear out of the set, so the full set has to be remembered for the way
  // back.
  EXPECT_FALSE(first->Options.Contains(epClear));
  EXPECT_FALSE(second->Options.Contains(epClear));
  // Each element options object gets back the set it had, not the last one
  // that went into print mode.
  first->SetPrint(false);
  second->SetPrint(false);
  EXPECT_EQ(first->Options, (TElementDrawOptions{epClear, epElement}));
  EXPECT_EQ(second->Options, (TElementDrawOptions{epClear, epFill, epFillValue}));
  EXPECT_EQ(first->Pen.Width, 1);
  EXPECT_EQ(first->PenContourMajor().Width, 2);

  const auto base = TRenderOptions::Create();
  // Leaving print mode without having entered it must not scale the width down from 2.
  base->SetPrint(false);
  EXPECT_EQ(base->Pen.Width, 2);
}

TEST(RenderOptions, ElementPropertyLinesInOrderAndReadBack) {
  const auto element = TRenderOptions::Create<TRenderOptionsElement>();
  TValueListStrings editor;
  element->SetPropertyEditorData(QStringLiteral("Surface"), &editor);
  QStringList keys;
  for (int i = 0; i < editor.Count(); ++i) keys << editor.Key(i);
  // Each key is the title followed by the property's name. The helper further down finds lines by
  // these exact texts, so the double space in the shading elevation keys matters. The order
  // matters as well, because some checks below address lines by number.
  EXPECT_EQ(keys, (QStringList{"Surface Colour",
                               "Surface Width",
                               "Surface Style",
                               "Surface Border Visible",
                               "Surface Contour Properties",
                               "Surface Contours Visible",
                               "Surface Minor Contour Interval",
                               "Surface Minor Contour Colour",
                               "Surface Minor Contour Width",
                               "Surface Minor Contour Style",
                               "Surface Major Contour Interval",
                               "Surface Major Contour Colour",
                               "Surface Major Contour Width",
                               "Surface Major Contour Style",
                               "Surface Shading Properties",
                               "Surface Shading",
                               "Surface  Shading Min Elev",
                               "Surface  Shading Min Elev Colour",
                               "Surface  Shading Max Elev",
                               "Surface  Shading Max Elev Colour"}));
  // These texts show the default state: 0x00FF00 is named Lime, the border is off because
  // epElement is not in the default set, and the contours are on because epContour is.
  EXPECT_EQ(editor.Values(QStringLiteral("Surface Colour")), QStringLiteral("Lime"));
  EXPECT_EQ(editor.Values(QStringLiteral("Surface Border Visible")), QStringLiteral("False"));
  EXPECT_EQ(editor.Values(QStringLiteral("Surface Contours Visible")), QStringLiteral("True"));
  EXPECT_EQ(editor.ItemProp(4).EditStyle, esSimple);
  EXPECT_TRUE(editor.ItemProp(4).ReadOnly);
  EXPECT_EQ(editor.ItemProp(3).PickList, (QStringList{"True", "False"}));

  // Changes the editor alone. The element keeps its values until GetPropertyEditorData copies the
  // lines back into it.
  const auto set = [&](const char* Key, const char* Value) {
    editor.SetValue(editor.IndexOfKey(QLatin1String(Key)), QLatin1String(Value));
  };
  set("Surface Style", "Dash Dot Dot");
  set("Surface Width", "7");
  set("Surface Border Visible", "True");
  set("Surface Contours Visible", "False");
  set("Surface Major Contour Interval", "10");
  set("Surface Shading", "False");
  set("Surface  Shading Max Elev", "250");
  element->GetPropertyEditorData(QStringLiteral("Surface"), &editor);
  EXPECT_EQ(element->Pen.Style, psDashDotDot);
  EXPECT_EQ(element->Pen.Width, 7);
  // Each visibility line stands for one flag: the border for epElement, the contours for epContour
  // and the shading for epFill. The defaults were the reverse of the values set, so all three
  // flags had to change.
  EXPECT_TRUE(element->Options.Contains(epElement));
  EXPECT_FALSE(element->Options.Contains(epContour));
  EXPECT_FALSE(element->Options.Contains(epFill));
  EXPECT_EQ(element->ContourData->MajorInterval(), 10);
  EXPECT_EQ(element->IntervalData->EndElevation(), 250);

  set("Surface Style", "Zigzag");
  // A style name that is not known gives a solid pen without an error, replacing the Dash Dot Dot
  // read before.
  element->GetPropertyEditorData(QStringLiteral("Surface"), &editor);
  EXPECT_EQ(element->Pen.Style, psSolid);
  set("Surface Contours Visible", "Maybe");
  // A yes-or-no line is stricter than the style line: text such as Maybe raises a conversion
  // error.
  EXPECT_THROW(element->GetPropertyEditorData(QStringLiteral("Surface"), &editor), EConvertError);
  // Without an editor nothing happens.
  element->SetPropertyEditorData(QStringLiteral("Surface"), nullptr);
  element->GetPropertyEditorData(QStringLiteral("Surface"), nullptr);
}

TEST(RenderOptions, NodePainting) {
  auto node = TRenderOptionsNode::Create(psPoint, 1);
  node->Pen.Color = 0x0000FF;
  QImage image = Painted(*node);
  // A point marks exactly the pixel at the centre, whatever the default pen's width.
  EXPECT_EQ(InkBox(image), QRect(20, 20, 1, 1));
  // The pen colour 0x0000FF has its red in the lowest byte, while qRgb takes red first.
  EXPECT_EQ(image.pixel(20, 20), qRgb(255, 0, 0));

  node->Shape = psCircle;
  EXPECT_EQ(InkBox(Painted(*node)), QRect(20, 20, 1, 1));  // size 1: one pixel
  node->Size = 12;
  node->Pen.Width = 1;
  EXPECT_EQ(InkBox(Painted(*node)).width(), 12);
  node->Pen.Width = 3;
  EXPECT_GT(InkBox(Painted(*node)).width(), 12);  // above size 9 the pen's width draws it
  // The pen is still 3 wide here, yet the circle measures exactly 8. At size 12 the same pen made
  // the ink wider than the node.
  node->Size = 8;
  EXPECT_EQ(InkBox(Painted(*node)).width(), 8);   // small circles with a thin pen

  // An XOR pen paints its colour XOR the background.
  node->Shape = psPoint;
  node->Pen.Color = 0x00FF00;
  node->Pen.Mode = pmXor;
  // Green 0x00FF00 XOR white 0xFFFFFF gives 0xFF00FF, which is magenta.
  EXPECT_EQ(Painted(*node, 0xFFFFFF).pixel(20, 20), qRgb(255, 0, 255));

  node->Pen.Mode = pmCopy;
  node->Pen.Width = 1;
  node->Shape = psBox;
  node->Size = 6;
  // Half the size is taken off the centre, 20 - 3 = 17, and the box covers six pixels from there,
  // 17 to 22.
  EXPECT_EQ(InkBox(Painted(*node)), QRect(17, 17, 6, 6));
  node->Shape = psCross;
  const QRect cross = InkBox(Painted(*node));
  // Just the middle of the cross is checked, not how far its arms reach.
  EXPECT_EQ(cross.center(), QPoint(20, 20));
}

TEST(RenderOptions, ElementStoredLayout) {
  const auto element = TRenderOptions::Create<TRenderOptionsElement>();
  // The set mixes flags that are on and off, so that two flags stored in the wrong order would
  // show. Of the defaults, epClear, epContour and epContourValue are missing here.
  element->Options = {epElement, epFill, epFillValue};
  element->Transparency = 0.5f;
  element->SetValueIndex(2);
  element->ContourData->SetMinorInterval(2);
  element->IntervalData->SetIntervalCount(10);
  std::vector<uint8_t> expected;
  // The expected bytes are put together by hand, field by field. Reading back what was written
  // would not notice a change made to both directions alike, and such a change would make existing
  // files unreadable.
  PutPen(expected, psSolid, pmCopy, 0x00FF00, 1);  // the pen
  PutPen(expected, psSolid, pmCopy, 0x0000FF, 2);  // the active pen
  PutPen(expected, psSolid, pmCopy, 0x0000FF, 1);  // the active options' pen
  // Flags: clear, element, contour, contour value, fill, fill value, then
  // the transparency.
  for (uint8_t flag : {0, 1, 0, 0, 1, 1}) Put<uint8_t>(expected, flag);
  Put<float>(expected, 0.5f);
  Put<uint8_t>(expected, 0);
  Put<uint8_t>(expected, 0);
  // The third value is the minor interval set to 2 above. All six are stored as doubles, unlike
  // the shading elevations further down, which are floats.
  for (double value : {0.0, 10000.0, 2.0, 5.0, 0.0, 0.0}) Put<double>(expected, value);
  // The two contour pens, stored in the same 10-byte form as the element's own.
  PutPen(expected, psSolid, pmCopy, 0x808080, 1);
  PutPen(expected, psSolid, pmCopy, 0x0000FF, 1);
  // Both shading colours come first and then their elevations 0 and 100, so a colour is not stored
  // next to its elevation.
  Put<int32_t>(expected, DefaultShadingColours()[0]);
  Put<int32_t>(expected, DefaultShadingColours()[1]);
  Put<float>(expected, 0);
  Put<float>(expected, 100);
  // The interval count set to 10 above.
  Put<int32_t>(expected, 10);
  Put<uint8_t>(expected, ioElevation);
  Put<int32_t>(expected, 2);  // the value index
  EXPECT_EQ(Written(*element, TFileVersion::Create()), expected);
}

TEST(RenderOptions, ElementVersionGates) {
  // Files up to 1.22 hold four flag bytes, 1.23 five, 1.24 and later six and
  // the transparency; the value index is stored from 1.5.
  struct TCase {
    // Size is the length of the whole record; the other columns are what a reader ends up with. A
    // flag that is not in the file keeps the reader's default, which is on. A file of 1.22 thus
    // leaves both value flags set although the writer had neither, 1.23 stores the one for the
    // fill, and 1.24 stores both. In the same way a missing transparency stays 0 and a missing
    // value index stays -1.
    int Minor;
    size_t Size;
    bool ContourValue, FillValue;
    float Transparency;
    int ValueIndex;
  };
  // The sizes follow from the fields: one more flag takes 137 to 138, and another flag plus a
  // four-byte transparency gives 143. The layout of 1.27 is 8 bytes shorter again, and 1.4 is 5
  // bytes shorter than 1.5, of which the value index makes up four.
  const TCase cases[] = {
      {4, 132, true, true, 0, -1},  {5, 137, true, true, 0, 3},      {22, 137, true, true, 0, 3},
      {23, 138, false, true, 0, 3}, {24, 143, false, false, 0.7f, 3}, {27, 135, false, false, 0.7f, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Minor);
    const TFileVersion version = TFileVersion::Create(1, c.Minor);
    const auto written = TRenderOptions::Create<TRenderOptionsElement>();
    // epElement is the one flag here that the defaults lack, and the default flags are all off.
    // Reading must therefore both set and clear flags to match.
    written->Options = {epElement};
    written->Transparency = 0.7f;
    written->SetValueIndex(3);
    written->ContourData->SetMajorInterval(20);
    const std::vector<uint8_t> bytes = Written(*written, version);
    ASSERT_EQ(bytes.size(), c.Size);
    const auto read = TRenderOptions::Create<TRenderOptionsElement>();
    TMemoryStream stream(bytes);
    read->StreamData(rwRead, version, stream);
    // The reader has to use up the record to the last byte, or whatever follows it in a file would
    // be read from the wrong place.
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_FALSE(read->Options.Contains(epClear));
    EXPECT_TRUE(read->Options.Contains(epElement));
    EXPECT_FALSE(read->Options.Contains(epContour));
    EXPECT_FALSE(read->Options.Contains(epFill));
    EXPECT_EQ(read->Options.Contains(epContourValue), c.ContourValue);
    EXPECT_EQ(read->Options.Contains(epFillValue), c.FillValue);
    EXPECT_EQ(read->Transparency, c.Transparency);
    EXPECT_EQ(read->ValueIndex(), c.ValueIndex);
    // The interval lies behind the fields that vary with the version. Getting 20 back shows that
    // the reader skipped exactly what the writer left out.
    EXPECT_EQ(read->ContourData->MajorInterval(), 20);
  }
}

TEST(RenderOptions, StreamsThatEndEarlyKeepTheDefaults) {
  const auto written = TRenderOptions::Create<TRenderOptionsElement>();
  // Width and options both differ from the defaults, so the result tells which of them came from
  // the stream.
  written->Pen.Width = 9;
  written->Options = {};
  std::vector<uint8_t> bytes = Written(*written, TFileVersion::Create());
  // The cut falls between two fields, after 3 x 10 bytes, and not inside one.
  bytes.resize(30);  // the three pens only
  const auto read = TRenderOptions::Create<TRenderOptionsElement>();
  TMemoryStream stream(bytes);
  read->StreamData(rwRead, TFileVersion::Create(), stream);
  EXPECT_EQ(read->Pen.Width, 9);
  // The writer's set was empty. Finding the default set shows that absent flags are left alone and
  // not taken as cleared.
  EXPECT_EQ(read->Options, (TElementDrawOptions{epClear, epContour, epFill, epContourValue, epFillValue}));
  EXPECT_EQ(read->ValueIndex(), -1);

  const auto node = TRenderOptionsNode::Create(psBox, 9);
  node->FillArea = false;
  std::vector<uint8_t> nodeBytes = Written(*node, TFileVersion::Create());
  // Three pens of 10 bytes, one byte for the shape, four for the size and one for FillArea.
  ASSERT_EQ(nodeBytes.size(), 36u);
  // The size 9 is stored with its lowest byte first, and the final 0 is FillArea switched off.
  EXPECT_EQ(std::vector<uint8_t>(nodeBytes.begin() + 30, nodeBytes.end()),
            (std::vector<uint8_t>{psBox, 9, 0, 0, 0, 0}));
  const auto nodeRead = TRenderOptionsNode::Create(psPoint, 1);
  TMemoryStream full(nodeBytes);
  nodeRead->StreamData(rwRead, TFileVersion::Create(), full);
  EXPECT_EQ(nodeRead->Shape, psBox);
  EXPECT_EQ(nodeRead->Size, 9);
  EXPECT_FALSE(nodeRead->FillArea);
  nodeBytes.resize(30);
  // All three values differ from those in the cut-off part, so a node that kept its own settings
  // can be told from one that read them.
  const auto nodeShort = TRenderOptionsNode::Create(psCircle, 5);
  TMemoryStream shortStream(nodeBytes);
  nodeShort->StreamData(rwRead, TFileVersion::Create(), shortStream);
  EXPECT_EQ(nodeShort->Shape, psCircle);
  EXPECT_EQ(nodeShort->Size, 5);
  EXPECT_TRUE(nodeShort->FillArea);
}

}  // namespace RenderOptionsTest
