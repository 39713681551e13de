#pragma once
// Cryptographic helpers of the stand-in service: random bytes, base64url, SHA-256, argon2id
// password hashes, HS256 access tokens and the RS256 key of the development OpenID provider.
// Everything goes through OpenSSL and libargon2; no key material is built into the program.

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <stdexcept>

namespace devservice {

using Json = nlohmann::ordered_json;

class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text member `key` of a JSON object; nothing when `json` is not an object or the member is
// missing or not a string. Tokens and keys come from outside: every field is read through this.
std::optional<std::string> stringMember(const Json &json, const char *key);

QByteArray randomBytes(int count);
// Random text usable in URLs and tokens (base64url of `bytes` random bytes).
QByteArray randomToken(int bytes = 32);

QByteArray base64UrlEncode(const QByteArray &data);
// Accepts missing padding; gives nothing for text that is not base64url.
std::optional<QByteArray> base64UrlDecode(const QByteArray &text);

QByteArray sha256(const QByteArray &data);
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

// argon2id with a fresh random salt; the result is the standard encoded form ($argon2id$...).
QByteArray hashPassword(const QString &password);
bool verifyPassword(const QByteArray &encodedHash, const QString &password);

// A compact JWS split into its parts; nothing when the text is not three base64url parts
// whose first two decode to JSON objects.
struct ParsedJwt {
    Json header;
    Json payload;
    QByteArray signingInput; // "<header>.<payload>" as sent
    QByteArray signature;    // decoded
};
std::optional<ParsedJwt> parseJwt(const QByteArray &token);

QByteArray signJwtHs256(const Json &payload, const QByteArray &secret);
// The payload of a token signed with `secret` whose "exp" (when present) is later than `nowSeconds`.
std::optional<Json> verifyJwtHs256(const QByteArray &token, const QByteArray &secret, qint64 nowSeconds);

// An RSA key pair kept in a PEM file; created (2048 bits) when the file does not exist.
class RsaKey {
public:
    static RsaKey loadOrCreate(const QString &pemPath);
    RsaKey(RsaKey &&) noexcept;
    RsaKey &operator=(RsaKey &&) noexcept;
    ~RsaKey();

    QByteArray signRs256(const QByteArray &data) const;
    // The public key as a JSON Web Key with the given key id.
    Json publicJwk(const QString &kid) const;
    // A short, stable key id derived from the public key.
    QString keyId() const;

private:
    struct Impl;
    explicit RsaKey(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

QByteArray signJwtRs256(const Json &payload, const RsaKey &key, const QString &kid);
// Checks an RS256 signature against a public JSON Web Key ("kty" RSA, "n", "e").
bool verifyRs256WithJwk(const QByteArray &signingInput, const QByteArray &signature, const Json &jwk);

// Reads a secret file, or creates it with `bytes` random bytes readable by the owner only.
QByteArray loadOrCreateSecret(const QString &path, int bytes = 32);

} // namespace devservice
