#pragma once

#include "app/editor/editorview.h"
#include "core/store.h"
#include "core/storefile.h"
#include "support/capturinglog.h"
#include "support/recordingwidgetcenter.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// A test HOME with a store (written from the lists given, then loaded) and the editor's
// services: the log, the widget host and settings-backed hot keys, all recording.
struct EditorFixture
{
    explicit EditorFixture(const QList<ItemGroup> &groups = {}, const QList<LaunchItem> &items = {})
        : hotKeys()
        , store((TestHome::writeFile(Store::defaultFilePath(), StoreFile::encode(groups, items)),
                 Store::defaultFilePath()))
    {
    }

    // The store file as it is on disk now.
    QByteArray fileBytes() const { return TestHome::readFile(store.filePath()); }
    QJsonObject file() const { return QJsonDocument::fromJson(fileBytes()).object(); }
    QJsonArray fileItems() const { return file().value(QStringLiteral("items")).toArray(); }
    QJsonArray fileGroups() const { return file().value(QStringLiteral("groups")).toArray(); }

    // The names of the store's entries, in order.
    QStringList names() const
    {
        QStringList result;
        for (const LaunchItem &item : store.items())
            result.append(item.name);
        return result;
    }

    TestHome home;
    CapturingLog log;
    RecordingWidgetCenter center;
    TestHotKeys hotKeys;
    Store store;
};

namespace EditorSamples {

inline ItemGroup group(const QString &name, const QString &symbol)
{
    ItemGroup group;
    group.name = name;
    group.symbol = symbol;
    return group;
}

inline LaunchItem entry(const QString &name, const std::optional<QUuid> &group = std::nullopt)
{
    LaunchItem item;
    item.name = name;
    item.groupID = group;
    return item;
}

} // namespace EditorSamples
