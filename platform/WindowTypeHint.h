#pragma once

class QWindow;

namespace zunk {

// Asks the window manager to offer no minimise or maximise for a fixed dialog. The Motif
// hints that the toolkit writes from the window flags already say so, and most managers
// follow them; openbox ignores them for minimising and drops that button only from
// toolbar-type windows, so there the dialog is also declared one. Openbox does not give such
// a window the focus when it maps it: whoever shows it asks for that (activateWindow). It also
// leaves toolbars out of its Alt+Tab cycle, so under openbox the dialog is reached by a click
// or by "About" again (which raises it), not by Alt+Tab: the price of offering no minimise
// button, which would hide a window that has no taskbar entry to come back from. Call it
// after the native window exists and before it is mapped (from a widget's showEvent). Does
// something on X11 only.
void OfferNoMinimise(QWindow* window);

} // namespace zunk
