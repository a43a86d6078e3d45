// Esc's question during a LandXML import of the main window, left up until
// the import has ended behind it (the work reads on while the question
// shows). A Yes then keeps the imported terrain and says that the import
// had already finished; it reaches nothing that follows: the next import
// reads the whole file, and the run after it runs, Esc during it stopping
// the run (not asking about a work gone) after the raise in hand.
#include <QFile>
#include <QTest>
#include <functional>
#include <future>
#include <memory>

#include "core/CancelOp.h"
#include "core/Parallel.h"
#include "surface/ArraySurface.h"
#include "surface/ListElementSurface.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/UserDriver.h"

namespace MainWindowLateCancelTest {

using namespace MainWindowRun;

const QString CancelLandXML = QStringLiteral("Do you want to cancel the LandXML import?");

// A LandXML file of one TIN surface: a grid of Side x Side points 10 m
// apart and its triangles.
QByteArray LandXMLText(int Side) {
  QByteArray text = "<?xml version=\"1.0\"?>\n<LandXML version=\"1.2\"><Surfaces><Surface name=\"Survey\">"
                    "<Definition surfType=\"TIN\"><Pnts>\n";
  for (int j = 0; j < Side; ++j)
    for (int i = 0; i < Side; ++i)
      text += "<P id=\"" + QByteArray::number(j * Side + i + 1) + "\">" + QByteArray::number(2000 + 10 * j) + " " +
              QByteArray::number(1000 + 10 * i) + " 7</P>\n";
  text += "</Pnts><Faces>\n";
  for (int j = 0; j + 1 < Side; ++j)
    for (int i = 0; i + 1 < Side; ++i) {
      const int a = j * Side + i + 1;
      text += "<F>" + QByteArray::number(a) + " " + QByteArray::number(a + 1) + " " + QByteArray::number(a + Side + 1) +
              "</F>\n<F>" + QByteArray::number(a) + " " + QByteArray::number(a + Side + 1) + " " +
              QByteArray::number(a + Side) + "</F>\n";
    }
  text += "</Faces></Definition></Surface></Surfaces></LandXML>\n";
  return text;
}

class MainWindowLateCancel : public MainWindowRunTest {
 protected:
  // The window's pool made to wait (one worker, busy until the gate
  // opens), so that the work started next waits behind it; the returned
  // function opens the gate and gives the pool its size back.
  std::function<void()> HoldPool() {
    const int size = Form->ThreadPool->Size();
    Form->ThreadPool->SetSize(1);
    auto gate = std::make_shared<std::promise<void>>();
    Form->ThreadPool->Run([open = gate->get_future().share()] { open.wait(); });
    return [this, gate, size] {
      gate->set_value();
      Form->ThreadPool->SetSize(size);
    };
  }
  static QStringList AskedTexts() {
    QStringList texts;
    for (const TAskedDialog& dialog : Scripted().Asked()) texts << (dialog.Title.isEmpty() ? dialog.Text : dialog.Title);
    return texts;
  }
};

TEST_F(MainWindowLateCancel, AYesAfterTheImportEndedKeepsItAndReachesNothingAfter) {
  SetMode(drmAutomatic);
  constexpr int side = 30;
  const QString file = Dir.File(QStringLiteral("survey.xml"));
  {
    QFile xml(file);
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write(LandXMLText(side));
  }
  const int surfaces = Form->Surfaces->Count();

  Scripted().AnswerOpen({file});
  const std::function<void()> release = HoldPool();
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Import"), QStringLiteral("LandXML")}));
  ASSERT_TRUE(CancelOp.IsInitialised()) << "the import runs as a task";
  ASSERT_EQ(CancelOp.CancelText(), CancelLandXML);
  // The question stays up while the import reads the file and ends.
  Scripted().AnswerAfter(
      [this, release] {
        release();
        Form->WaitForSurfaceTasks();
        EXPECT_FALSE(CancelOp.IsInitialised()) << "the question outlived its work";
      },
      mrYes);
  Scripted().Answer(mrOk);
  User::Keys(*Form, Qt::Key_Escape);
  Form->WaitForSurfaceTasks();
  EXPECT_EQ(AskedTexts(), (QStringList{CancelLandXML, QStringLiteral("The LandXML import had already finished.")}));
  ASSERT_EQ(Form->Surfaces->Count(), surfaces + 1);
  EXPECT_EQ(Form->Surfaces->LastSurface()->GetNodes()->Count(), side * side);
  EXPECT_EQ(Form->Surfaces->LastSurface()->GetElements()->Count(), 2 * (side - 1) * (side - 1));
  EXPECT_FALSE(CancelOp.IsInitialised());
  EXPECT_FALSE(Form->GetWorking());

  // The next import reads the whole file, asking nothing.
  Scripted().Reset();
  Scripted().AnswerOpen({file});
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Import"), QStringLiteral("LandXML")}));
  Form->WaitForSurfaceTasks();
  EXPECT_TRUE(Scripted().Asked().empty());
  ASSERT_EQ(Form->Surfaces->Count(), surfaces + 2);
  EXPECT_EQ(Form->Surfaces->LastSurface()->GetNodes()->Count(), side * side);

  // Deposition | Run over the changes, not saved: Esc once the first raise
  // is stored stops the run after the raise going on.
  Scripted().Reset();
  Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerDontSave)});
  bool stopped = false;
  int raisesAtStop = 0;
  Form->RunUpdated = [&] {
    if (stopped || Results().Count() < 1) return;
    stopped = true;
    raisesAtStop = Results().Count();
    QTest::keyClick(Form.get(), Qt::Key_Escape);
  };
  PressRunAndWait(*Form, [this] { ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Run")})); });
  Form->RunUpdated = nullptr;
  EXPECT_EQ(AskedTexts(), QStringList{QStringLiteral("Data Changed")});
  ASSERT_TRUE(stopped) << "the run ended before a raise was seen";
  EXPECT_GE(Results().Count(), raisesAtStop);
  EXPECT_LE(Results().Count(), raisesAtStop + 1);
  EXPECT_LT(Results().Count(), TDBasinProject::FullRunRaises);
  EXPECT_EQ(Form->RunData()->RunMode(), drmAutomatic);
  EXPECT_FALSE(Form->Running());
}

}  // namespace MainWindowLateCancelTest
