// The material page over a bare model: the density and underflow ranges,
// their refusals and undo, the cyclone switches and the cyclone profile they
// bring or take, the sub-aerial choice deciding the sub-aqueous one, and
// profile boxes that ignore typing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QTest>
#include <functional>

#include "app/ui/PageMaterial.h"
#include "core/ui/NumberBox.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ProfileMinElev.h"
#include "tests/app/ui/PagesTestHost.h"
#include "tests/support/ScriptedPlatform.h"

namespace MaterialPageTest {

// The text is set first and editingFinished is then sent by hand, since Qt does not emit it for
// setText. The page takes or refuses the entry on that signal.
void Type(TNumberBox* Box, const QString& Text) {
  Box->setText(Text);
  Q_EMIT Box->editingFinished();
}

class MaterialPage : public ::testing::Test {
 protected:
  // The script is reset before anything else, so answers left by an earlier test cannot reply to a
  // message from this one. The material must be in the host's list before the page is filled.
  void SetUp() override {
    Scripted().Reset();
    // Profile 1 general (the model's), profile 2 sub-aerial.
    Host.Model->Profiles->AddNew(bplSubAerial);
    Material = Host.Model->Materials->GetDataArray(0);
    // The embankment switch takes the cyclone profile away, so it is turned off to let the tests
    // start from the plain case.
    Material->CycloneEmbankment = false;
    Host.List = Material;
    Page.FillMaterialPage();
    Page.MaterialsActivated();
  }

  // Unused answers fail the test that queued them. The script is then cleared for whichever test
  // runs next.
  void TearDown() override {
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }

  // The page refers to the host, so Host is declared first and is destroyed last.
  TPagesTestHost Host;
  TMaterial* Material = nullptr;
  TPageMaterial Page{Host};
};

TEST_F(MaterialPage, DensitiesAndUnderflowInTheirRangesAreStoredWithUndo) {
  // Cyclone deposition is switched on directly, without an undo step, and the refill brings the
  // page into line with it before the cyclone boxes are used.
  Material->CycloneDeposition = true;
  Page.FillMaterialPage();
  struct TCase {
    const char* Name;
    TNumberBox* Box;
    const char* Typed;
    double Stored;
    std::function<double()> Field;
  };
  const auto cyclone = [this] { return Material->CycloneDensity; };
  const auto underflow = [this] { return Material->PercentUnderflow(); };
  // Both ends of each range are taken as typed.
  const TCase cases[] = {
      {"cyclone lowest", Page.edtCycloneDensity, "0.001", 0.001, cyclone},
      {"cyclone dense", Page.edtCycloneDensity, "25", 25, cyclone},
      {"sub-aerial", Page.edtSubaerialDensity, "2.25", 2.25, [this] { return Material->SubAerialDensity; }},
      {"sub-aqueous", Page.edtSubaqueousDensity, "1.4", 1.4, [this] { return Material->SubAqueousDensity; }},
      {"underflow none", Page.edtUnderflowPercent, "0", 0, underflow},
      {"underflow all", Page.edtUnderflowPercent, "100", 100, underflow},
      {"underflow 35", Page.edtUnderflowPercent, "35", 35, underflow},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Host.UndoRedo.Clear();
    Page.FillMaterialPage();
    // The starting values are not fixed here but read from the material, so undo is checked
    // against what was really there.
    const double before = c.Field();
    Type(c.Box, QString::fromLatin1(c.Typed));
    EXPECT_EQ(c.Field(), c.Stored);
    EXPECT_DOUBLE_EQ(c.Box->Value(), c.Stored);
    ASSERT_EQ(Host.UndoRedo.UndoStack().Count(), 1);
    Host.UndoRedo.DoUndo();
    EXPECT_EQ(c.Field(), before);
    EXPECT_DOUBLE_EQ(c.Box->Value(), before);
    Host.UndoRedo.DoRedo();
    EXPECT_EQ(c.Field(), c.Stored);
    // The last undo leaves the material as it was before the case. The next case on the same field
    // then starts from the same value and again makes exactly one step.
    Host.UndoRedo.DoUndo();
  }
  // The value already stored records nothing.
  Host.UndoRedo.Clear();
  // Typing back the text already shown gives the stored density, so there is nothing to record.
  Type(Page.edtSubaerialDensity, Page.edtSubaerialDensity->text());
  EXPECT_EQ(Host.UndoRedo.UndoStack().Count(), 0);
  EXPECT_TRUE(Scripted().Asked().empty());
}

// A value outside its range, or no number, is refused with a message and
// never stored changed: the box shows the stored value again.
TEST_F(MaterialPage, EntriesOutsideTheirRangesAreRefused) {
  Material->CycloneDeposition = true;
  // The densities share one value so that the same checks can run after each refusal. An entry
  // stored in the wrong field would show at once.
  Material->CycloneDensity = Material->SubAerialDensity = Material->SubAqueousDensity = 1.5;
  Material->SetUnderflowPercent(20);
  Page.FillMaterialPage();
  struct TCase {
    TNumberBox* Box;
    const char* Typed;
    const char* Message;
  };
  // The density limit is included: 0.001 is accepted in the test above, while 0.0009 is refused
  // here. Unlike the boxes of the line page, these do not move a value to the nearest limit, and
  // the message repeats what was typed.
  const TCase cases[] = {
      {Page.edtCycloneDensity, "0", "The cyclone density must be at least 0.001; 0 was not taken."},
      {Page.edtSubaerialDensity, "-1.4", "The sub-aerial density must be at least 0.001; -1.4 was not taken."},
      {Page.edtSubaqueousDensity, "0.0009", "The sub-aqueous density must be at least 0.001; 0.0009 was not taken."},
      {Page.edtSubaerialDensity, "dense", "'dense' is not a valid number."},
      {Page.edtUnderflowPercent, "120", "The underflow percentage must be from 0 to 100; 120 was not taken."},
      {Page.edtUnderflowPercent, "-5", "The underflow percentage must be from 0 to 100; -5 was not taken."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    Scripted().Reset();
    Host.UndoRedo.Clear();
    Scripted().Answer(mrOk);
    Type(c.Box, QString::fromLatin1(c.Typed));
    ASSERT_EQ(Scripted().Asked().size(), 1u);
    EXPECT_EQ(Scripted().Asked()[0].Text, QString::fromLatin1(c.Message));
    EXPECT_EQ(Scripted().Asked()[0].Type, mtError);
    EXPECT_EQ(Material->CycloneDensity, 1.5);
    EXPECT_EQ(Material->SubAerialDensity, 1.5);
    EXPECT_EQ(Material->SubAqueousDensity, 1.5);
    EXPECT_EQ(Material->PercentUnderflow(), 20);
    EXPECT_DOUBLE_EQ(c.Box->Value(), c.Box == Page.edtUnderflowPercent ? 20 : 1.5);
    EXPECT_EQ(Host.UndoRedo.UndoStack().Count(), 0);
    // The project flag is not lowered between the cases, so a change made by any of them would
    // still be seen in the ones that follow.
    EXPECT_FALSE(Host.ProjectChanged);
  }
}

// The model starts with two profiles and neither is a cyclone one. Turning cyclone deposition on
// must therefore add a profile, which becomes number 3, and give it to the material.
TEST_F(MaterialPage, CycloneSwitchesBringAndTakeTheCycloneProfile) {
  ASSERT_EQ(Host.Model->Profiles->FirstCycloneProfile(), nullptr);
  Page.chkCyclone->click();
  EXPECT_TRUE(Material->CycloneDeposition);
  TProfileLinear* cyclone = Host.Model->Profiles->FirstCycloneProfile();
  ASSERT_NE(cyclone, nullptr) << "a cyclone profile was added";
  EXPECT_EQ(Host.Model->Profiles->Count(), 3);
  EXPECT_EQ(Material->CycloneProfile(), cyclone);
  EXPECT_EQ(Page.cbxCycloneProfile->currentText(), QStringLiteral("3"));
  EXPECT_TRUE(Page.cbxCycloneProfile->isEnabled());
  EXPECT_TRUE(Page.edtCycloneDensity->isEnabled());
  EXPECT_EQ(Page.gbCycloneProfile->title(), Material->CycloneProfileDescription());

  Page.chkCycloneEmbankment->click();
  EXPECT_TRUE(Material->CycloneEmbankment);
  // An embankment made of cyclone material uses no beach profile, so the second switch takes it
  // from the material and empties the box. The profile itself stays in the model for the undo.
  EXPECT_EQ(Material->CycloneProfile(), nullptr);
  EXPECT_FALSE(Page.cbxCycloneProfile->isEnabled());
  EXPECT_TRUE(Page.cbxCycloneProfile->currentText().isEmpty());
  EXPECT_EQ(Host.FillRuns, 2) << "each switch re-runs the fill";

  // The steps are undone in reverse order. The first undo gives the profile back, and the second
  // turns cyclone deposition off and leaves the material without one.
  Host.UndoRedo.DoUndo();
  EXPECT_FALSE(Material->CycloneEmbankment);
  EXPECT_EQ(Material->CycloneProfile(), cyclone);
  EXPECT_TRUE(Page.cbxCycloneProfile->isEnabled());
  Host.UndoRedo.DoUndo();
  EXPECT_FALSE(Material->CycloneDeposition);
  EXPECT_EQ(Material->CycloneProfile(), nullptr);
  EXPECT_FALSE(Page.edtCycloneDensity->isEnabled());
  Host.UndoRedo.DoRedo();
  EXPECT_TRUE(Material->CycloneDeposition);
  // Redo must return the very profile added by the first click, compared by pointer, and not
  // another new one.
  EXPECT_EQ(Material->CycloneProfile(), cyclone);
}

TEST_F(MaterialPage, SubaerialChoiceDecidesTheSubaqueousProfile) {
  TArrayBeachProfile& profiles = *Host.Model->Profiles;
  // Profiles are indexed from 0 but named from 1 in the boxes, so index 0 is the entry 1 and index
  // 1 the entry 2.
  TProfileLinear* general = profiles.GetDataArray(0);
  TProfileLinear* subaerial = profiles.GetDataArray(1);
  ASSERT_EQ(Material->SubAerialProfile(), general);
  EXPECT_FALSE(Page.cbxSubaqueousProfile->isEnabled());

  // The entry is looked up by its text, so the test does not depend on the order in the box.
  // setCurrentIndex emits currentIndexChanged but not activated, so the page has to react to the
  // former.
  Page.cbxSubaerialProfile->setCurrentIndex(Page.cbxSubaerialProfile->findText(QStringLiteral("2")));
  EXPECT_EQ(Material->SubAerialProfile(), subaerial);
  EXPECT_EQ(Material->SubAqueousProfile(), general) << "the first sub-aqueous profile joins";
  EXPECT_TRUE(Page.cbxSubaqueousProfile->isEnabled());
  EXPECT_EQ(Page.cbxSubaqueousProfile->currentText(), QStringLiteral("1"));
  EXPECT_TRUE(Host.ProjectChanged);

  // A general profile as the sub-aerial one leaves no sub-aqueous zone.
  Page.cbxSubaerialProfile->setCurrentIndex(Page.cbxSubaerialProfile->findText(QStringLiteral("1")));
  EXPECT_EQ(Material->SubAerialProfile(), general);
  EXPECT_EQ(Material->SubAqueousProfile(), nullptr);
  EXPECT_FALSE(Page.cbxSubaqueousProfile->isEnabled());
  EXPECT_EQ(Page.cbxSubaqueousProfile->count(), 0);

  // One undo restores both profiles, because the sub-aqueous one was changed as part of the
  // sub-aerial choice and belongs to the same step.
  Host.UndoRedo.DoUndo();
  EXPECT_EQ(Material->SubAerialProfile(), subaerial);
  EXPECT_EQ(Material->SubAqueousProfile(), general);
  Host.UndoRedo.DoUndo();
  EXPECT_EQ(Material->SubAerialProfile(), general);
  Host.UndoRedo.DoRedo();
  EXPECT_EQ(Material->SubAerialProfile(), subaerial);
}

TEST_F(MaterialPage, ProfileBoxesIgnoreTyping) {
  Page.cbxSubaerialProfile->setCurrentIndex(0);
  Host.UndoRedo.Clear();
  // A combo box normally jumps to the entry that starts with a typed key, so "2" would change the
  // profile by accident. The key must have no effect, while the arrow key below still moves to the
  // next entry.
  QTest::keyClicks(Page.cbxSubaerialProfile, QStringLiteral("2"));
  EXPECT_EQ(Page.cbxSubaerialProfile->currentText(), QStringLiteral("1"));
  QTest::keyClick(Page.cbxSubaerialProfile, Qt::Key_Down);
  EXPECT_EQ(Page.cbxSubaerialProfile->currentText(), QStringLiteral("2"));
}

TEST_F(MaterialPage, FillingRecordsNothingAndEmptiesWithoutAMaterial) {
  Material->SetDataChanged(false);
  Host.ProjectChanged = false;
  Page.FillMaterialPage();
  EXPECT_EQ(Host.UndoRedo.UndoStack().Count(), 0);
  EXPECT_FALSE(Material->GetDataChanged());
  // Without a material, the fill clears the page and checks the embankment box while disabling it.
  // That check is set by code and must not reach the material shown before, whose flag is still
  // false.
  Host.List = nullptr;
  Page.FillMaterialPage();
  EXPECT_TRUE(Page.edtSubaerialDensity->text().isEmpty());
  EXPECT_FALSE(Page.chkCyclone->isChecked());
  EXPECT_TRUE(Page.chkCycloneEmbankment->isChecked());
  EXPECT_FALSE(Page.chkCycloneEmbankment->isEnabled());
  EXPECT_FALSE(Material->CycloneEmbankment) << "the empty page leaves the material alone";
  EXPECT_FALSE(Host.ProjectChanged);
}

}  // namespace MaterialPageTest
