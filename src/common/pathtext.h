#pragma once

#include <QString>

namespace PathText {

// Whether `path` is absolute: it begins with a slash. (Qt's QDir::isAbsolutePath also takes a
// path that begins with a colon, the name of one of the program's own resources, for absolute.)
inline bool isAbsolute(const QString &path)
{
    return path.startsWith(QLatin1Char('/'));
}

// `path`, a path that comes from outside the program (an entry, the command line, the
// environment, a file's content), as Qt's file classes may be given it: one that begins with a
// colon gets "./" in front, so that it names that file in the current folder, never one of the
// program's own resources (which Qt names ":..."). Any other path comes back as it is.
inline QString outside(const QString &path)
{
    return path.startsWith(QLatin1Char(':')) ? QStringLiteral("./") + path : path;
}

// `path` without slashes at its end; the root "/" stays as it is.
inline QString withoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The last component of `path`, slashes at its end ignored: "/usr/bin/node" and
// "/usr/bin/node/" give "node", a plain name gives itself, the root gives "/".
inline QString lastComponent(const QString &path)
{
    const QString trimmed = withoutTrailingSlashes(path);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    return trimmed.sliced(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace PathText
