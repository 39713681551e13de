/*
 * Gathers the cryptography behind passwords, random tokens, JWTs and the key files, on top of
 * OpenSSL, libargon2 and Qt. Tokens are built by encoding header and payload, joining them with a
 * dot and signing that text, with HMAC for HS256 or an RsaKey for RS256. Checking goes the other
 * way: parseJwt only splits and decodes, and a verify function must pass before the payload means
 * anything. RsaKey and loadOrCreateSecret keep their material on disk, so that tokens stay valid
 * across restarts. Failures of the library or of a file throw CryptoError, while bad input from
 * outside gives an empty optional or false.
 */
#include "crypto.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>

#include <argon2.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <vector>

namespace devservice {

namespace {
// argon2id cost: 2 passes over 19 MiB, one lane.
constexpr uint32_t kArgonTime = 2;
constexpr uint32_t kArgonMemoryKiB = 19 * 1024;
constexpr uint32_t kArgonLanes = 1;
constexpr size_t kArgonSaltBytes = 16;
constexpr size_t kArgonHashBytes = 32;

// Big-endian without leading zero bytes, the form a JWK wants for its integers: 65537 becomes 01
// 00 01, which encodes as "AQAB".
QByteArray bnToBytes(const BIGNUM *bn)
{
    QByteArray out(BN_num_bytes(bn), '\0');
    BN_bn2bin(bn, reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

// Writes beside the target and renames at the end, so that a failed write does not leave a
// truncated key under the real name.
bool writeOwnerOnly(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString part = path + QStringLiteral(".part");
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Narrowed while the file is still empty, before any secret byte is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const bool written = file.write(data) == data.size();
    file.close();
    if (!written) {
        QFile::remove(part);
        return false;
    }
    // QFile::rename does not overwrite an existing file, so the old one has to go first.
    QFile::remove(path);
    return QFile::rename(part, path);
}
} // namespace

// Missing key, wrong type and non-object all give nullopt. Callers compare the result directly
// with a literal, and an empty optional equals no string, so a missing member fails the
// comparison.
std::optional<std::string> stringMember(const Json &json, const char *key)
{
    if (!json.is_object())
        return std::nullopt;
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

QByteArray randomBytes(int count)
{
    QByteArray out(count, '\0');
    // Throws instead of returning the buffer, which would still be the zeros it was filled with.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) != 1)
        throw CryptoError("random generator failed");
    return out;
}

// The argument counts random bytes, not characters: 32 bytes give a token of 43 characters.
QByteArray randomToken(int bytes)
{
    return base64UrlEncode(randomBytes(bytes));
}

QByteArray base64UrlEncode(const QByteArray &data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

std::optional<QByteArray> base64UrlDecode(const QByteArray &text)
{
    // Without the abort flag Qt skips illegal characters, so that different texts would decode to
    // the same bytes. Empty text is valid and gives an empty array.
    auto result = QByteArray::fromBase64Encoding(
        text, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

QByteArray sha256(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    // The length test comes first because CRYPTO_memcmp reads the same number of bytes from both
    // sides. Only the contents are compared in constant time.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// The result is argon2's encoded string, which carries the cost parameters and the salt along with
// the hash. The cost constants can therefore change without breaking stored hashes. A fresh salt
// makes two hashes of the same password differ, so they can be checked only through
// verifyPassword.
QByteArray hashPassword(const QString &password)
{
    const QByteArray pwd = password.toUtf8();
    const QByteArray salt = randomBytes(kArgonSaltBytes);
    const size_t len = argon2_encodedlen(kArgonTime, kArgonMemoryKiB, kArgonLanes, kArgonSaltBytes,
                                         kArgonHashBytes, Argon2_id);
    std::vector<char> encoded(len + 1, '\0');
    const int rc = argon2id_hash_encoded(kArgonTime, kArgonMemoryKiB, kArgonLanes, pwd.constData(),
                                         size_t(pwd.size()), salt.constData(), kArgonSaltBytes,
                                         kArgonHashBytes, encoded.data(), encoded.size());
    if (rc != ARGON2_OK)
        throw CryptoError(std::string("argon2id failed: ") + argon2_error_message(rc));
    // Built from the C string, so the copy ends at the first NUL and leaves out the unused rest of
    // the buffer.
    return QByteArray(encoded.data());
}

bool verifyPassword(const QByteArray &encodedHash, const QString &password)
{
    if (encodedHash.isEmpty())
        return false;
    const QByteArray pwd = password.toUtf8();
    // Any result but ARGON2_OK counts as a mismatch, including a stored hash that cannot be
    // decoded.
    return argon2id_verify(encodedHash.constData(), pwd.constData(), size_t(pwd.size())) == ARGON2_OK;
}

// Checks form only, not the signature. An empty last part, as in "a.b.", still makes three parts
// and passes here with an empty signature, which then fails the comparison in verifyJwtHs256.
std::optional<ParsedJwt> parseJwt(const QByteArray &token)
{
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return std::nullopt;
    const auto header = base64UrlDecode(parts[0]);
    const auto payload = base64UrlDecode(parts[1]);
    const auto signature = base64UrlDecode(parts[2]);
    if (!header || !payload || !signature)
        return std::nullopt;
    ParsedJwt jwt;
    // With exceptions switched off, a parse error gives a discarded value, which the is_object
    // test below turns away.
    jwt.header = Json::parse(header->toStdString(), nullptr, false);
    jwt.payload = Json::parse(payload->toStdString(), nullptr, false);
    if (!jwt.header.is_object() || !jwt.payload.is_object())
        return std::nullopt;
    // The text as received, not a new encoding of the parsed JSON: spacing or key order could
    // differ, and the signature covers the exact characters.
    jwt.signingInput = parts[0] + '.' + parts[1];
    jwt.signature = *signature;
    return jwt;
}

namespace {
QByteArray encodePart(const Json &json)
{
    return base64UrlEncode(QByteArray::fromStdString(json.dump()));
}

QByteArray hmacSha256(const QByteArray &data, const QByteArray &key)
{
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}
} // namespace

QByteArray signJwtHs256(const Json &payload, const QByteArray &secret)
{
    const Json header = {{"alg", "HS256"}, {"typ", "JWT"}};
    const QByteArray input = encodePart(header) + '.' + encodePart(payload);
    return input + '.' + base64UrlEncode(hmacSha256(input, secret));
}

std::optional<Json> verifyJwtHs256(const QByteArray &token, const QByteArray &secret, qint64 nowSeconds)
{
    const auto jwt = parseJwt(token);
    // The algorithm is fixed by this function; the token's header can only agree with it, not
    // choose another.
    if (!jwt || stringMember(jwt->header, "alg") != "HS256")
        return std::nullopt;
    if (!constantTimeEquals(hmacSha256(jwt->signingInput, secret), jwt->signature))
        return std::nullopt;
    const auto exp = jwt->payload.find("exp");
    // A token is expired from the very second in exp: with exp 1000 it passes at 999 and fails at
    // 1000. An exp that is not a number is rejected, and a token without one has no time limit.
    if (exp != jwt->payload.end() && (!exp->is_number() || exp->get<double>() <= double(nowSeconds)))
        return std::nullopt;
    return jwt->payload;
}

// Owns the OpenSSL key. EVP_PKEY_free accepts null, so an Impl whose key was never set can be
// destroyed when loadOrCreate throws.
struct RsaKey::Impl {
    EVP_PKEY *key = nullptr;
    ~Impl() { EVP_PKEY_free(key); }
};

RsaKey::RsaKey(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// The moves and the destructor are defaulted here, after Impl is complete, because unique_ptr
// needs the full type to delete it. A moved-from RsaKey holds no Impl and must not be used to
// sign.
RsaKey::RsaKey(RsaKey &&) noexcept = default;
RsaKey &RsaKey::operator=(RsaKey &&) noexcept = default;
RsaKey::~RsaKey() = default;

// An existing file is used or rejected, never replaced: a new key in its place would invalidate
// every token signed with the old one. A new key is returned only once it has been saved.
RsaKey RsaKey::loadOrCreate(const QString &pemPath)
{
    auto impl = std::make_unique<Impl>();
    QFile file(pemPath);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw CryptoError("cannot read the signing key file");
        const QByteArray pem = file.readAll();
        // The BIO reads straight from pem's memory without a copy, so pem has to outlive it.
        BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
        impl->key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
        if (!impl->key || EVP_PKEY_get_base_id(impl->key) != EVP_PKEY_RSA)
            throw CryptoError("the signing key file does not hold an RSA private key");
        return RsaKey(std::move(impl));
    }
    impl->key = EVP_RSA_gen(2048);
    if (!impl->key)
        throw CryptoError("RSA key generation failed");
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, impl->key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    // data points into the BIO's own buffer, so it is copied before the BIO is freed.
    const QByteArray pem(data, int(len));
    BIO_free(bio);
    if (!writeOwnerOnly(pemPath, pem))
        throw CryptoError("cannot write the signing key file");
    return RsaKey(std::move(impl));
}

QByteArray RsaKey::signRs256(const QByteArray &data) const
{
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    size_t len = 0;
    QByteArray signature;
    // The first EVP_DigestSign, with no output buffer, only asks for the size, 256 bytes for a
    // 2048-bit key. The second signs and sets len to the bytes written.
    if (EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, m_impl->key) == 1
        && EVP_DigestSign(ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(data.constData()),
                          size_t(data.size())) == 1) {
        signature.resize(qsizetype(len));
        if (EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &len,
                           reinterpret_cast<const unsigned char *>(data.constData()),
                           size_t(data.size())) == 1)
            signature.resize(qsizetype(len));
        else
            signature.clear();
    }
    EVP_MD_CTX_free(ctx);
    // An empty signature stands for failure at any step, so the context is freed on one path
    // before the throw.
    if (signature.isEmpty())
        throw CryptoError("RS256 signing failed");
    return signature;
}

Json RsaKey::publicJwk(const QString &kid) const
{
    // Null on entry makes OpenSSL allocate the numbers, which are then ours to free. BN_free
    // accepts null, so the error path can free both whichever one failed.
    BIGNUM *n = nullptr;
    BIGNUM *e = nullptr;
    EVP_PKEY_get_bn_param(m_impl->key, OSSL_PKEY_PARAM_RSA_N, &n);
    EVP_PKEY_get_bn_param(m_impl->key, OSSL_PKEY_PARAM_RSA_E, &e);
    if (!n || !e) {
        BN_free(n);
        BN_free(e);
        throw CryptoError("cannot read the RSA public key");
    }
    Json jwk = {{"kty", "RSA"},
                {"use", "sig"},
                {"alg", "RS256"},
                {"kid", kid.toStdString()},
                {"n", base64UrlEncode(bnToBytes(n)).toStdString()},
                {"e", base64UrlEncode(bnToBytes(e)).toStdString()}};
    BN_free(n);
    BN_free(e);
    return jwk;
}

// Derived from the modulus, so the same key file gives the same id on every start. The digest is
// taken over the base64url text of n, and its first 12 bytes give 16 characters. The empty kid
// passed here plays no part.
QString RsaKey::keyId() const
{
    const Json jwk = publicJwk(QString());
    const QByteArray digest = sha256(QByteArray::fromStdString(jwk["n"].get<std::string>()));
    return QString::fromLatin1(base64UrlEncode(digest.left(12)));
}

// kid should be the one given to publicJwk for the same key, since verifiers use it to find the
// right key in a set.
QByteArray signJwtRs256(const Json &payload, const RsaKey &key, const QString &kid)
{
    const Json header = {{"alg", "RS256"}, {"typ", "JWT"}, {"kid", kid.toStdString()}};
    const QByteArray input = encodePart(header) + '.' + encodePart(payload);
    return input + '.' + base64UrlEncode(key.signRs256(input));
}

// Rebuilds a public key from the modulus and exponent alone, then checks an RSA signature over
// SHA-256. A JWK that is incomplete or undecodable gives false, like a wrong signature.
bool verifyRs256WithJwk(const QByteArray &signingInput, const QByteArray &signature, const Json &jwk)
{
    const auto kty = stringMember(jwk, "kty");
    const auto nText = stringMember(jwk, "n");
    const auto eText = stringMember(jwk, "e");
    if (kty != "RSA" || !nText || !eText)
        return false;
    const auto n = base64UrlDecode(QByteArray::fromStdString(*nText));
    const auto e = base64UrlDecode(QByteArray::fromStdString(*eText));
    if (!n || !e || n->isEmpty() || e->isEmpty())
        return false;

    BIGNUM *bn = BN_bin2bn(reinterpret_cast<const unsigned char *>(n->constData()), int(n->size()), nullptr);
    BIGNUM *be = BN_bin2bn(reinterpret_cast<const unsigned char *>(e->constData()), int(e->size()), nullptr);
    OSSL_PARAM_BLD *build = OSSL_PARAM_BLD_new();
    // The builder keeps only pointers to the numbers until OSSL_PARAM_BLD_to_param copies them, so
    // bn and be must live at least that long.
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_N, bn);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_E, be);
    OSSL_PARAM *params = OSSL_PARAM_BLD_to_param(build);
    EVP_PKEY_CTX *keyCtx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY *pkey = nullptr;
    bool ok = keyCtx && params && EVP_PKEY_fromdata_init(keyCtx) == 1
        && EVP_PKEY_fromdata(keyCtx, &pkey, EVP_PKEY_PUBLIC_KEY, params) == 1;
    if (ok) {
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        // Compared with 1 because OpenSSL may report errors as negative values, which a plain
        // truth test would take for success.
        ok = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, pkey) == 1
            && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.constData()),
                                size_t(signature.size()),
                                reinterpret_cast<const unsigned char *>(signingInput.constData()),
                                size_t(signingInput.size())) == 1;
        EVP_MD_CTX_free(ctx);
    }
    // Reached on success and failure alike; these functions accept null, so steps that did not run
    // need no special case.
    EVP_PKEY_free(pkey);
    EVP_PKEY_CTX_free(keyCtx);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(build);
    BN_free(bn);
    BN_free(be);
    return ok;
}

// bytes matters only when the file is created and has to be at least 32, the minimum demanded on
// loading. An existing secret is used exactly as stored, so a trailing newline would be part of
// the key.
QByteArray loadOrCreateSecret(const QString &path, int bytes)
{
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw CryptoError("cannot read the token secret file");
        const QByteArray secret = file.readAll();
        if (secret.size() < 32)
            throw CryptoError("the token secret file is too short");
        return secret;
    }
    const QByteArray secret = randomBytes(bytes);
    if (!writeOwnerOnly(path, secret))
        throw CryptoError("cannot write the token secret file");
    return secret;
}

} // namespace devservice
