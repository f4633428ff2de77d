/*
 * Runs WsdlReader on a large local file, so that the parse lasts long enough to be watched,
 * cancelled or cut off. initTestCase() writes that file once, and the three tests share its path
 * and size. They compare the order and content of the reader's signals: progress before resolving,
 * one failure on a cancel, and a quiet end when the reader is destroyed.
 */
#include "wsdl_fixtures.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <wsdl/wsdl_errors.h>
#include <wsdl/wsdl_reader.h>

using namespace WsdlFixtures;

// The reader parses on a thread of its own: the progress of a large document, the resolving,
// and a cancel that ends the reading at once, whatever the parse is doing.
class WsdlReaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void large_reportsProgressThenResolves();
    void cancel_duringTheParse_endsAtOnce();
    void destroyed_duringTheParse();

private:
    // Removes the directory and the large file when the test object goes, so m_path is valid for
    // all tests.
    QTemporaryDir m_dir;
    QString m_path;
    qint64 m_size = 0;
};

void WsdlReaderTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // About 6 MB: messages enough that the parse takes a while, one operation to list.
    QString messages;
    for (int i = 0; i < 100000; ++i) {
        messages +=
            u"<message name=\"Unused%1\"><part name=\"p\" type=\"xsd:int\"/></message>"_s.arg(i);
    }
    Operation op;
    op.inputParts = u"<part name=\"a\" type=\"xsd:int\"/>"_s;
    op.style = u"rpc"_s;
    const QByteArray bytes = definitions(messages + service(op)).toUtf8();
    m_path = m_dir.filePath(u"large.wsdl"_s);
    // Buffered data reaches the disk when the QFile is destroyed at the end of this function,
    // before the first test reads it.
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    m_size = bytes.size();
}

void WsdlReaderTest::large_reportsProgressThenResolves()
{
    WsdlReader reader;
    QList<qint64> parsed;
    QStringList order;
    connect(&reader, &WsdlReader::parsing, this, [&](qint64 done, qint64 total) {
        QCOMPARE(total, m_size);
        parsed.append(done);
        order.append(u"parsing"_s);
    });
    connect(&reader, &WsdlReader::resolving, this, [&] { order.append(u"resolving"_s); });
    QSignalSpy finished(&reader, &WsdlReader::finished);
    QSignalSpy failed(&reader, &WsdlReader::failed);
    reader.start(m_path);
    QVERIFY(finished.wait(20000));
    QCOMPARE(failed.count(), 0);
    QVERIFY(!parsed.isEmpty());
    // Progress may repeat a value but must not go back.
    QVERIFY(std::is_sorted(parsed.begin(), parsed.end()));
    QVERIFY(parsed.last() <= m_size);
    // With resolving both last and counted once, no progress report can have come after the parse
    // was over.
    QCOMPARE(order.last(), u"resolving"_s);
    QCOMPARE(order.count(u"resolving"_s), 1);
    const auto description = finished.first().first().value<std::shared_ptr<const Description>>();
    QCOMPARE(description->operations.size(), 1);
    QVERIFY(!reader.isRunning());
}

void WsdlReaderTest::cancel_duringTheParse_endsAtOnce()
{
    WsdlReader reader;
    QSignalSpy finished(&reader, &WsdlReader::finished);
    QList<int> codes;
    connect(&reader, &WsdlReader::failed, this,
            [&](const Failure& failure) { codes.append(failure.code); });
    bool endedAtOnce = false;
    // Cancels from inside the reader's own signal. The failure code must already be in the list
    // when cancel() returns, and the isRunning() guard keeps a later report from cancelling again.
    const auto cancelling = connect(&reader, &WsdlReader::parsing, this, [&] {
        if (reader.isRunning()) {
            reader.cancel();
            endedAtOnce = codes == QList<int>{WsdlError::Cancelled} && !reader.isRunning();
        }
    });
    reader.start(m_path);
    QTRY_VERIFY_WITH_TIMEOUT(!codes.isEmpty(), 20000);
    QVERIFY(endedAtOnce);
    // What the parse was doing is not heard of after.
    QTest::qWait(300);
    QCOMPARE(codes, QList<int>{WsdlError::Cancelled});
    QCOMPARE(finished.count(), 0);
    // The reader reads again.
    disconnect(cancelling);
    // The cancelling slot has to be disconnected first, or it would end this reading too.
    reader.start(m_path);
    QVERIFY(finished.wait(20000));
}

void WsdlReaderTest::destroyed_duringTheParse()
{
    auto reader = std::make_unique<WsdlReader>();
    bool parsing = false;
    connect(reader.get(), &WsdlReader::parsing, this, [&] { parsing = true; });
    reader->start(m_path);
    QTRY_VERIFY_WITH_TIMEOUT(parsing, 20000);
    // Passing means no crash: the wait afterwards lets events still queued by the parse be
    // processed with the reader gone.
    reader.reset();
    QTest::qWait(100);
}

QTEST_GUILESS_MAIN(WsdlReaderTest)
#include "test_wsdl_reader.moc"
