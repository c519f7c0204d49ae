#include "app/about/aboutview.h"

#include "app/about/licensesview.h"
#include "app/about/linkbutton.h"
#include "app/windowkeys.h"
#include "platform/workspace.h"
#include "widget/widgetstyle.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QString ui(const char *text)
{
    return QCoreApplication::translate("Zandrit", text);
}

constexpr int iconSize = 96;
constexpr int padding = 24;
constexpr int contentWidth = 360 - 2 * padding;

QLabel *text(const QString &content, const QFont &font, int topPadding = 0)
{
    auto *label = new QLabel(content);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(0, topPadding, 0, 0);
    return label;
}

void setSecondary(QWidget *widget, const WidgetStyle &style)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, style.secondary());
    widget->setPalette(palette);
}

} // namespace

AboutView::AboutView(const AppInfo::Settings &settings, QWidget *parent)
    : QWidget(parent)
{
    // Its size follows its content: a title and close (and minimise) button, but no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    WindowKeys::closeOnEscape(this);

    const WidgetStyle style = WidgetStyle::current();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(10);

    auto *icon = new QLabel;
    icon->setPixmap(AppInfo::icon().pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
    icon->setFixedSize(iconSize, iconSize);
    icon->setScaledContents(true);
    layout->addWidget(icon, 0, Qt::AlignHCenter);

    QFont title = style.font(TextStyle::Body, false, 1.3);
    title.setBold(true);
    layout->addWidget(text(QStringLiteral("Zandrit"), title), 0, Qt::AlignHCenter);

    QLabel *version =
        text(ui("Version %1 (%2)").arg(AppInfo::version(settings), AppInfo::build(settings)),
             style.font(TextStyle::Body));
    version->setObjectName(QStringLiteral("version"));
    setSecondary(version, style);
    layout->addWidget(version, 0, Qt::AlignHCenter);

    QLabel *purpose = text(ui("Startet Programme, Terminal-Befehle, Dateien und Ordner aus dem "
                              "Infobereich und per Widget."),
                           style.font(TextStyle::Callout), 4);
    purpose->setWordWrap(true);
    purpose->setFixedWidth(contentWidth);
    layout->addWidget(purpose, 0, Qt::AlignHCenter);

    const QString copyright = AppInfo::copyright(settings);
    if (!copyright.isEmpty()) {
        QLabel *line = text(copyright, style.font(TextStyle::Caption), 2);
        line->setObjectName(QStringLiteral("copyright"));
        setSecondary(line, style);
        layout->addWidget(line, 0, Qt::AlignHCenter);
    }

    auto *links = new QHBoxLayout;
    links->setSpacing(16);
    links->setContentsMargins(0, 6, 0, 0);
    const std::pair<const char *, std::optional<QUrl>> pages[] = {
        {"Impressum", AppInfo::imprintURL(settings)},
        {"Datenschutz", AppInfo::privacyURL(settings)},
    };
    for (const auto &[title, url] : pages) {
        if (!url)
            continue;
        auto *link = new LinkButton(ui(title));
        link->setToolTip(url->toDisplayString());
        connect(link, &LinkButton::clicked, this,
                [url = *url] { Workspace::shared().openUrl(url); });
        links->addWidget(link, 0, Qt::AlignVCenter);
    }
    auto *licenses = new LinkButton(ui("Lizenzen"));
    connect(licenses, &LinkButton::clicked, this, &AboutView::openLicenses);
    links->addWidget(licenses, 0, Qt::AlignVCenter);
    layout->addLayout(links);
    layout->setAlignment(links, Qt::AlignHCenter);
}

void AboutView::openLicenses()
{
    if (m_licenses) {
        m_licenses->raise();
        m_licenses->activateWindow();
        return;
    }
    m_licenses = new LicensesView(this);
    m_licenses->setAttribute(Qt::WA_DeleteOnClose);
    // A sheet: it belongs to the about window and keeps input from it while shown.
    m_licenses->open();
}
