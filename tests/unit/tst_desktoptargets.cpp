// Where the desktop's own places are: the settings page per desktop (with stand-in programs on
// PATH), the volumes folder, and the refresh of the user's desktop database.

#include "platform/defaults.h"
#include "platform/servicesmenu.h"

#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

class TestDesktopTargets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settingsPage_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("command"); // program name, then arguments

        const QStringList all = {
            QStringLiteral("gnome-control-center"),  QStringLiteral("systemsettings"),
            QStringLiteral("systemsettings5"),       QStringLiteral("cinnamon-settings"),
            QStringLiteral("budgie-control-center"), QStringLiteral("nm-connection-editor")};
        const QStringList gnome = {QStringLiteral("gnome-control-center"),
                                   QStringLiteral("network")};
        const QStringList plasma = {QStringLiteral("systemsettings"),
                                    QStringLiteral("kcm_networkmanagement")};

        QTest::newRow("GNOME") << "GNOME" << all << "network" << gnome;
        QTest::newRow("GNOME among others") << "ubuntu:GNOME" << all << "network" << gnome;
        QTest::newRow("KDE") << "KDE" << all << "network" << plasma;
        QTest::newRow("KDE in lower case") << "kde" << all << "network" << plasma;
        QTest::newRow("KDE with Plasma 5 only")
            << "KDE" << QStringList{QStringLiteral("systemsettings5")} << "network"
            << QStringList{QStringLiteral("systemsettings5"),
                           QStringLiteral("kcm_networkmanagement")};
        QTest::newRow("Cinnamon") << "X-Cinnamon" << all << "network"
                                  << QStringList{QStringLiteral("cinnamon-settings"),
                                                 QStringLiteral("network")};
        QTest::newRow("XFCE") << "XFCE" << all << "network"
                              << QStringList{QStringLiteral("nm-connection-editor")};
        QTest::newRow("XFCE with another desktop's page")
            << "XFCE" << QStringList{QStringLiteral("gnome-control-center")} << "network" << gnome;
        QTest::newRow("no desktop named")
            << "" << QStringList{QStringLiteral("cinnamon-settings")} << "network"
            << QStringList{QStringLiteral("cinnamon-settings"), QStringLiteral("network")};
        QTest::newRow("nothing installed")
            << "GNOME" << QStringList() << "network" << QStringList();
        QTest::newRow("time machine has no page")
            << "GNOME" << all << "timemachine" << QStringList();
        QTest::newRow("unknown page") << "GNOME" << all << "bluetooth" << QStringList();
    }

    void settingsPage()
    {
        QFETCH(QString, desktop);
        QFETCH(QStringList, installed);
        QFETCH(QString, page);
        QFETCH(QStringList, command);

        TestHome home;
        const QString bin = home.path() + QStringLiteral("/bin");
        QDir().mkpath(bin);
        for (const QString &program : installed)
            TestHome::writeProgram(bin + QLatin1Char('/') + program, "#!/bin/sh\n");
        ScopedEnv path("PATH", QFile::encodeName(bin));
        ScopedEnv current("XDG_CURRENT_DESKTOP", desktop.toUtf8());

        QStringList expected = command;
        if (!expected.isEmpty())
            expected.first() = bin + QLatin1Char('/') + expected.first();
        QCOMPARE(Defaults::systemSettingsCommand(page), expected);
    }

    void volumesFallBackToMnt()
    {
        ScopedEnv user("USER", "zandrit-nobody-"
                                   + QByteArray::number(QRandomGenerator::global()->generate()));
        QCOMPARE(Defaults::volumesPath(), QStringLiteral("/mnt"));
    }

    // The refresh runs update-desktop-database on the user's applications folder, without
    // waiting for it; without the folder or the tool nothing runs.
    void refreshUpdatesDesktopDatabase_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("tool");
        QTest::newRow("folder and tool") << true << true;
        QTest::newRow("no applications folder") << false << true;
        QTest::newRow("no tool") << true << false;
    }

    void refreshUpdatesDesktopDatabase()
    {
        QFETCH(bool, folder);
        QFETCH(bool, tool);

        TestHome home;
        const QString bin = home.path() + QStringLiteral("/bin");
        const QString record = home.path() + QStringLiteral("/record");
        const QString applications = home.dataHome() + QStringLiteral("/applications");
        QDir().mkpath(bin);
        if (folder)
            QDir().mkpath(applications);
        if (tool)
            TestHome::writeProgram(bin + QStringLiteral("/update-desktop-database"),
                                   "#!/bin/sh\nprintf '%s\\n' \"$@\" > '"
                                       + QFile::encodeName(record) + ".tmp' && /bin/mv '"
                                       + QFile::encodeName(record) + ".tmp' '"
                                       + QFile::encodeName(record) + "'\n");
        ScopedEnv path("PATH", QFile::encodeName(bin));

        ServicesMenu::createDefault()->refresh();
        if (folder && tool) {
            QTRY_VERIFY(QFile::exists(record));
            QCOMPARE(TestHome::readFile(record), QFile::encodeName(applications) + '\n');
        } else {
            QTest::qWait(300);
            QVERIFY(!QFile::exists(record));
        }
    }
};

QTEST_GUILESS_MAIN(TestDesktopTargets)
#include "tst_desktoptargets.moc"
