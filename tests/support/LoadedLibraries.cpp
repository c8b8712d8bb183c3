/*
 * Walks the shared objects loaded in this process and compares each file name, without its folder,
 * with the prefix.
 */
#include "LoadedLibraries.h"

#include <QFileInfo>

#include <link.h>

namespace velmo::test {

bool isLibraryLoaded(const QString& fileNamePrefix)
{
    struct Search {
        QString prefix;
        bool found = false;
    } search {fileNamePrefix};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name && QFileInfo(QString::fromLocal8Bit(info->dlpi_name)).fileName().startsWith(s->prefix))
                s->found = true;
            // A non-zero return ends the walk at the first match.
            return s->found ? 1 : 0;
        },
        &search);
    return search.found;
}

} // namespace velmo::test
