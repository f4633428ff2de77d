// The program's command line, tried on the built program without any display: the help and the
// version answer and end, mistakes are refused with status 2, Qt's own options pass on to Qt, and
// with no display to open the program says so in one line and ends with status 1.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString program = QString::fromLocal8Bit(WS_PROGRAM);

// The program's environment without a display of any kind, nor a platform chosen for it.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
        environment.remove(name);
    return environment;
}

struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run run(const QStringList& arguments, const QProcessEnvironment& environment = withoutDisplay())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

const QString usageStart = u"Usage: wscliente [options]\n"_s;

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
    void refuses_data();
    void refuses();
    void noDisplay_saysSoInOneLine_data();
    void noDisplay_saysSoInOneLine();
    void qtOptionsReachQt();
};

void TestCommandLine::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");

    const QString version = u"wscliente 0.1.0\n"_s;
    QTest::newRow("--help") << QStringList{u"--help"_s} << usageStart;
    QTest::newRow("-h") << QStringList{u"-h"_s} << usageStart;
    QTest::newRow("--version") << QStringList{u"--version"_s} << version;
    QTest::newRow("-v") << QStringList{u"-v"_s} << version;
    QTest::newRow("Qt option before --version")
        << QStringList{u"-platform"_s, u"xcb"_s, u"-style=fusion"_s, u"--version"_s} << version;
    QTest::newRow("Qt flag after --help") << QStringList{u"--help"_s, u"-reverse"_s} << usageStart;
}

// Status 0, the text on standard output (the usage: its first line), nothing on standard error.
void TestCommandLine::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);

    const Run result = run(arguments);
    QCOMPARE(result.status, 0);
    QVERIFY2(result.out.startsWith(output), qPrintable(result.out));
    if (output == usageStart) {
        QVERIFY(result.out.contains(u"--version"_s));
        QVERIFY(result.out.endsWith(u'\n'));
    } else {
        QCOMPARE(result.out, output);
    }
    QCOMPARE(result.err, QString());
}

void TestCommandLine::refuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown long option")
        << QStringList{u"--frobnicate"_s} << u"wscliente: Unknown option 'frobnicate'."_s;
    QTest::newRow("unknown short option")
        << QStringList{u"-x"_s} << u"wscliente: Unknown option 'x'."_s;
    QTest::newRow("unknown option beside --help") << QStringList{u"--help"_s, u"--frobnicate"_s}
                                                  << u"wscliente: Unknown option 'frobnicate'."_s;
    QTest::newRow("Qt option without its value")
        << QStringList{u"-platform"_s} << u"wscliente: Missing value after '-platform'."_s;
    QTest::newRow("argument") << QStringList{u"service.wsdl"_s}
                              << u"wscliente: Unexpected argument 'service.wsdl'."_s;
    QTest::newRow("value to a flag")
        << QStringList{u"--version=2"_s} << u"wscliente: Unexpected value after '--version'."_s;
}

// Status 2, one line saying what is wrong and then the usage, all on standard error.
void TestCommandLine::refuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);

    const Run result = run(arguments);
    QCOMPARE(result.status, 2);
    QCOMPARE(result.out, QString());
    QCOMPARE(result.err.section(u'\n', 0, 0), error);
    QVERIFY2(result.err.section(u'\n', 1).startsWith(usageStart), qPrintable(result.err));
}

void TestCommandLine::noDisplay_saysSoInOneLine_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");

    QTest::newRow("neither DISPLAY nor WAYLAND_DISPLAY") << QString() << QString();
    QTest::newRow("DISPLAY naming no X server") << u"DISPLAY"_s << u":4711"_s;
    QTest::newRow("WAYLAND_DISPLAY naming no compositor")
        << u"WAYLAND_DISPLAY"_s << u"wscliente-test-no-compositor"_s;
}

// Instead of Qt's advice to reinstall and an abort: the cause and the remedy on standard error,
// nothing else, status 1.
void TestCommandLine::noDisplay_saysSoInOneLine()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);

    QProcessEnvironment environment = withoutDisplay();
    if (!variable.isEmpty())
        environment.insert(variable, value);
    const Run result = run({}, environment);
    QCOMPARE(result.status, 1);
    QCOMPARE(result.out, QString());
    QCOMPARE(result.err, u"wscliente: cannot open a display: set DISPLAY or WAYLAND_DISPLAY, or "
                         "run it under xvfb-run\n"_s);
}

// Qt's options are Qt's: with -platform offscreen the program needs no display and opens its
// window (it waits at its greeting until ended), and the style named reaches QApplication, which
// says that it has none of that name.
void TestCommandLine::qtOptionsReachQt()
{
    QProcess process;
    process.setProcessEnvironment(withoutDisplay());
    process.start(program,
                  {u"-platform"_s, u"offscreen"_s, u"-reverse"_s, u"-style"_s, u"nosuchstyle"_s});
    process.setReadChannel(QProcess::StandardError);
    QVERIFY(process.waitForStarted());
    QByteArray err;
    while (!err.contains("invalid style override 'nosuchstyle'") && process.waitForReadyRead(5000))
        err += process.readAllStandardError();
    QVERIFY2(err.contains("invalid style override 'nosuchstyle'"), err.constData());
    QCOMPARE(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished();
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
