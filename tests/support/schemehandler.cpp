#include "support/schemehandler.h"

#include "support/testhome.h"

#include <QProcess>
#include <QStandardPaths>

namespace SchemeHandler {

QString install(const QString &scheme, const QString &program, const QString &name)
{
    const QString entry = name + QStringLiteral(".desktop");
    const QString mime = QStringLiteral("x-scheme-handler/") + scheme;
    TestHome::writeFile(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                            + QStringLiteral("/applications/") + entry,
                        QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %u\n"
                                       "MimeType=%3;\nNoDisplay=true\n")
                            .arg(name, program, mime)
                            .toUtf8());
    TestHome::writeFile(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/mimeapps.list"),
        QStringLiteral("[Default Applications]\n%1=%2\n").arg(mime, entry).toUtf8());
    return entry;
}

QString queryDefault(const QString &scheme)
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("x-scheme-handler/") + scheme});
    if (!query.waitForFinished(10000))
        return {};
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

} // namespace SchemeHandler
