/*
 * Turns a settings key, a help topic or a request for the manual into a URL and passes it to
 * OpenUrl, the one place that calls the opener and reports a refusal. The settings file object is
 * made anew for each lookup; the installed opener is the only state kept between calls.
 */
#include "app/ui/DesktopLinks.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <utility>

#include "core/Platform.h"
#include "core/VeskIniFile.h"

namespace DesktopLinks {

namespace {

// Built on first use and empty at first, which OpenUrl takes to mean the desktop's handler.
TUrlOpener& Opener() {
  static TUrlOpener opener;
  return opener;
}

struct TTopicPage {
  int Topic;
  const char* Page;
};
// Topics with a page of their own.
constexpr TTopicPage TopicPages[] = {{16, "project-information.html"}, {137, "environment-settings.html"}};

const char* ContentsPage = "index.html";

}  // namespace

TUrlOpener SetUrlOpener(TUrlOpener AOpener) { return std::exchange(Opener(), std::move(AOpener)); }

bool OpenUrl(const QUrl& Url) {
  const bool opened = Opener() ? Opener()(Url) : QDesktopServices::openUrl(Url);
  if (!opened)
    MessageDlg(QStringLiteral("The desktop could not open %1.").arg(Url.toDisplayString()), mtError, {mbOK});
  return opened;
}

QString Address(const QString& Key) {
  TVeskIniFile ini(DefaultIniName());
  return ini.ReadString(ContactSection, Key, QString()).trimmed();
}

bool OpenAddress(const QString& Key, const QString& What, const QString& MailSubject) {
  const QString address = Address(Key);
  if (address.isEmpty()) {
    TVeskIniFile ini(DefaultIniName());
    MessageDlg(QStringLiteral("No address is set for the %1. Set it in section [%2], key \"%3\" of %4.")
                   .arg(What, ContactSection, Key, ini.FileName()),
               mtInformation, {mbOK});
    return false;
  }
  // The key alone picks mail or web: MailSubject has no effect for other keys.
  if (Key == EMailKey) {
    QUrl url(QStringLiteral("mailto:") + address);
    // Encoded so that an ampersand or # in the subject cannot end it early: "Pit & pond" becomes
    // "Pit%20%26%20pond".
    if (!MailSubject.isEmpty()) url.setQuery(QStringLiteral("subject=") + QUrl::toPercentEncoding(MailSubject));
    return OpenUrl(url);
  }
  // fromUserInput supplies the scheme when the stored address has none.
  return OpenUrl(QUrl::fromUserInput(address));
}

QString HelpFolder() {
  const QDir program(QCoreApplication::applicationDirPath());
  for (const QString& relative :
       {QStringLiteral("../share/vesk-td/help"), QStringLiteral("../../share/vesk-td/help")}) {
    const QFileInfo folder(program.filePath(relative));
    // A folder without the contents page is passed over, so the fallback in HelpPage has a file to
    // show.
    if (folder.isDir() && QFileInfo::exists(folder.filePath() + QStringLiteral("/") + QString::fromLatin1(ContentsPage)))
      return folder.canonicalFilePath();
  }
  return QString();
}

QString HelpPage(int Topic) {
  for (const TTopicPage& page : TopicPages)
    if (page.Topic == Topic) return QString::fromLatin1(page.Page);
  // Topic 0 and topics missing from the table end here.
  return QString::fromLatin1(ContentsPage);
}

bool ShowHelp(int Topic) {
  const QString folder = HelpFolder();
  if (folder.isEmpty()) {
    MessageDlg(QStringLiteral("The help pages are not installed: they belong in share/vesk-td/help beside the "
                              "program's folder."),
               mtInformation, {mbOK});
    return false;
  }
  return OpenUrl(QUrl::fromLocalFile(QDir(folder).filePath(HelpPage(Topic))));
}

bool OpenUsersManual() {
  const QString manual = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Documentation/Users Manual.pdf"));
  if (QFileInfo::exists(manual)) return OpenUrl(QUrl::fromLocalFile(manual));
  return OpenAddress(ManualKey, QStringLiteral("user manual download"));
}

}  // namespace DesktopLinks
