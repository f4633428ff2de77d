#include "auth_challenge.h"

using namespace Qt::StringLiterals;

namespace {

struct SchemeName {
    AuthScheme scheme;
    const char16_t* name;
};

constexpr SchemeName schemeNames[] = {
    {AuthScheme::Basic, u"Basic"},
    {AuthScheme::Digest, u"Digest"},
    {AuthScheme::Ntlm, u"NTLM"},
    {AuthScheme::Negotiate, u"Negotiate"},
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The RFC 9110 grammar: challenges and their auth-params separated by commas, a challenge
// beginning with a token that no "=" follows, a param's value a token or a quoted string.
class ChallengeReader {
public:
    explicit ChallengeReader(QByteArrayView text) : m_text(text) {}

    void readInto(AuthChallenge& challenge)
    {
        while (skipSeparators(), m_at < m_text.size()) {
            const QByteArrayView token = readToken();
            if (token.isEmpty()) {
                ++m_at; // a character no token holds: stepped over
                continue;
            }
            skipBlanks();
            if (m_at < m_text.size() && m_text[m_at] == '=') {
                const QByteArray value = readValue();
                if (token.compare("realm", Qt::CaseInsensitive) == 0 && challenge.realm.isEmpty()) {
                    challenge.realm = QString::fromUtf8(value);
                }
                continue;
            }
            const QString scheme = QString::fromLatin1(token);
            if (!challenge.schemes.contains(scheme, Qt::CaseInsensitive)) {
                challenge.schemes.append(scheme);
            }
            // A token68 may follow the scheme ("Negotiate oYH0MIHxoAMKAQ=="): not a param.
            if (m_at < m_text.size() && m_text[m_at] != ',') {
                skipToken68();
            }
        }
    }

private:
    void skipBlanks()
    {
        while (m_at < m_text.size() && isBlank(m_text[m_at])) {
            ++m_at;
        }
    }
    void skipSeparators()
    {
        while (m_at < m_text.size() && (isBlank(m_text[m_at]) || m_text[m_at] == ',')) {
            ++m_at;
        }
    }
    static bool isTokenChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
    }
    QByteArrayView readToken()
    {
        const qsizetype begin = m_at;
        while (m_at < m_text.size() && isTokenChar(m_text[m_at])) {
            ++m_at;
        }
        return m_text.sliced(begin, m_at - begin);
    }
    // After "Scheme ": a token68 is a token followed by "=" signs and then a comma or the end;
    // anything else is the scheme's first param, read on the next turn.
    void skipToken68()
    {
        const qsizetype begin = m_at;
        (void)readToken();
        while (m_at < m_text.size() && m_text[m_at] == '=') {
            ++m_at;
        }
        skipBlanks();
        if (m_at < m_text.size() && m_text[m_at] != ',') {
            m_at = begin;
        }
    }
    // At the "=": the value, unquoted.
    QByteArray readValue()
    {
        ++m_at;
        skipBlanks();
        QByteArray value;
        if (m_at < m_text.size() && m_text[m_at] == '"') {
            ++m_at;
            while (m_at < m_text.size() && m_text[m_at] != '"') {
                if (m_text[m_at] == '\\' && m_at + 1 < m_text.size()) {
                    ++m_at;
                }
                value += m_text[m_at++];
            }
            ++m_at;
        } else {
            value = readToken().toByteArray();
        }
        return value;
    }

    QByteArrayView m_text;
    qsizetype m_at = 0;
};

} // namespace

QString authSchemeName(AuthScheme scheme)
{
    for (const SchemeName& named : schemeNames) {
        if (named.scheme == scheme) {
            return QString::fromUtf16(named.name);
        }
    }
    return {};
}

std::optional<AuthScheme> authSchemeNamed(QStringView name)
{
    for (const SchemeName& named : schemeNames) {
        if (name.compare(QStringView(named.name), Qt::CaseInsensitive) == 0) {
            return named.scheme;
        }
    }
    return std::nullopt;
}

QList<AuthScheme> AuthChallenge::knownSchemes() const
{
    QList<AuthScheme> known;
    for (const QString& name : schemes) {
        if (const std::optional<AuthScheme> scheme = authSchemeNamed(name)) {
            known.append(*scheme);
        }
    }
    return known;
}

void readChallenges(QByteArrayView fieldValue, AuthChallenge& challenge)
{
    ChallengeReader(fieldValue).readInto(challenge);
}
