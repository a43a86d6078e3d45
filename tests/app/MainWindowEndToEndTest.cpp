// The main window as a user drives it: the program started with a project
// (a surveyed terrain in it), the terrain drawn; saved through File | Save
// As in an earlier file version, reopened through File | Open with the
// terrain intact; closed over a change with the save question.
#include <QFile>
#include <QTimer>

#include "surface/ArraySurface.h"
#include "surface/ListElementSurface.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/UserDriver.h"
#include "views/DlgDataFileVersion.h"
#include "views/View.h"

namespace {

// Five points and four faces of a square with a raised centre, as LandXML.
const char* LandXMLTin = R"(<?xml version="1.0" encoding="UTF-8"?>
<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2" version="1.2">
  <Units><Metric linearUnit="meter" areaUnit="squareMeter" volumeUnit="cubicMeter"/></Units>
  <Surfaces>
    <Surface name="Ground">
      <Definition surfType="TIN">
        <Pnts>
          <P id="1">1000.0 2000.0 10.0</P>
          <P id="2">1000.0 2100.0 11.0</P>
          <P id="3">1100.0 2100.0 12.0</P>
          <P id="4">1100.0 2000.0 13.0</P>
          <P id="5">1050.0 2050.0 30.0</P>
        </Pnts>
        <Faces><F>1 2 5</F><F>2 3 5</F><F>3 4 5</F><F>4 1 5</F></Faces>
      </Definition>
    </Surface>
  </Surfaces>
</LandXML>
)";

class MainWindowEndToEnd : public MainWindowFixture {
 protected:
  // Pixels of the view that differ from its background.
  int DrawnPixels() {
    Form->GLView->Render();
    QApplication::processEvents();
    const QImage image = Form->GLView->CopyToBitmap();
    const QColor background = image.pixelColor(2, image.height() - 2);
    int drawn = 0;
    for (int y = 0; y < image.height(); y += 4)
      for (int x = 0; x < image.width(); x += 4)
        if (image.pixelColor(x, y) != background) ++drawn;
    return drawn;
  }
  // Surfaces with their triangle counts.
  std::vector<int> Triangles() const {
    std::vector<int> counts;
    for (int i = 0; i < Form->Surfaces->Count(); ++i)
      counts.push_back(Form->Surfaces->GetSurface(i)->GetElements()->Count());
    return counts;
  }
};

TEST_F(MainWindowEndToEnd, StartWithProjectSavePreviousVersionReopen) {
  // A project with a terrain, as an earlier session left it.
  const QString project = Dir.File(QStringLiteral("site.vsk"));
  {
    Open();
    QFile xml(Dir.File(QStringLiteral("ground.xml")));
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write(LandXMLTin);
    xml.close();
    ASSERT_TRUE(Form->XMLImport(xml.fileName()));
    Form->WaitForSurfaceTasks();
    ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), project));
    Form.reset();
  }

  // vesk-td site.vsk
  Form = CreateMainWindow([&] { return TFrmData::Create<TFrmVeskTD>(project); });
  ASSERT_NE(Form, nullptr);
  Form->resize(1100, 760);
  Form->show();
  ASSERT_TRUE(User::WaitExposed(Form.get()));
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD - site.vsk"));
  const std::vector<int> triangles = Triangles();
  ASSERT_EQ(triangles, (std::vector<int>{4}));
  Form->Surfaces->SetActiveIndex(0);
  Form->RDDTM->ZoomExtents();
  EXPECT_GT(DrawnPixels(), 100);
  SaveWindowScreenshot(*Form, QStringLiteral("started-with-project"));

  // File | Save As, "Vesk TD Data File (Previous Version)", version 1.18.
  const QString previous = Dir.File(QStringLiteral("site-1.18.vsk"));
  Scripted().AnswerSave(previous, 2);
  bool asked = false;
  QTimer::singleShot(0, [&asked] {
    auto* dialog = dynamic_cast<TDlgDataFileVersion*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    asked = true;
    dialog->rbUserDefined->click();
    dialog->cbxMajorVersion->setCurrentText(QStringLiteral("1"));
    dialog->cbxMinorVersion->setCurrentText(QStringLiteral("18"));
    dialog->btnOk->click();
  });
  Form->actFileSaveAs->trigger();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(ReadFileBytes(previous).mid(4, 17) == QByteArray("Vesk Version 1.18"));
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD - site-1.18.vsk"));

  // A change, then File | Open of the earlier version: "Don't Save".
  Form->StringArray->AddNew(-1);
  Form->SetDataChanged(true);
  Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerDontSave)});
  Scripted().AnswerOpen({previous});
  Form->actFileOpen->trigger();
  EXPECT_EQ(Form->FileVerify()->Version.ToString(), QStringLiteral("1.18"));
  EXPECT_EQ(Triangles(), triangles);
  EXPECT_EQ(Form->StringArray->Count(), 1);
  EXPECT_FALSE(Form->GetDataChanged());
  Form->Surfaces->SetActiveIndex(0);
  Form->RDDTM->ZoomExtents();
  EXPECT_GT(DrawnPixels(), 100);
  SaveWindowScreenshot(*Form, QStringLiteral("reopened-previous-version"));

  // Closing over a change: "Save File", then "Overwrite" of the open file,
  // writes it and closes.
  Form->SetDataChanged(true);
  Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerSave)});
  Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerSave), true});
  EXPECT_TRUE(Form->close());
  EXPECT_TRUE(ReadFileBytes(previous).mid(4, 17) == QByteArray("Vesk Version 1.27"));
}

}  // namespace
