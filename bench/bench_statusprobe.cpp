// Prints the time of one status probe of 20 local ports (10 listening, 10 closed) and 10 web
// hosts on loopback, of which one answers only after 2 s, beside its floor: a probe of that
// slowest host alone. Both figures are whole probes as the status monitor runs them (request
// built, HEAD sent, answer awaited, results ordered), timed from the call to the result.
// Goal: the full probe within 1.1 × the slowest host alone.

#include "core/statusmonitor.h"

#include "support/loopbackserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

using namespace std::chrono_literals;

namespace {

constexpr int rounds = 5;

double probeMs(const StatusSettings &settings, WidgetStatus *result = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    QFuture<WidgetStatus> future = StatusMonitor::probe(settings);
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (result)
        *result = future.result();
    return ms;
}

double medianMs(QList<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.at(samples.size() / 2);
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

    StatusSettings full;
    full.portsText = ports.join(QStringLiteral(", "));
    full.hostsText = hostLines.join(u'\n');
    StatusSettings alone;
    alone.hostsText = slowLine;

    // Warm up: threads, the network stack, the first connections.
    WidgetStatus status;
    probeMs(full, &status);
    int open = 0;
    int ok = 0;
    for (const WidgetStatus::Port &port : status.ports)
        open += port.open;
    for (const WidgetStatus::Host &host : status.hosts)
        ok += host.ok;
    std::printf("probe: %lld ports (%d open), %lld hosts (%d answered)\n",
                static_cast<long long>(status.ports.size()), open,
                static_cast<long long>(status.hosts.size()), ok);

    QList<double> fullSamples;
    QList<double> aloneSamples;
    for (int round = 0; round < rounds; ++round) {
        fullSamples << probeMs(full);
        aloneSamples << probeMs(alone);
    }
    const double fullMs = medianMs(fullSamples);
    const double aloneMs = medianMs(aloneSamples);
    std::printf("median of %d interleaved rounds\n", rounds);
    std::printf("  20 ports + 10 hosts (one answers after 2 s): %8.1f ms\n", fullMs);
    std::printf("  floor: the 2 s host alone:                   %8.1f ms\n", aloneMs);
    std::printf("  ratio: %.3f x (goal: within 1.1 x)\n", fullMs / aloneMs);
    return 0;
}
