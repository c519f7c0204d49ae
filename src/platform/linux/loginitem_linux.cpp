#include "platform/loginitem.h"

#include "buildsettings.h"
#include "common/atomicfile.h"
#include "platform/linux/desktopentryfile.h"
#include "platform/linux/gio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Zandrit", text);
}

// The program as one argument of an Exec line: always quoted, with the characters that are
// special inside quotes escaped, and "%" doubled so that it is never read as a field code.
QString execArgument(const QString &program)
{
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// An XDG autostart entry ($XDG_CONFIG_HOME/autostart/<entry id>.desktop): the program starts at
// login while the entry exists and is not marked Hidden.
class AutostartLoginItem final : public LoginItem
{
public:
    AutostartLoginItem(const QString &programPath, const QString &entryId, const QString &name)
        : m_programPath(programPath)
        , m_entryId(entryId)
        , m_name(name)
    {
    }

    bool isEnabled() const override
    {
        const QString path = entryPath();
        if (!QFileInfo(path).isFile())
            return false;
        // A missing or unreadable Hidden key reads as false.
        const DesktopEntryFile entry(path);
        return entry.isLoaded() && !entry.boolean(G_KEY_FILE_DESKTOP_KEY_HIDDEN);
    }

    QString registerItem() override
    {
        const QString folder = autostartFolder();
        if (!QDir().mkpath(folder))
            return tr("Der Ordner „%1“ kann nicht angelegt werden.").arg(folder);
        QString error;
        if (!AtomicFile::write(entryPath(), entryText(), &error))
            return tr("„%1“ kann nicht geschrieben werden: %2").arg(entryPath(), error);
        return {};
    }

    QString unregisterItem() override
    {
        QFile entry(entryPath());
        if (!QFileInfo(entry).exists() && !QFileInfo(entry).isSymLink())
            return {};
        if (!entry.remove())
            return tr("„%1“ kann nicht entfernt werden: %2").arg(entryPath(), entry.errorString());
        return {};
    }

private:
    static QString autostartFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
               + QStringLiteral("/autostart");
    }

    QString entryPath() const
    {
        return autostartFolder() + QLatin1Char('/') + m_entryId + QStringLiteral(".desktop");
    }

    QByteArray entryText() const
    {
        GKeyFile *file = g_key_file_new();
        const char *group = G_KEY_FILE_DESKTOP_GROUP;
        g_key_file_set_string(file, group, G_KEY_FILE_DESKTOP_KEY_TYPE,
                              G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
        g_key_file_set_string(file, group, G_KEY_FILE_DESKTOP_KEY_NAME,
                              m_name.toUtf8().constData());
        g_key_file_set_string(file, group, G_KEY_FILE_DESKTOP_KEY_EXEC,
                              execArgument(m_programPath).toUtf8().constData());
        gsize length = 0;
        gchar *data = g_key_file_to_data(file, &length, nullptr);
        const QByteArray text(data, qsizetype(length));
        g_free(data);
        g_key_file_free(file);
        return text;
    }

    QString m_programPath;
    QString m_entryId;
    QString m_name;
};

} // namespace

std::unique_ptr<LoginItem> LoginItem::createDefault()
{
    return createForProgram(QCoreApplication::applicationFilePath());
}

std::unique_ptr<LoginItem> LoginItem::createForProgram(const QString &programPath)
{
    return std::make_unique<AutostartLoginItem>(
        programPath, QString::fromLatin1(BuildSettings::appId), QStringLiteral("Zandrit"));
}

std::unique_ptr<LoginItem> LoginItem::createForWidgetHost(const QString &programPath)
{
    // Named like the host's desktop entry in the applications folder.
    return std::make_unique<AutostartLoginItem>(
        programPath, QString::fromLatin1(BuildSettings::appId) + QStringLiteral(".Widget"),
        QStringLiteral("Zandrit-Widget"));
}
