#pragma once

#include "platform/keycombo.h"

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

// Records the system-wide shortcut of one name ("item-<UUID>") of the hot-key service. A click
// starts recording; the next key with Ctrl, Alt or Super (a function key also alone) is the new
// shortcut; Escape cancels and Backspace or Delete clears it. The shortcut shows as the desktop
// writes shortcuts ("Ctrl+Alt+K"); one that is stored but not active (another program holds it,
// or the desktop gives no system-wide keys) is shown with a note saying so. While it records,
// the service's system-wide keys are paused, so that a combination Zandrit itself holds (for
// another entry) is recorded instead of launching that entry.
class ShortcutRecorder : public QWidget
{
    Q_OBJECT
public:
    explicit ShortcutRecorder(const QString &name, QWidget *parent = nullptr);
    ~ShortcutRecorder() override;

    QString name() const { return m_name; }
    std::optional<KeyCombo> shortcut() const { return m_shortcut; }
    bool isRecording() const { return m_recording; }

    // The text of `combo` the way the desktop writes it; empty for a key outside the table.
    static QString text(const KeyCombo &combo);

    QPushButton *field() const { return m_field; }
    QToolButton *clearButton() const { return m_clear; }
    // The note below the field; hidden while the shortcut works or there is none.
    QLabel *note() const { return m_note; }

    void startRecording();
    void cancelRecording();
    // Stores `combo` (nothing: clears) under the name, then emits changed().
    void store(const std::optional<KeyCombo> &combo);

Q_SIGNALS:
    // After the user recorded or cleared the shortcut and the service stored it.
    void changed(const std::optional<KeyCombo> &combo);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Recording ends when the recorder goes out of sight (another entry's form, a closed window).
    void hideEvent(QHideEvent *event) override;

private:
    bool recordKey(QKeyEvent *event);
    void showShortcut();

    QString m_name;
    std::optional<KeyCombo> m_shortcut;
    bool m_recording = false;
    QPushButton *m_field;
    QToolButton *m_clear;
    QLabel *m_note;
};
