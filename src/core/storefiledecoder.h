#pragma once

#include "core/storefile.h"

#include <QByteArray>
#include <optional>

// Decodes the text of the store file straight into its entries and groups: the grammar check,
// then one pass over the text without a tree of JSON values in between. Where it gives contents,
// they are the ones StoreFile::decodeTree gives for the same text (an entry without an id gets a
// new random one in both). It gives nothing for a text that does not decode, whose reason the
// tree reader names, and for the rare texts that the tree reader reads its own way: a string or
// name that begins with the raw character U+FEFF, an integer beyond 64 bits, a number beyond the
// range of a double or closer to zero than its normal range, nesting deeper than 512 levels, a
// key of the document, a group, an entry or a shortcut given twice in one object.
namespace StoreFileDecoder {

std::optional<StoreFile::Contents> decode(const QByteArray &text);

} // namespace StoreFileDecoder
