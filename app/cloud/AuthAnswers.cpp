/*
 * Turns the JSON answers of the sign-in service into sessions, accounts or error texts, without
 * sending anything itself. An HttpAnswer first goes through read, which yields either the JSON
 * object or a failure; that object then goes to the function for its kind of request. Sign-in
 * gives both a session and an account, a refresh updates an existing session, and a lookup gives
 * an account. Missing fields read as empty values, so each function decides for itself which ones
 * it cannot do without.
 */
#include "AuthAnswers.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmo::authanswers {

namespace {

const QString kUnreadable = QStringLiteral("The sign-in service sent an answer that could not be read");

QJsonObject objectOf(const QByteArray& body)
{
    // Text that is not a JSON object gives an empty object, from which every lookup comes back
    // empty.
    return QJsonDocument::fromJson(body).object();
}

// Present and not empty, or absent.
std::optional<QString> optionalText(const QJsonObject& o, const QString& key)
{
    const QString text = o.value(key).toString();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// "3600" (the service sends a string), or a number.
qint64 seconds(const QJsonValue& v)
{
    // A missing or unreadable lifetime counts as 0, so the session expires at the moment it was
    // received.
    return v.isString() ? v.toString().toLongLong() : v.toInteger();
}

// The claims of an ID token (a JSON Web Token: header.payload.signature, base64url). Read only for
// what the answer does not say itself; the services check the token, not this program.
QJsonObject claims(const QString& idToken)
{
    const QStringList parts = idToken.split(QLatin1Char('.'));
    // The payload is the second part, so a text without a dot has no claims to read.
    if (parts.size() < 2)
        return {};
    const auto payload = QByteArray::fromBase64Encoding(
        parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return payload ? objectOf(*payload) : QJsonObject();
}

} // namespace

QString errorCode(const HttpAnswer& answer)
{
    const QString message
        = objectOf(answer.body).value(QLatin1String("error")).toObject().value(QLatin1String("message")).toString();
    // The code may be followed by an explanation: "CODE : some text" gives "CODE", and a message
    // without " : " is kept whole.
    const qsizetype explanation = message.indexOf(QLatin1String(" : "));
    return (explanation < 0 ? message : message.left(explanation)).trimmed();
}

Result<QJsonObject> read(const HttpAnswer& answer, const QUrl& url)
{
    // The most telling cause wins: the service's own code, then a host that was not found, then
    // the HTTP status, and last the error text of the transport.
    if (!answer.ok()) {
        const QString code = errorCode(answer);
        if (!code.isEmpty())
            return Result<QJsonObject>::failure(code);
        if (answer.failure == HttpFailure::HostNotFound)
            return Result<QJsonObject>::failure(QStringLiteral("Failed host lookup: '%1'").arg(url.host()));
        if (answer.status >= 400)
            return Result<QJsonObject>::failure(
                QStringLiteral("The sign-in service answered with HTTP status %1").arg(answer.status));
        return Result<QJsonObject>::failure(answer.error);
    }
    // Parsed here without objectOf, which would make an unreadable body look the same as a valid
    // empty object.
    const QJsonDocument document = QJsonDocument::fromJson(answer.body);
    if (!document.isObject())
        return Result<QJsonObject>::failure(kUnreadable);
    return document.object();
}

Result<AuthSession> signInSession(const QJsonObject& answer, const QDateTime& now)
{
    AuthSession session;
    session.uid = answer.value(QLatin1String("localId")).toString();
    session.idToken = answer.value(QLatin1String("idToken")).toString();
    session.refreshToken = answer.value(QLatin1String("refreshToken")).toString();
    // Counted from the caller's time: "3600" puts the expiry one hour after `now`.
    session.expiry = now.addSecs(seconds(answer.value(QLatin1String("expiresIn"))));
    session.email = answer.value(QLatin1String("email")).toString();
    // A session needs its uid and both tokens; an empty e-mail is let through.
    if (session.uid.isEmpty() || session.idToken.isEmpty() || session.refreshToken.isEmpty())
        return Result<AuthSession>::failure(kUnreadable);
    return session;
}

AuthAccount signInAccount(const QJsonObject& answer)
{
    AuthAccount account;
    account.uid = answer.value(QLatin1String("localId")).toString();
    account.email = answer.value(QLatin1String("email")).toString();
    account.displayName = optionalText(answer, QStringLiteral("displayName"));
    account.photoUrl = optionalText(answer, QStringLiteral("profilePicture"));
    // A sign-in answer does not say whether the e-mail is verified; its fresh ID token does.
    account.emailVerified
        = claims(answer.value(QLatin1String("idToken")).toString()).value(QLatin1String("email_verified")).toBool();
    return account;
}

// Works on its own copy of the session, so uid and e-mail carry over and a failure leaves the
// caller's session unchanged. The field names are spelled with underscores here, unlike those of a
// sign-in answer.
Result<AuthSession> refreshedSession(const QJsonObject& answer, AuthSession session, const QDateTime& now)
{
    const QString idToken = answer.value(QLatin1String("id_token")).toString();
    // Checked before anything is replaced; the new ID token is the one field a refresh must bring.
    if (idToken.isEmpty())
        return Result<AuthSession>::failure(kUnreadable);
    session.idToken = idToken;
    // The service may hand out a new refresh token; the old one stays valid otherwise.
    const QString refreshToken = answer.value(QLatin1String("refresh_token")).toString();
    if (!refreshToken.isEmpty())
        session.refreshToken = refreshToken;
    session.expiry = now.addSecs(seconds(answer.value(QLatin1String("expires_in"))));
    return session;
}

Result<AuthAccount> lookedUpAccount(const QJsonObject& answer)
{
    // A missing list reads as an empty one, so both end in USER_NOT_FOUND.
    const QJsonArray users = answer.value(QLatin1String("users")).toArray();
    if (users.isEmpty())
        return Result<AuthAccount>::failure(QStringLiteral("USER_NOT_FOUND"));
    // Further entries are ignored.
    const QJsonObject user = users.first().toObject();
    AuthAccount account;
    account.uid = user.value(QLatin1String("localId")).toString();
    account.email = user.value(QLatin1String("email")).toString();
    account.displayName = optionalText(user, QStringLiteral("displayName"));
    // The picture is called `photoUrl` here but `profilePicture` in a sign-in answer.
    account.photoUrl = optionalText(user, QStringLiteral("photoUrl"));
    account.emailVerified = user.value(QLatin1String("emailVerified")).toBool();
    return account;
}

} // namespace velmo::authanswers
