#pragma once

#include "AuthAccount.h"
#include "AuthSession.h"
#include "core/Result.h"
#include "net/HttpClient.h"

#include <QJsonObject>

namespace velmo::authanswers {

// Reading what the authentication service answers.

// The service's error code in a failed answer: the part of `error.message` before " : " (the
// service appends explanations, "WEAK_PASSWORD : Password should be at least 6 characters");
// empty when the answer holds none.
QString errorCode(const HttpAnswer& answer);

// The answer's JSON object, or the failure text a caller shows: the service's error code; for a
// name that does not resolve (no network), "Failed host lookup: '<host>'"; otherwise a plain
// sentence. Never the address, which carries the API key.
Result<QJsonObject> read(const HttpAnswer& answer, const QUrl& url);

// The session a sign-up or sign-in answer (camelCase fields) hands out; `now` in UTC.
Result<AuthSession> signInSession(const QJsonObject& answer, const QDateTime& now);
// The account a sign-up or sign-in answer describes.
AuthAccount signInAccount(const QJsonObject& answer);
// `session` with the tokens of a refresh answer (snake_case fields).
Result<AuthSession> refreshedSession(const QJsonObject& answer, AuthSession session, const QDateTime& now);
// The first (only) user of a look-up answer.
Result<AuthAccount> lookedUpAccount(const QJsonObject& answer);

} // namespace velmo::authanswers
