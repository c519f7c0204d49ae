#pragma once

#include <QHashFunctions>
#include <QtGlobal>

// A keyboard shortcut as the store file keeps it: the key's virtual key code in the Carbon
// numbering and the modifier mask in the Carbon bit layout, so that a store file moves between
// desktops unchanged. Both numbers are kept as the file holds them, in 64 bits, also where no
// key or modifier is known for them.
struct KeyCombo
{
    qint64 carbonKeyCode = 0;
    qint64 carbonModifiers = 0;

    friend bool operator==(const KeyCombo &, const KeyCombo &) = default;
};

inline size_t qHash(const KeyCombo &combo, size_t seed = 0)
{
    return qHashMulti(seed, combo.carbonKeyCode, combo.carbonModifiers);
}
