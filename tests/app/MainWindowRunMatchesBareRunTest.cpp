// A run started from the window's Run button, its views refreshed while it
// goes, writes the same result file, byte for byte, as the same project run
// without a window.
#include <QDir>
#include <QEvent>
#include <QFile>

#include "core/FileVerify.h"
#include "deposition/geometry/RunData.h"
#include "deposition/run/DepositionRunAutomatic.h"
#include "deposition/run/FileDataVeskTD.h"
#include "deposition/run/TargetTonnage.h"
#include "surface/ListElementSurface.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/app/RunsInOneGo.h"
#include "tests/support/UserDriver.h"

using namespace MainWindowRun;

namespace {

// Counts the paint events of the object it filters once Counting is set.
class TPaintCounter : public QObject {
 public:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Counting && Event->type() == QEvent::Paint) ++Paints;
    return QObject::eventFilter(Watched, Event);
  }
  bool Counting = false;
  int Paints = 0;
};

class MainWindowRunMatchesBareRun : public MainWindowRunTest {
 protected:
  // The project as stored, run in a document of its own, in the steps the
  // window takes, with no window: the run's result file, in a folder of its
  // own under the same name.
  QString BareRun() {
    const QString folder = Dir.File(QStringLiteral("bare"));
    EXPECT_TRUE(QDir().mkpath(folder));
    const QString resultFile = QDir(folder).filePath(QStringLiteral("basin.res"));
    TModelDataVeskTD* shown = GlobalModelData;
    auto doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
    GlobalModelData = doc.get();
    doc->ClearModelData();
    auto file = TFileResult::Create<TFileResultVeskTD>(doc.get());
    EXPECT_TRUE(OpenProject(Project(), *doc, *file, Form->ProjectBodyParts(), nullptr));
    EXPECT_EQ(doc->RunData()->RunMode(), drmAutomatic);
    doc->InitialiseRunVectors();
    doc->ListTonnage->InitialiseRun();
    TFileVerify verify(CurrentFileVersion());
    file->SetFileName(resultFile);
    file->SetSaveOption(fsoCreate);
    {
      TDepositionRunAutomatic run(&verify, nullptr, file.get(), doc.get());
      run.Initialise();
      file->Index = doc->DepositionSurface()->DepositionResults->Count();
      doc->InitialiseRunValueArray();
      file->CreateResultFile(verify, Form->ProjectBodyParts(), nullptr);
      // The run hands its raises over on the UI thread: this thread serves it.
      EXPECT_FALSE(RunsInOneGo::RunServingTheWindow([&] { run.Run(); })) << "the bare run failed";
    }
    EXPECT_EQ(doc->DepositionSurface()->DepositionResults->Count(), TDBasinProject::FullRunRaises);
    file.reset();
    doc.reset();
    GlobalModelData = shown;
    return resultFile;
  }

  static QByteArray Bytes(const QString& FileName) {
    QFile file(FileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << FileName.toStdString();
    return file.readAll();
  }
};

}  // namespace

TEST_F(MainWindowRunMatchesBareRun, ResultFileIsTheBareRunsByteForByte) {
  SetMode(drmAutomatic);
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Save")}));
  ASSERT_TRUE(Form->OpenProjectFile(Project()));
  Form->NameProjectFile(Project());
  Form->SetDataChanged(false);

  const QByteArray bare = Bytes(BareRun());
  ASSERT_FALSE(bare.isEmpty());
  // Reading the project for the bare run passed its view block through the
  // window: nothing a user changed.
  Form->SetDataChanged(false);

  // The view's paints while the run goes.
  TListElementSurface& elements = *Form->SurfaceModel()->Elements();
  TPaintCounter paints;
  Form->GLView->installEventFilter(&paints);
  // The view while the run goes, once raised triangles have reached the
  // elevation buffers through the run's changes (the run shows its own
  // value set).
  int raisedDrawn = 0;
  PressRunAndWait(
      *Form, [this] { ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Run"))); },
      [&] {
        paints.Counting = Form->Running();
        const TGLBOSurface* raised = elements.GetBuffer(-1);
        if (raisedDrawn == 0 && Form->Running() && elements.GLChanges() && raised && raised->EBOCount > 0) {
          raisedDrawn = raised->EBOCount / 3;
          SaveScreenshot(*Form, QStringLiteral("run-matches-bare-run-during"));
        }
      });
  Form->GLView->removeEventFilter(&paints);
  ASSERT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
  EXPECT_GT(paints.Paints, 0) << "the view was never painted during the run";
  EXPECT_GT(raisedDrawn, 0) << "no raised triangle was drawn while the run went";
  EXPECT_EQ(elements.GLChanges(), nullptr) << "the run's end sends the surface whole";

  const QByteArray window = Bytes(ResultFile());
  ASSERT_EQ(window.size(), bare.size());
  qsizetype differs = 0;
  while (differs < window.size() && window[differs] == bare[differs]) ++differs;
  EXPECT_EQ(differs, window.size()) << "the files differ first at byte " << differs;
  SaveScreenshot(*Form, QStringLiteral("run-matches-bare-run"));
}
