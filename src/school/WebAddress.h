#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Addresses handed out by the server and the program's own version.
namespace WebAddress {

inline const QString ProgramVersion = QStringLiteral("V9.25");

// The address as it is opened: "http://" in front when it has no scheme; only http and https
// addresses with a host are accepted (a "javascript:", "file:" or any other scheme is not).
std::optional<QUrl> webUrl(const QString &address);

// Compares version texts by their numbers in order ("V10.0" > "V9.25" > "V9.3"; "V9" equals
// "V9.0"): negative, zero or positive. A text without a number is older than any with one.
int compareVersions(const QString &a, const QString &b);
// True when the server's version is newer than this program.
bool isNewer(const QString &serverVersion);

// Opens an address in the user's web browser through the installed opener. False when the
// address is not http(s) or no opener could take it.
bool openInBrowser(const QString &address);
// The seam: the shell installs the desktop's opener, tests a recorder.
using Opener = std::function<bool(const QUrl &url)>;
void setOpener(Opener opener);

} // namespace WebAddress
