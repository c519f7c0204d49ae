#pragma once

#include <QByteArray>

// PNG files checked before anything decodes them.
namespace PngFile {

// Whether `data` is a whole, undamaged PNG file as far as its structure tells: the signature,
// then chunks whose lengths fit and whose CRCs match, IHDR first, at least one IDAT, and IEND
// last with nothing after it. libpng reports damage of this kind on the standard error output
// by itself; a file that passes this check decodes without it.
bool isIntact(const QByteArray &data);

} // namespace PngFile
