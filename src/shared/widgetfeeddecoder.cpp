#include "shared/widgetfeeddecoder.h"

#include "common/jsonrecordreader.h"
#include "common/jsonsyntax.h"

namespace WidgetFeedDecoder {
namespace {

// Reads the records of the widget feed.
class Decoder : public JsonRecordReader
{
public:
    explicit Decoder(const QByteArray &text)
        : JsonRecordReader(text)
    {
    }

    Result run();

private:
    void readDocument(WidgetData &data);
    void readGroup(QList<WidgetGroup> &groups);
    void readItem(QList<WidgetItem> &items);
    void readStatus(WidgetStatus &status);
    void readPort(QList<WidgetStatus::Port> &ports);
    void readHost(QList<WidgetStatus::Host> &hosts);
    void readBackup(WidgetStatus::Backup &backup);
    // Reads the array of records under a key: `element` for each object, a fault for anything
    // else; null counts as absent.
    template <typename Element>
    bool recordArray(Element element);

    Recent<QString> m_symbol, m_groupId, m_branch, m_subtitle;
};

template <typename Element>
bool Decoder::recordArray(Element element)
{
    switch (peek()) {
    case '[': readRecords(element); return true;
    case 'n': literal("null"); return false;
    default: unexpected(); return false;
    }
}

void Decoder::readGroup(QList<WidgetGroup> &groups)
{
    static constexpr QByteArrayView names[] = {QByteArrayView("id"), QByteArrayView("name"),
                                              QByteArrayView("symbol")};
    WidgetGroup group;
    quint32 given = 0;
    readMembers(names, [&](int index) {
        bool read = false;
        switch (index) {
        case 0: read = stringValue(group.id); break;
        case 1: read = stringValue(group.name); break;
        case 2: read = stringValue(group.symbol, &m_symbol); break;
        }
        if (read)
            given |= quint32(1) << index;
    });
    if (given != 0b111)
        fail();
    if (!failed())
        groups.append(std::move(group));
}

void Decoder::readItem(QList<WidgetItem> &items)
{
    static constexpr QByteArrayView names[] = {
        QByteArrayView("id"),         QByteArrayView("name"),
        QByteArrayView("isApp"),      QByteArrayView("subtitle"),
        QByteArrayView("groupID"),    QByteArrayView("isRunning"),
        QByteArrayView("branch"),     QByteArrayView("gitChanges"),
        QByteArrayView("gitAhead"),   QByteArrayView("gitBehind")};
    WidgetItem item;
    quint32 given = 0;
    readMembers(names, [&](int index) {
        bool read = false;
        switch (index) {
        case 0: read = stringValue(item.id); break;
        case 1: read = stringValue(item.name); break;
        case 2: read = boolValue(item.isApp); break;
        case 3: read = stringValue(item.subtitle, &m_subtitle); break;
        case 4: read = stringValue(item.groupID, &m_groupId); break;
        case 5: read = boolValue(item.isRunning); break;
        case 6: read = stringValue(item.branch, &m_branch); break;
        case 7: read = integerValue(item.gitChanges); break;
        case 8: read = integerValue(item.gitAhead); break;
        case 9: read = integerValue(item.gitBehind); break;
        }
        if (read)
            given |= quint32(1) << index;
    });
    if ((given & 0b11) != 0b11)
        fail();
    if (!failed())
        items.append(std::move(item));
}

void Decoder::readPort(QList<WidgetStatus::Port> &ports)
{
    static constexpr QByteArrayView names[] = {QByteArrayView("port"),
                                              QByteArrayView("open")};
    WidgetStatus::Port port;
    quint32 given = 0;
    readMembers(names, [&](int index) {
        const bool read = index == 0 ? integerValue(port.port) : boolValue(port.open);
        if (read)
            given |= quint32(1) << index;
    });
    if (given != 0b11)
        fail();
    if (!failed())
        ports.append(port);
}

void Decoder::readHost(QList<WidgetStatus::Host> &hosts)
{
    static constexpr QByteArrayView names[] = {QByteArrayView("name"), QByteArrayView("ok"),
                                              QByteArrayView("url")};
    WidgetStatus::Host host;
    quint32 given = 0;
    readMembers(names, [&](int index) {
        bool read = false;
        switch (index) {
        case 0: read = stringValue(host.name); break;
        case 1: read = boolValue(host.ok); break;
        case 2: {
            QString url;
            read = stringValue(url);
            if (read)
                host.url = std::move(url);
            break;
        }
        }
        if (read)
            given |= quint32(1) << index;
    });
    if ((given & 0b11) != 0b11)
        fail();
    if (!failed())
        hosts.append(std::move(host));
}

void Decoder::readBackup(WidgetStatus::Backup &backup)
{
    static constexpr QByteArrayView names[] = {QByteArrayView("last"),
                                              QByteArrayView("running"),
                                              QByteArrayView("percent")};
    readMembers(names, [&](int index) {
        switch (index) {
        case 0: {
            double last = 0;
            if (doubleValue(last))
                backup.last = last;
            break;
        }
        case 1: {
            bool running = false;
            if (boolValue(running))
                backup.running = running;
            break;
        }
        case 2: {
            qint64 percent = 0;
            if (integerValue(percent))
                backup.percent = percent;
            break;
        }
        }
    });
}

void Decoder::readStatus(WidgetStatus &status)
{
    static constexpr QByteArrayView names[] = {
        QByteArrayView("ports"), QByteArrayView("tailscale"), QByteArrayView("hosts"),
        QByteArrayView("backup")};
    quint32 given = 0;
    readMembers(names, [&](int index) {
        bool read = false;
        switch (index) {
        case 0: read = recordArray([&] { readPort(status.ports); }); break;
        case 1: {
            bool tailscale = false;
            read = boolValue(tailscale);
            if (read)
                status.tailscale = tailscale;
            break;
        }
        case 2: read = recordArray([&] { readHost(status.hosts); }); break;
        case 3:
            objectValue([&] { readBackup(status.backup.emplace()); });
            break;
        }
        if (read)
            given |= quint32(1) << index;
    });
    if ((given & 0b101) != 0b101)
        fail();
}

void Decoder::readDocument(WidgetData &data)
{
    static constexpr QByteArrayView names[] = {
        QByteArrayView("groups"), QByteArrayView("items"), QByteArrayView("status"),
        QByteArrayView("showDisk"), QByteArrayView("showNetwork")};
    quint32 given = 0;
    readMembers(names, [&](int index) {
        bool read = false;
        switch (index) {
        case 0: read = recordArray([&] { readGroup(data.groups); }); break;
        case 1: read = recordArray([&] { readItem(data.items); }); break;
        case 2:
            objectValue([&] { readStatus(data.status.emplace()); });
            break;
        case 3:
        case 4: {
            bool flag = false;
            if (boolValue(flag))
                (index == 3 ? data.showDisk : data.showNetwork) = flag;
            break;
        }
        }
        if (read)
            given |= quint32(1) << index;
    });
    if ((given & 0b11) != 0b11)
        fail();
}

Result Decoder::run()
{
    start();
    Result result;
    if (peek() == '{')
        readDocument(result.data);
    else
        unexpected();
    finish();
    if (broken())
        result.verdict = Verdict::Failed;
    else if (unusual()) // where the walk stopped: the rest of the text may still be broken
        result.verdict = JsonSyntax::check(m_text) ? Verdict::Unusual : Verdict::Failed;
    else if (failed())
        result.verdict = Verdict::Failed;
    else
        result.verdict = Verdict::Decoded;
    if (result.verdict != Verdict::Decoded)
        result.data = WidgetData();
    return result;
}

} // namespace

Result decode(const QByteArray &text)
{
    return Decoder(text).run();
}

} // namespace WidgetFeedDecoder
