// Prints what the strict grammar check costs when a store of 1,000 entries (read at every start)
// and a feed of 1,000 entries (read at every widget refresh) are parsed, beside the floor: the
// same text parsed by QJsonDocument alone; and the previous reader (a UTF-8 decoding pass, then
// QJsonDocument and the top-level value) beside the reader now (the grammar check, then the same).

#include "benchfeed.h"
#include "benchtiming.h"
#include "common/jsonreader.h"
#include "common/jsonsyntax.h"
#include "core/storefile.h"

#include <QJsonDocument>
#include <QStringDecoder>
#include <array>
#include <cstdio>
#include <functional>

namespace {

constexpr int rounds = 300;

// The median time of each of `work`, measured in interleaved rounds so that a busy machine
// weighs on all of them alike.
template <std::size_t N>
std::array<double, N> medianMs(const std::array<std::function<void()>, N> &work)
{
    std::array<QList<double>, N> times;
    for (int round = 0; round <= rounds; ++round) {
        for (std::size_t i = 0; i < N; ++i) {
            const double ms = BenchTiming::ms(work[i]);
            if (round > 0) // the first round only warms up
                times[i].append(ms);
        }
    }
    std::array<double, N> medians;
    for (std::size_t i = 0; i < N; ++i)
        medians[i] = BenchTiming::median(times[i]);
    return medians;
}

void measure(const char *what, const QByteArray &text)
{
    const auto ms = medianMs<4>({
        [&] { (void)JsonSyntax::check(text); },
        [&] { (void)QJsonDocument::fromJson(text); },
        [&] {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            (void)QString(decoder.decode(text));
            const QJsonDocument document = QJsonDocument::fromJson(text);
            (void)QJsonValue(document.isObject() ? QJsonValue(document.object())
                                                 : QJsonValue(document.array()));
        },
        [&] { (void)JsonReader::parse(text); },
    });
    std::printf("%s (%lld bytes), median of %d interleaved rounds\n", what,
                static_cast<long long>(text.size()), rounds);
    std::printf("  grammar check alone:                             %7.3f ms\n", ms[0]);
    std::printf("  floor: QJsonDocument::fromJson alone:            %7.3f ms\n", ms[1]);
    std::printf("  previous reader (UTF-8 pass, QJsonDocument):     %7.3f ms\n", ms[2]);
    std::printf("  reader now (grammar check, QJsonDocument):       %7.3f ms\n", ms[3]);
}

} // namespace

int main()
{
    QList<ItemGroup> groups(10);
    QList<LaunchItem> items;
    for (int i = 0; i < 1000; ++i) {
        LaunchItem item;
        item.name = QStringLiteral("Eintrag %1 – Übersicht").arg(i);
        item.command = QStringLiteral("cd /srv/project-%1 && make run").arg(i);
        item.workingDirectory = QStringLiteral("~/dev/project-%1").arg(i);
        item.groupID = groups.at(i % 10).id;
        items.append(item);
    }
    measure("store file of 1000 entries, pretty", StoreFile::encode(groups, items));

    measure("widget feed of 1000 entries, compact", *BenchFeed::make(1000).encode());
    return 0;
}
