// Zandrit's own icon where a person meets it, in a real X server at the scale the test runs at
// (QT_SCALE_FACTOR): the install step puts it into the hicolor theme under the name the desktop
// entries give, the about window shows it, and the real program hands it to the tray host as
// its application icon while the tray keeps its "terminal" symbol. Both are photographed.

#include "app/about/aboutview.h"
#include "app/scenes.h"
#include "buildsettings.h"
#include "core/store.h"
#include "support/capturinglog.h"
#include "support/finishedrun.h"
#include "support/recordingloginitem.h"
#include "support/scenesfixture.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"
#include "support/traysession.h"
#include "support/widgetfixtures.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QTest>

namespace {

using namespace TraySession;

// Zandrit's icon as drawn in the source tree, at `size` points and `scale`.
QImage drawnIcon(int size, qreal scale)
{
    const QIcon icon(QStringLiteral(ZANDRIT_SOURCE_DIR "/data/icons/zandrit.svg"));
    return icon.pixmap(QSize(size, size), scale).toImage().convertToFormat(QImage::Format_ARGB32);
}

QString scaleTag()
{
    return QStringLiteral("scale%1").arg(qRound(qApp->devicePixelRatio()));
}

// Whether two pictures differ by at most one step per channel (the rounding of colour
// conversions).
bool samePicture(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > 1 || qAbs(qGreen(p) - qGreen(q)) > 1
                || qAbs(qBlue(p) - qBlue(q)) > 1 || qAbs(qAlpha(p) - qAlpha(q)) > 1)
                return false;
        }
    }
    return true;
}

// The pictures of the window's _NET_WM_ICON, as xprop gives them: width, height, then one ARGB
// number per pixel, for each picture in turn.
QList<QImage> windowIcons(const QString &window)
{
    const QString text =
        output(QStringLiteral("xprop"),
               {QStringLiteral("-id"), window, QStringLiteral("-notype"), QStringLiteral("-f"),
                QStringLiteral("_NET_WM_ICON"), QStringLiteral("32c"), QStringLiteral("=$0+"),
                QStringLiteral("_NET_WM_ICON")});
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0)
        return {};
    QList<quint32> numbers;
    for (const QString &word : text.mid(equals + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        numbers << word.trimmed().toUInt();
    QList<QImage> icons;
    for (qsizetype at = 0; at + 2 <= numbers.size();) {
        const int width = int(numbers.at(at)), height = int(numbers.at(at + 1));
        at += 2;
        if (width <= 0 || height <= 0 || at + width * height > numbers.size())
            break;
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, numbers.at(at++));
        icons << image;
    }
    return icons;
}

} // namespace

class TestAppIcon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // `cmake --install` puts the icon and its symbolic variant into the hicolor theme under the
    // application id, which the desktop entries name and the icon theme then finds.
    void installedIntoTheTheme()
    {
        const QString prefix = QDir::homePath() + QStringLiteral("/prefix");
        const FinishedRun install =
            FinishedRun::of(QStringLiteral("cmake"), {QStringLiteral("--install"),
                                                      qEnvironmentVariable("ZANDRIT_BINARY_DIR"),
                                                      QStringLiteral("--prefix"), prefix});
        QVERIFY2(install.exitCode == 0, qPrintable(install.err));
        const QString id = QString::fromLatin1(BuildSettings::appId);
        const QString icons = prefix + QStringLiteral("/share/icons/hicolor");
        QCOMPARE(TestHome::readFile(icons + QStringLiteral("/scalable/apps/") + id
                                    + QStringLiteral(".svg")),
                 TestHome::readFile(QStringLiteral(ZANDRIT_SOURCE_DIR "/data/icons/zandrit.svg")));
        QCOMPARE(TestHome::readFile(icons + QStringLiteral("/symbolic/apps/") + id
                                    + QStringLiteral("-symbolic.svg")),
                 TestHome::readFile(
                     QStringLiteral(ZANDRIT_SOURCE_DIR "/data/icons/zandrit-symbolic.svg")));
        for (const QString &entry :
             {QStringLiteral("/share/applications/") + id + QStringLiteral(".desktop"),
              QStringLiteral("/share/kio/servicemenus/") + id + QStringLiteral(".add.desktop")}) {
            const QByteArray text = TestHome::readFile(prefix + entry);
            QVERIFY2(text.contains("\nIcon=" + id.toUtf8() + '\n'), text.constData());
        }
        QCOMPARE(QString::fromLatin1(BuildSettings::iconName), id);

        // The installed folder beside the system's, whose hicolor index lists the folders.
        QIcon::setThemeSearchPaths(
            {prefix + QStringLiteral("/share/icons"), QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("hicolor"));
        const QIcon themed = QIcon::fromTheme(id);
        QVERIFY(!themed.isNull());
        QVERIFY(samePicture(
            themed.pixmap(QSize(48, 48), 1.0).toImage().convertToFormat(QImage::Format_ARGB32),
            drawnIcon(48, 1)));
    }

    // The about window shows Zandrit's own icon, drawn for the screen's scale.
    void aboutWindow()
    {
        ScenesFixture f;
        f.scenes.openWindow(QStringLiteral("about"));
        QWidget *window = f.scenes.window(QStringLiteral("about"));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        const QLabel *icon = nullptr;
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            if (!label->pixmap().isNull())
                icon = label;
        }
        QVERIFY(icon);
        const qreal scale = window->devicePixelRatioF();
        const QImage shown = icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown.size(), QSize(96, 96) * scale);
        QVERIFY(samePicture(shown, drawnIcon(96, scale)));
        QVERIFY(window->grab().save(
            WidgetFixtures::artifact(QStringLiteral("about-icon-%1.png").arg(scaleTag()))));
    }

    // The real program docks in a real tray host: the tray shows the "terminal" symbol, and
    // the icon window carries Zandrit's own icon for the tray host, in the sizes a desktop
    // asks for. The strip and those pictures are photographed side by side.
    void trayHost()
    {
        TrayHost host;
        host.start();
        TrayZandrit zandrit;
        zandrit.start();
        const QString window = zandrit.waitForTrayIcon();
        QVERIFY(!window.isEmpty());

        QList<QImage> icons;
        QTRY_VERIFY_WITH_TIMEOUT(!(icons = windowIcons(window)).isEmpty(), 10000);
        QStringList sizes;
        for (const QImage &image : std::as_const(icons)) {
            sizes << QString::number(image.width());
            QCOMPARE(image.width(), image.height());
            QVERIFY2(samePicture(image, drawnIcon(image.width(), 1)),
                     qPrintable(QStringLiteral("icon of %1 pixels").arg(image.width())));
        }
        QVERIFY2(sizes.contains(QStringLiteral("32")) && sizes.contains(QStringLiteral("128")),
                 qPrintable(sizes.join(u' ')));

        // The tray strip as the screen shows it, beside the pictures the tray host gets.
        const QString shot = WidgetFixtures::artifact(QStringLiteral("tray-screen.png"));
        QFile::remove(shot);
        QCOMPARE(output(QStringLiteral("import"),
                        {QStringLiteral("-window"), QStringLiteral("root"), shot}),
                 QString());
        const QImage screen(shot);
        QVERIFY(!screen.isNull());
        const QRect docked = geometry(window);
        const QRect strip(screen.width() - 160, 0, 160, 32);
        int width = strip.width() * 4 + 16;
        for (const QImage &image : std::as_const(icons))
            width += image.width() + 16;
        QImage picture(width + 16, strip.height() * 4 + 32, QImage::Format_ARGB32);
        picture.fill(QColor(QStringLiteral("#d0d0d0")));
        QPainter painter(&picture);
        painter.drawImage(QRect(QPoint(16, 16), strip.size() * 4), screen.copy(strip));
        painter.setPen(Qt::red);
        painter.drawRect(
            QRect((docked.topLeft() - strip.topLeft()) * 4 + QPoint(16, 16), docked.size() * 4));
        int x = 32 + strip.width() * 4;
        for (const QImage &image : std::as_const(icons)) {
            painter.drawImage(x, 16, image);
            x += image.width() + 16;
        }
        painter.end();
        QVERIFY(picture.save(
            WidgetFixtures::artifact(QStringLiteral("tray-icon-%1.png").arg(scaleTag()))));
        zandrit.process().terminate();
        QVERIFY(zandrit.process().waitForFinished(10000));
    }
};

QTEST_MAIN(TestAppIcon)
#include "tst_appicon.moc"
