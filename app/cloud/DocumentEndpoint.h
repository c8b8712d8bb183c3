#pragma once

#include <QString>

#include <functional>

namespace velmo {

// Where the document database is reached and for which cloud project: the real service over TLS, or
// the local emulator that FIRESTORE_EMULATOR_HOST ("host:port") names, over a plain connection.
struct DocumentEndpoint {
    QString target; // host:port
    bool secure = true;
    QString projectId;

    static DocumentEndpoint production(QString projectId);
    static DocumentEndpoint emulator(QString hostAndPort, QString projectId);
    // The emulator when the environment names one, else the real service; the build's project.
    static DocumentEndpoint fromEnvironment();

    // The host name alone, without the port.
    QString host() const;
};

// How a document store is made.
struct DocumentStoreOptions {
    DocumentEndpoint endpoint = DocumentEndpoint::fromEnvironment();
    // The signed-in owner's current ID token, asked on the UI thread as each call starts; empty when
    // nobody is signed in (the emulator accepts anything).
    std::function<QString()> idToken;
    // How often an open connection is checked: a server that stops answering is noticed within about
    // this time plus keepaliveTimeoutMs.
    int keepaliveMs = 30000;
    int keepaliveTimeoutMs = 10000;
    // Every call but listening fails when it has no answer within this time.
    int callTimeoutMs = 20000;
};

} // namespace velmo
