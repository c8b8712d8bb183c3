#pragma once

#include "DocumentStore.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace velmo {

class AuthClient;

// The program's document store: every call carries a current ID token of the hub owner's sign-in.
// Before each call the token is renewed when it has run out (a call made while signed out, or after
// the sign-in ended, fails with the authentication client's reason and reaches no server). A listener
// that fails has the token renewed too, so the store's own reopening carries a fresh one.
class SignedDocumentStore final : public QObject, public DocumentStore {
    Q_OBJECT
public:
    // `inner` asks `auth` for the token as each of its calls starts (see tokenOf()).
    SignedDocumentStore(AuthClient& auth, std::unique_ptr<DocumentStore> inner, QObject* parent = nullptr);
    ~SignedDocumentStore() override;

    // What the inner store sends as the ID token: the session's current one, empty when signed out.
    static QString tokenOf(const AuthClient& auth);

    void get(const QString& path, QObject* context, std::function<void(Result<DocumentSnapshot>)> done) override;
    void replace(const QString& path, const DocumentFields& fields, QObject* context,
        std::function<void(Status)> done) override;
    void merge(const QString& path, const DocumentFields& fields, QObject* context,
        std::function<void(Status)> done) override;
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
    // Runs `call` once the token is fresh, or `fail` with the reason it cannot be; neither once
    // `context` (when one was given) is gone.
    void withFreshToken(QObject* context, std::function<void()> call, std::function<void(const QString&)> fail);

    AuthClient& m_auth;
    std::unique_ptr<DocumentStore> m_inner;
};

} // namespace velmo
