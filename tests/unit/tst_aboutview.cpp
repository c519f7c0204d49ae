// The about window and its licence sheet offscreen: the values shown with and without their
// build settings, the row of links, the sheet with the licence text from the program's resource,
// closed by "Fertig" and by Return, and renderings to look at.

#include "app/about/aboutview.h"
#include "app/appinfo.h"
#include "app/about/licensesview.h"
#include "app/about/linkbutton.h"
#include "app/scenes.h"
#include "core/store.h"
#include "support/capturinglog.h"
#include "support/recordingloginitem.h"
#include "support/recordingworkspace.h"
#include "support/scenesfixture.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"
#include "support/widgetfixtures.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

const QString notFound = QStringLiteral("Lizenztext nicht gefunden.");

AppInfo::Settings
settings(const QString &version, const QString &build,
         const QString &copyright = QStringLiteral("© 2026 Muster"),
         const QString &imprint = QStringLiteral("https://example.org/impressum/"),
         const QString &privacy = QStringLiteral("https://example.org/zandrit/datenschutz/"))
{
    return {version, build, copyright, imprint, privacy};
}

QString shownVersion(const AboutView &view)
{
    const auto *label = view.findChild<QLabel *>(QStringLiteral("version"));
    return label ? label->text() : QString();
}

// The texts of the link row, left to right.
QStringList links(const AboutView &view)
{
    QList<LinkButton *> buttons = view.findChildren<LinkButton *>();
    std::sort(buttons.begin(), buttons.end(),
              [](const LinkButton *a, const LinkButton *b) { return a->x() < b->x(); });
    QStringList texts;
    for (const LinkButton *button : buttons)
        texts << button->text();
    return texts;
}

LinkButton *link(const AboutView &view, const QString &text)
{
    for (LinkButton *button : view.findChildren<LinkButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

class TestAboutView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionLine_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("line");

        QTest::newRow("both set") << "1.2"
                                  << "34"
                                  << "Version 1.2 (34)";
        QTest::newRow("neither set") << ""
                                     << ""
                                     << "Version ? (?)";
        QTest::newRow("no build") << "2.0.1"
                                  << ""
                                  << "Version 2.0.1 (?)";
        // Shown as set, never read as a placeholder of its own.
        QTest::newRow("placeholders in the values") << "%1"
                                                    << "%2"
                                                    << "Version %1 (%2)";
    }

    void versionLine()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, line);
        TestHome home;
        AboutView view(settings(version, build));
        QCOMPARE(shownVersion(view), line);
    }

    // The program's own values are the build settings of this build.
    void compiledValues()
    {
        const AppInfo::Settings compiled = AppInfo::Settings::compiled();
        QCOMPARE(AppInfo::version(), QStringLiteral("1.0.0"));
        QVERIFY(!AppInfo::build().isEmpty());
        QCOMPARE(AppInfo::copyright(), compiled.copyright);
        QVERIFY(AppInfo::imprintURL());
        QCOMPARE(AppInfo::imprintURL()->scheme(), QStringLiteral("https"));
        QVERIFY(!AppInfo::icon().isNull());
    }

    void address_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("url");

        QTest::newRow("https") << "https://zandrit.de/impressum/"
                               << "https://zandrit.de/impressum/";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("no scheme") << "zandrit.de/impressum/"
                                   << "";
        QTest::newRow("not a URL") << "https://exa mple.org/"
                                   << "";
    }

    void address()
    {
        QFETCH(QString, setting);
        QFETCH(QString, url);
        const std::optional<QUrl> made = AppInfo::address(setting);
        QCOMPARE(made ? made->toString() : QString(), url);
    }

    void linkRow_data()
    {
        QTest::addColumn<QString>("imprint");
        QTest::addColumn<QString>("privacy");
        QTest::addColumn<QStringList>("texts");

        const QString page = QStringLiteral("https://example.org/page/");
        QTest::newRow("both pages")
            << page << page << QStringList{"Impressum", "Datenschutz", "Lizenzen"};
        QTest::newRow("no privacy page")
            << page << QString() << QStringList{"Impressum", "Lizenzen"};
        QTest::newRow("no imprint page")
            << QString() << page << QStringList{"Datenschutz", "Lizenzen"};
        QTest::newRow("invalid addresses")
            << QStringLiteral("::") << QStringLiteral("nope") << QStringList{"Lizenzen"};
    }

    void linkRow()
    {
        QFETCH(QString, imprint);
        QFETCH(QString, privacy);
        QFETCH(QStringList, texts);
        TestHome home;
        AboutView view(settings("1", "1", "©", imprint, privacy));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(links(view), texts);
    }

    // The links open their pages with the desktop; "Lizenzen" opens the sheet.
    void linksOpen()
    {
        TestHome home;
        RecordingWorkspace workspace;
        AboutView view(settings("1", "1"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::mouseClick(link(view, QStringLiteral("Impressum")), Qt::LeftButton);
        LinkButton *privacy = link(view, QStringLiteral("Datenschutz"));
        privacy->setFocus();
        QTest::keyClick(privacy, Qt::Key_Space);
        QCOMPARE(workspace.requests,
                 QStringList({QStringLiteral("url https://example.org/impressum/"),
                              QStringLiteral("url https://example.org/zandrit/datenschutz/")}));
        QVERIFY(!view.showLicenses());
        QTest::mouseClick(link(view, QStringLiteral("Lizenzen")), Qt::LeftButton);
        QVERIFY(view.showLicenses());
        QCOMPARE(workspace.requests.size(), 2);
    }

    // An empty copyright setting shows no line for it.
    void copyrightLine()
    {
        TestHome home;
        AboutView with(settings("1", "1", QStringLiteral("© 2026 Zandrit & Co. <b>")));
        const auto *line = with.findChild<QLabel *>(QStringLiteral("copyright"));
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("© 2026 Zandrit & Co. <b>"));
        QCOMPARE(line->textFormat(), Qt::PlainText);
        AboutView without(settings("1", "1", QString()));
        QVERIFY(!without.findChild<QLabel *>(QStringLiteral("copyright")));
    }

    // In its window the view is 360 points wide and as tall as its content.
    void window()
    {
        ScenesFixture f;
        f.scenes.openWindow(QStringLiteral("about"));
        QWidget *window = f.scenes.window(QStringLiteral("about"));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->width(), 360);
        QCOMPARE(window->height(), window->sizeHint().height());
        QCOMPARE(shownVersion(*static_cast<AboutView *>(window)),
                 QStringLiteral("Version ") + AppInfo::version() + QStringLiteral(" (")
                     + AppInfo::build() + QLatin1Char(')'));
        QVERIFY(window->grab().save(WidgetFixtures::artifact(QStringLiteral("about-window.png"))));
    }

    // The sheet shows the licence texts built into the program, selectable; Return closes it,
    // also while the text has the focus, and so does "Fertig".
    void sheet()
    {
        TestHome home;
        AboutView view(settings("1.2", "34"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.openLicenses();
        QPointer<LicensesView> sheet = view.licenses();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QCOMPARE(sheet->size(), QSize(520, 400));
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        const QString text = sheet->textView()->toPlainText();
        for (const char *part : {"Qt 6", "GLib", "libxcb", "libX11", "libXau", "libXdmcp",
                                 "GNU LESSER GENERAL PUBLIC LICENSE"})
            QVERIFY2(text.contains(QLatin1String(part)), part);
        QVERIFY(sheet->textView()->isReadOnly());
        QVERIFY(sheet->textView()->textInteractionFlags().testFlags(
            Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard));
        QCOMPARE(sheet->textView()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QVERIFY(sheet->doneButton()->isDefault());
        QVERIFY(sheet->grab().save(WidgetFixtures::artifact(QStringLiteral("about-licenses.png"))));

        // Opening again keeps the one sheet.
        view.openLicenses();
        QCOMPARE(view.licenses(), sheet.data());

        sheet->textView()->setFocus();
        QTest::keyClick(sheet->textView(), Qt::Key_Down);
        QTest::keyClick(sheet->textView(), Qt::Key_Return);
        QTRY_VERIFY(!sheet);
        QVERIFY(!view.showLicenses());

        view.openLicenses();
        sheet = view.licenses();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        QVERIFY(!view.showLicenses());
    }

    // The line on what Zandrit does names the tray's place on this desktop, not a menu bar.
    void purposeLine()
    {
        AboutView view(settings("1", "1"));
        QStringList texts;
        for (const QLabel *label : view.findChildren<QLabel *>())
            texts.append(label->text());
        QVERIFY(texts.contains(QStringLiteral("Startet Programme, Terminal-Befehle, Dateien und "
                                              "Ordner aus dem Infobereich und per Widget.")));
        for (const QString &text : std::as_const(texts))
            QVERIFY2(!text.contains(QStringLiteral("Menüleiste")), qPrintable(text));
    }

    // Escape and Ctrl+W close the about window; the licence sheet closes with them too, and
    // neither has a maximise button (each has a size of its own).
    void keysAndButtons_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0;
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
    }

    void keysAndButtons()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        ScenesFixture f;
        f.scenes.openWindow(QStringLiteral("about"));
        QPointer<QWidget> window = f.scenes.window(QStringLiteral("about"));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::CustomizeWindowHint);

        auto *about = static_cast<AboutView *>(window.data());
        about->openLicenses();
        QPointer<LicensesView> sheet = about->licenses();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QVERIFY(!(sheet->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(sheet->windowFlags() & Qt::CustomizeWindowHint);
        QTest::keyClick(sheet->textView(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(!sheet);
        QVERIFY(window);

        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(!window); // closed, and gone with it
        QVERIFY(!f.scenes.window(QStringLiteral("about")));
    }

    // The licence sheet's own words are German; the licences themselves stay as written.
    void licenceIntroduction()
    {
        const QString text = LicensesView::licenceText(QStringLiteral(":/ThirdPartyLicenses.txt"));
        QVERIFY(text.startsWith(QStringLiteral(
            "Zandrit verwendet zur Laufzeit die folgenden Open-Source-Komponenten.")));
        QVERIFY(text.contains(QStringLiteral("\nDebian-Pakete: libqt6core6 ")));
        QVERIFY(text.contains(QStringLiteral("\nDie allgemeine Lizenz LGPL-3 (")));
        QVERIFY(!text.contains(QStringLiteral("\nDebian packages: ")));
        QVERIFY(!text.contains(QStringLiteral("uses the following")));
    }

    void licenceText_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("shown");

        QTest::newRow("UTF-8") << QByteArray("Lizenz für Ähnliches\n") << true
                               << QStringLiteral("Lizenz für Ähnliches\n");
        QTest::newRow("missing") << QByteArray() << false << notFound;
        QTest::newRow("not UTF-8") << QByteArray("Lizenz f\xfcr\n") << true << notFound;
    }

    void licenceText()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QFETCH(QString, shown);
        TestHome home;
        const QString path = home.path() + QStringLiteral("/ThirdPartyLicenses.txt");
        if (exists)
            TestHome::writeFile(path, content);
        QCOMPARE(LicensesView::licenceText(path), shown);
        LicensesView sheet(nullptr, path);
        QCOMPARE(sheet.textView()->toPlainText(), shown);
    }
};

QTEST_MAIN(TestAboutView)
#include "tst_aboutview.moc"
