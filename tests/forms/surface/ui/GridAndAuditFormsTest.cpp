// "Generate Node Grid" and "Boundary Audit Data": their settings files
// (checked by Python's configparser), the options a document allows, what
// OK fills in, and a grid generated from the filled definition.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <numbers>

#include "core/VeskIniFile.h"
#include "forms/surface/ui/FrmBoundaryAudit.h"
#include "forms/surface/ui/FrmGridSurface.h"
#include "surface/BoundaryAuditData.h"
#include "surface/DTMStrings.h"
#include "surface/ListElementSurface.h"
#include "tests/core/IniParser.h"
#include "tests/core/ui/WidgetTesting.h"
#include "tests/forms/surface/ui/DialogTestSupport.h"
#include "views/GridData.h"

using namespace SurfaceFormDialogTests;

namespace {

class GridForm : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Python writes into the settings folder, which the program makes on
    // its first settings file.
    QDir().mkpath(IniFolder());
    QFile::remove(IniFile());
  }
  void TearDown() override {
    QFile::remove(IniFile());
    DialogTest::TearDown();
  }
  static QString IniFile() { return IniFolder() + TFrmGridSurface::IniFileName(); }
  // The settings file as configparser reads it.
  static QJsonObject General() { return ParseIniIndependently(IniFile())[QStringLiteral("General")].toObject(); }
  // A settings file written by configparser.
  static void WriteGeneral(const QJsonObject& Keys) {
    WriteIniIndependently(IniFile(), QJsonObject{{QStringLiteral("General"), Keys}});
  }
};

// Strings: an open one, then (when asked) a closed 10 x 10 square at 100, 0.
std::unique_ptr<TArrayDTMString> Strings(bool Closed) {
  auto strings = std::make_unique<TArrayDTMString>();
  strings->AddNew(-1);
  strings->GetDataArray(0)->AddData(TCoOrd(0, 0, 0));
  strings->GetDataArray(0)->AddData(TCoOrd(5, 5, 0));
  if (Closed) {
    strings->AddNew(-1);
    TDTMString* square = strings->GetDataArray(1);
    for (const TCoOrd& c : {TCoOrd(100, 0, 0), TCoOrd(110, 0, 0), TCoOrd(110, 10, 0), TCoOrd(100, 10, 0)})
      square->AddData(c);
    square->SetClosed(true);
  }
  return strings;
}

}  // namespace

// With no settings file: a triangular 10 x 10 lattice at seed 0, a defined
// boundary and elevation, nodes to a new surface.
TEST_F(GridForm, FirstOpening) {
  const auto surfaces = Document(2, 0b10);
  const auto strings = Strings(true);
  TGridDataSurface grid;
  TFrmGridSurface form(&grid, surfaces.get(), strings.get(), nullptr);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Generate Node Grid"));
  EXPECT_TRUE(form.rbTriangular->isChecked());
  EXPECT_EQ(form.edtDeltaX->Value(), 10);
  EXPECT_EQ(form.edtDeltaY->Value(), 10);
  EXPECT_EQ(form.edtSeedX->Value(), 0);
  EXPECT_TRUE(form.rbBoundaryDefined->isChecked());
  EXPECT_TRUE(form.rbElevationDefined->isChecked());
  EXPECT_TRUE(form.rbAddNewSurface->isChecked());
  // Only surface 2 has triangles; every surface can take the nodes, the
  // active one offered; strings are numbered.
  EXPECT_EQ(form.cbBoundaryModel->count(), 1);
  EXPECT_EQ(form.cbBoundaryModel->currentText(), QStringLiteral("2"));
  EXPECT_EQ(form.cbxElevationModel->currentText(), QStringLiteral("2"));
  EXPECT_EQ(form.cbAddDefinedSurface->count(), 2);
  EXPECT_EQ(form.cbAddDefinedSurface->currentIndex(), surfaces->ActiveIndex());
  EXPECT_EQ(form.cbBoundaryStrings->count(), 2);
  EXPECT_TRUE(form.rbBoundaryString->isEnabled());
  SaveDialogScreenshot(form, QStringLiteral("generate-node-grid"));
}

// The settings file's choices, unless the document cannot offer them: no
// triangulated surface puts boundary and elevations on "Defined" with the
// "Surface" options disabled; no closed string does the same for "String".
// Any "Shape" but 0 reads as triangular.
TEST_F(GridForm, ChoicesTheDocumentCannotOfferFallBack) {
  struct TCase {
    const char* Name;
    int Boundary, Elevations, Shape;
    bool Triangulated, Closed;
    QRadioButton* TFrmGridSurface::*ExpectedBoundary;
    QRadioButton* TFrmGridSurface::*ExpectedElevations;
    bool Triangular;
  };
  const TCase cases[] = {
      {"surface, no triangles", 0, 0, 7, false, true, &TFrmGridSurface::rbBoundaryDefined,
       &TFrmGridSurface::rbElevationDefined, true},
      {"surface, triangles", 0, 0, 0, true, false, &TFrmGridSurface::rbBoundarySurface,
       &TFrmGridSurface::rbElevationSurface, false},
      {"string, none closed", 1, 0, 1, true, false, &TFrmGridSurface::rbBoundaryDefined,
       &TFrmGridSurface::rbElevationSurface, true},
      {"string, one closed", 1, 1, -1, false, true, &TFrmGridSurface::rbBoundaryString,
       &TFrmGridSurface::rbElevationDefined, true},
  };
  bool first = true;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The first file as Python writes it ("key = value"), the others by our
    // own writer (one outside process is enough to show the reader takes it).
    if (first) {
      WriteGeneral({{QStringLiteral("GridBoundary"), QString::number(c.Boundary)},
                    {QStringLiteral("NodeElevations"), QString::number(c.Elevations)},
                    {QStringLiteral("Shape"), QString::number(c.Shape)}});
    } else {
      QFile::remove(IniFile());
      TVeskIniFile ini(IniFile());
      ini.WriteInteger(QStringLiteral("General"), QStringLiteral("GridBoundary"), c.Boundary);
      ini.WriteInteger(QStringLiteral("General"), QStringLiteral("NodeElevations"), c.Elevations);
      ini.WriteInteger(QStringLiteral("General"), QStringLiteral("Shape"), c.Shape);
    }
    first = false;
    const auto surfaces = Document(2, c.Triangulated ? 0b01 : 0);
    const auto strings = Strings(c.Closed);
    TGridDataSurface grid;
    TFrmGridSurface form(&grid, surfaces.get(), strings.get(), nullptr);
    EXPECT_TRUE((form.*c.ExpectedBoundary)->isChecked());
    EXPECT_TRUE((form.*c.ExpectedElevations)->isChecked());
    EXPECT_EQ(form.rbTriangular->isChecked(), c.Triangular);
    EXPECT_EQ(form.rbBoundarySurface->isEnabled(), c.Triangulated);
    EXPECT_EQ(form.cbBoundaryModel->isEnabled(), c.Triangulated);
    EXPECT_EQ(form.rbElevationSurface->isEnabled(), c.Triangulated);
    EXPECT_EQ(form.cbxElevationModel->isEnabled(), c.Triangulated);
    EXPECT_EQ(form.rbBoundaryString->isEnabled(), c.Closed);
    EXPECT_EQ(form.cbBoundaryStrings->isEnabled(), c.Closed);
  }
}

// Cancel writes the entries too; configparser reads every key with the
// codes of the file ("NodeAdd": 0 new, 1 active, 2 defined), and the next
// form shows them again.
TEST_F(GridForm, EntriesAreKeptOnCancel) {
  const auto surfaces = Document(2, 0b11);
  const auto strings = Strings(true);
  TGridDataSurface grid;
  {
    TFrmGridSurface form(&grid, surfaces.get(), strings.get(), nullptr);
    form.rbRectangular->setChecked(true);
    Type(form.edtDeltaX, QStringLiteral("2.5"));
    Type(form.edtDeltaY, QStringLiteral("4"));
    Type(form.edtSeedX, QStringLiteral("-1.25"));
    Type(form.edtSeedY, QStringLiteral("3"));
    form.rbBoundaryString->setChecked(true);
    form.rbElevationSurface->setChecked(true);
    Type(form.edtElevation, QStringLiteral("101.5"));
    form.rbAddActiveSurface->setChecked(true);
    form.btnCancel->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
  }
  EXPECT_EQ(surfaces->SurfaceCount(), 2);
  const QJsonObject keys = General();
  EXPECT_EQ(keys[QStringLiteral("Shape")].toString(), QStringLiteral("0"));
  EXPECT_EQ(keys[QStringLiteral("DeltaX")].toString().toDouble(), 2.5);
  EXPECT_EQ(keys[QStringLiteral("DeltaY")].toString().toDouble(), 4);
  EXPECT_EQ(keys[QStringLiteral("SeedX")].toString().toDouble(), -1.25);
  EXPECT_EQ(keys[QStringLiteral("SeedY")].toString().toDouble(), 3);
  EXPECT_EQ(keys[QStringLiteral("GridBoundary")].toString(), QStringLiteral("1"));
  EXPECT_EQ(keys[QStringLiteral("NodeElevations")].toString(), QStringLiteral("0"));
  EXPECT_EQ(keys[QStringLiteral("Elevation")].toString().toDouble(), 101.5);
  EXPECT_EQ(keys[QStringLiteral("NodeAdd")].toString(), QStringLiteral("1"));
  EXPECT_EQ(keys.size(), 9);

  TFrmGridSurface again(&grid, surfaces.get(), strings.get(), nullptr);
  EXPECT_TRUE(again.rbRectangular->isChecked());
  EXPECT_EQ(again.edtDeltaX->Value(), 2.5);
  EXPECT_EQ(again.edtSeedX->Value(), -1.25);
  EXPECT_TRUE(again.rbBoundaryString->isChecked());
  EXPECT_TRUE(again.rbElevationSurface->isChecked());
  EXPECT_TRUE(again.rbAddActiveSurface->isChecked());
  again.rbAddDefinedSurface->setChecked(true);
  again.rbBoundaryDefined->setChecked(true);
  again.btnOk->click();
  EXPECT_EQ(General()[QStringLiteral("NodeAdd")].toString(), QStringLiteral("1"));  // written when the form goes
}

// OK fills the definition: the surface boundary is the picked surface's
// boundary edges, the string boundary the picked string, "Defined" none;
// the destination the active, a new (added at OK, before any node) or the
// chosen surface.
TEST_F(GridForm, OkFillsTheDefinition) {
  const auto strings = Strings(true);
  struct TCase {
    const char* Name;
    int Boundary;     // 0 surface, 1 string, 2 defined
    int Destination;  // 0 active, 1 new, 2 defined
    bool Rectangular;
  };
  const TCase cases[] = {
      {"surface boundary, active surface", 0, 0, true},
      {"string boundary, new surface", 1, 1, false},
      {"defined boundary, defined surface", 2, 2, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Surfaces 1 and 3 triangulated; surface 2 active.
    const auto surfaces = Document(3, 0b101);
    surfaces->SetActiveIndex(1);
    TGridDataSurface grid;
    std::vector<ISurfacePtr> added;
    TFrmGridSurface form(&grid, surfaces.get(), strings.get(), nullptr);
    form.OnAddSurface = [&added](const ISurfacePtr& s) { added.push_back(s); };
    (c.Rectangular ? form.rbRectangular : form.rbTriangular)->setChecked(true);
    Type(form.edtDeltaX, QStringLiteral("2.5"));
    Type(form.edtDeltaY, QString());  // a blank spacing is 5
    Type(form.edtSeedX, QStringLiteral("0.5"));
    form.rbElevationSurface->setChecked(true);
    form.cbxElevationModel->setCurrentIndex(1);  // shows "3"
    form.rbBoundarySurface->setChecked(c.Boundary == 0);
    form.cbBoundaryModel->setCurrentIndex(1);
    form.rbBoundaryString->setChecked(c.Boundary == 1);
    form.cbBoundaryStrings->setCurrentIndex(1);
    form.rbBoundaryDefined->setChecked(c.Boundary == 2);
    (c.Destination == 0   ? form.rbAddActiveSurface
     : c.Destination == 1 ? form.rbAddNewSurface
                          : form.rbAddDefinedSurface)
        ->setChecked(true);
    form.cbAddDefinedSurface->setCurrentIndex(0);
    form.btnOk->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(grid.DeltaX, 2.5);
    EXPECT_EQ(grid.DeltaY, 5);
    EXPECT_EQ(grid.SeedX, 0.5);
    EXPECT_EQ(grid.Shape, c.Rectangular ? gsRectangular : gsTriangular);
    EXPECT_EQ(grid.ElevationSource, gdeModel);
    EXPECT_EQ(grid.ElevationModel, surfaces->GetSurface(2));
    const IBoundary* expected = c.Boundary == 0   ? surfaces->GetSurface(2)->GetElements()->BoundaryEdgeList.get()
                                : c.Boundary == 1 ? static_cast<const IBoundary*>(strings->GetDataArray(1))
                                                  : nullptr;
    EXPECT_EQ(grid.Boundary, expected);
    EXPECT_EQ(grid.NodeDestination, TGridDataAdd(c.Destination == 0   ? gdaActiveSurface
                                                 : c.Destination == 1 ? gdaNewSurface
                                                                      : gdaDefinedSurface));
    const ISurfacePtr destination = c.Destination == 0   ? surfaces->GetSurface(1)
                                    : c.Destination == 1 ? surfaces->GetSurface(3)
                                                         : surfaces->GetSurface(0);
    EXPECT_EQ(surfaces->SurfaceCount(), c.Destination == 1 ? 4 : 3);
    EXPECT_EQ(grid.DestinationModel, destination);
    EXPECT_EQ(added.size(), c.Destination == 1 ? 1u : 0u);
    if (c.Destination == 1) {
      EXPECT_EQ(added[0], destination);
      EXPECT_EQ(destination->GetNodes()->Count(), 0);
    }
  }
}

// The nodes of a grid filled by the form inside the closed 10 x 10 string,
// checked against the lattice counted by hand: (W/dx + 1)(H/dy + 1) for
// the rectangular pattern, points on the string included; columns dx cos 30
// apart for the triangular one, every other column half a spacing up.
TEST_F(GridForm, GeneratedNodesMatchTheLattice) {
  struct TCase {
    bool Triangular;
    const char* DeltaX;
    const char* DeltaY;
    int Expected;
  };
  // Triangular, dx = 2: columns 1.732 apart at x = 100 .. 108.66 (6
  // columns); even columns y = 0, 2, .., 10 (6 nodes), odd ones y = 1, 3,
  // .., 9 (5).
  for (const TCase& c : {TCase{false, "2.5", "2", 5 * 6}, TCase{true, "2", "2", 3 * 6 + 3 * 5}}) {
    SCOPED_TRACE(c.Triangular ? "triangular" : "rectangular");
    const auto surfaces = Document(1);
    const auto strings = Strings(true);
    TGridDataSurface grid;
    TFrmGridSurface form(&grid, surfaces.get(), strings.get(), nullptr);
    (c.Triangular ? form.rbTriangular : form.rbRectangular)->setChecked(true);
    Type(form.edtDeltaX, QLatin1String(c.DeltaX));
    Type(form.edtDeltaY, QLatin1String(c.DeltaY));
    form.rbBoundaryString->setChecked(true);
    form.cbBoundaryStrings->setCurrentIndex(1);
    form.rbElevationDefined->setChecked(true);
    Type(form.edtElevation, QStringLiteral("7.5"));
    form.rbAddNewSurface->setChecked(true);
    form.btnOk->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    TListNode3D* nodes = grid.DestinationModel->GetNodes();
    ASSERT_TRUE(grid.Generate([nodes](const TCoOrd& p) { nodes->AddData(p); }, nullptr));
    EXPECT_EQ(nodes->Count(), c.Expected);
    for (int i = 0; i < nodes->Count(); ++i) EXPECT_EQ(nodes->GetNode(i)->CoOrd.z, 7.5);
    if (c.Triangular) {
      EXPECT_NEAR(nodes->GetNode(6)->CoOrd.x, 100 + 2 * std::cos(std::numbers::pi / 6), 1e-9);
      EXPECT_NEAR(nodes->GetNode(6)->CoOrd.y, 1, 1e-12);
    }
  }
}

// A spacing must be a number from 0.001 to 1e30 (blank is 5); the nodes need
// a surface to go to. Refusals keep the form open and add no surface.
TEST_F(GridForm, Refusals) {
  struct TCase {
    const char* Name;
    int Surfaces;
    const char* DeltaX;
    bool Active;  // "Active Surface", else "Defined Surface"
    const char* Message;
  };
  const TCase cases[] = {
      {"negative spacing", 1, "-2", true, "The grid spacing must lie between 0.001 and 1E30."},
      {"zero spacing", 1, "0", true, "The grid spacing must lie between 0.001 and 1E30."},
      {"below the least", 1, "0.0005", true, "The grid spacing must lie between 0.001 and 1E30."},
      {"no number", 1, "abc", true, "The grid spacing must lie between 0.001 and 1E30."},
      {"no active surface", 0, "1", true, "There is no surface to add the nodes to: choose \"New Surface\"."},
      {"no surface to choose", 0, "1", false, "There is no surface to add the nodes to: choose \"New Surface\"."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Scripted().Reset();
    Scripted().Answer(mrOk);
    const auto surfaces = Document(c.Surfaces);
    TGridDataSurface grid;
    TFrmGridSurface form(&grid, surfaces.get(), nullptr, nullptr);
    Type(form.edtDeltaX, QLatin1String(c.DeltaX));
    (c.Active ? form.rbAddActiveSurface : form.rbAddDefinedSurface)->setChecked(true);
    form.btnOk->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    ASSERT_EQ(Scripted().Asked().size(), 1u);
    EXPECT_EQ(Scripted().Asked()[0].Text, QLatin1String(c.Message));
    EXPECT_EQ(grid.DestinationModel, nullptr);
    // A new surface is always possible.
    Type(form.edtDeltaX, QStringLiteral("1"));
    form.rbAddNewSurface->setChecked(true);
    form.btnOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(surfaces->SurfaceCount(), c.Surfaces + 1);
  }
}

TEST_F(GridForm, Execute) {
  const auto surfaces = Document(1, 0b1);
  TGridDataSurface grid;
  int added = 0;
  WhenShown<TFrmGridSurface>([](TFrmGridSurface& f) {
    f.rbAddNewSurface->setChecked(true);
    f.btnOk->click();
  });
  EXPECT_TRUE(TFrmGridSurface::Execute(grid, surfaces.get(), nullptr, [&added](const ISurfacePtr&) { ++added; }));
  EXPECT_EQ(added, 1);
  WhenShown<TFrmGridSurface>([](TFrmGridSurface& f) { f.btnCancel->click(); });
  EXPECT_FALSE(TFrmGridSurface::Execute(grid, surfaces.get(), nullptr));
  EXPECT_EQ(surfaces->SurfaceCount(), 2);
}

// The lattice form alone keeps its own keys in the same file.
TEST_F(GridForm, LatticeFormAlone) {
  TGridData grid;
  {
    TFrmGridData form(&grid, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Grid Data"));
    EXPECT_TRUE(form.rbTriangular->isChecked());
    Type(form.edtDeltaY, QStringLiteral("3"));
    form.btnOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
  }
  const QJsonObject keys = General();
  EXPECT_EQ(keys[QStringLiteral("DeltaY")].toString().toDouble(), 3);
  EXPECT_EQ(keys[QStringLiteral("Shape")].toString(), QStringLiteral("1"));
  EXPECT_FALSE(keys.contains(QStringLiteral("NodeAdd")));
}

namespace {

class BoundaryAuditForm : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    QFile::remove(IniFile());
  }
  void TearDown() override {
    QFile::remove(IniFile());
    DialogTest::TearDown();
  }
  static QString IniFile() { return IniFolder() + TFrmBoundaryAudit::IniFileName(); }
};

}  // namespace

// Both audits ticked at first, 10 and 15 degrees; 15 degrees reach the
// audit as 0.2618 radians.
TEST_F(BoundaryAuditForm, DefaultsAndAngleInRadians) {
  TBoundaryAuditData data;
  TFrmBoundaryAudit form(&data, nullptr);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Boundary Audit Data"));
  EXPECT_EQ(form.chkLength->text(), QStringLiteral("Maximum boundary length"));
  EXPECT_EQ(form.lblLength->text(), QStringLiteral("Maximum Boundary Length"));
  EXPECT_TRUE(form.SetMaxLength());
  EXPECT_TRUE(form.SetMinAngle());
  EXPECT_EQ(form.MaxLength(), 10);
  EXPECT_EQ(form.edtAngle->text(), QStringLiteral("15.0"));
  SaveDialogScreenshot(form, QStringLiteral("boundary-audit"));
  form.btnOk->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_NEAR(data.MinAngle, 0.2618, 5e-5);
  EXPECT_DOUBLE_EQ(data.MinAngle, 15 * std::numbers::pi / 180);
  EXPECT_EQ(data.MinLength, 10);
  EXPECT_TRUE(data.AuditMaxAngle());
  EXPECT_TRUE(data.AuditMinLength());
  // The audit removes a boundary edge longer than 10 and keeps one of 10.
  EXPECT_TRUE(data.Audit(10.5, 1));
  EXPECT_FALSE(data.Audit(10, 1));
}

// Unticked audits disable their boxes and reach the data switched off; a
// ticked length outside 0.1 to 1e30, or no number, is refused.
TEST_F(BoundaryAuditForm, TicksAndRefusals) {
  struct TCase {
    const char* Name;
    bool Length, Angle;
    const char* LengthText;
    const char* AngleText;
    const char* Message;  // empty: accepted
  };
  const TCase cases[] = {
      {"length below 0.1", true, true, "0.05", "15", "The maximum boundary length must lie between 0.1 and 1E30."},
      {"length no number", true, false, "x", "15", "The maximum boundary length must lie between 0.1 and 1E30."},
      {"angle no number", false, true, "5", "y", "'y' is not a valid number."},
      {"unticked boxes are not read", false, false, "x", "y", ""},
      {"length only", true, false, "0.1", "y", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Scripted().Reset();
    const bool refused = *c.Message != 0;
    if (refused) Scripted().Answer(mrOk);
    QFile::remove(IniFile());
    TBoundaryAuditData data;
    TFrmBoundaryAudit form(&data, nullptr);
    Type(form.edtLength, QLatin1String(c.LengthText));
    Type(form.edtAngle, QLatin1String(c.AngleText));
    form.chkLength->setChecked(c.Length);
    form.chkAngle->setChecked(c.Angle);
    EXPECT_EQ(form.edtLength->isEnabled(), c.Length);
    EXPECT_EQ(form.edtAngle->isEnabled(), c.Angle);
    form.btnOk->click();
    EXPECT_EQ(form.result() == QDialog::Accepted, !refused);
    if (refused) {
      ASSERT_EQ(Scripted().Asked().size(), 1u);
      EXPECT_EQ(Scripted().Asked()[0].Text, QLatin1String(c.Message));
      continue;
    }
    EXPECT_EQ(data.AuditMinLength(), c.Length);
    EXPECT_EQ(data.AuditMaxAngle(), c.Angle);
  }
}

// Cancel writes the entries; configparser reads them; the next form shows
// them.
TEST_F(BoundaryAuditForm, EntriesAreKeptOnCancel) {
  TBoundaryAuditData data;
  {
    TFrmBoundaryAudit form(&data, nullptr);
    Type(form.edtLength, QStringLiteral("25.5"));
    Type(form.edtAngle, QStringLiteral("20"));
    form.chkLength->setChecked(false);
    form.btnCancel->click();
  }
  EXPECT_FALSE(data.AuditMaxAngle());
  const QJsonObject keys = ParseIniIndependently(IniFile())[QStringLiteral("General")].toObject();
  EXPECT_EQ(keys[QStringLiteral("AuditLength")].toString(), QStringLiteral("0"));
  EXPECT_EQ(keys[QStringLiteral("Length")].toString().toDouble(), 25.5);
  EXPECT_EQ(keys[QStringLiteral("AuditAngle")].toString(), QStringLiteral("1"));
  EXPECT_EQ(keys[QStringLiteral("Angle")].toString().toDouble(), 20);
  WhenShown<TFrmBoundaryAudit>([](TFrmBoundaryAudit& f) {
    EXPECT_FALSE(f.SetMaxLength());
    EXPECT_EQ(f.MaxLength(), 25.5);
    f.btnOk->click();
  });
  EXPECT_TRUE(TFrmBoundaryAudit::Execute(data));
  EXPECT_NEAR(data.MinAngle, 20 * std::numbers::pi / 180, 1e-12);
  EXPECT_FALSE(data.AuditMinLength());
}
