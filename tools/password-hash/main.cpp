// Writes a C++ header holding the stored form of the default attendant password, computed once
// when the build is configured, so the table definition can carry it as a literal.
#include <sodium.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3 || sodium_init() < 0) {
        std::fprintf(stderr, "usage: velmo-password-hash PASSWORD OUTPUT\n");
        return 2;
    }
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, argv[1], std::strlen(argv[1]), 2, 19u * 1024u * 1024u, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return 1;
    std::FILE* out = std::fopen(argv[2], "w");
    if (!out)
        return 1;
    std::fprintf(out,
                 "#pragma once\n// Generated at configure time: do not edit.\nnamespace velmo::build {\n"
                 "inline constexpr const char kDefaultTimerPasswordHash[] = \"%s\";\n}\n",
                 hash);
    return std::fclose(out) == 0 ? 0 : 1;
}
