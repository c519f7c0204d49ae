// Qt's own texts in German: after the translations are loaded as both programs load them at
// start, the editor's file dialog, a text field's context menu and the standard buttons speak
// German, where before they spoke English.

#include "app/editor/pathfield.h"
#include "platform/localisation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

QString labelText(const QWidget *dialog, const char *name)
{
    const auto *label = dialog->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("(none)");
}

QStringList buttonTexts(const QWidget *dialog)
{
    QStringList texts;
    for (const QPushButton *button : dialog->findChildren<QPushButton *>())
        texts.append(button->text());
    return texts;
}

QStringList menuTexts(QLineEdit *field)
{
    const std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts.append(action->text().section(QLatin1Char('\t'), 0, 0));
    }
    return texts;
}

} // namespace

class TestLocalisation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Without the translations (the state before the programs loaded them) Qt speaks English;
    // with them, German.
    void qtSpeaksGerman()
    {
        QLineEdit field;
        const std::unique_ptr<QFileDialog> before(PathField::makeDialog(PathField::Choice::Any));
        QCOMPARE(labelText(before.get(), "lookInLabel"), QStringLiteral("Look in:"));
        QVERIFY(menuTexts(&field).contains(QStringLiteral("&Copy")));

        QVERIFY(QFileInfo::exists(Localisation::qtTranslationsFile()));
        QVERIFY(Localisation::qtTranslationsFile().startsWith(
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        QVERIFY(Localisation::installQtTranslations());
        QVERIFY(Localisation::installQtTranslations()); // once is enough; again changes nothing

        const std::unique_ptr<QFileDialog> dialog(PathField::makeDialog(PathField::Choice::Any));
        QCOMPARE(labelText(dialog.get(), "lookInLabel"), QStringLiteral("Suchen in:"));
        QCOMPARE(labelText(dialog.get(), "fileNameLabel"), QStringLiteral("Datei&name:"));
        QCOMPARE(labelText(dialog.get(), "fileTypeLabel"), QStringLiteral("Dateien des Typs:"));
        QVERIFY(dialog->nameFilters().contains(QStringLiteral("Alle Dateien (*)")));
        QVERIFY(buttonTexts(dialog.get()).contains(QStringLiteral("Abbrechen")));
        QVERIFY(buttonTexts(dialog.get()).contains(QStringLiteral("Wählen")));

        const QStringList menu = menuTexts(&field);
        QVERIFY2(menu.contains(QStringLiteral("&Kopieren")), qPrintable(menu.join(u'|')));
        QVERIFY(menu.contains(QStringLiteral("Alles auswählen")));
        QVERIFY(!menu.contains(QStringLiteral("&Copy")));

        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    }
};

QTEST_MAIN(TestLocalisation)
#include "tst_localisation.moc"
