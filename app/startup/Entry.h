#pragma once

#include "Assembly.h"

class QMainWindow;

namespace velmo {

class FontWarmUp;

// The entry of the application: builds the process-wide objects in order and shows the first page
// in the main window. Returns the assembled program, which lives until the program ends; null when
// start-up failed (the reason was shown to the user). `fonts`, when given, is waited for before the
// first page is built.
// Once the kept sign-in is known, the empty page shown until then gives way to the first page (the
// home screen, or the authentication screen when nobody is signed in).
void showFirstPage(AppContext& ctx);

// Settings of the display connection that must be made before the QApplication exists.
// On X11, Qt shares its window pixels with the X server through shared memory, and before it draws
// again over pixels it sent it waits for the server (a round trip each time). The countdowns redraw
// the same few glyphs every second, so that wait woke the program and its X reader thread every
// second; the few changed pixels cost less sent over the socket. A value the user set is kept.
void prepareDisplay();

std::unique_ptr<Assembly> runEntry(QMainWindow& window, Assembly::Options options = {}, FontWarmUp* fonts = nullptr);

} // namespace velmo
