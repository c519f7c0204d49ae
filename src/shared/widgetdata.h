#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// The records of the widget feed "widget-data.json", which the application writes and the widget
// reads. Every record decodes strictly from a JSON object: a required key that is missing or
// null, or any value of the wrong JSON type (also under an optional key), is an error, and an
// error anywhere fails the whole document. Keys no record defines are ignored. `fromJson` gives
// nothing on failure and, when `error` is given, the reason with the place (`where`) it was found.

// The git summary shown after a branch: "●" and the changes, "↑" and the commits ahead, "↓" and
// the commits behind, each only when above 0, joined by one blank ("●3 ↓2"); empty for 0, 0, 0.
QString gitSummaryText(qint64 changes, qint64 ahead, qint64 behind);

// One launchable entry, identified by `id`.
struct WidgetItem
{
    QString id; // upper-case UUID text; also the stem of the entry's icon file name
    QString name;
    bool isApp = false;
    QString subtitle;
    QString groupID; // empty when the entry has no group
    bool isRunning = false;
    QString branch; // empty when none
    qint64 gitChanges = 0;
    qint64 gitAhead = 0;
    qint64 gitBehind = 0;

    // "●<changes> ↑<ahead> ↓<behind>", leaving out every count below 1; empty when all are.
    QString gitSummary() const;

    // All ten keys, always.
    QJsonObject toJson() const;
    // "id" and "name" are required; a missing or null optional key takes the default above.
    static std::optional<WidgetItem> fromJson(const QJsonValue &value, QString *error = nullptr,
                                              const QString &where = QStringLiteral("item"));

    friend bool operator==(const WidgetItem &, const WidgetItem &) = default;
};

// Lists of records move by their bytes when they grow (every field moves so).
Q_DECLARE_TYPEINFO(WidgetItem, Q_RELOCATABLE_TYPE);

// Consistent with equality: combines every field in declaration order.
size_t qHash(const WidgetItem &item, size_t seed = 0);

// One group, identified by `id`.
struct WidgetGroup
{
    QString id;
    QString name;
    QString symbol;

    QJsonObject toJson() const;
    // All three keys are required.
    static std::optional<WidgetGroup> fromJson(const QJsonValue &value, QString *error = nullptr,
                                               const QString &where = QStringLiteral("group"));

    friend bool operator==(const WidgetGroup &, const WidgetGroup &) = default;
};

Q_DECLARE_TYPEINFO(WidgetGroup, Q_RELOCATABLE_TYPE);

size_t qHash(const WidgetGroup &group, size_t seed = 0);

// The data of the widget's status row. Lists compare element by element, so the same hosts in
// another order make another status.
struct WidgetStatus
{
    // One watched local TCP port.
    struct Port
    {
        qint64 port = 0;
        bool open = false;

        QJsonObject toJson() const;
        static std::optional<Port> fromJson(const QJsonValue &value, QString *error = nullptr,
                                            const QString &where = QStringLiteral("port"));

        friend bool operator==(const Port &, const Port &) = default;
    };

    // One watched host.
    struct Host
    {
        QString name;
        bool ok = false;
        std::optional<QString> url;

        // "url" only when present.
        QJsonObject toJson() const;
        static std::optional<Host> fromJson(const QJsonValue &value, QString *error = nullptr,
                                            const QString &where = QStringLiteral("host"));

        friend bool operator==(const Host &, const Host &) = default;
    };

    // The backup state; every field may be absent. `last` compares as a floating-point number.
    struct Backup
    {
        std::optional<double> last; // seconds since 1970-01-01 00:00 UTC
        std::optional<bool> running;
        std::optional<qint64> percent;

        // Only the present fields. A non-finite `last` is kept as it is, and encoding the
        // document that holds it fails.
        QJsonObject toJson() const;
        static std::optional<Backup> fromJson(const QJsonValue &value, QString *error = nullptr,
                                              const QString &where = QStringLiteral("backup"));

        friend bool operator==(const Backup &, const Backup &) = default;
    };

    QList<Port> ports;
    std::optional<bool> tailscale;
    QList<Host> hosts;
    std::optional<Backup> backup;

    // True when there are no ports and no hosts and both `tailscale` and `backup` are absent.
    // A status with `tailscale` false, or with a backup whose fields are all absent, is not empty.
    bool isEmpty() const;

    // "ports" and "hosts" always; "tailscale" and "backup" only when present.
    QJsonObject toJson() const;
    // "ports" and "hosts" are required.
    static std::optional<WidgetStatus> fromJson(const QJsonValue &value, QString *error = nullptr,
                                                const QString &where = QStringLiteral("status"));

    friend bool operator==(const WidgetStatus &, const WidgetStatus &) = default;
};

// The whole feed document. It is only coded, never compared.
struct WidgetData
{
    QList<WidgetGroup> groups; // in the application's group order
    QList<WidgetItem> items;   // in the application's entry order
    std::optional<WidgetStatus> status;
    std::optional<bool> showDisk;    // readers treat absent as true
    std::optional<bool> showNetwork; // readers treat absent as true

    // "groups" and "items" always; the other keys only when present.
    QJsonObject toJson() const;
    static std::optional<WidgetData> fromJson(const QJsonValue &value, QString *error = nullptr,
                                              const QString &where = QStringLiteral("document"));

    // The compact UTF-8 document with sorted keys and "/" written as "\/". Nothing when a value
    // cannot be written (a non-finite backup time).
    std::optional<QByteArray> encode() const;
    // Parses and decodes a whole document; any error fails it as a whole.
    static std::optional<WidgetData> decode(const QByteArray &text, QString *error = nullptr);
};
