#pragma once

#include "DocumentEndpoint.h"
#include "DocumentStore.h"
#include "core/LoadableModule.h"

#include <QObject>

namespace velmo {

// The program's document store: loads the document module with the first call and hands every call
// to the module's store. When the module cannot be loaded, each call fails with the reason a moment
// later (never inside the call), and each listener reports it once.
class DeferredDocumentStore final : public QObject, public DocumentStore {
    Q_OBJECT
public:
    // `moduleFile`: the module to load (tests name one that does not exist); the shipped one when empty.
    explicit DeferredDocumentStore(
        DocumentStoreOptions options, const QString& moduleFile = QString(), QObject* parent = nullptr);
    ~DeferredDocumentStore() override;

    void get(const QString& path, QObject* context, std::function<void(Result<DocumentSnapshot>)> done) override;
    void replace(
        const QString& path, const DocumentFields& fields, QObject* context, std::function<void(Status)> done) override;
    void merge(
        const QString& path, const DocumentFields& fields, QObject* context, std::function<void(Status)> done) override;
    void create(
        const QString& path, const DocumentFields& fields, QObject* context, std::function<void(Status)> done) override;
    void changeArrays(const QString& path, const QList<ArrayChange>& changes, QObject* context,
        std::function<void(Status)> done) override;
    void remove(const QString& path, QObject* context, std::function<void(Status)> done) override;
    void query(const DocumentQuery& query, QObject* context,
        std::function<void(Result<QList<DocumentSnapshot>>)> done) override;
    Handle listen(const QString& path, QObject* context, std::function<void(const DocumentSnapshot&)> snapshot,
        std::function<void(const QString& failure)> failed) override;
    void stopListening(Handle handle) override;

private:
    DocumentStore* backend();
    // Runs `fail` with the load failure's text a moment later, while `context` lives.
    void failLater(QObject* context, std::function<void(const QString&)> fail);

    DocumentStoreOptions m_options;
    LazyModuleObject<DocumentStore> m_backend;
};

} // namespace velmo
