#pragma once

#include "app/appinfo.h"
#include "app/about/licensesview.h"

#include <QPointer>
#include <QWidget>

// The content of the window "about": the application's icon, name, version and build, a line
// on what it does, the copyright line, links to the imprint and privacy pages where they are
// set, and "Lizenzen", which opens the licence sheet. 360 points wide; its height follows the
// content.
class AboutView : public QWidget
{
    Q_OBJECT
public:
    // Shows the values of `settings` (by default the ones compiled in).
    explicit AboutView(const AppInfo::Settings &settings = AppInfo::Settings::compiled(),
                       QWidget *parent = nullptr);

    // Whether the licence sheet is shown.
    bool showLicenses() const { return m_licenses != nullptr; }

    // The licence sheet while it is shown; null otherwise.
    LicensesView *licenses() const { return m_licenses; }

    // Opens the licence sheet (what "Lizenzen" does); an open sheet stays the only one.
    void openLicenses();

private:
    QPointer<LicensesView> m_licenses;
};
