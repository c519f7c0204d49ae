// The configuration dialog of a placed widget: the feed's entries to pick from, at most as many
// as the family shows, the stored choice resolved against the current feed, and the two switches
// with their titles and descriptions.

#include "support/testhome.h"
#include "support/widgetcontainer.h"
#include "widget/configurationdialog.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

Q_DECLARE_METATYPE(WidgetFamily)

namespace {

WidgetData numberedFeed(int count)
{
    WidgetData feed;
    feed.items = FeedBuilder::numberedItems(QStringLiteral("N"), count);
    return feed;
}

SelectItemsIntent choosing(const QStringList &ids)
{
    SelectItemsIntent configuration;
    QList<ItemEntity> items;
    for (const QString &id : ids)
        items.append({id, QString()});
    configuration.items = items;
    return configuration;
}

QStringList rows(const ConfigurationDialog &dialog)
{
    QStringList names;
    for (int i = 0; i < dialog.entryList()->count(); ++i)
        names << dialog.entryList()->item(i)->text();
    return names;
}

QStringList checkedIds(const ConfigurationDialog &dialog)
{
    QStringList ids;
    for (int i = 0; i < dialog.entryList()->count(); ++i) {
        const QListWidgetItem *row = dialog.entryList()->item(i);
        if (row->checkState() == Qt::Checked)
            ids << row->data(Qt::UserRole).toString();
    }
    return ids;
}

QStringList labelTexts(const QWidget &widget)
{
    QStringList texts;
    for (const QLabel *label : widget.findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

} // namespace

class TestWidgetDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void offersTheFeedWithTheStoredChoice()
    {
        TestHome home;
        WidgetContainer::writeFeed(numberedFeed(5));
        // Stored in another order, with one entry deleted since.
        const ConfigurationDialog dialog(choosing({"N-4", "gone", "N-2"}), WidgetFamily::Large);
        QCOMPARE(rows(dialog),
                 (QStringList{"Eintrag 1", "Eintrag 2", "Eintrag 3", "Eintrag 4", "Eintrag 5"}));
        QCOMPARE(checkedIds(dialog), (QStringList{"N-2", "N-4"}));

        const SelectItemsIntent result = dialog.configuration();
        QCOMPARE(result.items, (QList<ItemEntity>{{"N-2", "Eintrag 2"}, {"N-4", "Eintrag 4"}}));
        QVERIFY(!result.showAll);
        QVERIFY(result.showSystemBar);
    }

    void choiceIsLimitedByTheFamily_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<int>("limit");
        QTest::newRow("small") << WidgetFamily::Small << 1;
        QTest::newRow("medium") << WidgetFamily::Medium << 7;
        QTest::newRow("large") << WidgetFamily::Large << 17;
        QTest::newRow("extra large") << WidgetFamily::ExtraLarge << 40;
    }

    void choiceIsLimitedByTheFamily()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(int, limit);
        TestHome home;
        WidgetContainer::writeFeed(numberedFeed(45));
        QStringList all;
        for (int i = 1; i <= 45; ++i)
            all << QStringLiteral("N-%1").arg(i);

        // A stored choice larger than the family allows keeps its first entries in feed order.
        ConfigurationDialog dialog(choosing(all.mid(0, 45)), family);
        QCOMPARE(checkedIds(dialog), all.first(limit));

        // Checking one more is refused; after unchecking one, another may be checked.
        QListWidget *list = dialog.entryList();
        list->item(44)->setCheckState(Qt::Checked);
        QCOMPARE(list->item(44)->checkState(), Qt::Unchecked);
        list->item(0)->setCheckState(Qt::Unchecked);
        list->item(44)->setCheckState(Qt::Checked);
        QCOMPARE(checkedIds(dialog), all.mid(1, limit - 1) + QStringList{"N-45"});
        QCOMPARE(dialog.configuration().items->size(), limit);
        QVERIFY(labelTexts(dialog).contains(
            limit == 1 ? QStringLiteral("Höchstens 1 Eintrag")
                       : QStringLiteral("Höchstens %1 Einträge").arg(limit)));
    }

    void switchesAndTexts()
    {
        TestHome home;
        WidgetContainer::writeFeed(numberedFeed(2));
        SelectItemsIntent stored = choosing({"N-1"});
        stored.showAll = true;
        stored.showSystemBar = false;
        ConfigurationDialog dialog(stored, WidgetFamily::Medium);
        QVERIFY(dialog.showAllBox()->isChecked());
        QVERIFY(!dialog.showSystemBarBox()->isChecked());
        QCOMPARE(dialog.showAllBox()->text(),
                 QStringLiteral("Auswahl zurücksetzen (alles zeigen)"));
        QCOMPARE(dialog.showSystemBarBox()->text(), QStringLiteral("Systemleiste"));
        const QStringList labels = labelTexts(dialog);
        for (const char *text :
             {"Zandrit", "Zeigt ausgewählte Einträge oder eine Gruppe zum direkten Starten.",
              "Einträge",
              "Ein gesetztes Feld lässt sich im System-Dialog nicht immer leeren. Mit diesem "
              "Schalter zeigt das Widget wieder alles.",
              "Freier Speicher und IP-Adresse mit Schnellzugriff (nicht bei klein)."})
            QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
        const QStringList buttons = [&] {
            QStringList texts;
            for (const QPushButton *button : dialog.findChildren<QPushButton *>())
                texts << button->text();
            return texts;
        }();
        QVERIFY(buttons.contains(QStringLiteral("Fertig")));
        QVERIFY(buttons.contains(QStringLiteral("Abbrechen")));

        dialog.showAllBox()->setChecked(false);
        dialog.showSystemBarBox()->setChecked(true);
        dialog.entryList()->item(0)->setCheckState(Qt::Unchecked);
        const SelectItemsIntent result = dialog.configuration();
        QVERIFY(!result.items);
        QVERIFY(!result.showAll);
        QVERIFY(result.showSystemBar);

        dialog.entryList()->item(1)->setCheckState(Qt::Checked);
        dialog.resize(420, 560);
        QVERIFY(dialog.grab().save(qEnvironmentVariable("ZANDRIT_TEST_ARTIFACTS", QDir::tempPath())
                                   + QStringLiteral("/widget-configuration-dialog.png")));
    }

    void emptyFeedOffersNothing()
    {
        TestHome home;
        const ConfigurationDialog dialog(choosing({"N-1"}), WidgetFamily::Large);
        QCOMPARE(dialog.entryList()->count(), 0);
        QVERIFY(!dialog.configuration().items);
    }
};

QTEST_MAIN(TestWidgetDialog)
#include "tst_widget_dialog.moc"
