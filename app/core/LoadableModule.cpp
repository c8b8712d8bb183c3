#include "LoadableModule.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace velmo {

LoadableModule::LoadableModule(const QString& fileName)
    : m_library(fileName.contains(QLatin1Char('/')) ? fileName : QDir(libraryFolder()).filePath(fileName))
{
}

QString LoadableModule::libraryFolder()
{
    // Asking the dynamic loader which file holds this very function works in the build tree and
    // after installation alike, wherever the program was put.
    Dl_info info {};
    if (dladdr(reinterpret_cast<void*>(&LoadableModule::libraryFolder), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

QFunctionPointer LoadableModule::resolveAddress(const char* symbol)
{
    if (!m_library.isLoaded() && !m_library.load()) {
        m_error = m_library.errorString();
        return nullptr;
    }
    QFunctionPointer address = m_library.resolve(symbol);
    m_error = address ? QString()
                      : QStringLiteral("%1 has no function %2.").arg(m_library.fileName(), QString::fromLatin1(symbol));
    return address;
}

} // namespace velmo
