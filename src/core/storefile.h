#pragma once

#include "common/jsonwriter.h"
#include "core/launchitem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The store file "items.json": layout 2 (an object with "groups", "items" and "version") is
// written; layout 1 (a bare array of entries) is still read.
namespace StoreFile {

struct Contents
{
    int layout = 2;
    QList<ItemGroup> groups;
    QList<LaunchItem> items;
};

// Layout 2, pretty-printed with sorted keys and every "/" escaped.
QByteArray encode(const QList<ItemGroup> &groups, const QList<LaunchItem> &items);

// The same bytes handed to `sink` in pieces of about `pieceSize` bytes as they are encoded (see
// JsonWriter::Document), so that the whole text is never held. Whether the sink took every
// piece; none is handed over after one it did not take.
inline constexpr qsizetype encodePieceSize = 256 * 1024;
bool encode(const QList<ItemGroup> &groups, const QList<LaunchItem> &items,
            const JsonWriter::Sink &sink, qsizetype pieceSize = encodePieceSize);

// Tries layout 2, then layout 1. Any error anywhere makes the document unreadable in that
// layout; nothing is loaded in part. On failure returns nothing and the reason in `error`.
// Reads straight from the text (StoreFileDecoder) and leaves to decodeTree what only it
// decides: the reason of a failure and the rare texts that it reads its own way.
std::optional<Contents> decode(const QByteArray &text, QString *error = nullptr);

// The same through a tree of JSON values (JsonReader), for every text.
std::optional<Contents> decodeTree(const QByteArray &text, QString *error = nullptr);

} // namespace StoreFile
