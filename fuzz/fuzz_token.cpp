// Feeds arbitrary bytes to the stand-in's token and key parsers: compact JWS splitting, HS256
// access-token verification, RS256 verification against a JSON Web Key, and the signing of any
// JSON payload. None of them may throw or crash on any input; a payload signed with the secret
// verifies and comes back unchanged; a token verified as HS256 is one this secret signed.
//
// The first byte picks the parser; the rest is the input.
//   build-fuzz/bin/fuzz/fuzz_token -max_len=4096 fuzz/corpus/token
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

#include "crypto.h"

using devservice::Json;

namespace {
const QByteArray kSecret(32, '\x5a');

// An RSA public key (2048 bits) in JWK form for the RS256 path; any input may replace parts of it.
const Json &sampleJwk()
{
    static const Json jwk = [] {
        const auto key = devservice::RsaKey::loadOrCreate(QStringLiteral("/tmp/lunkerlog-fuzz-token-key.pem"));
        return key.publicJwk(QStringLiteral("k1"));
    }();
    return jwk;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    try {
        switch (data[0] % 4) {
        case 0: { // a token as the Authorization header carries it
            const auto jwt = devservice::parseJwt(input);
            if (jwt && (!jwt->header.is_object() || !jwt->payload.is_object()))
                std::abort();
            const auto claims = devservice::verifyJwtHs256(input, kSecret, 1700000000);
            if (claims && !jwt)
                std::abort();
            break;
        }
        case 1: { // a JSON Web Key from an issuer's key set, used on a token
            const Json jwk = Json::parse(input.constBegin(), input.constEnd(), nullptr, false);
            devservice::verifyRs256WithJwk("a.b", "signature", jwk);
            Json merged = sampleJwk();
            if (jwk.is_object())
                merged.update(jwk);
            devservice::verifyRs256WithJwk("a.b", input, merged);
            break;
        }
        case 2: { // any payload we sign verifies, unchanged
            const Json payload = Json::parse(input.constBegin(), input.constEnd(), nullptr, false);
            if (!payload.is_object())
                break;
            if (payload.contains("exp"))
                break; // expiry is checked against the clock
            const QByteArray token = devservice::signJwtHs256(payload, kSecret);
            const auto back = devservice::verifyJwtHs256(token, kSecret, 1700000000);
            if (!back || *back != payload)
                std::abort();
            break;
        }
        case 3: // base64url text
            if (const auto decoded = devservice::base64UrlDecode(input))
                if (devservice::base64UrlDecode(devservice::base64UrlEncode(*decoded)) != decoded)
                    std::abort();
            break;
        }
    } catch (...) {
        std::abort(); // these parsers answer "no", they never throw
    }
    return 0;
}
