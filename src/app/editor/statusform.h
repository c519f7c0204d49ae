#pragma once

#include "app/editor/formpage.h"

class GrowingTextEdit;
class QCheckBox;
class QLineEdit;
class StatusMonitor;

// The form of the status settings that drive the widget's system bar. Every toggle and every
// keystroke is one change of the monitor's settings (saved at once, probed a moment later);
// the texts are kept exactly as typed. It shows the monitor's settings again after each change.
class StatusForm : public FormPage
{
    Q_OBJECT
public:
    explicit StatusForm(StatusMonitor &monitor, QWidget *parent = nullptr);

    QCheckBox *diskToggle() const { return m_disk; }
    QCheckBox *networkToggle() const { return m_network; }
    QCheckBox *timeMachineToggle() const { return m_timeMachine; }
    QLineEdit *portsField() const { return m_ports; }
    QCheckBox *tailscaleToggle() const { return m_tailscale; }
    GrowingTextEdit *hostsField() const { return m_hosts; }

private:
    void showSettings();

    StatusMonitor &m_monitor;
    QCheckBox *m_disk;
    QCheckBox *m_network;
    QCheckBox *m_timeMachine;
    QLineEdit *m_ports;
    QCheckBox *m_tailscale;
    GrowingTextEdit *m_hosts;
};
