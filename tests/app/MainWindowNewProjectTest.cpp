// File | New Project leaves nothing of the old project that a later command
// could reach: the undo stack names none of the surfaces it freed, so a
// terrain imported into the new project, undone, redone and saved is the
// project's own. Run under AddressSanitizer, a freed list reached through an
// undo item ends the case.
#include "tests/app/MainWindowFixture.h"

namespace {

// A square of four triangles about a raised centre.
const char* Tin = R"(<?xml version="1.0" encoding="UTF-8"?>
<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2" version="1.2">
  <Surfaces><Surface name="Ground"><Definition surfType="TIN">
    <Pnts><P id="1">1000 2000 10</P><P id="2">1000 2100 11</P><P id="3">1100 2100 12</P><P id="4">1100 2000 13</P>
      <P id="5">1050 2050 30</P></Pnts>
    <Faces><F>1 2 5</F><F>2 3 5</F><F>3 4 5</F><F>4 1 5</F></Faces>
  </Definition></Surface></Surfaces>
</LandXML>
)";

class MainWindowNewProject : public MainWindowFixture {
 protected:
  void ImportBasin() {
    Scripted().AnswerOpen({Ground});
    ASSERT_TRUE(User::Menu(*Form, {"File", "Import", "LandXML"}));
    // The file is read as a task; the project takes its surface at the end.
    Form->WaitForSurfaceTasks();
  }
  void NewProject() {
    Scripted().Answer(mrYes);
    ASSERT_TRUE(User::Menu(*Form, {"File", "New Project"}));
    ASSERT_TRUE(Scripted().AllAnswered());
  }
  // Triangles of the surfaces that hold any.
  std::vector<int> Triangles() const {
    std::vector<int> counts;
    for (int i = 0; i < Form->Surfaces->Count(); ++i)
      if (const int n = Form->Surfaces->GetSurface(i)->GetElements()->Count(); n > 0) counts.push_back(n);
    return counts;
  }
  void Undo() { Command({"Edit", "Undo"}); }
  void Redo() { Command({"Edit", "Redo"}); }
  // The command when the menu offers it.
  void Command(const QStringList& Path) {
    if (User::MenuState(*Form, Path).Enabled) {
      ASSERT_TRUE(User::Menu(*Form, Path));
    }
  }

  QString Ground = Dir.File(QStringLiteral("ground.xml"));
};

TEST_F(MainWindowNewProject, ImportAfterNewProjectThenUndoRedoSave) {
  {
    QFile xml(Ground);
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write(Tin);
  }
  struct TCase {
    const char* Name;
    bool FromSavedProject;
  };
  for (const TCase& c : {TCase{"imported", false}, TCase{"opened", true}}) {
    SCOPED_TRACE(c.Name);
    Open();
    ImportBasin();
    ASSERT_EQ(Triangles(), std::vector<int>{4});
    if (c.FromSavedProject) {
      const QString saved = Dir.File(QStringLiteral("saved.vsk"));
      Scripted().AnswerSave(saved);
      ASSERT_TRUE(User::Menu(*Form, {"File", "Save"}));
      Scripted().AnswerOpen({saved});
      ASSERT_TRUE(User::Menu(*Form, {"File", "Open"}));
      ASSERT_EQ(Triangles(), std::vector<int>{4});
      EXPECT_FALSE(User::MenuState(*Form, {"Edit", "Undo"}).Enabled) << "an opened project has nothing to undo";
    }
    // Lists shown and switched between are undo steps of the old project.
    ASSERT_TRUE(User::Menu(*Form, {"Edit", "Strings"}));
    ASSERT_TRUE(User::Menu(*Form, {"Edit", "Nodes"}));

    NewProject();
    EXPECT_TRUE(Triangles().empty());
    EXPECT_FALSE(User::MenuState(*Form, {"Edit", "Undo"}).Enabled) << "the new project has nothing to undo";

    ImportBasin();
    EXPECT_EQ(Triangles(), std::vector<int>{4});
    Undo();
    Redo();
    Undo();
    Redo();
    EXPECT_EQ(Triangles(), std::vector<int>{4});

    const QString project = Dir.File(QStringLiteral("new.vsk"));
    Scripted().AnswerSave(project);
    ASSERT_TRUE(User::Menu(*Form, {"File", "Save"}));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD - new.vsk"));
    Form.reset();

    Open(project);
    EXPECT_EQ(Triangles(), std::vector<int>{4});
    Form.reset();
    QFile::remove(project);
  }
}

}  // namespace
