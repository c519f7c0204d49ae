#include "platform/localisation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcLocalisation, "zandrit.localisation", QtInfoMsg)

namespace Localisation {

QString qtTranslationsFile()
{
    // qtbase_de of Debian's qt6-translations-l10n: the texts of Qt Core, Gui and Widgets.
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm");
}

bool installQtTranslations()
{
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    if (!QCoreApplication::instance())
        return false;
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QString file = qtTranslationsFile();
    if (!translator->load(file)) {
        qCWarning(lcLocalisation).noquote()
            << "Qt's German texts are missing (" + file + "), Qt's dialogs stay English";
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    // Forgotten with the application, which deletes its children.
    QObject::connect(translator, &QObject::destroyed, [] { installed = nullptr; });
    return true;
}

} // namespace Localisation
