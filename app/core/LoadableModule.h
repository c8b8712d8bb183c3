#pragma once

#include <QLibrary>
#include <QString>

#include <memory>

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

// The one object a module's factory function makes, made when it is first asked for. A failure is
// kept, so every later call reports the same reason without trying again.
template <class T>
class LazyModuleObject {
public:
    // `failure` holds %1 for the reason; `noObject` is the reason when the factory made nothing.
    LazyModuleObject(const QString& fileName, const char* factory, QString failure, QString noObject)
        : m_module(fileName), m_factory(factory), m_failure(std::move(failure)), m_noObject(std::move(noObject))
    {
    }

    // The object, made now if it was not yet; null when the module cannot make it (error() says why).
    // `args` go to the factory, which takes them by const reference.
    template <class... Args> T* get(const Args&... args)
    {
        if (m_object || !m_error.isEmpty())
            return m_object.get();
        auto* create = m_module.template resolve<T*(const Args&...)>(m_factory);
        m_object.reset(create ? create(args...) : nullptr);
        if (!m_object)
            m_error = m_failure.arg(create ? m_noObject : m_module.error());
        return m_object.get();
    }
    // The object when it was made already; never loads.
    T* made() const { return m_object.get(); }
    const QString& error() const { return m_error; }

private:
    LoadableModule m_module;
    const char* m_factory;
    QString m_failure;
    QString m_noObject;
    std::unique_ptr<T> m_object;
    QString m_error;
};

} // namespace velmo
