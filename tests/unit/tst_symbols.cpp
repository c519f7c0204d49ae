// The symbol catalogue against the installed Adwaita theme and our own images: every symbol
// name Zandrit uses resolves and draws, theme names pass through, and nothing else exists.

#include "platform/symbols.h"

#include "core/iconcache.h"
#include "support/testhome.h"

#include <QPainter>
#include <QTest>

namespace {

// Every symbol name the application and its widget use: the group symbols first, in the order
// the group form offers them, then the symbols of the windows and the widget.
const QStringList usedNames = {
    QStringLiteral("folder"),
    QStringLiteral("briefcase"),
    QStringLiteral("house"),
    QStringLiteral("hammer"),
    QStringLiteral("wrench.and.screwdriver"),
    QStringLiteral("terminal"),
    QStringLiteral("chevron.left.forwardslash.chevron.right"),
    QStringLiteral("paintbrush"),
    QStringLiteral("pencil.and.ruler"),
    QStringLiteral("doc.text"),
    QStringLiteral("book"),
    QStringLiteral("graduationcap"),
    QStringLiteral("music.note"),
    QStringLiteral("film"),
    QStringLiteral("camera"),
    QStringLiteral("photo"),
    QStringLiteral("gamecontroller"),
    QStringLiteral("globe"),
    QStringLiteral("antenna.radiowaves.left.and.right"),
    QStringLiteral("airplane"),
    QStringLiteral("cart"),
    QStringLiteral("creditcard"),
    QStringLiteral("heart"),
    QStringLiteral("star"),
    QStringLiteral("questionmark.app"),
    QStringLiteral("questionmark.square.dashed"),
    QStringLiteral("plus"),
    QStringLiteral("minus"),
    QStringLiteral("magnifyingglass"),
    QStringLiteral("internaldrive"),
    QStringLiteral("network"),
    QStringLiteral("arrow.triangle.branch"),
    QStringLiteral("ellipsis.circle"),
    QStringLiteral("chevron.right"),
    QStringLiteral("chevron.down"),
    QStringLiteral("square.grid.2x2"),
    QStringLiteral("square.stack"),
};

int opaquePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    }
    return count;
}

} // namespace

class TestSymbols : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void usedNameResolves_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : usedNames)
            QTest::newRow(qPrintable(name)) << name;
    }

    // Each name exists and draws something at the sizes of the menu, the lists and the widget.
    void usedNameResolves()
    {
        QFETCH(QString, name);
        QVERIFY(Symbols::shared().exists(name));
        const QIcon icon = Symbols::shared().icon(name);
        QVERIFY(!icon.isNull());
        for (int side : {16, 32, 128}) {
            const QImage image = IconCache::bitmap(icon, side);
            // A real picture covers a fair part of its square, not a stray pixel or the whole.
            const int covered = opaquePixels(image);
            QVERIFY2(
                covered > side * side / 20 && covered < side * side,
                qPrintable(QStringLiteral("%1 at %2: %3 pixels").arg(name).arg(side).arg(covered)));
        }
    }

    // The names stand for distinct pictures: no two symbols fall back to the same image.
    void usedNamesAreDistinct()
    {
        QHash<QByteArray, QString> seen;
        for (const QString &name : usedNames) {
            const QImage image = IconCache::bitmap(Symbols::shared().icon(name), 32);
            const QByteArray bytes(reinterpret_cast<const char *>(image.constBits()),
                                   image.sizeInBytes());
            QVERIFY2(!seen.contains(bytes),
                     qPrintable(name + QStringLiteral(" looks like ") + seen.value(bytes)));
            seen.insert(bytes, name);
        }
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");

        QTest::newRow("theme name") << QStringLiteral("folder-symbolic") << true;
        QTest::newRow("theme name, full colour") << QStringLiteral("utilities-terminal") << true;
        QTest::newRow("unknown") << QStringLiteral("no.such.symbol") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("trailing blank") << QStringLiteral("folder ") << false;
        QTest::newRow("leading blank") << QStringLiteral(" folder") << false;
        QTest::newRow("capital") << QStringLiteral("Folder") << false;
        QTest::newRow("theme name with a suffix it lacks")
            << QStringLiteral("folder-symbolic-nope") << false;
        QTest::newRow("path into the theme")
            << QStringLiteral("../Adwaita/scalable/places/folder-symbolic") << false;
        QTest::newRow("our image's file name") << QStringLiteral("briefcase.svg") << false;
    }

    void lookup()
    {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        QCOMPARE(Symbols::shared().exists(name), exists);
        QCOMPARE(Symbols::shared().icon(name).isNull(), !exists);
    }

    // A theme symbol is the theme's picture; the alias draws the same as its theme name.
    void aliasDrawsThemeIcon()
    {
        const QImage alias =
            IconCache::bitmap(Symbols::shared().icon(QStringLiteral("folder")), 32);
        const QImage theme =
            IconCache::bitmap(Symbols::shared().icon(QStringLiteral("folder-symbolic")), 32);
        QCOMPARE(alias, theme);
    }

    // A sheet of every symbol, for a person to look at.
    void sheet()
    {
        const int cell = 40;
        const int columns = 8;
        QImage sheet(columns * cell, int((usedNames.size() + columns - 1) / columns) * cell,
                     QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        for (int i = 0; i < usedNames.size(); ++i) {
            const QImage image = IconCache::bitmap(Symbols::shared().icon(usedNames.at(i)), 32);
            painter.drawImage((i % columns) * cell + 4, (i / columns) * cell + 4, image);
        }
        painter.end();
        const QString path = qEnvironmentVariable("ZANDRIT_TEST_ARTIFACTS", QDir::tempPath())
                             + QStringLiteral("/symbols.png");
        QVERIFY(sheet.save(path));
    }
};

QTEST_MAIN(TestSymbols)
#include "tst_symbols.moc"
