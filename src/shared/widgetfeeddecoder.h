#pragma once

#include "shared/widgetdata.h"

#include <QByteArray>

// Decodes the text of the widget feed straight into its records: one pass over the text that
// checks its grammar on the way, without a tree of JSON values in between, so that a large feed
// costs little more than its records. The result is the one of `JsonReader::parse` followed by
// `WidgetData::fromJson`. Where that result rests on how the tree reader treats a rare text, the
// decoder leaves the decision to it.
namespace WidgetFeedDecoder {

enum class Verdict {
    Decoded, // `data` holds the feed
    Failed,  // the document does not decode (the tree reader tells why)
    // Only the tree reader can tell: a string (a value or a name) that begins with the raw
    // character U+FEFF, an integer beyond 64 bits, a number that is beyond the range of a double
    // or closer to zero than its normal range, nesting deeper than 512 levels, or a name of a
    // record given twice in one object.
    Unusual,
};

struct Result
{
    Verdict verdict = Verdict::Failed;
    WidgetData data; // empty unless decoded
};

Result decode(const QByteArray &text);

} // namespace WidgetFeedDecoder
