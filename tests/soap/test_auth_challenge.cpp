#include <soap/auth_challenge.h>
#include <soap/credential_store.h>

#include <QTest>

using namespace Qt::StringLiterals;

// Reading what a 401 or 407 offers, and keeping what the user gave for the run.
class AuthChallengeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readChallenges_data();
    void readChallenges();
    void knownSchemes_leaveOutOthers();
    void store_keysByPlace();
    void store_unaskedIsBasicAtHostAndPort();
    void credentials_wipeEmpties();
};

void AuthChallengeTest::readChallenges_data()
{
    QTest::addColumn<QByteArrayList>("fields");
    QTest::addColumn<QStringList>("schemes");
    QTest::addColumn<QString>("realm");

    QTest::newRow("Basic") << QByteArrayList{R"(Basic realm="Test realm")"}
                           << QStringList{u"Basic"_s} << u"Test realm"_s;
    QTest::newRow("apache's Digest")
        << QByteArrayList{R"(Digest realm="R", nonce="tUUY=a3", algorithm=MD5, qop="auth")"}
        << QStringList{u"Digest"_s} << u"R"_s;
    QTest::newRow("two fields, in the order sent")
        << QByteArrayList{"Negotiate", "NTLM"} << QStringList{u"Negotiate"_s, u"NTLM"_s}
        << QString();
    QTest::newRow("several in one field, the first realm")
        << QByteArrayList{R"(Digest realm="one", nonce="a,b", Basic realm="two", NTLM)"}
        << QStringList{u"Digest"_s, u"Basic"_s, u"NTLM"_s} << u"one"_s;
    QTest::newRow("token68 after a scheme is no param")
        << QByteArrayList{"Negotiate oYH0MIHx==, NTLM TlRMTVNTUAACAAAA"}
        << QStringList{u"Negotiate"_s, u"NTLM"_s} << QString();
    QTest::newRow("quoted comma and escaped quote in the realm")
        << QByteArrayList{R"(Basic realm="a, \"b\"")"} << QStringList{u"Basic"_s} << u"a, \"b\""_s;
    QTest::newRow("unquoted realm, blanks around =")
        << QByteArrayList{"Basic realm = plain"} << QStringList{u"Basic"_s} << u"plain"_s;
    QTest::newRow("a scheme twice is listed once")
        << QByteArrayList{"Basic", "basic realm=x"} << QStringList{u"Basic"_s} << u"x"_s;
    QTest::newRow("empty") << QByteArrayList{""} << QStringList() << QString();
    QTest::newRow("garbage") << QByteArrayList{"\"=,,=\""} << QStringList() << QString();
}

void AuthChallengeTest::readChallenges()
{
    QFETCH(QByteArrayList, fields);
    QFETCH(QStringList, schemes);
    QFETCH(QString, realm);

    AuthChallenge challenge;
    for (const QByteArray& field : fields) {
        ::readChallenges(field, challenge);
    }
    QCOMPARE(challenge.schemes, schemes);
    QCOMPARE(challenge.realm, realm);
}

void AuthChallengeTest::knownSchemes_leaveOutOthers()
{
    AuthChallenge challenge;
    ::readChallenges("Bearer, negotiate, Mutual, ntlm, Digest realm=x", challenge);
    QCOMPARE(challenge.knownSchemes(),
             (QList<AuthScheme>{AuthScheme::Negotiate, AuthScheme::Ntlm, AuthScheme::Digest}));
}

void AuthChallengeTest::store_keysByPlace()
{
    CredentialStore store;
    const CredentialPlace service{false, u"Example.ORG"_s, 80, AuthScheme::Digest, u"r"_s};
    store.keep(service, {AuthScheme::Digest, u"alice"_s, u"one"_s, {}});

    QCOMPARE(store.find({false, u"example.org"_s, 80, AuthScheme::Digest, u"r"_s})->password,
             u"one"_s);
    // The proxy apart from the service, and every other part of the key counts.
    for (const CredentialPlace& other : {
             CredentialPlace{true, u"example.org"_s, 80, AuthScheme::Digest, u"r"_s},
             CredentialPlace{false, u"example.net"_s, 80, AuthScheme::Digest, u"r"_s},
             CredentialPlace{false, u"example.org"_s, 8080, AuthScheme::Digest, u"r"_s},
             CredentialPlace{false, u"example.org"_s, 80, AuthScheme::Basic, u"r"_s},
             CredentialPlace{false, u"example.org"_s, 80, AuthScheme::Digest, u"R"_s},
         }) {
        QVERIFY(!store.find(other));
    }
    store.keep(service, {AuthScheme::Digest, u"alice"_s, u"two"_s, {}});
    QCOMPARE(store.find(service)->password, u"two"_s);
    store.forget(service);
    QVERIFY(!store.find(service));
    QVERIFY(store.isEmpty());
}

void AuthChallengeTest::store_unaskedIsBasicAtHostAndPort()
{
    CredentialStore store;
    store.keep({false, u"h"_s, 80, AuthScheme::Digest, u"r"_s},
               {AuthScheme::Digest, u"d"_s, u"1"_s, {}});
    QVERIFY(!store.findUnasked(false, u"h"_s, 80));
    store.keep({false, u"h"_s, 80, AuthScheme::Basic, u"r"_s},
               {AuthScheme::Basic, u"b"_s, u"2"_s, {}});
    QCOMPARE(store.findUnasked(false, u"H"_s, 80)->user, u"b"_s);
    QVERIFY(!store.findUnasked(true, u"h"_s, 80));
    QVERIFY(!store.findUnasked(false, u"h"_s, 81));
}

void AuthChallengeTest::credentials_wipeEmpties()
{
    Credentials given{AuthScheme::Ntlm, u"alice"_s, u"Secret-1"_s, u"DOM"_s};
    QCOMPARE(given.curlUser(), u"DOM\\alice"_s);
    const QString shared = given.password;
    given.wipe();
    QVERIFY(given.user.isEmpty() && given.password.isEmpty() && given.domain.isEmpty());
    // A copy held elsewhere keeps its own characters.
    QCOMPARE(shared, u"Secret-1"_s);
}

QTEST_GUILESS_MAIN(AuthChallengeTest)
#include "test_auth_challenge.moc"
