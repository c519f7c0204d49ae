#pragma once

#include "platform/networkinterfaces.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

// Facts about this machine that the widget works out itself.
namespace SystemInfo {

// One entry of the machine's interface address list.
using InterfaceAddress = NetworkInterfaces::Address;

// Available bytes of the root file system for the current user; nothing when unknown.
std::optional<qint64> freeSpace();

// "<size> frei" with the size as `ByteCount::fileStyle` writes it.
QString freeSpaceText(qint64 bytes);

// The machine's IPv4 address as `chooseIPv4` picks it from the platform's interface list;
// nothing when the list cannot be read or holds no usable address.
std::optional<QString> localIPv4();

// Whether an interface of this name may carry the machine's address: its name begins with
// "en", "eth" or "wl".
bool isLocalInterfaceName(const QString &name);

// Of the entries with a name, an IPv4 address converted to text, up and not loopback, on a
// local interface name (above) and not link-local (169.254.*): the address of the one whose
// name is smallest in plain character order ("en10" before "en2"); of equal names the earlier
// entry. Nothing when none is left.
std::optional<QString> chooseIPv4(const QList<InterfaceAddress> &addresses);

} // namespace SystemInfo
