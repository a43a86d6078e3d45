// 3D faces of a DXF file imported as triangles the way a user does it:
// File | Import | DXF, the faces chosen as elements in the dialog, Ok. The
// files are written by an outside DXF library and by hand to the DXF
// grammar (for a machine without that library).
#include "tests/forms/surface/SurfaceCommandFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <set>

#include "surface/ListElementSurface.h"
#include "surface/ui/DlgDXFImportNodes.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/UserDriver.h"

namespace SurfaceCommandTest {
namespace {

// Two faces on the edge (10, 0)-(0, 10): the first with its fourth corner
// repeating the third, as most programs write a triangle, the second with
// the fourth corner left out of the pairs (a reader takes the three).
QByteArray HandWrittenFaces() {
  QByteArray dxf;
  const auto pair = [&dxf](int Code, const QByteArray& Value) {
    dxf += QByteArray::number(Code) + "\r\n" + Value + "\r\n";
  };
  const auto corner = [&pair](int K, double X, double Y, double Z) {
    pair(10 + K, QByteArray::number(X, 'f', 4));
    pair(20 + K, QByteArray::number(Y, 'f', 4));
    pair(30 + K, QByteArray::number(Z, 'f', 4));
  };
  pair(0, "SECTION");
  pair(2, "ENTITIES");
  pair(0, "3DFACE");
  pair(8, "FACES");
  corner(0, 0, 0, 101.25);
  corner(1, 10, 0, 102.5);
  corner(2, 0, 10, 103.75);
  corner(3, 0, 10, 103.75);
  pair(0, "3DFACE");
  pair(8, "FACES");
  corner(0, 10, 0, 102.5);
  corner(1, 10, 10, 104.125);
  corner(2, 0, 10, 103.75);
  pair(0, "ENDSEC");
  pair(0, "EOF");
  return dxf;
}

// The same two faces as an outside library writes them, in an old and a
// newer file version; empty when the library is missing.
QByteArray LibraryFaces(const QString& Folder, const char* Version) {
  const QString python = PythonWith("ezdxf");
  if (python.isEmpty()) return {};
  const char* script = R"(
import sys, ezdxf
doc = ezdxf.new(sys.argv[1])
doc.layers.add("FACES")
msp = doc.modelspace()
msp.add_3dface([(0, 0, 101.25), (10, 0, 102.5), (0, 10, 103.75)], dxfattribs={"layer": "FACES"})
msp.add_3dface([(10, 0, 102.5), (10, 10, 104.125), (0, 10, 103.75)], dxfattribs={"layer": "FACES"})
doc.saveas(sys.argv[2])
)";
  const QString file = Folder + QStringLiteral("/library.dxf");
  const TProgramResult made =
      RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script), QLatin1String(Version), file});
  EXPECT_EQ(made.ExitCode, 0) << made.Errors.toStdString();
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

class SurfaceDXFFaces : public SurfaceCommandFixture {
 protected:
  void SetUp() override {
    SurfaceCommandFixture::SetUp();
    // The program's own dialog, as the program installs it at start-up.
    InstallDXFImportNodesDialog();
  }
  QString Write(const QByteArray& Bytes) {
    QFile file(Folder.filePath(QStringLiteral("faces.dxf")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
    return file.fileName();
  }
  // File | Import | DXF with the faces taken as Elements (or Nodes).
  void Import(const QString& File, bool AsElements) {
    Scripted().AnswerOpen({File});
    User::TNextDialog dialog([AsElements](QWidget& Dialog) {
      const auto answer = [&] {
        if (!User::Button(Dialog, QStringLiteral("Entities"))) return false;
        // The page is met once its face choices are in sight: a dialog still
        // being shown on a busy display may not have laid out its pages yet.
        const auto facesShown = [&Dialog] {
          for (QRadioButton* choice : Dialog.findChildren<QRadioButton*>())
            if (User::Caption(choice->text()) == QStringLiteral("Elements")) return choice->isVisible();
          return false;
        };
        if (!QTest::qWaitFor(facesShown, 5000) && !User::Button(Dialog, QStringLiteral("Entities"))) return false;
        QCheckBox* faces = nullptr;
        for (QCheckBox* box : Dialog.findChildren<QCheckBox*>())
          if (User::Caption(box->text()) == QStringLiteral("3D Face")) faces = box;
        EXPECT_NE(faces, nullptr);
        if (!faces || (!faces->isChecked() && !User::Button(Dialog, QStringLiteral("3D Face")))) return false;
        if (!User::Button(Dialog, AsElements ? QStringLiteral("Elements") : QStringLiteral("Nodes"))) return false;
        for (QRadioButton* choice : Dialog.findChildren<QRadioButton*>())
          if (User::Caption(choice->text()) == (AsElements ? QStringLiteral("Elements") : QStringLiteral("Nodes"))) {
            EXPECT_TRUE(choice->isChecked()) << "the faces taken as " << choice->text().toStdString();
          }
        User::Screenshot(Dialog, AsElements ? QStringLiteral("dxf-faces-as-elements") : QStringLiteral("dxf-faces-as-nodes"));
        return User::Button(Dialog, QStringLiteral("Ok"));
      };
      // A dialog the steps could not answer is closed, as a user would.
      if (!answer()) Dialog.close();
    });
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Import"), QStringLiteral("DXF")}));
    Form->WaitForSurfaceTasks();
  }

  QTemporaryDir Folder;
};

TEST_F(SurfaceDXFFaces, FacesSharingAnEdgeBecomeTwoTriangles) {
  ASSERT_TRUE(Folder.isValid());
  struct TSource {
    const char* Name;
    QByteArray Bytes;
  };
  std::vector<TSource> sources{{"written by hand", HandWrittenFaces()}};
  for (const char* version : {"R12", "R2000"})
    if (QByteArray bytes = LibraryFaces(Folder.path(), version); !bytes.isEmpty())
      sources.push_back({version, std::move(bytes)});
  for (const TSource& source : sources) {
    SCOPED_TRACE(source.Name);
    // Each file into an empty surface of its own.
    if (Form->GetActiveSurface()->GetNodes()->Count() > 0) {
      Form->Surfaces->Add();
      Form->Surfaces->SetActiveIndex(Form->Surfaces->Count() - 1);
    }
    const ISurfacePtr surface = Form->GetActiveSurface();
    ASSERT_EQ(surface->GetNodes()->Count(), 0);
    Import(Write(source.Bytes), true);
    ASSERT_EQ(surface->GetNodes()->Count(), 4);
    ASSERT_EQ(surface->GetElements()->Count(), 2);
    // Each triangle on its own three corners, anticlockwise, the two
    // together the 10 m square: 100 m2 in plan.
    std::set<std::pair<double, double>> corners;
    for (int t = 0; t < 2; ++t) {
      TElementSurface* e = surface->GetElements()->GetElement(t);
      for (const TNode3D* node : e->GetArrayNodes()) corners.insert({node->CoOrd.x, node->CoOrd.y});
      EXPECT_GT(e->Area2D(), 0);
    }
    EXPECT_EQ(corners.size(), 4u);
    EXPECT_DOUBLE_EQ(surface->GetElements()->Area2D(), 100);
    ASSERT_TRUE(surface->GetElements()->BoundaryEdgeList);
    EXPECT_EQ(surface->GetElements()->BoundaryEdgeList->Count(), 4);
  }
  SaveWindowScreenshot(QStringLiteral("dxf-faces-imported"));
}

TEST_F(SurfaceDXFFaces, FacesAsNodesGiveTheirCornersOnly) {
  ASSERT_TRUE(Folder.isValid());
  Import(Write(HandWrittenFaces()), false);
  const ISurfacePtr surface = Form->GetActiveSurface();
  EXPECT_EQ(surface->GetNodes()->Count(), 4);
  EXPECT_EQ(surface->GetElements()->Count(), 0);
}

}  // namespace
}  // namespace SurfaceCommandTest
