// The pond control and generation pages over a bare model: the three
// controls with their sheets, tables and generation boxes, the number boxes
// and their undo, the elevation control that must mark the project, and the
// generation boxes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QWidget>
#include <functional>

#include "app/ui/PagesPond.h"
#include "core/ui/NumberBox.h"
#include "deposition/run/DepositionPond.h"
#include "tests/app/ui/PagesTestHost.h"

namespace PondPagesTest {

// Drives the pond pages through their own widgets and checks three things together: the pond's
// stored values, the state of the page and the undo stack of the host. GetPondData fills the
// widgets from the pond, so tests that set the pond directly call it afterwards. Clicks and typed
// numbers travel the other way, from widget to pond, each leaving one undo step that must restore
// pond and widget alike. Typing needs the signal emitted by hand, because setText alone does not
// send editingFinished.
void Type(TNumberBox* Box, const QString& Text) {
  Box->setText(Text);
  Q_EMIT Box->editingFinished();
}

class PondPages : public ::testing::Test {
 protected:
  // Both flags are cleared after the first fill, so whatever a test finds set comes from its own
  // edits.
  void SetUp() override {
    Pond = Host.Model->DepositionPond();
    Pages.GetPondData();
    Pond->SetDataChanged(false);
    ModelDataChanged = false;
  }

  // Members are built in this order, and Pages takes both Host and Parent, so it has to stay below
  // them. Pond is only a pointer into the host's model.
  TPagesTestHost Host;
  QWidget Parent;
  TPondPages Pages{Host, &Parent};
  TDepositionPond* Pond = nullptr;
};

TEST_F(PondPages, ControlChoicesShowTheirSheetTableAndGenerationBoxes) {
  ASSERT_EQ(Pond->PondControl(), pcMinFreeboard);
  // Generation starts switched off, so that finding it on under volume control proves the choice
  // itself turned it on.
  Pond->SetGeneratePond(false);
  Pages.GetPondData();
  // Freeboard control has a sheet but no table, so the host's active list must become null there
  // and not keep the volume table.
  struct TStep {
    QRadioButton* Button;
    TPondControlType Control;
    QWidget* Sheet;
    IListDataEdit* Table;
    bool ElevationGroup;
  } steps[] = {
      {Pages.rbPondElevation, pcElevation, Pages.tsPondElevationData, Pond->DefinedElev.get(), true},
      {Pages.rbPondVolume, pcVolume, Pages.tsPondVolumeData, Pond->DefinedVol.get(), false},
      {Pages.rbPondFreeboard, pcMinFreeboard, Pages.tsPondFreeboardData, nullptr, true},
  };
  for (const TStep& s : steps) {
    SCOPED_TRACE(static_cast<int>(s.Control));
    s.Button->click();
    EXPECT_EQ(Pond->PondControl(), s.Control);
    EXPECT_EQ(Pages.pcPondControlData->currentWidget(), s.Sheet);
    EXPECT_EQ(Host.List, s.Table);
    // The parent widget is never shown, so isVisible would be false throughout. isVisibleTo asks
    // whether the group would show if the page did.
    EXPECT_EQ(Pages.gbPondElevationControl->isVisibleTo(Pages.tsPondControl), s.ElevationGroup);
    EXPECT_TRUE(Pond->DataChanged());
    if (s.Control == pcVolume) {
      // Volume control generates the raise ponds: both boxes checked and
      // fixed.
      EXPECT_TRUE(Pages.chkGenPond->isChecked());
      EXPECT_TRUE(Pages.chkGenPondRaise->isChecked());
      EXPECT_FALSE(Pages.chkGenPond->isEnabled());
      EXPECT_FALSE(Pages.chkGenPondRaise->isEnabled());
      EXPECT_TRUE(Pond->GeneratePond());
    } else {
      // Freeboard follows volume in the steps, so this also checks that the box is released again
      // after being locked.
      EXPECT_TRUE(Pages.chkGenPond->isEnabled());
    }
  }
  // One step per choice, undone in turn.
  EXPECT_EQ(Host.UndoRedo.UndoStack().Count(), 3);
  // The choices were elevation, volume, freeboard, starting from freeboard. Undoing them gives
  // volume, then elevation, then the original freeboard.
  for (TPondControlType expected : {pcVolume, pcElevation, pcMinFreeboard}) {
    Host.UndoRedo.DoUndo();
    EXPECT_EQ(Pond->PondControl(), expected);
    EXPECT_TRUE(Pages.PondControlButton(expected)->isChecked());
  }
  Host.UndoRedo.DoRedo();
  EXPECT_EQ(Pond->PondControl(), pcElevation);
  // Redo must bring back the active table along with the control, not just the pond's value.
  EXPECT_EQ(Host.List, Pond->DefinedElev.get());
}

TEST_F(PondPages, NumberBoxesStoreAndUndoToPondAndBox) {
  // Field reads the value back from the pond, which lets one loop cover settings held in different
  // objects, such as both tolerances in DefinedVol.
  struct TCase {
    const char* Name;
    TNumberBox* Box;
    const char* Typed;
    double Stored;
    std::function<double()> Field;
  };
  // Typed and Stored differ for the raise increment: "-2.5" is stored as 2.5, while a freeboard of
  // "-1" keeps its sign.
  const TCase cases[] = {
      {"freeboard", Pages.edtPondFreeboard, "2.5", 2.5, [this] { return Pond->MinFreeboard(); }},
      {"negative freeboard is kept", Pages.edtPondFreeboard, "-1", -1, [this] { return Pond->MinFreeboard(); }},
      {"iterations", Pages.edtPondVolumeIterations, "35", 35,
       [this] { return double(Pond->DefinedVol->MaxIterations()); }},
      {"volume tolerance", Pages.edtPondVolumeTolerance, "0.25", 0.25,
       [this] { return Pond->DefinedVol->ToleranceVol(); }},
      {"elevation tolerance", Pages.edtPondElevationTolerance, "0.05", 0.05,
       [this] { return Pond->DefinedVol->ToleranceElev(); }},
      {"raise increment", Pages.edtGenPondRaiseInterval, "-2.5", 2.5, [this] { return Pond->RaisePond.Interval; }},
      {"sequence increment", Pages.edtGenPondSeqInterval, "0.75", 0.75, [this] { return Pond->SeqPond.Interval; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Emptying the stack makes the count of one below belong to this row alone.
    Host.UndoRedo.Clear();
    Pages.GetPondData();
    Pond->SetDataChanged(false);
    const double before = c.Field();
    Type(c.Box, QString::fromLatin1(c.Typed));
    EXPECT_EQ(c.Field(), c.Stored);
    // The box must show the stored value too, so after "-2.5" is typed for the raise increment it
    // reads 2.5.
    EXPECT_DOUBLE_EQ(c.Box->Value(), c.Stored);
    EXPECT_TRUE(Pond->DataChanged());
    ASSERT_EQ(Host.UndoRedo.UndoStack().Count(), 1);
    Host.UndoRedo.DoUndo();
    EXPECT_EQ(c.Field(), before);
    EXPECT_DOUBLE_EQ(c.Box->Value(), before);
    Host.UndoRedo.DoRedo();
    EXPECT_EQ(c.Field(), c.Stored);
    // Puts the starting value back, so a later row on the same box, as with the two freeboard
    // rows, does not begin from this one's.
    Host.UndoRedo.DoUndo();
  }
  // The increments undo into their own group.
  const double sequence = Pond->SeqPond.Interval;
  Type(Pages.edtGenPondRaiseInterval, QStringLiteral("4"));
  Host.UndoRedo.DoUndo();
  EXPECT_EQ(Pond->SeqPond.Interval, sequence);
}

TEST_F(PondPages, ElevationControlIsUndoableAndMarksTheProject) {
  Pages.rbPondMaxElevation->click();
  EXPECT_EQ(Pond->ElevationControl, pecMax);
  // Stored with the project: a close must offer to save it.
  EXPECT_TRUE(Host.ProjectChanged);
  EXPECT_TRUE(ModelDataChanged.load());
  Pages.rbPondAveElevation->click();
  EXPECT_EQ(Pond->ElevationControl, pecAve);
  // Two clicks made two steps, so the undos go from average to maximum and then to the initial
  // minimum; the single redo returns only to maximum.
  Host.UndoRedo.DoUndo();
  EXPECT_EQ(Pond->ElevationControl, pecMax);
  EXPECT_TRUE(Pages.rbPondMaxElevation->isChecked());
  Host.UndoRedo.DoUndo();
  EXPECT_EQ(Pond->ElevationControl, pecMin);
  Host.UndoRedo.DoRedo();
  EXPECT_EQ(Pond->ElevationControl, pecMax);
}

TEST_F(PondPages, GenerationBoxesSwitchTheirGroupsAndUndo) {
  // Starts with generation off, so that the first click has to switch on the pond, its raise group
  // and the dependent controls.
  Pond->SetGeneratePond(false);
  Pages.GetPondData();
  EXPECT_FALSE(Pages.chkGenPondSeq->isEnabled());
  Pages.chkGenPond->click();
  EXPECT_TRUE(Pond->GeneratePond());
  EXPECT_TRUE(Pond->RaisePond.Active);
  EXPECT_TRUE(Pages.chkGenPondRaise->isChecked());
  for (QWidget* w : {static_cast<QWidget*>(Pages.chkGenPondSeq), static_cast<QWidget*>(Pages.edtGenPondSeqInterval),
                     static_cast<QWidget*>(Pages.lblGenPondRaiseInterval)})
    EXPECT_TRUE(w->isEnabled());
  Pages.chkGenPondSeqBoundary->click();
  // Compared with the box and not with a fixed value, as the test does not set the starting state
  // of the boundary; the undo is then checked against its opposite.
  EXPECT_EQ(Pond->SeqPond.Boundary, Pages.chkGenPondSeqBoundary->isChecked());
  const bool boundary = Pond->SeqPond.Boundary;
  Host.UndoRedo.DoUndo();
  EXPECT_EQ(Pond->SeqPond.Boundary, !boundary);
  // The first undo took back the boundary, so this one reaches the click on chkGenPond and must
  // disable its dependents again.
  Host.UndoRedo.DoUndo();
  EXPECT_FALSE(Pond->GeneratePond());
  EXPECT_FALSE(Pages.chkGenPondSeq->isEnabled());
  Host.UndoRedo.DoRedo();
  EXPECT_TRUE(Pond->GeneratePond());
}

TEST_F(PondPages, FillingRecordsAndMarksNothing) {
  // These values go straight into the pond, past the widgets, so only the refill could record a
  // step. The page must set its buttons and boxes without treating that as user input.
  Pond->SetPondControl(pcVolume);
  Pond->ElevationControl = pecAve;
  Pond->SeqPond.SetData(true, true, false, 0.3);
  Pages.GetPondData();
  EXPECT_TRUE(Pages.rbPondVolume->isChecked());
  EXPECT_TRUE(Pages.rbPondAveElevation->isChecked());
  EXPECT_FALSE(Pages.chkGenPond->isEnabled());
  EXPECT_TRUE(Pages.chkGenPondSeqBoundary->isChecked());
  EXPECT_DOUBLE_EQ(Pages.edtGenPondSeqInterval->Value(), 0.3);
  EXPECT_EQ(Host.UndoRedo.UndoStack().Count(), 0);
  EXPECT_FALSE(Pond->DataChanged());
  EXPECT_FALSE(Host.ProjectChanged);
}

}  // namespace PondPagesTest
