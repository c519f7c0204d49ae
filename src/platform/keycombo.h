#pragma once

#include <QHashFunctions>

// A keyboard shortcut as the store file keeps it: the key's virtual key code in the Carbon
// numbering and the modifier mask in the Carbon bit layout, so that a store file moves between
// desktops unchanged.
struct KeyCombo
{
    int carbonKeyCode = 0;
    int carbonModifiers = 0;

    friend bool operator==(const KeyCombo &, const KeyCombo &) = default;
};

inline size_t qHash(const KeyCombo &combo, size_t seed = 0)
{
    return qHashMulti(seed, combo.carbonKeyCode, combo.carbonModifiers);
}
