/*
 * Turns a session into compact JSON bytes for the keyring and back. Both directions share the key
 * names below, so renaming one loses that field from records already stored. Decoding insists only
 * on the account and the refresh token.
 */
#include "TokenRecord.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace velmo {

namespace {
const QString kUserId = QStringLiteral("userId");
const QString kIdToken = QStringLiteral("idToken");
const QString kRefreshToken = QStringLiteral("refreshToken");
const QString kExpiry = QStringLiteral("expiry");
const QString kEmail = QStringLiteral("email");
} // namespace

QByteArray encodeTokenRecord(const AuthSession& session)
{
    // Written in UTC, so the text carries its zone; an invalid expiry is stored as empty text.
    const QString expiry = session.expiry.isValid() ? session.expiry.toUTC().toString(Qt::ISODateWithMs) : QString();
    const QJsonObject record {{kUserId, session.uid}, {kIdToken, session.idToken},
        {kRefreshToken, session.refreshToken}, {kExpiry, expiry}, {kEmail, session.email}};
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

std::optional<AuthSession> decodeTokenRecord(const QByteArray& text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject record = doc.object();
    AuthSession session;
    // A missing key or a value that is not a string reads as empty, so a record without an email
    // still decodes.
    session.uid = record.value(kUserId).toString();
    session.idToken = record.value(kIdToken).toString();
    session.refreshToken = record.value(kRefreshToken).toString();
    session.email = record.value(kEmail).toString();
    if (session.uid.isEmpty() || session.refreshToken.isEmpty())
        return std::nullopt;
    // An unreadable expiry stays invalid: the client then renews the ID token before using it.
    const QDateTime expiry = QDateTime::fromString(record.value(kExpiry).toString(), Qt::ISODateWithMs);
    // Qt reads a time without a zone as local time; toUTC() brings it to the same form as the
    // others.
    if (expiry.isValid())
        session.expiry = expiry.toUTC();
    return session;
}

} // namespace velmo
