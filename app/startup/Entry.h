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

std::unique_ptr<Assembly> runEntry(QMainWindow& window, Assembly::Options options = {}, FontWarmUp* fonts = nullptr);

} // namespace velmo
