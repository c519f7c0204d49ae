#include "platform/storedhotkeys.h"

#include "common/jsonreader.h"
#include "platform/defaults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace {

const QString group = QStringLiteral("shortcuts");

QString encode(const KeyCombo &combo)
{
    const QJsonObject object{{QStringLiteral("carbonKeyCode"), combo.carbonKeyCode},
                             {QStringLiteral("carbonModifiers"), combo.carbonModifiers}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<KeyCombo> decode(const QString &text)
{
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    const QJsonValue code = object.value(QStringLiteral("carbonKeyCode"));
    const QJsonValue modifiers = object.value(QStringLiteral("carbonModifiers"));
    const auto keyCode = JsonReader::toInteger(code);
    const auto modifierBits = JsonReader::toInteger(modifiers);
    if (!keyCode || !modifierBits)
        return std::nullopt;
    return KeyCombo{*keyCode, *modifierBits};
}

} // namespace

StoredHotKeys::StoredHotKeys()
    : m_settings(Defaults::newSettings())
{
}

StoredHotKeys::~StoredHotKeys() = default;

std::optional<KeyCombo> StoredHotKeys::shortcut(const QString &name) const
{
    const QVariant value = m_settings->value(group + QLatin1Char('/') + name);
    if (!value.isValid())
        return std::nullopt;
    return decode(value.toString());
}

void StoredHotKeys::setShortcut(const std::optional<KeyCombo> &combo, const QString &name)
{
    const QString key = group + QLatin1Char('/') + name;
    if (combo)
        m_settings->setValue(key, encode(*combo));
    else
        m_settings->remove(key);
    // QSettings writes its file in the event loop's next turn, once for all values stored until
    // then; a sync per value would write the whole file again for each.
    ++m_revision;
    apply(name, combo);
}

HotKeyService::State StoredHotKeys::state(const QString &name) const
{
    return shortcut(name) ? State::Unsupported : State::None;
}

void StoredHotKeys::reset(const QStringList &names)
{
    for (const QString &name : names)
        setShortcut(std::nullopt, name);
}

void StoredHotKeys::onKeyUp(const QString &name, std::function<void()> handler)
{
    m_handlers[name].append(std::move(handler));
}

void StoredHotKeys::fireKeyUp(const QString &name) const
{
    // Copy first: a handler may add handlers.
    const QList<std::function<void()>> handlers = m_handlers.value(name);
    for (const auto &handler : handlers)
        handler();
}

void StoredHotKeys::apply(const QString &, const std::optional<KeyCombo> &) {}

void StoredHotKeys::pause()
{
    if (m_pauses++ == 0)
        suspend();
}

void StoredHotKeys::resume()
{
    if (m_pauses == 0)
        return;
    if (--m_pauses == 0)
        restore();
}

QList<std::pair<QString, KeyCombo>> StoredHotKeys::storedShortcuts() const
{
    QList<std::pair<QString, KeyCombo>> result;
    m_settings->beginGroup(group);
    const QStringList names = m_settings->childKeys();
    m_settings->endGroup();
    for (const QString &name : names) {
        if (const auto combo = shortcut(name))
            result.append({name, *combo});
    }
    return result;
}
