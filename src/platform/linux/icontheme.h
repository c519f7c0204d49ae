#pragma once

// The freedesktop icon theme as Qt sees it, set up once for the symbol and file-icon services.
namespace IconTheme {

// Makes sure Qt finds the XDG icon folders and that Adwaita answers where the desktop's own
// theme has no icon (also when no desktop theme is set at all, as on the offscreen platform).
// Needs the GUI application; safe to call any number of times.
void ensure();

} // namespace IconTheme
