// The embankment wizard, driven as a user would: a straight wall between two
// crest strings over flat ground built through its pages, its volume against
// the closed form L (w h + h^2 (1/s_u + 1/s_d) / 2) (s rise over run), the
// convex hull of its nodes by scipy and the wizard's own volume report; the
// surface built by the worker and given to the document on the UI thread.
// Then the pages' checks and choices, a cancelled generation, and the
// volume runs: the cancel question while one runs, and an incremental run
// that outlives the wizard and its embankment.
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QThread>
#include <QTreeWidget>
#include <cmath>
#include <limits>

#include "core/CancelOp.h"
#include "core/ui/NumberBox.h"
#include "core/ui/VirtualStringGrid.h"
#include "deposition/inputs/Embankment.h"
#include "forms/surface/DlgWizardEmbankment.h"
#include "forms/surface/FrmCutFill.h"
#include "forms/surface/ui/DataVolElev.h"
#include "forms/surface/ui/DlgDataVolElev.h"
#include "forms/surface/ui/DlgVolume.h"
#include "surface/FillData.h"
#include "surface/LineInterpolate.h"
#include "tests/forms/surface/SurfaceCommandFixture.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserDriver.h"
#include "waterplanes/VolElevCurve.h"

namespace SurfaceEmbankmentTest {

using namespace SurfaceCommandTest;

// Records where and when the embankment's surface is made.
class TWizardForm : public TFrmCommandSurface {
 public:
  ISurfacePtr CreateSurface() override {
    MadeOnUIThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    SurfacesWhenMade = Surfaces->Count();
    return TFrmCommandSurface::CreateSurface();
  }
  std::atomic<bool> MadeOnUIThread{true};
  std::atomic<int> SurfacesWhenMade{-1};
};

// The wall: crests 100 m long at 10 m, 10 m apart, over ground at 0; the
// upstream face 1:2 (0.5), the downstream face 1:2.5 (0.4).
constexpr double Length = 100, Width = 10, Height = 10, SlopeUp = 0.5, SlopeDown = 0.4;
constexpr double WallVolume = Length * (Width * Height + Height * Height * (1 / SlopeUp + 1 / SlopeDown) / 2);

double FillVolume(ISurface& Wall, ISurface& Base) {
  TFillData fill;
  const std::vector<double> limits = Wall.ElevationLimits();
  Wall.TINVolume(&fill, limits, &Base, nullptr);
  return fill.Fill.Volume;
}

class EmbankmentWizardTest : public SurfaceCommandFixture {
 protected:
  void SetUp() override {
    Scripted().Reset();
    Scripted().SetServingUIThread(true);
    Wizard = TFrmData::Create<TWizardForm>();
    Form.reset(Wizard);
    Form->resize(900, 650);
    Form->show();
    ASSERT_TRUE(User::WaitExposed(Form.get()));
    Form->SetActiveModule(TFrmSurface::ModuleTerrain);
    Ground = Load(Lattice(200, 200, 20, [](double, double) { return 0.0; }), true);
    Upstream = AddString({{50, 100, Height}, {150, 100, Height}});
    Downstream = AddString({{50, 90, Height}, {150, 90, Height}});
    Fit();
  }
  // As the user types: a box emptied with Backspace.
  static void TypeInto(TNumberBox* Box, const QString& Text) {
    Box->selectAll();
    QTest::keyClick(Box, Qt::Key_Backspace);
    QTest::keyClicks(Box, Text);
  }
  // The user is done with the box (Tab, a click elsewhere). Enter would
  // also press the wizard's default button.
  static void Leave(TNumberBox* Box) { Q_EMIT Box->editingFinished(); }
  // Steps run one after the other while the wizard waits; a step answering
  // False is tried again 20 ms later.
  static void Script(std::vector<std::function<bool()>> Steps) {
    auto* timer = new QTimer;
    auto steps = std::make_shared<std::vector<std::function<bool()>>>(std::move(Steps));
    auto next = std::make_shared<size_t>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, steps, next] {
      if (*next < steps->size() && (*steps)[*next]()) ++*next;
      if (*next == steps->size()) {
        timer->stop();
        timer->deleteLater();
      }
    });
    timer->start(20);
  }
  void Shot(QWidget& Window, const QString& Name) {
    const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    QDir().mkpath(folder);
    Window.screen()->grabWindow(Window.winId()).save(QDir(folder).filePath(Name + QStringLiteral(".png")));
  }
  // A wizard over a new embankment, with both crests chosen.
  std::unique_ptr<TDlgWizardEmbankment> MakeWizard(std::shared_ptr<TEmbankment>& Embankment) {
    Embankment = std::make_shared<TEmbankment>([this] { return Form->CreateSurface(); });
    auto wizard = std::make_unique<TDlgWizardEmbankment>(Form.get(), Embankment, Form->Surfaces, Form->StringArray);
    wizard->show();
    return wizard;
  }
  void ChooseBothCrests(TDlgWizardEmbankment& W) {
    W.rbDefineBothCrests->setChecked(true);
    W.btnNextClick();
    W.cbxUpstreamString->setCurrentIndex(0);
    W.cbxCrestStringChange(true);
    W.cbxDownstreamString->setCurrentIndex(1);
    W.cbxCrestStringChange(false);
    TypeInto(W.edtUpstreamSlope, QStringLiteral("0.5"));
    TypeInto(W.edtDownstreamSlope, QStringLiteral("0.4"));
  }

  TWizardForm* Wizard = nullptr;  // Form, with what it recorded
  ISurfacePtr Ground;
  TDTMString* Upstream = nullptr;
  TDTMString* Downstream = nullptr;
  TTempDir Temp;
};

TEST_F(EmbankmentWizardTest, StraightWallThroughTheWizardHoldsItsClosedFormVolume) {
  TDlgWizardEmbankment* w = nullptr;
  QString reported;
  bool refusedClose = false;
  Form->OnEmbankmentWizardShown = [&](TDlgWizardEmbankment& Wizard) { w = &Wizard; };
  Script({
      [&] {
        if (!w || !w->isVisible()) return false;
        w->rbDefineBothCrests->click();
        Shot(*w, QStringLiteral("embankment-wizard-base"));
        w->btnNext->click();
        return true;
      },
      [&] {
        EXPECT_EQ(w->ActivePage(), TDlgWizardEmbankment::pgCrest);
        w->cbxUpstreamString->setCurrentIndex(0);
        w->cbxCrestStringChange(true);
        w->cbxDownstreamString->setCurrentIndex(1);
        w->cbxCrestStringChange(false);
        TypeInto(w->edtUpstreamSlope, QStringLiteral("0.5"));
        TypeInto(w->edtDownstreamSlope, QStringLiteral("0.4"));
        Shot(*w, QStringLiteral("embankment-wizard-crests"));
        w->btnNext->click();
        // The task runs: the wizard shows it, refuses to close and keeps
        // its buttons off.
        EXPECT_EQ(w->Status(), TDlgWizardEmbankment::stGeneratingEmbankment);
        EXPECT_TRUE(w->ActivityIndicator->isVisible());
        EXPECT_FALSE(w->btnNext->isEnabled());
        Scripted().Answer(mrOk);
        w->close();
        refusedClose = w->isVisible() && !Scripted().Asked().empty() &&
                       Scripted().Asked().back().Text == QStringLiteral("Please wait for the embankment to be generated.");
        return true;
      },
      [&] {
        if (w->Status() != TDlgWizardEmbankment::stNone) return false;
        EXPECT_TRUE(w->EmbankmentModel());
        EXPECT_EQ(w->ActivePage(), TDlgWizardEmbankment::pgGenerate);
        EXPECT_EQ(w->btnNext->text(), QStringLiteral("Finish"));
        Shot(*w, QStringLiteral("embankment-wizard-generated"));
        w->ExecuteDialog = [](QDialog& Dialog) {
          auto& volume = dynamic_cast<TDlgVolElevData&>(Dialog);
          volume.rbFinalVol->setChecked(true);
          volume.btnOk->click();
          return volume.result();
        };
        CloseModalWhenShown([&](QDialog* Dialog) {
          if (auto* volume = dynamic_cast<TDlgVolume*>(Dialog)) reported = volume->lblFillVolumeValue->text();
          Dialog->accept();
        });
        w->btnModelVolume->click();
        return true;
      },
      [&] {
        if (reported.isEmpty() || w->Status() != TDlgWizardEmbankment::stNone) return false;
        w->btnNext->click();  // Finish
        return true;
      },
  });
  Form->Action("actEmbankmentWizard")->trigger();
  Form->WaitForSurfaceTasks();
  Form->OnEmbankmentWizardShown = nullptr;
  EXPECT_TRUE(refusedClose);
  EXPECT_FALSE(Form->GetWorking());

  // The worker built the surface alone; the document took it afterwards.
  EXPECT_FALSE(Wizard->MadeOnUIThread);
  EXPECT_EQ(Wizard->SurfacesWhenMade, 1);
  ASSERT_EQ(Form->Surfaces->Count(), 2);
  const ISurfacePtr wall = Form->Surfaces->GetSurface(1);
  EXPECT_TRUE(Form->GetDataChanged());
  EXPECT_EQ(Form->cbxActiveSurface->count(), 2);

  EXPECT_NEAR(FillVolume(*wall, *Ground), WallVolume, 1e-6 * WallVolume);
  EXPECT_NEAR(QString(reported).remove(QLatin1Char(',')).toDouble(), WallVolume, 0.01) << reported.toStdString();

  Form->GLView->MakeCurrent();
  Form->RDDTM->ZoomExtents();
  Form->RDDTM->SetViews();
  for (int i = 0; i < 20; ++i) Form->MouseWheel(true);
  SaveWindowScreenshot(QStringLiteral("embankment-editor"));

  // scipy: the wall on level ground is convex, so its volume is that of the
  // hull of its nodes and their feet on the ground.
  const QString python = PythonWith("scipy");
  if (python.isEmpty()) GTEST_SKIP() << "python3-scipy is not installed; scripts/install-deps.sh --test installs it";
  QString points;
  for (int i = 0; i < wall->GetNodes()->Count(); ++i) {
    const TCoOrd p = wall->GetNodes()->GetNode(i)->CoOrd;
    points += QStringLiteral("%1 %2 %3\n").arg(p.x, 0, 'g', 17).arg(p.y, 0, 'g', 17).arg(p.z, 0, 'g', 17);
    if (p.z > 1e-6) points += QStringLiteral("%1 %2 0\n").arg(p.x, 0, 'g', 17).arg(p.y, 0, 'g', 17);
  }
  const QString file = Temp.Path() + QStringLiteral("/wall.txt");
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(points.toLatin1());
  out.close();
  const TProgramResult result = RunProgram(
      python, {QStringLiteral("-c"),
               QStringLiteral("import sys, numpy\nfrom scipy.spatial import ConvexHull\n"
                              "print(repr(ConvexHull(numpy.loadtxt(sys.argv[1])).volume))\n"),
               file});
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  EXPECT_NEAR(result.Output.trimmed().toDouble(), WallVolume, 1e-4 * WallVolume) << result.Output.toStdString();
}

// The pages: what the crest and offset pages refuse, the offset crest made
// as a parallel string and the wall merged into the ground, the offset page
// skipped with both crests, slopes stored as falls, a blank crest elevation
// as NaN, the node spacing left alone until a box is changed (and its own
// refusal of a zero), and an
// embankment that fails its check.
TEST_F(EmbankmentWizardTest, PagesCheckTheirChoices) {
  std::shared_ptr<TEmbankment> embankment;
  {
    // Slopes and elevations as typed; the spacing only once a box changes.
    std::unique_ptr<TDlgWizardEmbankment> w = MakeWizard(embankment);
    const TLineInterpolate* created = embankment->InterpolateData.get();
    EXPECT_EQ(embankment->BaseModel(), Ground);
    EXPECT_TRUE(w->rbDefineBothCrests->isEnabled());
    EXPECT_EQ(embankment->WallData()->UpstreamCrest(), Upstream) << "the first string, for both";
    EXPECT_EQ(w->edtUpstreamSlope->text(), QStringLiteral("0.40"));
    struct TCase {
      const char* Text;
      double Slope;
    };
    for (const TCase& c : {TCase{"1.5", -1.5}, TCase{"-1.5", -1.5}, TCase{"0.25", -0.25}}) {
      TypeInto(w->edtUpstreamSlope, QString::fromLatin1(c.Text));
      EXPECT_DOUBLE_EQ(embankment->WallData()->UpstreamSlope(), c.Slope) << c.Text;
    }
    TypeInto(w->edtDownstreamElev, QStringLiteral("12"));
    EXPECT_EQ(embankment->WallData()->DownstreamElevation(), 12.0f);
    TypeInto(w->edtDownstreamElev, QString());
    EXPECT_TRUE(std::isnan(embankment->WallData()->DownstreamElevation()));
    EXPECT_EQ(embankment->InterpolateData.get(), created) << "nothing typed into the spacing boxes yet";
    w->rbTotalNodeCount->setChecked(true);
    TypeInto(w->edtTotalNodeCount, QStringLiteral("7"));
    EXPECT_EQ(embankment->InterpolateData.get(), created) << "applied when the user is done with the box";
    Leave(w->edtTotalNodeCount);
    auto* count = dynamic_cast<TSITotalNodeCount*>(embankment->InterpolateData.get());
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->Count, 7);
    w->rbNodeSpacing->setChecked(true);
    TypeInto(w->edtNodeSpacing, QStringLiteral("0.5"));
    Leave(w->edtNodeSpacing);
    ASSERT_NE(dynamic_cast<TSINodeSpacing*>(embankment->InterpolateData.get()), nullptr);
    EXPECT_DOUBLE_EQ(embankment->InterpolateData->GetSpacing(), 0.5);
    // A spacing of zero: the spacing's own refusal, the old value kept.
    TypeInto(w->edtNodeSpacing, QStringLiteral("0"));
    Scripted().Answer(mrOk);
    Leave(w->edtNodeSpacing);
    ASSERT_FALSE(Scripted().Asked().empty());
    EXPECT_EQ(Scripted().Asked().back().Text, TSINodeSpacing::SpacingError);
    EXPECT_DOUBLE_EQ(embankment->InterpolateData->GetSpacing(), 0.5);
    Scripted().Reset();
    TypeInto(w->edtNodeSpacing, QStringLiteral("15"));
    Leave(w->edtNodeSpacing);
    ASSERT_NE(dynamic_cast<TSINodeSpacing*>(embankment->InterpolateData.get()), nullptr);
    EXPECT_DOUBLE_EQ(embankment->InterpolateData->GetSpacing(), 15);
  }
  {
    // Both crests: the offset page is skipped and Previous comes back.
    std::unique_ptr<TDlgWizardEmbankment> w = MakeWizard(embankment);
    ChooseBothCrests(*w);
    w->btnNextClick();
    EXPECT_EQ(w->ActivePage(), TDlgWizardEmbankment::pgGenerate);
    EXPECT_EQ(w->btnNext->text(), QStringLiteral("Finish"));
    Form->WaitForSurfaceTasks();
    w->btnPreviousClick();
    EXPECT_EQ(w->ActivePage(), TDlgWizardEmbankment::pgCrest);
    EXPECT_EQ(w->btnNext->text(), QStringLiteral("Next"));
  }
  {
    // One crest: the crest must be there, then a side and a width; the other
    // crest is made parallel to it.
    std::unique_ptr<TDlgWizardEmbankment> w = MakeWizard(embankment);
    w->btnNextClick();
    w->cbxUpstreamString->setCurrentIndex(-1);
    w->cbxCrestStringChange(true);
    Scripted().Answer(mrOk);
    w->btnNextClick();
    EXPECT_EQ(Scripted().Asked().back().Text, QStringLiteral("An upstream crest must be defined."));
    EXPECT_EQ(w->ActivePage(), TDlgWizardEmbankment::pgCrest);
    w->cbxUpstreamString->setCurrentIndex(0);
    w->cbxCrestStringChange(true);
    w->btnNextClick();
    ASSERT_EQ(w->ActivePage(), TDlgWizardEmbankment::pgOffsetSide);
    Scripted().Reset();
    struct TCase {
      const char* Name;
      std::function<void()> Set;
      QString Message;
    };
    const TCase refusals[] = {
        {"no side", [] {}, "A valid offset side is required (to the left or to the right of the string)."},
        {"a side of zero width", [&] { w->rbLeft->click(); w->edtCrestWidth->SetValue(0); },
         "A valid offset distance is required."},
    };
    for (const TCase& c : refusals) {
      c.Set();
      Scripted().Answer(mrOk);
      w->btnNextClick();
      ASSERT_FALSE(Scripted().Asked().empty()) << c.Name;
      EXPECT_EQ(Scripted().Asked().back().Text, c.Message) << c.Name;
      EXPECT_EQ(w->ActivePage(), TDlgWizardEmbankment::pgOffsetSide) << c.Name;
      Scripted().Reset();
    }
    // The upstream crest runs east: its right is south, where the
    // downstream crest goes.
    const int strings = Form->StringArray->Count();
    w->rbRight->click();
    w->edtCrestWidth->SetValue(10);
    w->btnNextClick();
    EXPECT_EQ(w->ActivePage(), TDlgWizardEmbankment::pgGenerate);
    ASSERT_EQ(Form->StringArray->Count(), strings + 1);
    TDTMString* parallel = Form->StringArray->GetDataArray(strings);
    EXPECT_EQ(embankment->WallData()->DownstreamCrest(), parallel);
    EXPECT_NEAR(parallel->GetNode(0)->CoOrd.y, 90, 1e-9);
    Form->WaitForSurfaceTasks();
    ASSERT_TRUE(w->EmbankmentModel());
    // Default slopes 0.4 on both faces.
    EXPECT_NEAR(FillVolume(*w->EmbankmentModel(), *Ground),
                Length * (Width * Height + Height * Height * (1 / 0.4 + 1 / 0.4) / 2), 1e-6 * 35000);
    // The wall merged into the ground: the ground rises to the crest.
    w->btnModelMergeClick();
    EXPECT_EQ(w->Status(), TDlgWizardEmbankment::stMerge);
    // The grid shows the ground's nodes, which the merge re-sorts: it asks
    // them nothing meanwhile.
    ASSERT_EQ(Form->DataList(), static_cast<IListDataEdit*>(Ground->GetNodesSurface()));
    EXPECT_TRUE(Form->DataGrid->Held());
    Scripted().Answer(mrOk);
    w->close();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Scripted().Asked().back().Text, QStringLiteral("Merging models..."));
    Form->WaitForSurfaceTasks();
    EXPECT_EQ(w->Status(), TDlgWizardEmbankment::stNone);
    EXPECT_FALSE(Form->DataGrid->Held());
    EXPECT_NEAR(Ground->ElevationLimits()[1], Height, 1e-6);
    EXPECT_NEAR(Ground->Elevation(TCoOrd(100, 95, 0)), Height, 1e-6);
    Scripted().Reset();
  }
  {
    // A zero slope fails the check: the message, the errors' tree, no task.
    std::unique_ptr<TDlgWizardEmbankment> w = MakeWizard(embankment);
    ChooseBothCrests(*w);
    TypeInto(w->edtDownstreamSlope, QStringLiteral("0"));
    const int surfaces = Form->Surfaces->Count();
    Scripted().Answer(mrOk);
    w->btnNextClick();
    EXPECT_EQ(Scripted().Asked().back().Text,
              QStringLiteral("The embankment could not be generated due to data errors."));
    EXPECT_EQ(w->ActivePage(), TDlgWizardEmbankment::pgCrest);
    EXPECT_EQ(w->Status(), TDlgWizardEmbankment::stNone);
    EXPECT_EQ(Form->SurfaceTasks(), 0);
    EXPECT_EQ(Form->Surfaces->Count(), surfaces);
    TDlgError* errors = w->findChild<TDlgError*>();
    ASSERT_NE(errors, nullptr);
    EXPECT_TRUE(errors->isVisible());
    ASSERT_EQ(errors->tvError->topLevelItemCount(), 1);
    EXPECT_EQ(errors->tvError->topLevelItem(0)->text(0), QStringLiteral("Embankment:"));
    EXPECT_TRUE(errors->tvError->findItems(QStringLiteral("A zero slope is not allowed"),
                                           Qt::MatchExactly | Qt::MatchRecursive)
                    .size() == 1);
    Scripted().Reset();
  }
  // With one string there is one crest to choose; with none, no crest.
  while (Form->StringArray->Count() > 1) Form->StringArray->DeleteList(Form->StringArray->Count() - 1);
  std::unique_ptr<TDlgWizardEmbankment> one = MakeWizard(embankment);
  EXPECT_FALSE(one->rbDefineBothCrests->isEnabled());
  Form->StringArray->DeleteList(0);
  std::unique_ptr<TDlgWizardEmbankment> none = MakeWizard(embankment);
  EXPECT_EQ(none->cbxUpstreamString->count(), 0);
  EXPECT_EQ(embankment->WallData()->UpstreamCrest(), nullptr);
  EXPECT_EQ(embankment->WallData()->DownstreamCrest(), nullptr);
}

// Generation binds its cancel question (Esc asks it) and shows its
// progress on the wizard's bar: a cancelled one adds nothing, the next one
// runs to its end.
TEST_F(EmbankmentWizardTest, GenerationShowsProgressAndACancelAddsNothing) {
  std::shared_ptr<TEmbankment> embankment;
  std::unique_ptr<TDlgWizardEmbankment> w = MakeWizard(embankment);
  int shown = 0;
  QObject::connect(w->ProgressBar, &QProgressBar::valueChanged, [&shown](int Value) { shown = std::max(shown, Value); });
  // The worker waits (at most a minute: the UI thread may be slow to get
  // there on a busy machine) for the user's answer before it builds.
  embankment->SurfaceGenerator = [this] {
    for (QDeadlineTimer deadline(60000); !deadline.hasExpired() && !CancelOp.Cancel();) QThread::msleep(2);
    return Form->CreateSurface();
  };
  ChooseBothCrests(*w);
  w->btnNextClick();
  EXPECT_EQ(w->Status(), TDlgWizardEmbankment::stGeneratingEmbankment);
  EXPECT_TRUE(w->ProgressBar->isVisible());
  EXPECT_EQ(CancelOp.CancelText(), QStringLiteral("Do you want to cancel the embankment generation?"));
  Shot(*w, QStringLiteral("embankment-wizard-generating"));
  Scripted().Answer(mrYes);
  w->reject();  // Esc
  EXPECT_TRUE(w->isVisible());
  Form->WaitForSurfaceTasks();
  EXPECT_FALSE(w->EmbankmentModel());
  EXPECT_EQ(Form->Surfaces->Count(), 1) << "a cancelled generation adds nothing";
  EXPECT_EQ(w->Status(), TDlgWizardEmbankment::stNone);
  EXPECT_FALSE(w->ProgressBar->isVisible());
  EXPECT_FALSE(CancelOp.IsInitialised());

  embankment->SurfaceGenerator = [this] { return Form->CreateSurface(); };
  shown = 0;
  w->btnPreviousClick();
  w->btnNextClick();
  Form->WaitForSurfaceTasks();
  ASSERT_TRUE(w->EmbankmentModel());
  EXPECT_EQ(Form->Surfaces->Count(), 2);
  EXPECT_EQ(shown, 100);
  EXPECT_EQ(w->ProgressBar->value(), 0) << "the bar is reset afterwards";
}

// The final run binds the cancel question (Esc asks it; No goes on) and
// shows its report; an incremental run goes on after the wizard and the
// embankment are gone and ends in a cut/fill window of its levels.
TEST_F(EmbankmentWizardTest, VolumeRunsAskToCancelAndOutliveTheWizard) {
  std::shared_ptr<TEmbankment> embankment;
  std::unique_ptr<TDlgWizardEmbankment> w = MakeWizard(embankment);
  ChooseBothCrests(*w);
  w->btnNextClick();
  // The worker's part is over well before the UI thread is served: the
  // document has not taken the surface yet.
  for (QDeadlineTimer deadline(60000); !deadline.hasExpired() && Wizard->SurfacesWhenMade < 0;) QThread::msleep(2);
  EXPECT_EQ(Wizard->SurfacesWhenMade, 1) << "the worker started without the UI thread";
  QThread::msleep(300);
  EXPECT_EQ(Form->Surfaces->Count(), 1) << "the worker adds nothing to the document";
  Form->WaitForSurfaceTasks();
  ASSERT_TRUE(w->EmbankmentModel());
  EXPECT_EQ(Form->Surfaces->Count(), 2);

  w->RunVolumeFinal();
  EXPECT_EQ(w->Status(), TDlgWizardEmbankment::stCalculatingVolume);
  EXPECT_TRUE(w->ProgressBar->isVisible());
  EXPECT_EQ(CancelOp.CancelText(), QStringLiteral("Do you want to cancel the volume calculation?"));
  Scripted().Answer(mrNo);
  w->reject();  // Esc
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(Scripted().Asked().back().Text, QStringLiteral("Do you want to cancel the volume calculation?"));
  QString reported;
  CloseModalWhenShown([&](QDialog* Dialog) {
    if (auto* volume = dynamic_cast<TDlgVolume*>(Dialog)) reported = volume->lblFillVolumeValue->text();
    Dialog->accept();
  });
  Form->WaitForSurfaceTasks();
  EXPECT_NEAR(QString(reported).remove(QLatin1Char(',')).toDouble(), WallVolume, 0.01) << reported.toStdString();
  EXPECT_FALSE(CancelOp.IsInitialised());
  EXPECT_EQ(w->Status(), TDlgWizardEmbankment::stNone);

  // Incremental every 2 m; the wizard and the embankment go before the
  // task's last step can run (it waits for the UI thread).
  w->Data()->FVolType = vtIncremental;
  w->Data()->ElevIncrement = 2;
  w->Data()->Surface[0] = w->EmbankmentModel();
  w->Data()->Surface[1] = Ground;
  w->RunVolumeIncremental();
  EXPECT_EQ(w->Status(), TDlgWizardEmbankment::stNone) << "the incremental run keeps nothing open";
  w.reset();
  embankment.reset();
  Form->WaitForSurfaceTasks();
  TFrmCutFill* window = nullptr;
  for (QObject* child : Form->children())
    if (auto* found = dynamic_cast<TFrmCutFill*>(child)) window = found;
  ASSERT_NE(window, nullptr);
  TVolElevCurve* fill = window->Fill();
  // The toe's level (0 in single precision), the even metres, the crest.
  ASSERT_GE(fill->Count(), 6);
  for (int i = 1; i < fill->Count(); ++i)
    EXPECT_GT(dynamic_cast<TVolElevData*>(fill->GetData(i))->Elevation(),
              dynamic_cast<TVolElevData*>(fill->GetData(i - 1))->Elevation());
  const auto* top = dynamic_cast<TVolElevData*>(fill->GetData(fill->Count() - 1));
  EXPECT_NEAR(top->Elevation(), Height, 1e-6);
  EXPECT_NEAR(top->Volume(), WallVolume, 1e-6 * WallVolume);
  window->close();
}

}  // namespace SurfaceEmbankmentTest
