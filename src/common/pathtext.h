#pragma once

#include <QString>

namespace PathText {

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
