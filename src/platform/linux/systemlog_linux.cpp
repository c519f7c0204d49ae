#include "platform/systemlog.h"

#include <QByteArray>
#include <cstdio>
#include <syslog.h>

namespace {

// Journald (or any syslog daemon) and stderr, one line each.
class LinuxSystemLog final : public SystemLog
{
public:
    LinuxSystemLog() { openlog("zandrit", LOG_PID, LOG_USER); }
    ~LinuxSystemLog() override { closelog(); }

protected:
    void writeLine(const QString &line) override
    {
        const QByteArray utf8 = line.toUtf8();
        syslog(LOG_NOTICE, "%s", utf8.constData());
        std::fprintf(stderr, "%s\n", utf8.constData());
        std::fflush(stderr);
    }
};

} // namespace

std::unique_ptr<SystemLog> SystemLog::createDefault()
{
    return std::make_unique<LinuxSystemLog>();
}
