/*
 * Two C entry points over OpenSSL's EVP and RAND calls; both turn a failure into 0, so the output
 * may be used only after a return of 1.
 */
#include "CipherModule.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

int velmo_aes256_ctr(
    const unsigned char* key, const unsigned char* iv, const unsigned char* input, int size, unsigned char* output)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx || size < 0 || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr, key, iv) != 1)
        return 0;
    // Counter mode is a stream: the update writes exactly `size` bytes and the final step none.
    int written = 0;
    if (EVP_EncryptUpdate(ctx.get(), output, &written, input, size) != 1 || written != size)
        return 0;
    unsigned char tail[EVP_MAX_BLOCK_LENGTH];
    int tailLength = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), tail, &tailLength) != 1 || tailLength != 0)
        return 0;
    return 1;
}

int velmo_secure_random(unsigned char* output, int size)
{
    // RAND_bytes can also return -1, which is nonzero, so only an exact 1 counts as success.
    return size >= 0 && RAND_bytes(output, size) == 1 ? 1 : 0;
}
