#include "common/atomicfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace AtomicFile {
namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Whether `fileName` is the name QSaveFile gives its temporary file for `targetName`: the
// target's name, a point and six random ASCII letters. Six letters that read like a word
// ("backup", "Backup", "BACKUP") are more likely the user's own copy than a random draw, so they
// do not count.
bool isLeftover(const QString &fileName, const QString &targetName)
{
    if (fileName.size() != targetName.size() + 7 || !fileName.startsWith(targetName)
        || fileName.at(targetName.size()) != QLatin1Char('.'))
        return false;
    const QStringView random = QStringView(fileName).sliced(targetName.size() + 1);
    const auto isLower = [](QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); };
    const auto isUpper = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
    const auto isLetter = [&](QChar c) { return isLower(c) || isUpper(c); };
    if (!std::all_of(random.begin(), random.end(), isLetter))
        return false;
    const QStringView tail = random.sliced(1);
    const bool word = std::all_of(random.begin(), random.end(), isUpper)
                      || std::all_of(tail.begin(), tail.end(), isLower);
    return !word;
}

} // namespace

bool write(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    // Never fall back to writing the target in place: a crash would leave half a file.
    file.setDirectWriteFallback(false);
    // Unbuffered, so that every byte reaches the file system inside write() and a full disk is
    // reported there: a buffered QSaveFile flushes only while committing, and a failure of that
    // last flush does not stop the commit from renaming a short file over the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // A short write (the disk filled up on the way) is retried, so that the next call reports
    // the system's reason.
    for (qint64 done = 0; done < data.size();) {
        const qint64 written = file.write(data.constData() + done, data.size() - done);
        if (written <= 0) {
            if (error)
                *error = file.errorString();
            file.cancelWriting();
            return false;
        }
        done += written;
    }
    // The commit syncs the data too but ignores the outcome; a write error that only the sync
    // reports (EIO, or ENOSPC on file systems that allocate late) must keep the old file. The same
    // call as the commit's, so the commit's own sync then finds nothing left to do.
    if (::fdatasync(file.handle()) != 0) {
        const int code = errno;
        // EINVAL and ENOTSUP: the file system cannot sync, which is nothing to report.
        if (code != EINVAL && code != ENOTSUP && code != ENOSYS) {
            if (error)
                *error = systemError(code);
            file.cancelWriting();
            return false;
        }
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

int removeLeftovers(const QString &folder, const QStringList &fileNames)
{
    QStringList patterns;
    for (const QString &name : fileNames)
        patterns << name + QStringLiteral(".??????");
    int removed = 0;
    const QDir dir(folder);
    for (const QFileInfo &info :
         dir.entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::System)) {
        // Only regular files of our own naming; a link or anything else is the user's.
        if (info.isSymLink() || !info.isFile())
            continue;
        const QString name = info.fileName();
        const bool ours =
            std::any_of(fileNames.cbegin(), fileNames.cend(),
                        [&](const QString &target) { return isLeftover(name, target); });
        if (ours && QFile::remove(info.filePath()))
            ++removed;
    }
    return removed;
}

} // namespace AtomicFile
