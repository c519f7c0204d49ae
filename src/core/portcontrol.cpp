#include "core/portcontrol.h"

namespace PortControl {

void handleClick(int) {}

} // namespace PortControl
