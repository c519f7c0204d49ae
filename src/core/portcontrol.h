#pragma once

// The dialogs of a configured port: its listening processes, and ending one of them.
namespace PortControl {

// Handles a click on the port's status (or its URL); main thread, may wait for the user.
void handleClick(int port);

} // namespace PortControl
