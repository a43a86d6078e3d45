// The window tests run after the program's own start-up (app/StartUp.h),
// installed here for the whole test program: what the program installs is
// what the tests meet, and a hook the program forgets to fill is empty
// here too. The cases check that no hook through which model code asks
// the user is left empty, and that the list of hooks they check holds
// every hook the source defines.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <set>
#include <vector>

#include "app/StartUp.h"
#include "app/ui/DesktopLinks.h"
#include "core/FormatData.h"
#include "core/IntervalShading.h"
#include "core/PrinterSetup.h"
#include "core/Video.h"
#include "core/ui/QtPlatform.h"
#include "deposition/geometry/DepositionLine.h"
#include "deposition/geometry/FormatDepositionNode.h"
#include "deposition/geometry/VectorDataFormats.h"
#include "deposition/geometry/VectorFillOutput.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/EmbankmentDataFormats.h"
#include "deposition/inputs/FormatMaterial.h"
#include "deposition/inputs/FormatRaiseElev.h"
#include "deposition/run/DepositionOutputOptions.h"
#include "deposition/run/FormatsDepositionResults.h"
#include "exchange/DXFImportEntities.h"
#include "flow/FDBoundary.h"
#include "flow/NumericalMethod.h"
#include "geometry/CoOrdCoincident.h"
#include "geometry/NodeFormats.h"
#include "render/ViewEditors.h"
#include "surface/ImportDXFSurface.h"
#include "surface/SurfaceDialogs.h"
#include "tests/support/ScriptedPlatform.h"
#include "views/Cursors.h"

namespace ProgramStartUpTest {

// The program's start-up around every case of this program, with the
// scripted platform in place of the desktop's.
class TProgramStartUp final : public ::testing::Environment {
 public:
  void SetUp() override { StartProgram(Scripted()); }
  void TearDown() override {
    // The test main lets go of its platform itself, after the last case:
    // it is put back once the program's end has let go of it.
    TScriptedPlatform& scripted = Scripted();
    EndProgram();
    SetPlatform(&scripted);
  }
};

[[maybe_unused]] ::testing::Environment* const StartUp = ::testing::AddGlobalTestEnvironment(new TProgramStartUp);

// Whether the hook a setter fills holds a function now; what it holds is
// put back.
template <class TSetter>
bool Filled(TSetter Setter) {
  auto installed = Setter(nullptr);
  const bool filled = static_cast<bool>(installed);
  Setter(std::move(installed));
  return filled;
}

struct THook {
  const char* Setter;  // the function that fills it, as the source names it
  std::function<bool()> Filled;
  // Not empty: the hook's empty state does what the program wants, and why.
  const char* EmptyMeans = "";
};

// Every hook through which model code asks the user, in one place: the
// second case below holds it against the source.
const std::vector<THook>& Hooks() {
  static const std::vector<THook> hooks = {
      {"SetFormatDataEditor", [] { return Filled(SetFormatDataEditor); }},
      {"SetIntervalShadingEditor", [] { return Filled(SetIntervalShadingEditor); }},
      {"SetVideoParamsDialog", [] { return Filled(SetVideoParamsDialog); }},
      {"SetNodeFormats2DEditor", [] { return Filled(SetNodeFormats2DEditor); }},
      {"SetNodeFormats3DEditor", [] { return Filled(SetNodeFormats3DEditor); }},
      {"SetCoincidentNodeChooser", [] { return Filled(SetCoincidentNodeChooser); }},
      {"SetNodeSpacingAuditDialog", [] { return Filled(SetNodeSpacingAuditDialog); }},
      {"SetDXFImportNodesDialog", [] { return Filled(SetDXFImportNodesDialog); }},
      {"SetDXFImportDialog", [] { return Filled(SetDXFImportDialog); }},
      {"SetListViewSettingsEditor", [] { return Filled(SetListViewSettingsEditor); }},
      {"SetDTMViewSettingsEditor", [] { return Filled(SetDTMViewSettingsEditor); }},
      {"SetBeachProfileTypeDialog", [] { return Filled(SetBeachProfileTypeDialog); }},
      {"SetFormatMaterialEditor", [] { return Filled(SetFormatMaterialEditor); }},
      {"SetEmbankmentFormatEditor", [] { return Filled(SetEmbankmentFormatEditor); }},
      {"SetFormatRaiseElevEditor", [] { return Filled(SetFormatRaiseElevEditor); }},
      {"SetDepositionNodeFormatsEditor", [] { return Filled(SetDepositionNodeFormatsEditor); }},
      {"SetVectorSlopePicker", [] { return Filled(SetVectorSlopePicker); }},
      {"SetVectorDataFormatsEditor", [] { return Filled(SetVectorDataFormatsEditor); }},
      {"SetVectorFillOutputEditor", [] { return Filled(SetVectorFillOutputEditor); }},
      {"SetDepositionOutputOptionsEditor", [] { return Filled(SetDepositionOutputOptionsEditor); }},
      {"SetDepositionResultFormatsEditor", [] { return Filled(SetDepositionResultFormatsEditor); }},
      {"SetRunCompleteDialog", [] { return Filled(SetRunCompleteDialog); }},
      {"SetBoundaryTypeDialog", [] { return Filled(SetBoundaryTypeDialog); }},
      // The desktop's platform fills it when it is made; the tests run with
      // a scripted platform, so the desktop's is made here to look.
      {"SetPrinterSetupDialog",
       [] {
         auto scripted = SetPrinterSetupDialog(nullptr);
         bool filled = false;
         {
           TQtPlatform desktop;
           filled = Filled(SetPrinterSetupDialog);
         }
         SetPrinterSetupDialog(std::move(scripted));
         return filled;
       }},
      {"SetUrlOpener", [] { return Filled(DesktopLinks::SetUrlOpener); },
       "links go to the desktop's own handler; tests install a recorder"},
  };
  return hooks;
}

QString SourceRoot() {
  const QString root = qEnvironmentVariable("VESK_SOURCE_ROOT");
  if (!root.isEmpty()) return root;
  for (QDir dir(QCoreApplication::applicationDirPath()); !dir.isRoot(); dir.cdUp())
    if (dir.exists(QStringLiteral("app/StartUp.cpp")) && dir.exists(QStringLiteral("CMakeLists.txt")))
      return dir.absolutePath();
  return QString();
}

// After the start-up every hook holds a dialog, and so does the cursor
// table of the views: in the program no command answers "commit to
// nothing" for want of its dialog.
TEST(ProgramStartUp, LeavesNoHookEmpty) {
  for (const THook& hook : Hooks()) {
    SCOPED_TRACE(hook.Setter);
    if (*hook.EmptyMeans) continue;
    EXPECT_TRUE(hook.Filled()) << hook.Setter << " is empty after the program's start-up";
  }
  for (TCursor cursor = crCrossHair; cursor <= crSwapDiagonal; ++cursor)
    EXPECT_TRUE(CursorInstalled(cursor)) << "cursor " << static_cast<int>(cursor);
}

// The hooks the source defines: free functions of the libraries' headers
// named Set... that take a function (std::function or a name given to one),
// which is how model code reaches a dialog above it. Each is in Hooks().
TEST(ProgramStartUp, HookListHoldsEveryHookTheSourceDefines) {
  const QString root = SourceRoot();
  ASSERT_FALSE(root.isEmpty()) << "Set VESK_SOURCE_ROOT to the source tree.";
  QStringList headers;
  QDirIterator found(root, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
  while (found.hasNext()) {
    const QString path = QDir(root).relativeFilePath(found.next());
    if (path.startsWith(QStringLiteral("tests/")) || path.startsWith(QStringLiteral("bench/")) ||
        path.startsWith(QStringLiteral("fuzz/")) || path.startsWith(QStringLiteral("build")) ||
        path.startsWith(QLatin1Char('.')))
      continue;
    headers << path;
  }
  ASSERT_GT(headers.size(), 100) << "the headers of " << root.toStdString();
  const auto read = [&root](const QString& Path) {
    QFile file(root + QLatin1Char('/') + Path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  };

  static const QRegularExpression alias(QStringLiteral("^using (T\\w+)\\s*=\\s*std::function<"),
                                        QRegularExpression::MultilineOption);
  static const QRegularExpression setter(
      QStringLiteral("^[\\w:<>()]+(?:<[^;]*>)? (Set\\w+)\\((?:const )?(std::function<[^;]*>|T\\w+)&? ?\\w*\\);"),
      QRegularExpression::MultilineOption);
  std::set<QString> functionTypes;
  for (const QString& header : headers)
    for (auto match = alias.globalMatch(read(header)); match.hasNext();) functionTypes.insert(match.next().captured(1));

  std::set<QString> listed;
  for (const THook& hook : Hooks()) listed.insert(QString::fromUtf8(hook.Setter));
  std::set<QString> defined;
  for (const QString& header : headers) {
    for (auto match = setter.globalMatch(read(header)); match.hasNext();) {
      const auto m = match.next();
      const QString type = m.captured(2);
      if (!type.startsWith(QStringLiteral("std::function")) && !functionTypes.count(type)) continue;
      defined.insert(m.captured(1));
      EXPECT_TRUE(listed.count(m.captured(1)))
          << header.toStdString() << " defines the hook " << m.captured(1).toStdString()
          << ", which the program's start-up does not fill or the list of hooks in "
             "tests/app/ProgramStartUpTest.cpp does not name";
    }
  }
  for (const QString& name : listed)
    EXPECT_TRUE(defined.count(name)) << name.toStdString() << " is listed but no header defines it";
}

}  // namespace ProgramStartUpTest
