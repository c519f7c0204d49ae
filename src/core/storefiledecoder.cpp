/*
 * Reads the store file's text directly with JsonRecordReader, without building a tree, as the
 * quick path of StoreFile::decode. run() picks the layout from the first character; readDocument,
 * readGroup, readItem and readShortcut each name their members and fill a record in the callbacks
 * that readMembers calls per member. Any fault stops the reader, and run() then returns nothing,
 * so no partial contents come out. The Recent members keep the last value read for a few members,
 * so that a token repeated in the next record is not converted again.
 */
#include "core/storefiledecoder.h"

#include "common/jsonrecordreader.h"
#include "common/uuidtext.h"

namespace StoreFileDecoder {
namespace {

using StoreFile::Contents;

// Reads the entries and groups of the store file. A text gives contents only where it is
// plainly a valid store file: a fault, and anything the tree reader reads its own way, give none.
class Decoder : public JsonRecordReader
{
public:
    explicit Decoder(const QByteArray &text)
        // The tree reader reads a string that begins with U+FEFF also where it is skipped.
        : JsonRecordReader(text, true)
    {
    }

    std::optional<Contents> run();

private:
    // Readers of a member's value of the store's own types: each returns whether a value was
    // read. Null is no value; a value of another type (or a text that is no UUID or kind) is a
    // fault.
    bool uuidValue(QUuid &out, Recent<QUuid> *recent = nullptr);
    bool kindValue(LaunchKind &out);

    void readDocument(Contents &contents);
    void readGroup(QList<ItemGroup> &groups);
    void readItems(QList<LaunchItem> &items);
    void readItem(QList<LaunchItem> &items, const LaunchItem &blank);
    void readShortcut(KeyCombo &keys);

    Recent<QString> m_symbol, m_command, m_terminal;
    Recent<QUuid> m_groupId;
};

// A string token is converted directly: an unescaped one is parsed as Latin-1 bytes, an escaped
// one through its decoded text. A token the same as the one kept in `recent` reuses its UUID; null
// is consumed and gives no value, and any other value is a fault.
bool Decoder::uuidValue(QUuid &out, Recent<QUuid> *recent)
{
    switch (peek()) {
    case '"': {
        const Token token = readToken();
        if (stopped())
            return false;
        if (recent && recent->sameAs(token)) {
            out = recent->value;
            return true;
        }
        const std::optional<QUuid> id =
            token.escaped ? UuidText::parse(text(token))
                          : UuidText::parse(QLatin1StringView(token.begin, token.size()));
        if (!id) {
            fail();
            return false;
        }
        if (recent)
            recent->keep(token, *id);
        out = *id;
        return true;
    }
    case 'n': literal("null"); return false;
    default: unexpected(); return false;
    }
}

// Unescaped tokens are compared raw with the three kind names; only an escaped token goes through
// LaunchKinds::fromText. Any other text is a fault.
bool Decoder::kindValue(LaunchKind &out)
{
    switch (peek()) {
    case '"': {
        const Token token = readToken();
        if (stopped())
            return false;
        const QByteArrayView raw(token.begin, token.size());
        std::optional<LaunchKind> kind;
        if (token.escaped)
            kind = LaunchKinds::fromText(text(token));
        else if (raw == "terminal")
            kind = LaunchKind::Terminal;
        else if (raw == "application")
            kind = LaunchKind::Application;
        else if (raw == "file")
            kind = LaunchKind::File;
        if (!kind) {
            fail();
            return false;
        }
        out = *kind;
        return true;
    }
    case 'n': literal("null"); return false;
    default: unexpected(); return false;
    }
}

void Decoder::readShortcut(KeyCombo &keys)
{
    static constexpr QByteArrayView names[] = {QByteArrayView("carbonKeyCode"),
                                              QByteArrayView("carbonModifiers")};
    // Bit 0 marks carbonKeyCode and bit 1 carbonModifiers as read; a missing or null member leaves
    // its bit clear, for example 0b01 with only the key code, and fails the shortcut.
    quint32 given = 0;
    readMembers(names, [&](int index) {
        if (integerValue(index == 0 ? keys.carbonKeyCode : keys.carbonModifiers))
            given |= quint32(1) << index;
    });
    if (given != 0b11)
        fail();
}

void Decoder::readItem(QList<LaunchItem> &items, const LaunchItem &blank)
{
    static constexpr QByteArrayView names[] = {
        QByteArrayView("appPath"),     QByteArrayView("autoStart"),
        QByteArrayView("command"),     QByteArrayView("filePath"),
        QByteArrayView("groupID"),     QByteArrayView("iconAppPath"),
        QByteArrayView("id"),          QByteArrayView("kind"),
        QByteArrayView("name"),        QByteArrayView("shortcut"),
        QByteArrayView("terminalAppPath"), QByteArrayView("workingDirectory")};
    // As in the tree reader, a member that is absent or null keeps the blank entry's value.
    LaunchItem item = blank;
    bool hasId = false;
    readMembers(names, [&](int index) {
        switch (index) {
        case 0: stringValue(item.appPath); break;
        case 1: boolValue(item.autoStart); break;
        case 2: stringValue(item.command, &m_command); break;
        case 3: stringValue(item.filePath); break;
        // A null groupID leaves the blank entry's group id.
        case 4: {
            QUuid group;
            if (uuidValue(group, &m_groupId))
                item.groupID = group;
            break;
        }
        case 5: stringValue(item.iconAppPath); break;
        // A null or missing id leaves hasId false, so the entry gets a new random id below.
        case 6: hasId = uuidValue(item.id); break;
        case 7: kindValue(item.kind); break;
        case 8: stringValue(item.name); break;
        // The shortcut is assigned even when readShortcut failed; the decoded() check below drops
        // the entry then.
        case 9:
            objectValue([&] {
                KeyCombo keys;
                readShortcut(keys);
                item.shortcut = keys;
            });
            break;
        case 10: stringValue(item.terminalAppPath, &m_terminal); break;
        case 11: stringValue(item.workingDirectory); break;
        }
    });
    // After a fault the entry is not appended, and run() discards the whole contents anyway.
    if (!decoded())
        return;
    // An entry without an id is a new one.
    if (!hasId)
        item.id = QUuid::createUuid();
    items.append(std::move(item));
}

void Decoder::readItems(QList<LaunchItem> &items)
{
    // The defaults of every key an entry leaves out, made once.
    const LaunchItem blank{QUuid()};
    readRecords([&] { readItem(items, blank); });
}

void Decoder::readGroup(QList<ItemGroup> &groups)
{
    static constexpr QByteArrayView names[] = {QByteArrayView("id"), QByteArrayView("name"),
                                              QByteArrayView("symbol")};
    ItemGroup group;
    // All three members must give a value: a null symbol, for example, leaves 0b011 and fails the
    // group.
    quint32 given = 0;
    readMembers(names, [&](int index) {
        bool read = false;
        switch (index) {
        case 0: read = uuidValue(group.id); break;
        case 1: read = stringValue(group.name); break;
        case 2: read = stringValue(group.symbol, &m_symbol); break;
        }
        if (read)
            given |= quint32(1) << index;
    });
    if (given != 0b111)
        fail();
    if (decoded())
        groups.append(std::move(group));
}

void Decoder::readDocument(Contents &contents)
{
    static constexpr QByteArrayView names[] = {QByteArrayView("version"),
                                              QByteArrayView("groups"), QByteArrayView("items")};
    // Bits are set even when reading a member failed; such a failure has already stopped the
    // reader, so the check below only catches members that never appeared.
    quint32 given = 0;
    readMembers(names, [&](int index) {
        switch (index) {
        case 0: {
            qint64 version = 0;
            if (!integerValue(version))
                fail();
            break;
        }
        case 1:
            // Anything but an array for "groups" or "items" is a fault, null included.
            if (peek() == '[')
                readRecords([&] { readGroup(contents.groups); });
            else
                unexpected();
            break;
        case 2:
            if (peek() == '[')
                readItems(contents.items);
            else
                unexpected();
            break;
        }
        given |= quint32(1) << index;
    });
    if (given != 0b111)
        fail();
}

std::optional<Contents> Decoder::run()
{
    start();
    Contents contents;
    if (peek() == '{') {
        readDocument(contents);
    } else if (peek() == '[') {
        // Layout 1: the entries alone.
        contents.layout = 1;
        readItems(contents.items);
    } else {
        unexpected();
    }
    finish();
    // A fault anywhere, from start() through finish(), gives nothing.
    if (!decoded())
        return std::nullopt;
    return contents;
}

} // namespace

std::optional<Contents> decode(const QByteArray &text)
{
    // A new Decoder per call, so the Recent values never carry over from one text to another.
    return Decoder(text).run();
}

} // namespace StoreFileDecoder
