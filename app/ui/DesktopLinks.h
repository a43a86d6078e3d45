// Links the program hands to the desktop: the help pages installed with the
// program, the user manual, the maker's web pages and e-mail. Addresses come
// from the program's settings file (section "Contact": "EMail", "Web",
// "WebHelp", "ManualDownload"); an address that is not set is reported, not
// guessed. Every link goes through one opener, the desktop's URL handler
// unless a test installs its own.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace DesktopLinks {

// The section and keys of the addresses in the program's settings file.
inline const QString ContactSection = QStringLiteral("Contact");
inline const QString EMailKey = QStringLiteral("EMail");
inline const QString WebKey = QStringLiteral("Web");
inline const QString WebHelpKey = QStringLiteral("WebHelp");
inline const QString ManualKey = QStringLiteral("ManualDownload");

using TUrlOpener = std::function<bool(const QUrl& Url)>;
// Installs the opener (an empty one restores the desktop's handler) and
// answers the one it replaces.
TUrlOpener SetUrlOpener(TUrlOpener Opener);
// Hands Url to the opener; False (with a message) when it refused.
bool OpenUrl(const QUrl& Url);

// The address stored under Key; empty when not set.
QString Address(const QString& Key);
// The address under Key opened as a web page (or, with MailSubject given
// or for the e-mail key, as a new message); when it is not set the user is
// told where to set it and False comes back.
bool OpenAddress(const QString& Key, const QString& What, const QString& MailSubject = QString());

// The folder of the help pages: "share/vesk-td/help" beside the program's
// folder as installed, or in the build tree; empty when none is found.
QString HelpFolder();
// The page of a help topic (the contents for topics without a page of
// their own).
QString HelpPage(int Topic);
// Opens the help page of Topic (0: the contents); False with a message when
// the pages are not installed.
bool ShowHelp(int Topic);
// The manual: "Documentation/Users Manual.pdf" in the program's folder when
// it exists, else the download address.
bool OpenUsersManual();

}  // namespace DesktopLinks
