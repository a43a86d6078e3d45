// The OpenGL view: mouse events and the statuses actions answer, the cursor,
// the mouse leaving, pixels to world coordinates by the depth drawn, the
// coordinate texts, and the pictures it copies, saves and prints (read back
// from its own framebuffer).
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QPrinter>
#include <QRegularExpression>

#include "core/DataFormat.h"
#include "core/ui/QtPlatform.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/TempDir.h"
#include "tests/views/ViewsTestSupport.h"
#include "views/Cursors.h"
#include "views/ViewImage.h"

namespace {

class ViewTest : public TViewTest {
 protected:
  // Renders pending paints so that counts settle.
  int Renders() {
    QApplication::processEvents();
    return View->RenderCount();
  }

  // Waits out paints still on their way from showing the window (exposes and
  // resizes arrive late on a busy machine) so that a count taken next moves
  // only with what the test does.
  int Quiet() {
    int count = Renders();
    for (int still = 0, rounds = 0; still < 3 && rounds < 100; ++rounds) {
      QTest::qWait(20);
      const int now = Renders();
      still = now == count ? still + 1 : 0;
      count = now;
    }
    return count;
  }
};

// A view whose context is made before its window is shown (the forms make
// their views so) shares its objects with every other view: the shaders and
// buffers it makes outlive it.
TEST_F(ViewTest, ContextMadeBeforeShowingShares) {
  QWidget hidden;
  auto* early = new TViewGL(&hidden, clWhite, nullptr);
  early->OpenGLInit();
  EXPECT_TRUE(QOpenGLContext::areSharing(early->context(), QOpenGLContext::globalShareContext()));
  EXPECT_TRUE(QOpenGLContext::areSharing(early->context(), View->context()));
}

// What each status does after a press, a move and a release.
TEST_F(ViewTest, StatusesDecideWhatFollowsAnEvent) {
  auto action = std::make_shared<TRecordingAction>(TShiftState{ssLeft}, matDataList);
  View->MouseActionAdd(matDataList, action);
  int ups = 0, downs = 0, moves = 0;
  View->OnMouseUp = [&](Qt::MouseButton, TShiftState, int, int) { ++ups; };
  View->OnMouseDown = [&](Qt::MouseButton, TShiftState, int, int) { ++downs; };
  View->OnMouseMove = [&](TShiftState, int, int) { ++moves; };

  int before = Quiet();
  action->Move = masWorking;
  View->MouseMove({ssLeft}, 20, 30);
  EXPECT_EQ(Renders(), before) << "masWorking on a move repaints nothing";
  ASSERT_EQ(action->Events.size(), 1u);
  EXPECT_EQ(action->Events[0].Location.X, 20);
  EXPECT_EQ(action->Events[0].Size.X, Width);
  EXPECT_EQ(action->Events[0].Size.Y, Height);
  EXPECT_EQ(moves, 1) << "the window's own move handling runs in any case";

  action->Move = masWorkingRender;
  before = Renders();
  View->MouseMove({ssLeft}, 21, 30);
  EXPECT_GT(Renders(), before);

  View->MouseDown(Qt::LeftButton, {ssLeft}, 20, 30);
  View->MouseUp(Qt::LeftButton, {}, 20, 30);
  EXPECT_EQ(downs, 0) << "the window's own press handling only without an action";
  EXPECT_EQ(ups, 1) << "one release, one call of the window's own handler";

  // A press that completes the action: it goes, the view draws at once.
  action->Down = masComplete;
  before = View->RenderCount();
  View->MouseDown(Qt::LeftButton, {ssLeft}, 25, 30);
  EXPECT_GT(View->RenderCount(), before) << "drawn at once";
  EXPECT_EQ(Host->ActionsDataList.Count(), 0);
  EXPECT_EQ(View->MouseAction(), nullptr);
  EXPECT_EQ(View->CurrentCursor(), crCrossHair);
  View->MouseUp(Qt::LeftButton, {}, 25, 30);
  EXPECT_EQ(ups, 2);
  View->MouseDown(Qt::LeftButton, {ssLeft}, 25, 30);
  EXPECT_EQ(downs, 1) << "no action left: the window's own press handling";
}

// The real window events reach the same handlers with the buttons held.
TEST_F(ViewTest, WindowMouseEventsReachTheAction) {
  auto action = std::make_shared<TRecordingAction>(TShiftState{ssLeft}, matDataList);
  View->MouseActionAdd(matDataList, action);
  QTest::mousePress(View, Qt::LeftButton, Qt::ControlModifier, QPoint(40, 50));
  QTest::mouseRelease(View, Qt::LeftButton, Qt::ControlModifier, QPoint(40, 50));
  ASSERT_GE(action->Events.size(), 2u);
  EXPECT_EQ(action->Events[0].Action, maMouseDown);
  EXPECT_TRUE(action->Events[0].Shift.Contains(ssLeft));
  EXPECT_TRUE(action->Events[0].Shift.Contains(ssCtrl));
  EXPECT_EQ(action->Events[0].Location.X, 40);
  EXPECT_EQ(action->Events[0].Location.Y, 50);
  EXPECT_EQ(action->Events.back().Action, maMouseUp);
}

TEST_F(ViewTest, CursorAndLeavingTheView) {
  EXPECT_EQ(View->CurrentCursor(), crCrossHair);
  View->SetWorking(true);
  EXPECT_EQ(View->CurrentCursor(), crHourGlass) << "working, no action: the working cursor";
  auto tool = std::make_shared<TRecordingAction>(TShiftState{ssLeft}, matDataList);
  View->MouseActionAdd(matDataList, tool);
  EXPECT_EQ(View->CurrentCursor(), crZoomIn) << "with an action its cursor wins";
  View->SetWorking(false);
  Host->MouseActionsCancel({matDataList});
  View->SetMouseActionRD({ssLeft});

  // A standing action of the system stack is dropped when the mouse leaves.
  auto selection = std::make_shared<TRecordingAction>(TShiftState{ssLeft}, matSystem);
  selection->SetCursor(crCrossHair);
  View->MouseActionAdd(matSystem, selection);
  EXPECT_EQ(View->MouseAction(), selection);
  int left = 0;
  View->OnMouseLeave = [&] { ++left; };
  View->DoMouseLeave();
  EXPECT_EQ(left, 1);
  EXPECT_EQ(View->MouseAction(), nullptr);
  EXPECT_EQ(View->CurrentCursor(), crCrossHair);
  EXPECT_EQ(Host->ActionsSystem.Count(), 1) << "it stays on its stack";
  QTest::keyClick(View, Qt::Key_Shift);
  EXPECT_EQ(View->MouseAction(), selection) << "a key chooses it again";
}

// Pixels map to world points through the depth drawn there. Rows count from
// the top in the window and from the bottom in GL: the top row is read, and
// the row where the drawing ends is read exactly.
TEST_F(ViewTest, DepthAndWorldCoordinatesOfPixels) {
  // The upper half of the world box: y from 50 to 100.
  AddRectangle(0, 50, 100, 100);
  Draw();
  const float inside = View->ScreenZ(10, 0);
  EXPECT_LT(inside, 1.0f) << "the top row is read (not the row above the window)";
  EXPECT_EQ(View->ScreenZ(10, Height - 1), 1.0f) << "nothing drawn at the bottom: the far plane";
  EXPECT_LT(View->ScreenZ(10, Height / 2 - 1), 1.0f) << "the last row drawn";
  EXPECT_EQ(View->ScreenZ(10, Height / 2), 1.0f) << "the first row not drawn";
  EXPECT_EQ(View->ScreenZ(-1, 10), 1.0f) << "outside the window";
  EXPECT_EQ(View->ScreenZ(10, Height), 1.0f);

  // Without axes the world box fills the window: x = 100 X / W,
  // y = 100 (H - Y) / H.
  struct TCase {
    int X, Y;
    double WorldX, WorldY;
  };
  for (const TCase& c : {TCase{0, 0, 0, 100}, TCase{100, 50, 50, 50}, TCase{200, 100, 100, 0}, TCase{50, 75, 25, 25}}) {
    SCOPED_TRACE(::testing::Message() << c.X << ", " << c.Y);
    const TCoOrd world = View->WorldCoOrd(c.X, c.Y);
    EXPECT_NEAR(world.x, c.WorldX, 1e-3);
    EXPECT_NEAR(world.y, c.WorldY, 1e-3);
    const TPoint back = View->ScreenLocation({static_cast<float>(c.WorldX), static_cast<float>(c.WorldY), 0});
    EXPECT_EQ(back.X, c.X);
    EXPECT_EQ(back.Y, c.Y);
  }
}

TEST_F(ViewTest, CoordinateTexts) {
  View->FormatDouble->SetDecimals(2);
  EXPECT_EQ(View->WorldCoOrdStrings(50, 50, {1234.5678, 2, NAN}), (QStringList{QStringLiteral("1,234.57"), QStringLiteral("2.00")}))
      << "a 2D graph has two axes";
  const std::vector<TValueType> threeD{vtFloat, vtDateTime, vtFloat};
  EXPECT_EQ(View->GetAxisString(0, threeD, NAN), QString());
  EXPECT_EQ(View->GetAxisString(1, threeD, 45000), QStringLiteral("2023/03/15")) << "a date axis";
  EXPECT_EQ(View->GetAxisString(5, threeD, 1.5), QStringLiteral("1.50")) << "past the axis list: a number";
}

TEST_F(ViewTest, CopiedPictureIsTheDrawingItself) {
  AddRectangle(25, 25, 75, 75, 0x00FF00);  // green (the colour value is BGR)
  Draw();
  const QImage picture = View->CopyToBitmap();
  ASSERT_EQ(picture.size(), QSize(Width, Height));
  EXPECT_EQ(picture.pixelColor(Width / 2, Height / 2), QColor(0, 255, 0));
  EXPECT_EQ(picture.pixelColor(2, 2), QColor(255, 255, 255)) << "the background, opaque";
  View->CopyToClipboard();
  EXPECT_EQ(Scripted().ClipboardImage(), picture);
}

// The file kind follows the extension in any letter case; other tools read
// what was written.
TEST_F(ViewTest, SavedImagesOpenInOtherTools) {
  const QString python = PythonWith("PIL");
  if (python.isEmpty()) GTEST_SKIP() << "python3-pil is not installed; scripts/install-deps.sh --test installs it";
  AddRectangle(0, 0, 50, 100, clBlue);
  Draw();
  TTempDir dir;
  struct TCase {
    const char* Name;
    const char* Format;
    bool Exact;
  };
  for (const TCase& c : {TCase{"view.png", "PNG", true}, TCase{"view.PNG", "PNG", true}, TCase{"view.bmp", "BMP", true},
                         TCase{"view.jpg", "JPEG", false}, TCase{"view.jpeg", "JPEG", false}, TCase{"view.ico", "ICO", true}}) {
    SCOPED_TRACE(c.Name);
    const QString file = dir.File(QString::fromLatin1(c.Name));
    ASSERT_TRUE(View->SaveImageToFile(file));
    // The format, the size and the colour of a pixel in the left (blue) half.
    const TProgramResult result = RunProgram(
        python, {QStringLiteral("-c"),
                 QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                                "print(im.format, im.size[0], im.size[1], *im.convert('RGBA').getpixel((10, 10)))"),
                 file});
    ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
    const QStringList fields = result.Output.simplified().split(QLatin1Char(' '));
    ASSERT_EQ(fields.size(), 7);
    EXPECT_EQ(fields[0], QLatin1String(c.Format));
    EXPECT_EQ(fields[1].toInt(), Width);
    EXPECT_EQ(fields[2].toInt(), Height);
    const int red = fields[3].toInt(), green = fields[4].toInt(), blue = fields[5].toInt();
    EXPECT_NEAR(red, 0, c.Exact ? 0 : 8);
    EXPECT_NEAR(green, 0, c.Exact ? 0 : 8);
    EXPECT_NEAR(blue, 255, c.Exact ? 0 : 8);
    if (QLatin1String(c.Format) != QLatin1String("ICO")) {
      EXPECT_EQ(fields[6].toInt(), 255);
    }
  }
  // The icon: the colour of the bottom-left pixel is transparent.
  const TProgramResult icon = RunProgram(
      python, {QStringLiteral("-c"),
               QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGBA')\n"
                              "print(im.getpixel((im.size[0] - 2, 2))[3], im.getpixel((2, im.size[1] - 2))[3])"),
               dir.File(QStringLiteral("view.ico"))});
  EXPECT_EQ(icon.Output.simplified(), QStringLiteral("255 0")) << "white stays, blue (the bottom left) goes";

  Scripted().Answer(mrOk);
  EXPECT_FALSE(View->SaveImageToFile(dir.File(QStringLiteral("view.gif"))));
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("The requested file type is not supported"));
  EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral("view.gif"))));
}

TEST_F(ViewTest, SaveAsksForANameProposingTheTime) {
  Draw();
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("chosen.png"));
  Scripted().AnswerSave(file);
  View->SaveToFile();
  EXPECT_TRUE(QFileInfo::exists(file));
  Scripted().AnswerSave(QString());
  View->SaveToFile();  // cancelled: nothing written, nothing asked
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d\\.\\d\\d\\.\\d\\d$"))
                  .match(TView::ProposedImageName())
                  .hasMatch());
}

// A metafile is read by libwmf: one picture of the view's size holding the
// bitmap.
TEST_F(ViewTest, MetafileReadsInLibwmf) {
  SKIP_WITHOUT_PROGRAM("wmf2svg");
  AddRectangle(0, 0, 50, 100, clBlue);
  Draw();
  TTempDir dir;
  const QString wmf = dir.File(QStringLiteral("view.WMF"));
  ASSERT_TRUE(View->SaveImageToFile(wmf));
  const QString svg = dir.File(QStringLiteral("view.svg"));
  const TProgramResult result = RunProgram(QStringLiteral("wmf2svg"), {QStringLiteral("-o"), svg, wmf});
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QString text = QString::fromUtf8(ReadFileBytes(svg));
  EXPECT_TRUE(text.contains(QStringLiteral("<image"))) << text.left(600).toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("width=\"200\""))) << text.left(600).toStdString();
}

// Stored layouts of the two metafiles for a picture of 2 x 1 pixels: a red
// pixel, then a blue one.
TEST(ViewImage, MetafileLayouts) {
  QImage image(2, 1, QImage::Format_RGB32);
  image.setPixel(0, 0, qRgb(255, 0, 0));
  image.setPixel(1, 0, qRgb(0, 0, 255));
  // The bitmap: its header (40 bytes: size, width 2, height 1, 1 plane, 24
  // bits, no compression, 8 bytes of bits, 3780 pixels per metre both ways,
  // no palette), then one row: blue-green-red of each pixel, padded to 8.
  const QByteArray dib = QByteArray::fromHex(
      "28000000" "02000000" "01000000" "0100" "1800" "00000000" "08000000" "c40e0000" "c40e0000" "00000000" "00000000"
      "0000ff" "ff0000" "0000");
  // Placeable header: key, handle, box (0, 0, 2, 1), 96 per inch, reserved,
  // checksum of the ten words before it.
  const QByteArray placeable = QByteArray::fromHex("d7cdc69a" "0000" "0000" "0000" "0200" "0100" "6000" "00000000" "7257");
  // Metafile header: in memory, 9 words, version 3.0, 60 words in all, no
  // objects, the largest record 38 words, no members.
  const QByteArray header = QByteArray::fromHex("0100" "0900" "0003" "3c000000" "0000" "26000000" "0000");
  // Records: window origin (0, 0), window extent (1, 2), the bitmap
  // stretched onto (0, 0, 2, 1) by copying, the end.
  QByteArray records = QByteArray::fromHex("05000000" "0b02" "0000" "0000" "05000000" "0c02" "0100" "0200");
  records += QByteArray::fromHex("26000000" "430f" "2000cc00" "0000" "0100" "0200" "0000" "0000" "0100" "0200" "0000" "0000");
  records += dib;
  records += QByteArray::fromHex("03000000" "0000");
  EXPECT_EQ(WindowsMetafileBytes(image).toHex(), (placeable + header + records).toHex());

  const QByteArray emf = EnhancedMetafileBytes(image);
  // Header record: type 1, 108 bytes, bounds (0, 0, 1, 0), frame in
  // hundredths of a millimetre (0, 0, 52, 25), " EMF", version 1.0, the file
  // size, 3 records, 1 handle, no description or palette, the reference
  // device 2 x 1 pixels and 1 x 0 mm, no pixel format, not OpenGL, 530 x 260
  // micrometres.
  const QByteArray emfHeader = QByteArray::fromHex(
      "01000000" "6c000000" "00000000" "00000000" "01000000" "00000000" "00000000" "00000000" "34000000" "19000000"
      "20454d46" "00000100" "00010000" "03000000" "0100" "0000" "00000000" "00000000" "00000000" "02000000" "01000000"
      "01000000" "00000000" "00000000" "00000000" "00000000" "12020000" "04010000");
  // StretchDIBits: type 81, 128 bytes, bounds, destination (0, 0), source
  // (0, 0, 2, 1), the bitmap header at 80 (40 bytes), its bits at 120 (8
  // bytes), RGB colours, copy, destination size 2 x 1.
  const QByteArray stretch = QByteArray::fromHex(
      "51000000" "80000000" "00000000" "00000000" "01000000" "00000000" "00000000" "00000000" "00000000" "00000000"
      "02000000" "01000000" "50000000" "28000000" "78000000" "08000000" "00000000" "2000cc00" "02000000" "01000000");
  const QByteArray end = QByteArray::fromHex("0e000000" "14000000" "00000000" "10000000" "14000000");
  EXPECT_EQ(emf.toHex(), (emfHeader + stretch + dib + end).toHex());
}

// Printing fits the picture inside margins of a thirtieth of the page width,
// keeping its shape.
TEST_F(ViewTest, PrintFitsThePictureInsideTheMargins) {
  Draw();
  struct TCase {
    int W, H, PageHeight;
    int ExpectWidth, ExpectHeight;
  };
  // Page 2000 wide: margin 67, room 1866 wide.
  for (const TCase& c : {TCase{200, 100, 3000, 1866, 933},  // wide view: the width limits
                         TCase{100, 200, 3000, 1433, 2866},  // tall view on a portrait page: the height limits
                         // The shape whose height fits within 2 margins of
                         // the room: the picture must still fit the page.
                         TCase{200, 100, 1000, 1732, 866}}) {
    SCOPED_TRACE(::testing::Message() << c.W << " x " << c.H << " on page height " << c.PageHeight);
    View->setFixedSize(c.W, c.H);
    QApplication::processEvents();
    Scripted().Reset();
    Scripted().SetPrinterPageHeight(c.PageHeight);
    Scripted().Answer(mrOk);
    View->Print();
    const std::vector<TPrintJob> jobs = Scripted().PrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].Title, QStringLiteral("Vesk TD Image"));
    EXPECT_TRUE(jobs[0].Ended);
    ASSERT_EQ(jobs[0].Images.size(), 1u);
    const TPrintedImage& image = jobs[0].Images[0];
    EXPECT_EQ(image.X, 67);
    EXPECT_EQ(image.Y, 67);
    EXPECT_EQ(image.Width, c.ExpectWidth);
    EXPECT_EQ(image.Height, c.ExpectHeight);
    EXPECT_LE(image.Y + image.Height, c.PageHeight - 67);
    EXPECT_EQ(image.Image.size(), QSize(c.W, c.H));
  }
  Scripted().Reset();
  Scripted().Answer(mrCancel);
  View->Print();
  EXPECT_TRUE(Scripted().PrintJobs().empty()) << "a cancelled dialog prints nothing";
}

// Printed to PDF: poppler draws the page, and the picture is where the
// margins put it.
TEST_F(ViewTest, PrintToPdf) {
  SKIP_WITHOUT_PROGRAM("pdftoppm");
  const QString python = PythonWith("PIL");
  if (python.isEmpty()) GTEST_SKIP() << "python3-pil is not installed";
  AddRectangle(0, 0, 100, 100, clRed);
  Draw();
  TTempDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.File(QStringLiteral("view.pdf")));
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(QPageLayout::Portrait);
  printer.setFullPage(true);
  Scripted().SetPrinterFactory([&] { return QtPrinterJob(printer); });
  Scripted().Answer(mrOk);
  View->Print();
  ASSERT_TRUE(QFileInfo::exists(dir.File(QStringLiteral("view.pdf"))));
  const TProgramResult render = RunProgram(QStringLiteral("pdftoppm"),
                                           {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                            QStringLiteral("-singlefile"), dir.File(QStringLiteral("view.pdf")),
                                            dir.File(QStringLiteral("page"))});
  ASSERT_EQ(render.ExitCode, 0) << render.Errors.toStdString();
  // The red box: its left edge a thirtieth of the page width in, twice as
  // wide as high.
  const TProgramResult box = RunProgram(
      python, {QStringLiteral("-c"),
               QStringLiteral("import sys\nfrom PIL import Image, ImageChops\nim = Image.open(sys.argv[1]).convert('RGB')\n"
                              "r, g, b = im.split()\nmask = ImageChops.subtract(r, g).point(lambda v: 255 if v > 128 else 0)\n"
                              "print(im.size[0], im.size[1], *mask.getbbox())"),
               dir.File(QStringLiteral("page.png"))});
  ASSERT_EQ(box.ExitCode, 0) << box.Errors.toStdString();
  const QStringList f = box.Output.simplified().split(QLatin1Char(' '));
  ASSERT_EQ(f.size(), 6);
  const double pageWidth = f[0].toDouble();
  const double left = f[2].toDouble(), top = f[3].toDouble(), right = f[4].toDouble(), bottom = f[5].toDouble();
  EXPECT_NEAR(left, pageWidth / 30, 2);
  EXPECT_NEAR(top, pageWidth / 30, 2);
  EXPECT_NEAR(right, pageWidth - pageWidth / 30, 2);
  EXPECT_NEAR((right - left) / (bottom - top), 2.0, 0.02);
}

}  // namespace
