// Printing a data list through the Qt platform, with a PDF file standing in
// for the printer; an outside reader of PDF files counts the pages and reads
// their text back.
#include <gtest/gtest.h>

#include <QPrinter>
#include <QRegularExpression>

#include "core/ui/QtPlatform.h"
#include "tests/core/PointList.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace {

// Installs a platform for the test's duration, then the one before it again.
class TPlatformScope {
 public:
  // FPrevious is set before SetPlatform runs, so it holds the platform to go back to.
  explicit TPlatformScope(IPlatform& APlatform) : FPrevious(&Platform()) { SetPlatform(&APlatform); }
  ~TPlatformScope() { SetPlatform(FPrevious); }
  TPlatformScope(const TPlatformScope&) = delete;
  TPlatformScope& operator=(const TPlatformScope&) = delete;

 private:
  IPlatform* FPrevious;
};

TEST(ListPrint, ALongListPrintsOnSeveralPages) {
  for (const char* program : {"pdfinfo", "pdftotext"})
    if (FindProgram(QString::fromLatin1(program)).isEmpty()) GTEST_SKIP() << program << " is not installed";
  TTempDir dir;
  const QString pdf = dir.File(QStringLiteral("points.pdf"));
  TQtPlatform platform;
  // A reference to the platform's own printer: the PDF format and the file name must be set on it
  // before Print() runs.
  QPrinter& printer = platform.CurrentPrinter();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);

  TPointList list;
  constexpr int count = 300;
  // The last row, i = 299, holds 1299, 2299 and 149.5; the first and last of these are looked for
  // on the last page.
  for (int i = 0; i < count; ++i) list.AddPoint(1000 + i, 2000 + i, 0.5 * i);
  {
    // The scope ends with this block, so the previous platform is back before the PDF is read.
    TPlatformScope scope(platform);
    list.Print();
  }

  const TProgramResult info = RunProgram(QStringLiteral("pdfinfo"), {pdf});
  ASSERT_EQ(info.ExitCode, 0) << info.Errors.toStdString();
  const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info.Output);
  ASSERT_TRUE(pages.hasMatch()) << info.Output.toStdString();
  // A lower bound, since the exact count depends on the page and font sizes.
  EXPECT_GE(pages.captured(1).toInt(), 2) << "300 rows do not fit on one page";

  // -f and -l name the first and last page to read, and "-" sends the text to standard output.
  const TProgramResult first =
      RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                               QStringLiteral("1"), pdf, QStringLiteral("-")});
  EXPECT_TRUE(first.Output.contains(QStringLiteral("X"))) << "the heading row";
  EXPECT_TRUE(first.Output.contains(QStringLiteral("1000"))) << first.Output.left(200).toStdString();
  // The page count is also the number of the last page, so the captured text serves as both page
  // arguments.
  const QString lastPage = pages.captured(1);
  const TProgramResult last = RunProgram(
      QStringLiteral("pdftotext"), {QStringLiteral("-f"), lastPage, QStringLiteral("-l"), lastPage, pdf, QStringLiteral("-")});
  EXPECT_TRUE(last.Output.contains(QStringLiteral("1299"))) << "the last row";
  EXPECT_TRUE(last.Output.contains(QStringLiteral("149.5")));
}

}  // namespace
