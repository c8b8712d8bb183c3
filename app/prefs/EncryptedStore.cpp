/*
 * Encrypts texts into ordinary preference entries and reads them back. A write pads the UTF-8
 * text, encrypts it with the one stored key and a new random vector, and keeps the result as
 * base64 under the caller's key. A read goes from that key to the cipher text, from the cipher
 * text to the vector's position, then through decryption and the padding check. Both directions
 * share ctr(), which resolves its function from the cipher module and reports failure as a Result.
 */
#include "EncryptedStore.h"

#include "CipherModule.h"
#include "Preferences.h"

#include <QByteArray>

namespace velmo {
namespace {

constexpr int kKeyBytes = 32;
constexpr int kBlock = 16;

QString cipherUnavailable(const QString& why)
{
    return QStringLiteral("The cipher module cannot be loaded: %1").arg(why);
}

// Adds 1 to 16 bytes, each holding the number added: 5 bytes of data get eleven bytes of value 11,
// and 16 bytes get a whole further block, so there is a pad to remove whatever the length.
QByteArray pad(QByteArray data)
{
    const int n = kBlock - int(data.size() % kBlock);
    data.append(QByteArray(n, char(n)));
    return data;
}

// Counter mode gives no integrity, so the padding is checked strictly: a bad pad means the entry
// (or the key) is not what we wrote.
std::optional<QByteArray> unpad(QByteArray data)
{
    if (data.isEmpty() || data.size() % kBlock != 0)
        return std::nullopt;
    // The last byte gives the pad length, and that many bytes at the end must repeat it. The size
    // check above leaves at least 16 bytes, so the loop cannot index before the start.
    const int n = static_cast<unsigned char>(data.back());
    if (n < 1 || n > kBlock)
        return std::nullopt;
    for (int i = 1; i <= n; ++i)
        if (static_cast<unsigned char>(data.at(data.size() - i)) != n)
            return std::nullopt;
    data.chop(n);
    return data;
}

std::optional<QByteArray> strictBase64(const QString& text)
{
    // Without the abort flag Qt skips characters outside the alphabet, and a damaged entry would
    // decode to wrong bytes instead of failing.
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

EncryptedStore::EncryptedStore(Preferences& prefs, const QString& cipherModule)
    : m_prefs(prefs), m_cipher(cipherModule.isEmpty() ? QString::fromLatin1(kCipherModuleFile) : cipherModule)
{
}

Result<QByteArray> EncryptedStore::randomBytes(int n) const
{
    auto* random = m_cipher.resolve<decltype(velmo_secure_random)>(kSecureRandomSymbol);
    if (!random)
        return Result<QByteArray>::failure(cipherUnavailable(m_cipher.error()));
    QByteArray bytes(n, Qt::Uninitialized);
    if (random(reinterpret_cast<unsigned char*>(bytes.data()), n) != 1)
        return Result<QByteArray>::failure(QStringLiteral("No secure random source is available."));
    return bytes;
}

// AES-256-CTR over `input`; encryption and decryption are the same operation.
Result<QByteArray> EncryptedStore::ctr(const QByteArray& key, const QByteArray& iv, const QByteArray& input) const
{
    auto* cipher = m_cipher.resolve<decltype(velmo_aes256_ctr)>(kAes256CtrSymbol);
    if (!cipher)
        return Result<QByteArray>::failure(cipherUnavailable(m_cipher.error()));
    // The module gets bare pointers without lengths for these two, so a short key or vector would
    // be read past its end.
    if (key.size() != kKeyBytes || iv.size() != kBlock)
        return Result<QByteArray>::failure(QStringLiteral("The key or the vector has the wrong length."));
    QByteArray out(input.size(), Qt::Uninitialized);
    if (cipher(reinterpret_cast<const unsigned char*>(key.constData()),
            reinterpret_cast<const unsigned char*>(iv.constData()),
            reinterpret_cast<const unsigned char*>(input.constData()), int(input.size()),
            reinterpret_cast<unsigned char*>(out.data()))
        != 1)
        return Result<QByteArray>::failure(QStringLiteral("The cipher failed."));
    return out;
}

bool EncryptedStore::setText(const QString& key, const QString& value)
{
    if (value.isEmpty())
        return false;
    // Nothing is stored unless every step succeeds (a new key included).
    const auto stored = m_prefs.get(pref::randomKey);
    // A stored key that does not decode becomes an empty array, which ctr() refuses by its length.
    // The write then fails and leaves the stored key alone, since earlier entries depend on it.
    const Result<QByteArray> aesKey = stored ? strictBase64(*stored).value_or(QByteArray()) : randomBytes(kKeyBytes);
    const Result<QByteArray> iv = randomBytes(kBlock);
    if (!aesKey || !iv)
        return false;
    const auto cipher = ctr(*aesKey, *iv, pad(value.toUtf8()));
    if (!cipher)
        return false;
    const QString cipherText = QString::fromLatin1(cipher->toBase64());

    if (!stored)
        m_prefs.set(pref::randomKey, QString::fromLatin1(aesKey->toBase64()));
    // Vectors are only appended, because existing entries refer to them by position: with three in
    // the list, the new one is fourth and its index is 3. The caller's key is set last, once the
    // AES key, vector and index it leads to are in place.
    QStringList vectors = m_prefs.get(pref::randomKeyList, QStringList());
    vectors << QString::fromLatin1(iv->toBase64());
    m_prefs.set(pref::randomKeyList, vectors);
    m_prefs.setValue(cipherText, PrefValue(QString::number(vectors.size() - 1)));
    m_prefs.setValue(key, PrefValue(cipherText));
    return true;
}

Result<QString> EncryptedStore::getText(const QString& key) const
{
    const auto cipherText = m_prefs.read<QString>(key);
    if (!cipherText)
        return QString();
    // The cipher text is itself a preference key, whose value is the vector's position as decimal
    // text.
    const auto indexText = m_prefs.read<QString>(*cipherText);
    if (!indexText)
        return Result<QString>::failure(QStringLiteral("The encrypted entry \"%1\" has no index.").arg(key));
    bool ok = false;
    const int index = indexText->toInt(&ok);
    const QStringList vectors = m_prefs.get(pref::randomKeyList, QStringList());
    const auto aesKey = strictBase64(m_prefs.get(pref::randomKey, QString()));
    if (!ok || index < 0 || index >= vectors.size() || !aesKey)
        return Result<QString>::failure(QStringLiteral("The encrypted entry \"%1\" cannot be read.").arg(key));
    const auto iv = strictBase64(vectors.at(index));
    const auto cipher = strictBase64(*cipherText);
    if (!iv || !cipher)
        return Result<QString>::failure(QStringLiteral("The encrypted entry \"%1\" cannot be read.").arg(key));
    const auto plain = ctr(*aesKey, *iv, *cipher);
    if (!plain)
        return Result<QString>::failure(
            QStringLiteral("The encrypted entry \"%1\" cannot be read. %2").arg(key, plain.error()));
    const auto unpadded = unpad(*plain);
    if (!unpadded)
        return Result<QString>::failure(QStringLiteral("The encrypted entry \"%1\" cannot be read.").arg(key));
    return QString::fromUtf8(*unpadded);
}

} // namespace velmo
