#include "platform/userpaths.h"

#include <QFile>
#include <QVarLengthArray>

#include <cerrno>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace UserPaths {
namespace {

// The home folder recorded for the user `name`, or for the user id `uid` when `name` is empty.
std::optional<QString> userDatabaseHome(const QByteArray &name, uid_t uid)
{
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    QVarLengthArray<char, 4096> buffer(suggested > 0 ? suggested : 4096);
    for (;;) {
        passwd entry{};
        passwd *found = nullptr;
        const int error =
            name.isEmpty() ? ::getpwuid_r(uid, &entry, buffer.data(), size_t(buffer.size()), &found)
                           : ::getpwnam_r(name.constData(), &entry, buffer.data(),
                                          size_t(buffer.size()), &found);
        if (error == ERANGE && buffer.size() < (1 << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !found || !found->pw_dir || !*found->pw_dir)
            return std::nullopt;
        return QFile::decodeName(found->pw_dir);
    }
}

} // namespace

QString home()
{
    const QString fromEnvironment = qEnvironmentVariable("HOME");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return userDatabaseHome({}, ::getuid()).value_or(QStringLiteral("/"));
}

QString expandTilde(const QString &path)
{
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    qsizetype slash = path.indexOf(QLatin1Char('/'));
    if (slash < 0)
        slash = path.size();
    const QString name = path.mid(1, slash - 1);
    if (name.isEmpty())
        return home() + path.sliced(slash);
    // A name with a NUL would be cut short by the user database and name somebody else.
    if (name.contains(QChar(0)))
        return path;
    const std::optional<QString> userHome = userDatabaseHome(QFile::encodeName(name), 0);
    return userHome ? *userHome + path.sliced(slash) : path;
}

} // namespace UserPaths
