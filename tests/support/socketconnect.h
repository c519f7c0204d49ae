#pragma once

// A blocking connection to a local socket, made the way a later start reaches the instance: a
// path of any length is reached through its folder ("/proc/self/fd/<n>/<name>"). Tests use it to
// hold connections open or to send bytes of their own choosing.

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A connected socket to the socket at `path`, or -1.
inline int connectToSocket(const QString &path)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = "/proc/self/fd/" + QByteArray::number(folder) + '/'
                            + QFile::encodeName(QFileInfo(path).fileName());
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int connected = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::close(folder);
    if (connected != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
