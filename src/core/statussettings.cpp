#include "core/statussettings.h"

#include "common/decimaltext.h"
#include "common/jsonreader.h"
#include "common/jsonwriter.h"
#include "common/textlines.h"

#include <QSet>
#include <QTextBoundaryFinder>

namespace {

const QString showDiskKey = QStringLiteral("showDisk");
const QString showNetworkKey = QStringLiteral("showNetwork");
const QString portsTextKey = QStringLiteral("portsText");
const QString tailscaleKey = QStringLiteral("tailscale");
const QString timeMachineKey = QStringLiteral("timeMachine");
const QString hostsTextKey = QStringLiteral("hostsText");

// The text cut into user-perceived characters (grapheme clusters): "\r\n" is one character,
// and so is a blank followed by a combining mark.
QStringList characters(const QString &text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start)
            result.append(text.sliced(start, end - start));
        start = end;
    }
    return result;
}

// The line cut at its first "=" into at most two pieces. Empty pieces are dropped and do not
// use up the cut, so leading "=" are skipped; after the cut the rest, further "=" included, is
// the second piece, and an empty rest gives none.
QStringList cutAtFirstEquals(const QString &line)
{
    QStringList pieces;
    QString current;
    for (const QString &c : characters(line)) {
        if (pieces.isEmpty() && c == u'=') {
            if (!current.isEmpty())
                pieces.append(std::exchange(current, QString()));
            continue;
        }
        current += c;
    }
    if (!current.isEmpty())
        pieces.append(current);
    return pieces;
}

std::optional<StatusSettings::Host> hostOfLine(const QString &line)
{
    QStringList pieces = cutAtFirstEquals(line);
    if (pieces.isEmpty())
        return std::nullopt;
    for (QString &piece : pieces)
        piece = TextLines::trimmedHorizontally(piece);
    const QUrl url(pieces.size() == 2 ? pieces.at(1) : pieces.at(0));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return std::nullopt;
    return StatusSettings::Host{pieces.size() == 2 ? pieces.at(0) : url.host(), url};
}

} // namespace

QList<int> StatusSettings::ports() const
{
    QList<int> result;
    QSet<int> seen;
    const auto take = [&](const QString &piece) {
        const std::optional<int> number = DecimalText::toInt(piece);
        if (number && *number >= 1 && *number <= 65535 && !seen.contains(*number)) {
            seen.insert(*number);
            result.append(*number);
        }
    };
    QString piece;
    for (const QString &c : characters(portsText)) {
        if (c == u"," || c == u";" || c == u" " || c == u"\n")
            take(std::exchange(piece, QString()));
        else
            piece += c;
    }
    take(piece);
    return result;
}

QList<StatusSettings::Host> StatusSettings::hosts() const
{
    QList<Host> result;
    for (const QString &line : TextLines::nonEmpty(hostsText)) {
        if (const std::optional<Host> host = hostOfLine(line))
            result.append(*host);
    }
    return result;
}

QByteArray StatusSettings::toJson() const
{
    // Keys in field order, which a sorted writer would not keep.
    const QList<std::pair<QString, QJsonValue>> fields{
        {showDiskKey, showDisk},   {showNetworkKey, showNetwork}, {portsTextKey, portsText},
        {tailscaleKey, tailscale}, {timeMachineKey, timeMachine}, {hostsTextKey, hostsText},
    };
    QByteArray text = "{";
    for (const auto &[key, value] : fields) {
        if (text.size() > 1)
            text += ',';
        text += *JsonWriter::write(key, JsonWriter::Style::Compact);
        text += ':';
        text += *JsonWriter::write(value, JsonWriter::Style::Compact);
    }
    return text + '}';
}

std::optional<StatusSettings> StatusSettings::fromJson(const QByteArray &text)
{
    const std::optional<QJsonValue> document = JsonReader::parse(text);
    if (!document)
        return std::nullopt;
    JsonReader::ObjectReader reader(*document, QStringLiteral("statusSettings"));
    StatusSettings settings;
    settings.showDisk = reader.optionalBoolean(showDiskKey).value_or(settings.showDisk);
    settings.showNetwork = reader.optionalBoolean(showNetworkKey).value_or(settings.showNetwork);
    settings.portsText = reader.optionalString(portsTextKey).value_or(settings.portsText);
    settings.tailscale = reader.optionalBoolean(tailscaleKey).value_or(settings.tailscale);
    settings.timeMachine = reader.optionalBoolean(timeMachineKey).value_or(settings.timeMachine);
    settings.hostsText = reader.optionalString(hostsTextKey).value_or(settings.hostsText);
    if (!reader.ok())
        return std::nullopt;
    return settings;
}
