#include "app/editor/statusform.h"

#include "app/editor/growingtextedit.h"
#include "app/editor/uitext.h"
#include "core/statusmonitor.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

using EditorText::ui;

StatusForm::StatusForm(StatusMonitor &monitor, QWidget *parent)
    : FormPage(parent)
    , m_monitor(monitor)
    , m_disk(new QCheckBox(ui("Freier Speicher")))
    , m_network(new QCheckBox(ui("Netzwerk (IP-Adresse)")))
    , m_timeMachine(new QCheckBox(ui("Déjà Dup: Alter des letzten Backups")))
    , m_ports(new QLineEdit)
    , m_tailscale(new QCheckBox(ui("Tailscale anzeigen")))
    , m_hosts(new GrowingTextEdit(2, 6))
{
    QFormLayout *bar = addSection(ui("Erste Zeile der Systemleiste"));
    bar->addRow(m_disk);
    bar->addRow(m_network);

    QFormLayout *backup = addSection(ui("Backup"));
    backup->addRow(m_timeMachine);
    backup->addRow(caption(ui("Rot, wenn das letzte Backup älter als drei Tage ist oder keines "
                              "gefunden wurde. Ein Klick öffnet Déjà Dup.")));

    QFormLayout *ports = addSection(ui("Lokale Server (Ports)"));
    m_ports->setPlaceholderText(ui("z. B. 4200, 8000, 3000"));
    ports->addRow(ui("Ports"), m_ports);
    ports->addRow(caption(ui("Grün = es lauscht etwas auf localhost. Ein Klick im Widget öffnet "
                             "http://localhost:<Port>.")));

    addSection(ui("Verbindungen"))->addRow(m_tailscale);

    QFormLayout *hosts = addSection(ui("Server erreichbar"));
    m_hosts->setPlaceholderText(ui("Name = http://adresse:port"));
    hosts->addRow(ui("Server"), m_hosts);
    hosts->addRow(caption(
        ui("Eine Zeile je Server, nur http und https. Erreichbar heißt: irgendeine Antwort "
           "(auch 401 oder 404). Geprüft wird jede Minute.")));

    connect(m_disk, &QCheckBox::clicked, &monitor, &StatusMonitor::setShowDisk);
    connect(m_network, &QCheckBox::clicked, &monitor, &StatusMonitor::setShowNetwork);
    connect(m_timeMachine, &QCheckBox::clicked, &monitor, &StatusMonitor::setTimeMachine);
    connect(m_tailscale, &QCheckBox::clicked, &monitor, &StatusMonitor::setTailscale);
    connect(m_ports, &QLineEdit::textEdited, &monitor, &StatusMonitor::setPortsText);
    connect(m_hosts, &GrowingTextEdit::edited, &monitor, &StatusMonitor::setHostsText);
    connect(&monitor, &StatusMonitor::settingsChanged, this, &StatusForm::showSettings);
    showSettings();
}

void StatusForm::showSettings()
{
    const StatusSettings settings = m_monitor.settings();
    m_disk->setChecked(settings.showDisk);
    m_network->setChecked(settings.showNetwork);
    m_timeMachine->setChecked(settings.timeMachine);
    m_tailscale->setChecked(settings.tailscale);
    if (m_ports->text() != settings.portsText)
        m_ports->setText(settings.portsText);
    m_hosts->setTextIfDifferent(settings.hostsText);
}
