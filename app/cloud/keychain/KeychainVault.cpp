/*
 * Turns each read, write or removal into one asynchronous QtKeychain job under the vault's service
 * name. A method builds the job, connects its finished signal and only then starts it; the result
 * passes through answerOf() and on to the caller's callback.
 */
#include "KeychainVault.h"

#include <qt6keychain/keychain.h>

namespace velmo {

namespace {

// Jobs have no parent: deleting one while the keyring still works on it is unsafe, and a job stuck
// on a password prompt is left to finish (and delete itself) whenever it does.
template <class Job> Job* makeJob(const QString& service, const QString& key)
{
    auto* job = new Job(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

SecretVault::Answer answerOf(const QKeychain::Job& job, QByteArray data = {})
{
    switch (job.error()) {
    case QKeychain::NoError:
        return {SecretVault::Outcome::Done, std::move(data), {}};
    // An entry that does not exist gets its own outcome, so a caller can tell "nothing stored"
    // from a keyring that failed.
    case QKeychain::EntryNotFound:
        return {SecretVault::Outcome::Absent, {}, {}};
    default:
        return {SecretVault::Outcome::Failed, {}, job.errorString()};
    }
}

} // namespace

KeychainVault::KeychainVault(QString service, QObject* parent) : QObject(parent), m_service(std::move(service)) { }

void KeychainVault::read(const QString& key, Done done)
{
    auto* job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    // The vault is the connection's context object: destroying it cuts the callback off while the
    // job runs on.
    connect(job, &QKeychain::Job::finished, this, [done = std::move(done)](QKeychain::Job* finished) {
        const auto* readJob = static_cast<QKeychain::ReadPasswordJob*>(finished);
        done(answerOf(*readJob, readJob->textData().toUtf8()));
    });
    job->start();
}

void KeychainVault::write(const QString& key, const QByteArray& data, Done done)
{
    auto* job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    // Secrets travel as text, so `data` must be valid UTF-8 to come back from read() unchanged.
    job->setTextData(QString::fromUtf8(data));
    connect(job, &QKeychain::Job::finished, this,
        [done = std::move(done)](QKeychain::Job* finished) { done(answerOf(*finished)); });
    job->start();
}

void KeychainVault::remove(const QString& key, Done done)
{
    auto* job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    connect(job, &QKeychain::Job::finished, this,
        [done = std::move(done)](QKeychain::Job* finished) { done(answerOf(*finished)); });
    job->start();
}

} // namespace velmo
