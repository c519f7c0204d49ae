// The widget as the host shows it in a real window under X11, in every family, for the empty
// state, a full feed and sectioned feeds, in a light and a dark palette. Run once at scale 1 and
// once with QT_SCALE_FACTOR=2. Each drawing is saved as a PNG under test-artifacts/ and its
// geometry checked: no part outside the widget, no tile over another part.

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
    // Shows `entry` in a window, checks its geometry and saves light and dark PNGs.
    void renderBoth(const QString &name, const ZandritEntry &entry, WidgetFamily family)
    {
        for (const bool dark : {false, true}) {
            WidgetSurface surface;
            surface.setPalette(dark ? darkPalette() : lightPalette());
            surface.setEntry(entry, family);
            surface.show();
            QVERIFY(QTest::qWaitForWindowExposed(&surface));
            QCOMPARE(surface.size(), WidgetFamilies::size(family));
            const QStringList problems = geometryProblems(surface.scene());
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
};

QTEST_MAIN(TestWidgetRender)
#include "tst_widget_render.moc"
