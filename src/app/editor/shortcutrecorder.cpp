#include "app/editor/shortcutrecorder.h"

#include "app/editor/editorstyle.h"
#include "app/editor/uitext.h"
#include "app/editor/wrappedlabel.h"
#include "platform/hotkeyservice.h"
#include "platform/keytranslation.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using EditorText::ui;

namespace {

bool isModifierKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt
           || key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R
           || key == Qt::Key_AltGr || key == Qt::Key_Hyper_L || key == Qt::Key_Hyper_R;
}

constexpr Qt::KeyboardModifiers chordModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The modifiers held so far, as the desktop writes them ("Ctrl+Alt+").
QString heldText(Qt::KeyboardModifiers modifiers)
{
    modifiers &= Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;
    if (!modifiers)
        return {};
    // A sequence of the modifiers with some key, minus that key's name.
    const QString withKey =
        QKeySequence(QKeyCombination(modifiers, Qt::Key_A)).toString(QKeySequence::NativeText);
    return withKey.left(withKey.size() - 1);
}

} // namespace

ShortcutRecorder::ShortcutRecorder(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_shortcut(HotKeyService::shared().shortcut(name))
    , m_field(new QPushButton)
    , m_clear(new QToolButton)
    , m_note(new WrappedLabel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_field->setMinimumWidth(160);
    // Pressed in while it records.
    m_field->setCheckable(true);
    m_field->setAccessibleName(ui("Tastenkürzel"));
    row->addWidget(m_field);
    m_clear->setAutoRaise(true);
    m_clear->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear-symbolic"),
                                      QIcon::fromTheme(QStringLiteral("edit-clear"))));
    if (m_clear->icon().isNull())
        m_clear->setText(QStringLiteral("\u2715"));
    m_clear->setToolTip(ui("Tastenkürzel entfernen"));
    m_clear->setAccessibleName(ui("Tastenkürzel entfernen"));
    row->addWidget(m_clear);
    row->addStretch(1);
    layout->addLayout(row);
    EditorStyle::setTextStyle(m_note, TextStyle::Caption);
    EditorStyle::setRed(m_note);
    layout->addWidget(m_note);

    m_field->installEventFilter(this);
    connect(m_field, &QPushButton::clicked, this, [this] {
        if (m_recording)
            cancelRecording();
        else
            startRecording();
    });
    connect(m_clear, &QToolButton::clicked, this, [this] { store(std::nullopt); });
    showShortcut();
}

ShortcutRecorder::~ShortcutRecorder()
{
    cancelRecording();
}

void ShortcutRecorder::hideEvent(QHideEvent *event)
{
    cancelRecording();
    QWidget::hideEvent(event);
}

QString ShortcutRecorder::text(const KeyCombo &combo)
{
    const auto key = KeyTranslation::qtKeyForKeyCombo(combo);
    return key ? QKeySequence(*key).toString(QKeySequence::NativeText) : QString();
}

void ShortcutRecorder::startRecording()
{
    if (m_recording)
        return;
    m_recording = true;
    HotKeyService::shared().pause();
    m_field->setFocus(Qt::OtherFocusReason);
    m_field->grabKeyboard();
    showShortcut();
}

void ShortcutRecorder::cancelRecording()
{
    if (!m_recording)
        return;
    m_recording = false;
    m_field->releaseKeyboard();
    HotKeyService::shared().resume();
    showShortcut();
}

void ShortcutRecorder::store(const std::optional<KeyCombo> &combo)
{
    cancelRecording();
    HotKeyService::shared().setShortcut(combo, m_name);
    m_shortcut = combo;
    showShortcut();
    Q_EMIT changed(combo);
}

bool ShortcutRecorder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field || !m_recording)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Every key goes to the recorder, not to the window's shortcuts.
        event->accept();
        return true;
    case QEvent::KeyPress: return recordKey(static_cast<QKeyEvent *>(event));
    case QEvent::KeyRelease: {
        // Show what is still held.
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString held = heldText(key->modifiers());
        m_field->setText(held.isEmpty() ? ui("Tastenkürzel drücken …")
                                        : held + QStringLiteral("…"));
        return true;
    }
    case QEvent::FocusOut: cancelRecording(); return false;
    default: return QWidget::eventFilter(watched, event);
    }
}

bool ShortcutRecorder::recordKey(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (isModifierKey(key)) {
        m_field->setText(heldText(modifiers) + QStringLiteral("…"));
        return true;
    }
    const bool bare = !(modifiers & (chordModifiers | Qt::ShiftModifier));
    if (bare && key == Qt::Key_Escape) {
        cancelRecording();
        return true;
    }
    if (bare && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        store(std::nullopt);
        return true;
    }
    const bool functionKey = key >= Qt::Key_F1 && key <= Qt::Key_F20;
    const auto combo = KeyTranslation::keyComboForQtKey(key, modifiers);
    if (!combo || (!(modifiers & chordModifiers) && !functionKey)) {
        // A key without Ctrl, Alt or Super would be taken from every program's typing.
        m_field->setText(ui("Mit Strg, Alt oder Super …"));
        return true;
    }
    store(combo);
    return true;
}

void ShortcutRecorder::showShortcut()
{
    m_clear->setVisible(m_shortcut.has_value() && !m_recording);
    m_field->setChecked(m_recording);
    if (m_recording) {
        m_field->setText(ui("Tastenkürzel drücken …"));
        m_note->hide();
        return;
    }
    m_field->setText(m_shortcut ? text(*m_shortcut) : ui("Aufnehmen"));
    if (m_shortcut && m_field->text().isEmpty())
        m_field->setText(ui("Unbekannte Taste"));
    QString note;
    switch (HotKeyService::shared().state(m_name)) {
    case HotKeyService::State::None:
    case HotKeyService::State::Active: break;
    case HotKeyService::State::Taken:
        note = ui("Von einem anderen Programm belegt, daher nicht aktiv.");
        break;
    case HotKeyService::State::Failed:
        note = ui("Auf dieser Tastatur nicht verfügbar, daher nicht aktiv.");
        break;
    case HotKeyService::State::Unsupported:
        note = ui("Gespeichert, aber nicht aktiv: Diese Arbeitsumgebung erlaubt keine "
                  "systemweiten Tastenkürzel.");
        break;
    }
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}
