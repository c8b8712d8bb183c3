#pragma once

#include <QLibrary>
#include <QString>

namespace velmo {

// A part of the program kept in a library of its own and loaded when it is first needed, so that
// starting the program does not pay for what that part links (the media framework, OpenSSL). The
// modules are built and installed beside libvelmo-app.so. Loaded modules stay loaded until exit:
// objects they created may outlive their owner's last call.
class LoadableModule {
public:
    // `fileName`: a bare file name is looked for in the folder of libvelmo-app.so; a path is used
    // as it is.
    explicit LoadableModule(const QString& fileName);
    LoadableModule(const LoadableModule&) = delete;
    LoadableModule& operator=(const LoadableModule&) = delete;

    // Loads the module (once) and returns the function `symbol`, or null with error() saying why.
    template <class Function> Function* resolve(const char* symbol)
    {
        return reinterpret_cast<Function*>(resolveAddress(symbol));
    }
    const QString& error() const { return m_error; }
    QString path() const { return m_library.fileName(); }

    // The folder that holds libvelmo-app.so (the library this code is part of).
    static QString libraryFolder();

private:
    QFunctionPointer resolveAddress(const char* symbol);

    QLibrary m_library;
    QString m_error;
};

} // namespace velmo
