// The windows under a real window manager (openbox): the about window and its licence sheet,
// whose sizes are their own, offer no maximising, and say so in their Motif hints, which every
// window manager reads; the editor's window, which the user sizes, does offer it.

#include "app/about/aboutview.h"
#include "app/scenes.h"
#include "core/store.h"
#include "support/capturinglog.h"
#include "support/recordingloginitem.h"
#include "support/scenesfixture.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"
#include "support/traysession.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QWindow>

namespace {

// A property of the frame-less client window of `widget`, as xprop prints it.
QString xProperty(const QWidget *widget, const char *name)
{
    return TraySession::output(QStringLiteral("xprop"),
                               {QStringLiteral("-id"),
                                QString::number(widget->windowHandle()->winId()),
                                QString::fromLatin1(name)});
}

// The functions field of _MOTIF_WM_HINTS (flags, functions, decorations, …); -1 when unset.
long motifFunctions(const QWidget *widget)
{
    const QString text = xProperty(widget, "_MOTIF_WM_HINTS");
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0)
        return -1;
    const QStringList fields = text.mid(equals + 1).split(QLatin1Char(','));
    if (fields.size() < 2 || !(fields.at(0).trimmed().toLong(nullptr, 0) & 1))
        return -1;
    return fields.at(1).trimmed().toLong(nullptr, 0);
}

constexpr long motifMaximize = 1 << 4;
constexpr long motifAll = 1 << 0;

} // namespace

class TestWindowButtons : public QObject
{
    Q_OBJECT

    QProcess m_windowManager;

private Q_SLOTS:
    void initTestCase()
    {
        m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY2(m_windowManager.waitForStarted(), "openbox does not start");
        QTRY_VERIFY_WITH_TIMEOUT(TraySession::windowManagerRuns(), 10000);
    }

    void cleanupTestCase()
    {
        m_windowManager.terminate();
        m_windowManager.waitForFinished(5000);
    }

    void fixedSizeWindowsDoNotMaximise()
    {
        ScenesFixture f;

        f.scenes.openWindow(QStringLiteral("about"));
        auto *about = static_cast<AboutView *>(f.scenes.window(QStringLiteral("about")));
        QVERIFY(QTest::qWaitForWindowExposed(about));
        about->openLicenses();
        QVERIFY(QTest::qWaitForWindowExposed(about->licenses()));
        f.scenes.openWindow(QStringLiteral("editor"));
        QWidget *editor = f.scenes.window(QStringLiteral("editor"));
        QVERIFY(QTest::qWaitForWindowExposed(editor));

        for (const QWidget *fixed :
             {static_cast<QWidget *>(about), static_cast<QWidget *>(about->licenses())}) {
            const long functions = motifFunctions(fixed);
            QVERIFY2(functions >= 0 && !(functions & (motifMaximize | motifAll)),
                     qPrintable(xProperty(fixed, "_MOTIF_WM_HINTS")));
            // The window manager offers no maximising either.
            QTRY_VERIFY(xProperty(fixed, "_NET_WM_ALLOWED_ACTIONS")
                            .contains(QStringLiteral("_NET_WM_ACTION_CLOSE")));
            QVERIFY2(!xProperty(fixed, "_NET_WM_ALLOWED_ACTIONS")
                          .contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE")),
                     qPrintable(xProperty(fixed, "_NET_WM_ALLOWED_ACTIONS")));
        }
        QTRY_VERIFY(xProperty(editor, "_NET_WM_ALLOWED_ACTIONS")
                        .contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE_HORZ")));
    }
};

QTEST_MAIN(TestWindowButtons)
#include "tst_windowbuttons.moc"
