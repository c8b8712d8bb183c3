/*
 * Hashes new passwords and checks typed text against either stored form. The start of the stored
 * text picks the path: a valid byte list is compared directly, a text beginning with "$argon2"
 * goes to libsodium's verifier, and the rest is refused.
 */
#include "PasswordEncoding.h"

#include "Preferences.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <sodium.h>

#include <cmath>

namespace velmo {
namespace {

// About 19 MiB and two passes: tens of milliseconds per check on a desk computer.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 19u * 1024u * 1024u;

void ensureSodium()
{
    // A static local is initialised once, even when several threads arrive together.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        qFatal("libsodium could not be initialised");
}

// One bad item rejects the whole list: [97, 98] gives the bytes of "ab", while [97, 256] and
// [97.5] give nullopt. An empty list is valid and yields no bytes.
std::optional<QByteArray> listFormBytes(const QString& stored)
{
    if (!stored.startsWith(QLatin1Char('[')))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QByteArray bytes;
    for (const QJsonValue& v : doc.array()) {
        if (!v.isDouble())
            return std::nullopt;
        // In range before the conversion: a double beyond int's range does not convert.
        const double d = v.toDouble();
        if (!(d >= 0 && d <= 255) || d != std::floor(d))
            return std::nullopt;
        bytes.append(char(int(d)));
    }
    return bytes;
}

} // namespace

// libsodium draws a random salt for each call, so encoding one password twice gives different
// texts; compare through checkPassword, never by equality.
QString encodePassword(const QString& password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()), kOpsLimit, kMemLimit,
                              crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        qFatal("Not enough memory to hash a password");
    return QString::fromLatin1(out);
}

bool checkPassword(const QString& typed, const std::optional<QString>& stored)
{
    if (!stored)
        return false;
    if (const auto bytes = listFormBytes(*stored)) {
        const QByteArray typedBytes = typed.toUtf8();
        // sodium_memcmp reads the same number of bytes from both sides, so the lengths must be
        // equal before it runs.
        return typedBytes.size() == bytes->size()
            && sodium_memcmp(typedBytes.constData(), bytes->constData(), size_t(bytes->size())) == 0;
    }
    if (stored->startsWith(QLatin1String("$argon2"))) {
        ensureSodium();
        const QByteArray hash = stored->toLatin1();
        const QByteArray utf8 = typed.toUtf8();
        return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size()))
            == 0;
    }
    return false;
}

bool isPasswordForm(const QString& stored)
{
    // For a hash only the prefix is looked at; whether the rest is well formed shows at
    // verification.
    return stored.startsWith(QLatin1String("$argon2")) || listFormBytes(stored).has_value();
}

} // namespace velmo
