/*
 * One chained call, make(), runs the openssl command step by step inside a temporary folder, and
 * the callers then fetch the results by file name through path() or read(). Each step names its
 * files after its first argument, and later steps pick up the keys and certificates that earlier
 * ones left in the folder, so the order of the chain matters. The first step that fails ends the
 * chain and makes the whole result false. Paths handed out stay valid only while the object lives.
 */
#pragma once

// Certificates made at test time with the openssl command, in a folder of their own that goes
// with the object: authorities, server certificates from them or signing themselves, with dates
// past or to come, and client certificates in every form a user may hold one.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class TestCertificates {
public:
    // The passphrase of the encrypted client key and of the PKCS#12 files.
    static inline const QString passphrase = u"open sesame"_s;

    // Makes every file; false (with openssl's words printed) when one cannot be made.
    bool make()
    {
        return m_dir.isValid() && authority(u"ca"_s, u"Loopback Test Authority"_s) &&
               authority(u"ca2"_s, u"Second Test Authority"_s) &&
               issued(u"loopback"_s, u"ca"_s, u"IP:127.0.0.1"_s) &&
               issued(u"other-host"_s, u"ca"_s, u"DNS:localhost,DNS:service.example"_s) &&
               issued(u"second"_s, u"ca2"_s, u"IP:127.0.0.1"_s) &&
               issued(u"expired"_s, u"ca"_s, u"IP:127.0.0.1"_s, u"20200101000000Z"_s,
                      u"20200201000000Z"_s) &&
               issued(u"future"_s, u"ca"_s, u"IP:127.0.0.1"_s, u"20990101000000Z"_s,
                      u"20991231000000Z"_s) &&
               selfSigned(u"self-signed"_s) && selfSigned(u"self-signed-again"_s) && clients();
    }

    QString path(const QString& file) const { return m_dir.filePath(file); }
    QByteArray read(const QString& file) const
    {
        // A file that cannot be opened reads as empty, the same as an empty file.
        QFile opened(path(file));
        return opened.open(QIODevice::ReadOnly) ? opened.readAll() : QByteArray();
    }

private:
    bool openssl(const QStringList& arguments) const
    {
        QProcess process;
        // The arguments name files without a folder, so they resolve here and nothing is written
        // to the caller's working directory.
        process.setWorkingDirectory(m_dir.path());
        process.start(u"openssl"_s, arguments);
        // This wait also returns false when the program could not be started, so a missing openssl
        // fails here too, as does a run longer than 30 seconds.
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            qWarning("openssl %s: %s", qPrintable(arguments.join(u' ')),
                     process.readAllStandardError().constData());
            return false;
        }
        return true;
    }

    bool write(const QString& file, const QByteArray& text) const
    {
        QFile out(path(file));
        // An empty text still creates the file, since zero bytes written equals its size; issued()
        // relies on that for its index.
        return out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
    }

    bool newKey(const QString& name, const QString& subject) const
    {
        // Leaves name.key and the signing request name.csr. With -nodes the key is stored
        // unencrypted, so no later step has to supply a passphrase.
        return openssl({u"req"_s, u"-new"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s,
                        u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s, u"-keyout"_s,
                        name + u".key"_s, u"-out"_s, name + u".csr"_s, u"-subj"_s, subject});
    }

    bool authority(const QString& name, const QString& commonName) const
    {
        // Key and certificate come from one command, signed by itself. For "ca" it leaves ca.key
        // and ca.pem, the names issued() builds from its authority argument. The CA and
        // keyCertSign extensions are what let a verifier accept it as an issuer.
        return openssl({u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s,
                        u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s, u"-keyout"_s,
                        name + u".key"_s, u"-out"_s, name + u".pem"_s, u"-days"_s, u"2"_s,
                        u"-subj"_s, u"/CN="_s + commonName, u"-addext"_s,
                        u"basicConstraints=critical,CA:TRUE"_s, u"-addext"_s,
                        u"keyUsage=critical,keyCertSign,cRLSign"_s});
    }

    // A certificate from an authority; `openssl ca` sets dates in the past or to come.
    bool issued(const QString& name, const QString& authority, const QString& subjectAltName,
                const QString& from = {}, const QString& to = {}) const
    {
        // The address or host names go in as subjectAltName, since the common name is the same for
        // every issued certificate and tells them apart in nothing.
        const QByteArray extensions = "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth,"
                                      "clientAuth\nsubjectAltName=" +
                                      subjectAltName.toUtf8() + "\n";
        if (!write(name + u".ext"_s, extensions) || !newKey(name, u"/CN=loopback service"_s)) {
            return false;
        }
        // Without a start date the certificate is valid for two days from now, and the end date is
        // not looked at.
        if (from.isEmpty()) {
            // -CAcreateserial makes the authority's serial file when there is none yet, so the
            // first certificate signed needs no preparation.
            return openssl({u"x509"_s, u"-req"_s, u"-in"_s, name + u".csr"_s, u"-CA"_s,
                            authority + u".pem"_s, u"-CAkey"_s, authority + u".key"_s,
                            u"-CAcreateserial"_s, u"-days"_s, u"2"_s, u"-extfile"_s,
                            name + u".ext"_s, u"-out"_s, name + u".pem"_s});
        }
        // `openssl ca` works from a database, which is set up here under the certificate's own
        // name so that two runs do not share one. The policy demands just a common name, the one
        // field newKey() is given in the subject.
        const QByteArray configuration =
            "[ca]\ndefault_ca=test\n[test]\ndatabase=" + name.toUtf8() +
            ".index\nnew_certs_dir=.\nserial=" + name.toUtf8() +
            ".serial\ndefault_md=sha256\npolicy=any\n"
            "[any]\ncommonName=supplied\n";
        // The index must exist before the command runs, and empty means nothing issued yet; the
        // serial file holds the first number to use. For "expired" the dates span January 2020, so
        // it is past on any current clock.
        return write(name + u".cnf"_s, configuration) && write(name + u".index"_s, {}) &&
               write(name + u".serial"_s, "01\n") &&
               openssl({u"ca"_s, u"-batch"_s, u"-notext"_s, u"-config"_s, name + u".cnf"_s,
                        u"-cert"_s, authority + u".pem"_s, u"-keyfile"_s, authority + u".key"_s,
                        u"-in"_s, name + u".csr"_s, u"-startdate"_s, from, u"-enddate"_s, to,
                        u"-extfile"_s, name + u".ext"_s, u"-out"_s, name + u".pem"_s});
    }

    bool selfSigned(const QString& name) const
    {
        // No authority takes part: the certificate is signed with its own new key, so trust can
        // come only from accepting this very certificate.
        return openssl({u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s,
                        u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s, u"-keyout"_s,
                        name + u".key"_s, u"-out"_s, name + u".pem"_s, u"-days"_s, u"2"_s,
                        u"-subj"_s, u"/CN=self-signed service"_s, u"-addext"_s,
                        u"subjectAltName=IP:127.0.0.1"_s});
    }

    // client.pem with client.key apart; client-both.pem with the key inside; client-locked.key
    // encrypted; client.p12 and client-legacy.p12 (RC2 and 3DES, as older authorities issue).
    bool clients() const
    {
        const QString pass = u"pass:"_s + passphrase;
        // Each step feeds the next: the request is signed into client.pem, and that file and
        // client.key are then joined, encrypted or packed into the other forms. client.key itself
        // stays unencrypted throughout.
        return write(u"client.ext"_s, "extendedKeyUsage=clientAuth\n") &&
               newKey(u"client"_s, u"/CN=Test Client"_s) &&
               openssl({u"x509"_s, u"-req"_s, u"-in"_s, u"client.csr"_s, u"-CA"_s, u"ca.pem"_s,
                        u"-CAkey"_s, u"ca.key"_s, u"-CAcreateserial"_s, u"-days"_s, u"2"_s,
                        u"-extfile"_s, u"client.ext"_s, u"-out"_s, u"client.pem"_s}) &&
               write(u"client-both.pem"_s, read(u"client.pem"_s) + read(u"client.key"_s)) &&
               openssl({u"pkey"_s, u"-in"_s, u"client.key"_s, u"-aes256"_s, u"-passout"_s, pass,
                        u"-out"_s, u"client-locked.key"_s}) &&
               openssl({u"pkcs12"_s, u"-export"_s, u"-in"_s, u"client.pem"_s, u"-inkey"_s,
                        u"client.key"_s, u"-passout"_s, pass, u"-out"_s, u"client.p12"_s}) &&
               openssl({u"pkcs12"_s, u"-export"_s, u"-legacy"_s, u"-in"_s, u"client.pem"_s,
                        u"-inkey"_s, u"client.key"_s, u"-passout"_s, pass, u"-out"_s,
                        u"client-legacy.p12"_s});
    }

    // Creates the folder with the object and removes it, with everything in it, on destruction.
    QTemporaryDir m_dir;
};
