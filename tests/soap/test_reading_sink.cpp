#include <soap/reading_sink.h>
#include <soap/response_reader.h>

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

// The body read as it comes, in pieces and after a second head: what comes out must be what the
// reader gives for the last body read at once, wherever the pieces' edges fall.
class ReadingSinkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameAsReadAtOnce_data();
    void sameAsReadAtOnce();
};

namespace {

const QString fields = u"Name,Code,Missing"_s;

// A SOAP-like answer of about `bytes` bytes: `filler` repeated inside, the wanted fields after.
QByteArray answer(qsizetype bytes, const QString& filler)
{
    QString text = u"<?xml version=\"1.0\"?><Envelope><Body><Items>"_s;
    const QString item = u"<Item>"_s + filler + u"</Item>"_s;
    while (text.size() < bytes / 2) { // a bound on the size, not the size
        text += item;
    }
    text += u"<Name>last</Name><Code>42</Code></Items></Body></Envelope>"_s;
    return text.toUtf8();
}

struct Read {
    QString text;
    QString result;
};

Read readAtOnce(const QList<std::pair<QByteArray, QByteArray>>& bodies)
{
    ResponseReader reader(fields);
    for (const auto& [contentType, body] : bodies) {
        reader.startBody(contentType, body.size());
        reader.feed(body);
    }
    Read read;
    read.text = reader.takeText();
    read.result = reader.result();
    return read;
}

} // namespace

void ReadingSinkTest::sameAsReadAtOnce_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("announced");  // Content-Length given
    QTest::addColumn<int>("mostPiece");   // pieces of 1 to mostPiece bytes
    QTest::addColumn<qsizetype>("cutAt"); // a second head after this many bytes (-1: none)
    const QByteArray utf8 = "text/xml; charset=utf-8";
    const qsizetype large = qsizetype(3) << 20;
    const QString ascii = u"lorem ipsum <b>dolor</b> sit amet"_s;
    const QString accents = u"caf\u00e9 \u00fc\u00df \U0001F600 \u4e2d\u6587"_s;

    QTest::newRow("small body, read at once")
        << utf8 << answer(2000, ascii) << true << 97 << qsizetype(-1);
    QTest::newRow("large body, announced")
        << utf8 << answer(large, ascii) << true << 70000 << qsizetype(-1);
    QTest::newRow("large body, not announced")
        << utf8 << answer(large, ascii) << false << 70000 << qsizetype(-1);
    QTest::newRow("characters of several bytes cut at the pieces' edges")
        << utf8 << answer(large, accents) << true << 4099 << qsizetype(-1);
    QTest::newRow("a charset decoded whole at the end")
        << QByteArray("text/xml; charset=windows-1252") << answer(large, ascii) << true << 70000
        << qsizetype(-1);
    QTest::newRow("a second head after part of a large body: it starts again")
        << utf8 << answer(large, accents) << true << 70000 << qsizetype(large / 2);
    QTest::newRow("a second head early, in small pieces")
        << utf8 << answer(large, ascii) << false << 5000 << qsizetype(10000);
    QTest::newRow("pieces of a megabyte")
        << utf8 << answer(large, ascii) << true << 1000000 << qsizetype(-1);
}

void ReadingSinkTest::sameAsReadAtOnce()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(bool, announced);
    QFETCH(int, mostPiece);
    QFETCH(qsizetype, cutAt);

    // What the exchange gives after a second head: the first body in part, then a whole one.
    QList<std::pair<QByteArray, QByteArray>> bodies;
    if (cutAt >= 0) {
        bodies.append({contentType, body.first(cutAt)});
    }
    bodies.append({contentType, body});

    QRandomGenerator random(7);
    ReadingSink sink(fields);
    for (const auto& [type, piece] : bodies) {
        sink.startBody(type, announced ? piece.size() : 0);
        for (qsizetype at = 0; at < piece.size();) {
            const qsizetype size =
                qMin(piece.size() - at, 1 + qsizetype(random.bounded(mostPiece)));
            sink.feed(QByteArrayView(piece).sliced(at, size));
            at += size;
        }
    }
    QVERIFY(!sink.failure().has_value());
    const Read expected = readAtOnce({bodies.last()});
    QCOMPARE(sink.reader().takeText(), expected.text);
    QCOMPARE(sink.reader().result(), expected.result);
    QVERIFY2(expected.result.contains(u"42"_s), qPrintable(expected.result)); // fields found
}

QTEST_GUILESS_MAIN(ReadingSinkTest)
#include "test_reading_sink.moc"
