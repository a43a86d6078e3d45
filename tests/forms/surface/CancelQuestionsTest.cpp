// The questions Esc asks about the surface editor's long work, each bound
// with what a Yes says once the work has ended behind it: the words the user
// has always been shown for each.
#include <gtest/gtest.h>

#include <atomic>

#include "core/CancelOp.h"
#include "forms/surface/FrmSurface.h"
#include "tests/support/ScriptedPlatform.h"

namespace CancelQuestionsTest {

TEST(CancelQuestions, ALateYesSaysTheWorkHadAlreadyFinished) {
  struct TCase {
    // A reference, so the row checks the very object that the form defines and not a copy of its
    // texts.
    const TCancelQuestion& Bound;
    const char* Question;
    const char* Finished;
  };
  const TCase cases[] = {
      {TFrmData::ImportCancelQuestion, "Do you want to cancel the import?", "The import had already finished."},
      {TFrmData::PasteCancelQuestion, "Do you want to cancel the paste?", "The paste had already finished."},
      {TFrmSurface::IntersectionCancelQuestion, "Do you want to cancel the surface intersection?",
       "The surface intersection had already finished."},
      {TFrmSurface::LandXMLImportCancelQuestion, "Do you want to cancel the LandXML import?",
       "The LandXML import had already finished."},
      {TFrmSurface::GridNodesCancelQuestion, "Do you want to cancel the grid generation?",
       "The grid generation had already finished."},
      {TFrmSurface::VolElevCurveCancelQuestion, "Do you want to stop generating the volume-elevation curve?",
       "The volume-elevation curve had already been generated."},
      {TFrmSurface::VolumeCancelQuestion, "Do you want to cancel the volume calculation?",
       "The volume calculation had already finished."},
      {TFrmSurface::EmbankmentCancelQuestion, "Do you want to cancel the embankment generation?",
       "The embankment generation had already finished."},
      {TFrmSurface::CoincidentNodesCancelQuestion, "Do you want to cancel the coincident node check?",
       "The coincident node check had already finished."},
      {TFrmSurface::NodeAuditCancelQuestion, "Do you want to cancel the node audit?",
       "The node audit had already finished."},
      {TFrmSurface::NodeDeleteCancelQuestion, "Do you want to cancel the node deletion?",
       "The node deletion had already finished."},
      {TFrmSurface::NodeIdentifyCancelQuestion, "Do you want to cancel the node identification?",
       "The node identification had already finished."},
      {TFrmSurface::ElementDeleteCancelQuestion, "Do you want to cancel the element deletion?",
       "The element deletion had already finished."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Question);
    // Clears the dialogs recorded for the previous row; without it the count of two below would
    // hold for the first row only.
    Scripted().Reset();
    TCancelOp op;
    std::atomic<bool> work{false};
    // The address of the flag identifies the work, so Finalise has to be given the same one. Both
    // texts are bound here, before the question is asked.
    op.Initialise(&work, c.Bound.Question, c.Bound.FinishedText);
    // The work ends while the question is up; the user then answers Yes.
    Scripted().AnswerAfter([&] { op.Finalise(&work); }, mrYes);
    // Replies are used in the order they are queued: the Yes goes to the question and this Ok to
    // the message that the work had already finished.
    Scripted().Answer(mrOk);
    // Asks the question. Finalise runs while it is still up, so by the time the Yes is handled
    // there is no work left to cancel, and the second message is shown instead.
    op.Confirm();
    // The late Yes must leave the flag false, since the work it was meant for is over.
    EXPECT_FALSE(work.load());
    const auto asked = Scripted().Asked();
    // Exactly two dialogs: the question and the notice. ASSERT is used because the lines below
    // index both entries; a failure here ends the test and skips the remaining rows.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].Text, QString::fromUtf8(c.Question));
    EXPECT_EQ(asked[1].Text, QString::fromUtf8(c.Finished));
    // The second dialog only informs; it is not another question.
    EXPECT_EQ(asked[1].Type, mtInformation);
    EXPECT_TRUE(Scripted().AllAnswered());
  }
}

}  // namespace CancelQuestionsTest
