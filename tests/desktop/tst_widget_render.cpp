// The widget as the host shows it in a real window under X11, in every family, for the empty
// state, a full feed and sectioned feeds, in a light and a dark palette. Run once at scale 1 and
// once with QT_SCALE_FACTOR=2. Each drawing is saved as a PNG under test-artifacts/ and its
// geometry checked: no part outside the widget, no tile over another part, every chip shown
// within reach of a click and the active chip with its name. Then entries that ask much of the
// drawing: many chips, right-to-left and huge names, a large desktop font.

#include "support/widgetfixtures.h"
#include "widget/widgetsurface.h"

#include <QApplication>
#include <QTest>

Q_DECLARE_METATYPE(WidgetFamily)
Q_DECLARE_METATYPE(ZandritEntry)

using namespace WidgetFixtures;

namespace {

QString familyName(WidgetFamily family)
{
    return WidgetFamilies::key(family);
}

} // namespace

class TestWidgetRender : public QObject
{
    Q_OBJECT

private:
    // Shows `entry` in a window, checks its geometry and saves light and dark PNGs; with
    // `points`, in a desktop font of that size.
    void renderBoth(const QString &name, const ZandritEntry &entry, WidgetFamily family,
                    qreal points = 0)
    {
        for (const bool dark : {false, true}) {
            WidgetSurface surface;
            surface.setPalette(dark ? darkPalette() : lightPalette());
            if (points > 0) {
                QFont font = surface.font();
                font.setPointSizeF(points);
                surface.setFont(font);
            }
            surface.setEntry(entry, family);
            surface.show();
            QVERIFY(QTest::qWaitForWindowExposed(&surface));
            QCOMPARE(surface.size(), WidgetFamilies::size(family));
            const QStringList problems =
                geometryProblems(surface.scene()) + chipProblems(surface.scene(), entry.chips);
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
            const QImage image = surface.grab().toImage();
            const qreal ratio = surface.devicePixelRatioF();
            QCOMPARE(image.size(), WidgetFamilies::size(family) * ratio);
            const QString file = QStringLiteral("widget-%1-%2-%3-x%4.png")
                                     .arg(name, familyName(family),
                                          dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                     .arg(ratio);
            QVERIFY(image.save(artifact(file)));
        }
    }

private Q_SLOTS:
    void families_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        for (const WidgetFamily family : WidgetFamilies::all)
            QTest::newRow(qPrintable(familyName(family))) << family;
    }

    void families()
    {
        QFETCH(WidgetFamily, family);
        renderBoth(QStringLiteral("empty"), emptyEntry(family, false), family);
        renderBoth(QStringLiteral("empty-chips"), emptyEntry(family, true), family);
        renderBoth(QStringLiteral("full"), fullEntry(family), family);
        renderBoth(QStringLiteral("full-nochips"), fullEntry(family, false), family);
    }

    void sectioned_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<ZandritEntry>("entry");
        QTest::addColumn<QString>("name");
        for (const WidgetFamily family : {WidgetFamily::Large, WidgetFamily::ExtraLarge}) {
            const QString key = familyName(family);
            const int cap = WidgetFamilies::tileCap(family);
            QTest::newRow(qPrintable(key + " many groups, some collapsed"))
                << family << sectionedEntry(family, cap, 10, {groupId(2), groupId(5), groupId(7)})
                << QStringLiteral("sectioned-many");
            QTest::newRow(qPrintable(key + " few entries"))
                << family << sectionedEntry(family, 4, 3) << QStringLiteral("sectioned-few");
            QTest::newRow(qPrintable(key + " more than fit"))
                << family << sectionedEntry(family, cap, 4, {}, cap + 15)
                << QStringLiteral("sectioned-more");
        }
    }

    void sectioned()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(ZandritEntry, entry);
        QFETCH(QString, name);
        renderBoth(name, entry, family);
    }

    void demanding_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<ZandritEntry>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qreal>("points");
        const QString hebrew = QStringLiteral("שם ארוך מאוד של פריט שלא נכנס בשורה אחת ");
        for (const WidgetFamily family :
             {WidgetFamily::Medium, WidgetFamily::Large, WidgetFamily::ExtraLarge}) {
            const QString key = familyName(family);
            const int groups = family == WidgetFamily::ExtraLarge ? 40 : 8;
            // Many groups, the filter on the last one, more entries than fit.
            ZandritEntry chips = fullEntry(family);
            chips.chips = manyChips(groups, groups);
            chips.total = 60;
            QTest::newRow(qPrintable(key + " many chips, last on"))
                << family << chips << QStringLiteral("chips-last") << 0.0;
            chips.chips = manyChips(groups, 0);
            QTest::newRow(qPrintable(key + " many chips, all on"))
                << family << chips << QStringLiteral("chips-all") << 0.0;
            // Right-to-left names and subtitles, one name of 10 MB, a subtitle without room.
            ZandritEntry names = fullEntry(family, false);
            names.tiles[2].name = hebrew.repeated(3);
            names.tiles[5].subtitle = hebrew.repeated(2);
            names.tiles[8 % names.tiles.size()].name = QStringLiteral("Name ").repeated(2000000);
            names.tiles[0].name = hebrew;
            if (names.tiles.size() > 11)
                names.tiles[11].branch =
                    QStringLiteral("feature/ein-sehr-langer-branch-name-der-alles-nimmt");
            QTest::newRow(qPrintable(key + " long and right-to-left names"))
                << family << names << QStringLiteral("names") << 0.0;
            // A desktop font of 14 points.
            QTest::newRow(qPrintable(key + " 14 pt, chips"))
                << family << fullEntry(family) << QStringLiteral("font14") << 14.0;
            if (family != WidgetFamily::Medium) {
                const int cap = WidgetFamilies::tileCap(family);
                QTest::newRow(qPrintable(key + " 14 pt, sectioned"))
                    << family << sectionedEntry(family, cap, 4, {groupId(3)})
                    << QStringLiteral("font14-sectioned") << 14.0;
            }
        }
    }

    // Entries that ask much of the drawing: more chips than fit with the filter on a late one,
    // right-to-left and huge names, and a large desktop font.
    void demanding()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(ZandritEntry, entry);
        QFETCH(QString, name);
        QFETCH(qreal, points);
        renderBoth(name, entry, family, points);
    }
};

QTEST_MAIN(TestWidgetRender)
#include "tst_widget_render.moc"
