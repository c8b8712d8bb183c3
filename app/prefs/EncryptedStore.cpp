#include "EncryptedStore.h"

#include "Preferences.h"

#include <QByteArray>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace velmo {
namespace {

constexpr int kKeyBytes = 32;
constexpr int kBlock = 16;

QByteArray randomBytes(int n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), n) != 1)
        qFatal("No secure random source is available");
    return bytes;
}

// AES-256-CTR over `input`; encryption and decryption are the same operation.
std::optional<QByteArray> ctr(const QByteArray& key, const QByteArray& iv, const QByteArray& input)
{
    if (key.size() != kKeyBytes || iv.size() != kBlock)
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.constData());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr, k, v) != 1)
        return std::nullopt;
    QByteArray out(input.size() + kBlock, Qt::Uninitialized);
    int len = 0;
    int total = 0;
    if (EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                          reinterpret_cast<const unsigned char*>(input.constData()), int(input.size()))
        != 1)
        return std::nullopt;
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + total, &len) != 1)
        return std::nullopt;
    out.resize(total + len);
    return out;
}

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
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

bool EncryptedStore::setText(const QString& key, const QString& value)
{
    if (value.isEmpty())
        return false;
    QByteArray aesKey;
    if (const auto stored = m_prefs.get(pref::randomKey)) {
        aesKey = strictBase64(*stored).value_or(QByteArray());
    } else {
        aesKey = randomBytes(kKeyBytes);
        m_prefs.set(pref::randomKey, QString::fromLatin1(aesKey.toBase64()));
    }
    const QByteArray iv = randomBytes(kBlock);
    const auto cipher = ctr(aesKey, iv, pad(value.toUtf8()));
    if (!cipher)
        return false;
    const QString cipherText = QString::fromLatin1(cipher->toBase64());

    QStringList vectors = m_prefs.get(pref::randomKeyList, QStringList());
    vectors << QString::fromLatin1(iv.toBase64());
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
    const auto unpadded = plain ? unpad(*plain) : std::nullopt;
    if (!unpadded)
        return Result<QString>::failure(QStringLiteral("The encrypted entry \"%1\" cannot be read.").arg(key));
    return QString::fromUtf8(*unpadded);
}

} // namespace velmo
