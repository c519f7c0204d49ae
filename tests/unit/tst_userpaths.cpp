// The one tilde expansion of the whole program: "~" and "~/…" from $HOME, "~name" and
// "~name/…" from the user database, everything else untouched; and the home folder when $HOME
// is not set.

#include "platform/userpaths.h"

#include "support/testhome.h"

#include <QFile>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

namespace {

struct Me
{
    QString name;
    QString home; // as the user database has it
};

Me me()
{
    const passwd *entry = ::getpwuid(::getuid());
    return {QFile::decodeName(entry->pw_name), QFile::decodeName(entry->pw_dir)};
}

// "@HOME@" stands for $HOME, "@ME@" for the user's name, "@MYHOME@" for the user database's
// home folder of that name.
QString fill(QString text, const TestHome &home)
{
    return text.replace(QStringLiteral("@HOME@"), home.home())
        .replace(QStringLiteral("@MYHOME@"), me().home)
        .replace(QStringLiteral("@ME@"), me().name);
}

} // namespace

class TestUserPaths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void expandTilde_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("tilde alone") << "~"
                                     << "@HOME@";
        QTest::newRow("tilde and slash") << "~/"
                                         << "@HOME@/";
        QTest::newRow("below home") << "~/src/Zandrit"
                                    << "@HOME@/src/Zandrit";
        QTest::newRow("user alone") << "~@ME@"
                                    << "@MYHOME@";
        QTest::newRow("below a user's home") << "~@ME@/src/x"
                                             << "@MYHOME@/src/x";
        QTest::newRow("root's home") << "~root/a"
                                     << "/root/a";
        QTest::newRow("unknown user") << "~zandrit-no-such-user/a"
                                      << "~zandrit-no-such-user/a";
        QTest::newRow("user name with a NUL")
            << QStringLiteral("~root") + QChar(0) + QStringLiteral("x/a")
            << QStringLiteral("~root") + QChar(0) + QStringLiteral("x/a");
        QTest::newRow("two tildes") << "~~/a"
                                    << "~~/a";
        QTest::newRow("absolute") << "/srv/~/a"
                                  << "/srv/~/a";
        QTest::newRow("relative") << "src/~"
                                  << "src/~";
        QTest::newRow("tilde later in the name") << "a~/b"
                                                 << "a~/b";
        QTest::newRow("dots are left alone") << "~/../x/./y"
                                             << "@HOME@/../x/./y";
    }

    void expandTilde()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const TestHome home;
        QVERIFY(home.home() != me().home);
        QCOMPARE(UserPaths::expandTilde(fill(path, home)), fill(expected, home));
    }

    void homeFollowsTheEnvironment()
    {
        const TestHome home;
        QCOMPARE(UserPaths::home(), home.home());
        const QByteArray saved = qgetenv("HOME");
        qunsetenv("HOME");
        const QString withoutVariable = UserPaths::home();
        const QString tilde = UserPaths::expandTilde(QStringLiteral("~/x"));
        qputenv("HOME", saved);
        QCOMPARE(withoutVariable, me().home);
        QCOMPARE(tilde, me().home + QStringLiteral("/x"));
    }
};

QTEST_GUILESS_MAIN(TestUserPaths)
#include "tst_userpaths.moc"
