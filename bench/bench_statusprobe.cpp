// Prints the time of one status probe of 20 local ports (10 listening, 10 closed) and 10 web
// hosts on loopback, of which one answers only after 2 s, beside its floor: a probe of that
// slowest host alone. Then the same probe with 12 badly behaved hosts beside them (endless and
// 10^10-byte bodies, endless chunks and headers, closes and resets without a byte, a redirect
// loop, redirects to a closed port and to a good server, a slow but steady status line and
// redirect), beside the probe without them; and the probe's resident memory after 1 and after
// 10 such probes. All figures are whole probes as the status monitor runs them (requests made,
// answers awaited, results ordered), timed from the call to the result.
// Last, a probe of 10,000 hosts (every other one refused, the others answered by a quick server)
// beside a probe of one host of that server and the round's bound of 4 s.
// Goals: the full probe within 1.1 × the slowest host alone; with the bad hosts within 1.1 × the
// probe without them; resident memory after 10 probes within 5 MiB of after 1; the 10,000 hosts
// within the bound.

#include "core/statusmonitor.h"

#include "benchtiming.h"
#include "support/hostileservers.h"
#include "support/loopbackserver.h"
#include "support/processresources.h"
#include "support/quickhttpserver.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>

using namespace std::chrono_literals;

namespace {

constexpr int rounds = 5;
constexpr int memoryRounds = 10;

// The bad hosts that end before the slow good one; a silent host would simply last its time-out.
const QStringList hostileNames = {
    QStringLiteral("ok"),       QStringLiteral("body"),       QStringLiteral("length"),
    QStringLiteral("chunked"),  QStringLiteral("headers"),    QStringLiteral("close"),
    QStringLiteral("closeafter"), QStringLiteral("reset"),    QStringLiteral("loop"),
    QStringLiteral("toclosed"), QStringLiteral("took"),       QStringLiteral("trickle"),
    QStringLiteral("slowredirect"),
};

double probeMs(const StatusSettings &settings, WidgetStatus *result = nullptr)
{
    return BenchTiming::ms([&] {
        QFuture<WidgetStatus> future = StatusMonitor::probe(settings);
        while (!future.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (result)
            *result = future.result();
    });
}

void printCounts(const char *label, const WidgetStatus &status)
{
    int open = 0;
    int ok = 0;
    for (const WidgetStatus::Port &port : status.ports)
        open += port.open;
    for (const WidgetStatus::Host &host : status.hosts)
        ok += host.ok;
    std::printf("%s: %lld ports (%d open), %lld hosts (%d answered)\n", label,
                static_cast<long long>(status.ports.size()), open,
                static_cast<long long>(status.hosts.size()), ok);
}

double mib(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    std::vector<std::unique_ptr<LoopbackServer>> listeners;
    QStringList ports;
    for (int i = 0; i < 10; ++i) {
        listeners.push_back(std::make_unique<LoopbackServer>(LoopbackServer::http(200, "OK")));
        ports << QString::number(listeners.back()->port());
        ports << QString::number(unusedLoopbackPort());
    }
    std::vector<std::unique_ptr<LoopbackServer>> hosts;
    QStringList hostLines;
    for (int i = 0; i < 9; ++i) {
        hosts.push_back(std::make_unique<LoopbackServer>(LoopbackServer::http(200, "OK")));
        hostLines << QStringLiteral("h%1 = %2").arg(i).arg(hosts.back()->url().toString());
    }
    LoopbackServer slow(LoopbackServer::http(200, "OK"), 2s);
    const QString slowLine = QStringLiteral("langsam = ") + slow.url().toString();
    hostLines.insert(4, slowLine);

    // The bad servers flood with 256 MiB per connection, in a process of their own.
    HostileServers hostile(hostileNames);
    QStringList hostileLines;
    for (const QString &name : hostileNames.mid(1))
        hostileLines << name + QStringLiteral(" = ") + hostile.url(name).toString();

    StatusSettings full;
    full.portsText = ports.join(QStringLiteral(", "));
    full.hostsText = hostLines.join(u'\n');
    StatusSettings withHostile = full;
    withHostile.hostsText = (hostLines + hostileLines).join(u'\n');
    StatusSettings alone;
    alone.hostsText = slowLine;

    // Warm up: threads, the network stack, the first connections.
    WidgetStatus status;
    probeMs(full, &status);
    printCounts("probe", status);
    probeMs(withHostile, &status);
    printCounts("probe with the bad hosts", status);
    const qint64 afterOne = ProcessResources::residentBytes();
    int hostileProbes = 1;

    QList<double> fullSamples;
    QList<double> aloneSamples;
    QList<double> hostileSamples;
    for (int round = 0; round < rounds; ++round) {
        fullSamples << probeMs(full);
        aloneSamples << probeMs(alone);
        hostileSamples << probeMs(withHostile);
        ++hostileProbes;
    }
    const double fullMs = BenchTiming::median(fullSamples);
    const double aloneMs = BenchTiming::median(aloneSamples);
    const double hostileMs = BenchTiming::median(hostileSamples);
    std::printf("median of %d interleaved rounds\n", rounds);
    std::printf("  20 ports + 10 hosts (one answers after 2 s):   %8.1f ms\n", fullMs);
    std::printf("  floor: the 2 s host alone:                     %8.1f ms\n", aloneMs);
    std::printf("  ratio: %.3f x (goal: within 1.1 x)\n", fullMs / aloneMs);
    std::printf("  the same + 12 bad hosts:                       %8.1f ms\n", hostileMs);
    std::printf("  floor: the same without the bad hosts (above): %8.1f ms\n", fullMs);
    std::printf("  ratio: %.3f x (goal: within 1.1 x)\n", hostileMs / fullMs);

    for (; hostileProbes < memoryRounds; ++hostileProbes)
        probeMs(withHostile);
    const qint64 afterTen = ProcessResources::residentBytes();
    std::printf("resident memory of this process after probes with the bad hosts\n");
    std::printf("  after %2d probes:                               %8.1f MiB\n", memoryRounds,
                mib(afterTen));
    std::printf("  floor: after 1 probe:                          %8.1f MiB\n", mib(afterOne));
    std::printf("  growth: %.1f MiB (goal: within 5 MiB)\n", mib(afterTen - afterOne));

    QuickHttpServer quick;
    const QString refused = QStringLiteral("http://127.0.0.1:%1/").arg(unusedLoopbackPort());
    QStringList many;
    for (int i = 0; i < 10000; ++i)
        many << QStringLiteral("h%1 = %2").arg(i).arg(i % 2 == 0 ? quick.url().toString() : refused);
    StatusSettings tenThousand;
    tenThousand.hostsText = many.join(u'\n');
    StatusSettings one;
    one.hostsText = many.first();
    QList<double> manySamples;
    QList<double> oneSamples;
    for (int round = 0; round < rounds; ++round) {
        manySamples << probeMs(tenThousand, &status);
        oneSamples << probeMs(one);
    }
    printCounts("probe of 10,000 hosts", status);
    std::printf("median of %d interleaved rounds\n", rounds);
    std::printf("  10,000 hosts, every other refused:             %8.1f ms\n",
                BenchTiming::median(manySamples));
    std::printf("  floor: one host of the same server:            %8.1f ms\n",
                BenchTiming::median(oneSamples));
    std::printf("  the round's bound (the resource time-out):       4000.0 ms\n");
    return 0;
}
