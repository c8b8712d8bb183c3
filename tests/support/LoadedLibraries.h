#pragma once

#include <QString>

namespace velmo::test {

// Whether a shared library whose file name starts with `fileNamePrefix` (e.g. "libQt6Multimedia.so")
// is loaded in this process: what start-up must not load early is checked this way.
bool isLibraryLoaded(const QString& fileNamePrefix);

} // namespace velmo::test
