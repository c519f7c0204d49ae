#include "support/traysession.h"

#include "core/storefile.h"
#include "support/zandritprogram.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QTest>

namespace TraySession {

QString output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void xdotool(const QStringList &arguments)
{
    output(QStringLiteral("xdotool"), arguments);
}

bool windowManagerRuns()
{
    return output(QStringLiteral("xprop"),
                  {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
        .contains(QStringLiteral("window id"));
}

QStringList visibleWindows(qint64 pid)
{
    return output(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                   QStringLiteral("--pid"), QString::number(pid)})
        .split(u'\n', Qt::SkipEmptyParts);
}

QRect geometry(const QString &window)
{
    QHash<QString, int> values;
    const QString text = output(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                            QStringLiteral("--shell"), window});
    for (const QString &line : text.split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        values.insert(line.left(equals), line.mid(equals + 1).toInt());
    }
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

QString waitFor(const std::function<QString()> &probe, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QString answer = probe();
    while (answer.isEmpty() && !deadline.hasExpired()) {
        QTest::qWait(50);
        answer = probe();
    }
    return answer;
}

} // namespace TraySession

using namespace TraySession;

void TrayHost::start()
{
    m_process.start(QStringLiteral("trayer"),
                    {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                     QStringLiteral("right"), QStringLiteral("--widthtype"),
                     QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("24")});
    QVERIFY2(m_process.waitForStarted(), "trayer does not start");
    QTRY_VERIFY_WITH_TIMEOUT(!visibleWindows(m_process.processId()).isEmpty(), 10000);
}

void TrayHost::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    m_process.waitForFinished(5000);
}

TrayZandrit::TrayZandrit()
{
    m_record = m_home.path() + QStringLiteral("/terminal-record");
    // The fake terminal keeps its arguments and the script it was asked to run.
    TestHome::writeFile(terminalPath(),
                        "#!/bin/sh\n"
                        "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done"
                        " > \"$ZANDRIT_TERMINAL_RECORD.tmp\"\n"
                        "for script; do :; done\n"
                        "[ -f \"$script\" ] && cp \"$script\" \"$ZANDRIT_TERMINAL_RECORD.script\"\n"
                        "[ -f \"$script\" ] && cat \"$script\" >> \"$ZANDRIT_TERMINAL_RECORD.all\"\n"
                        "mv \"$ZANDRIT_TERMINAL_RECORD.tmp\" \"$ZANDRIT_TERMINAL_RECORD\"\n");
    QFile::setPermissions(terminalPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TrayZandrit::~TrayZandrit()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString TrayZandrit::storePath() const
{
    return m_home.dataHome() + QStringLiteral("/Zandrit/items.json");
}

void TrayZandrit::writeStore(const QList<ItemGroup> &groups, const QList<LaunchItem> &items)
{
    TestHome::writeFile(storePath(), StoreFile::encode(groups, items));
}

void TrayZandrit::start(const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZANDRIT_TERMINAL_RECORD"), m_record);
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(ZandritProgram::program(), arguments);
    QVERIFY2(m_process.waitForStarted(), "zandrit does not start");
}

QString TrayZandrit::waitForTrayIcon()
{
    return waitFor([this] { return trayIcon(); }, 15000);
}

QString TrayZandrit::trayIcon()
{
    for (const QString &window : visibleWindows(pid())) {
        const QRect rect = geometry(window);
        if (rect.top() < 24 && rect.height() <= 24)
            return window;
    }
    return {};
}

QString TrayZandrit::openMenu()
{
    const QString icon = waitForTrayIcon();
    if (icon.isEmpty())
        return {};
    const QRect rect = geometry(icon);
    QString menu;
    for (int attempt = 0; attempt < 5 && menu.isEmpty(); ++attempt) {
        xdotool({QStringLiteral("mousemove"), QString::number(rect.center().x()),
                 QString::number(rect.center().y()), QStringLiteral("click"), QStringLiteral("1")});
        menu = waitFor([this] { return menuWindow(); }, 2000);
    }
    return menu;
}

QString TrayZandrit::menuWindow()
{
    for (const QString &window : visibleWindows(pid())) {
        const QString info = output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        if (info.contains(QLatin1String("Override Redirect State: yes"))
            && geometry(window).height() > 100)
            return window;
    }
    return {};
}

QStringList TrayZandrit::editors()
{
    return output(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--all"),
                   QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid()),
                   QStringLiteral("--name"), QStringLiteral("^Aufrufe bearbeiten$")})
        .split(u'\n', Qt::SkipEmptyParts);
}

void TrayZandrit::waitForExit()
{
    QVERIFY2(m_process.waitForFinished(10000), "zandrit did not quit");
    QCOMPARE(m_process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_process.exitCode(), 0);
}
