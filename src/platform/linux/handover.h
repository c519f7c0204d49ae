#pragma once

#include "platform/linux/storelock.h"
#include "platform/singleinstance.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The local socket on which the running instance takes the requests of later starts without
// the session bus. It lives in a folder of the user's own that no one else may enter
// ($XDG_RUNTIME_DIR/Zandrit, else "Zandrit-<uid>" in the temporary folder; mode 0700). Where
// such a name is taken by something that is not that (another user's folder, a link, a file), a
// folder of the user's own beside it is used ("Zandrit-<uid>-XXXXXX" in the temporary folder,
// made once and used again by later instances). The path is handed on in the store's lock record,
// so later starts need not find the folder themselves. A path of any length works: one too long for
// a socket address is reached through the folder opened by this process
// ("/proc/self/fd/<n>/<name>"). Each end checks that the other runs as the same user.
//
// A request is the line "zandrit-handover 2 open" or "zandrit-handover 2 add", then each URL
// text exactly as the later start received it, in UTF-8 and ended by a zero byte (no argument of
// a program holds one); the sender then closes its side. An "open" without any text is a start
// without arguments: the instance shows its editor window. The answer is "ok" and a line feed,
// or "error", a line feed and the error text; then the instance closes the connection. The
// answer comes as soon as the instance has taken the request: what it does with it (a launch
// that fails shows its alert) is the instance's own business.
//
// Everything here but the server works before (and without) a Qt application object.
namespace HandOver {

// Time a later start allows for each step: connecting (the instance may be starting and not
// yet accepting), sending, and the instance's answer (an "add" request waits for the store; an
// instance that is still loading answers once its event loop runs).
struct Timeouts
{
    int connectMs = 2000;
    int sendMs = 5000;
    int answerMs = 25000;
};
// The most a request may hold; a command line is far smaller.
inline constexpr qsizetype maxRequestBytes = 8 * 1024 * 1024;

// The socket's path for the store file at `storeFilePath`, in the user's runtime folder (made
// and checked here); empty with `error` set when the folder is not the user's own.
QString socketPath(const QString &storeFilePath, QString *error);

// A non-blocking listening socket at `path`, closed on exec. Whatever is at the path is removed
// first: the caller holds the store's lock, so it can only be what an ended instance left.
// -1 with `error` set when it cannot listen.
int listen(const QString &path, QString *error);

// Sends one request to the instance listening at `path` and waits for its answer, each step
// within its time-out. Empty when the instance took it, else its error text or why it could not
// be delivered. `delivered` (when given) tells whether the whole request reached the instance:
// when it did not, the instance cannot have acted on it, and another way may be tried.
QString send(const QString &path, SingleInstance::Request request, const QStringList &urls,
             const Timeouts &timeouts = {}, bool *delivered = nullptr);

// Hands the request to the process that holds `lock` (Held), over the socket named in its
// record. Empty when it was taken, else the holder's error text or why it could not be
// delivered; `delivered` as for send() (false also when the holder has no socket).
QString toHolder(const StoreLock &lock, SingleInstance::Request request, const QStringList &urls,
                 bool *delivered = nullptr);

struct Request
{
    SingleInstance::Request kind = SingleInstance::Request::Open;
    QStringList urls;
};

QByteArray encodeRequest(SingleInstance::Request request, const QStringList &urls);

// The request that `bytes` (all that a sender sent) hold; nothing when they hold none.
std::optional<Request> decodeRequest(const QByteArray &bytes);

QByteArray encodeAnswer(const QString &error);

// The error text of an answer (empty: taken); nothing when the bytes are not an answer.
std::optional<QString> decodeAnswer(const QByteArray &bytes);

// Writes all of `bytes` to the non-blocking socket `fd` within `timeoutMs`; false with `error`
// set when it could not.
bool sendAll(int fd, const QByteArray &bytes, int timeoutMs, QString *error);

// The user id of the process at the other end of the connected socket `fd`, or -1.
qint64 peerUid(int fd);

// The user and process ids of the process at the other end of the connected socket `fd`; false
// when they cannot be read.
bool peerOf(int fd, qint64 *uid, qint64 *pid);

} // namespace HandOver
