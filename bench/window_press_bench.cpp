#include "window_press_bench.h"

#include "bench_support.h"
#include "sample_texts.h"
#include "table_reporter.h"
#include "x_damage.h"

#include <main_window/frm_main.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace Bench;

namespace {

// The service in a process of its own, as a real one is: this program with --service.
class ServiceProcess {
public:
    explicit ServiceProcess(qsizetype characters)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {u"--service"_s, QString::number(characters)});
        if (m_process.waitForReadyRead(60000)) {
            m_url = m_process.readLine().simplified().split(' ').value(0);
        }
    }
    ~ServiceProcess()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished();
    }
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    QByteArray url() const { return m_url; }

private:
    QProcess m_process;
    QByteArray m_url;
};

// curl's own time for the whole exchange, the body thrown away: `curl -o /dev/null`, time_total.
double curlTimeMs(const QByteArray& url)
{
    QProcess curl;
    curl.start(u"curl"_s, {u"-s"_s, u"-o"_s, u"/dev/null"_s, u"-w"_s, u"%{time_total}"_s, u"-H"_s,
                           u"Content-Type: text/xml; charset=utf-8"_s, u"-H"_s,
                           u"SOAPAction: \"http://example.test/GetData\""_s, u"--data-binary"_s,
                           u"@-"_s, QString::fromLatin1(url)});
    curl.write(SampleTexts::soapRequest().toUtf8());
    curl.closeWriteChannel();
    if (!curl.waitForFinished(60000) || curl.exitCode() != 0) {
        return -1;
    }
    return curl.readAllStandardOutput().trimmed().toDouble() * 1000.0;
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The presses and curl's fetches of one size, measured by turns in one child under the X
// server: ours, then curl's, each `count` values.
struct Figures {
    QList<double> ours;
    QList<double> baseline;
    QString failure;
    qsizetype oursTaken = 0; // repetitions that took a value so far, on each side
    qsizetype baselineTaken = 0;
};

Figures measureInWindow(qsizetype characters, int count)
{
    Figures figures;
    const QString display = xServerDisplay();
    if (display.isEmpty()) {
        figures.failure = u"no Xvfb"_s;
        return figures;
    }
    if (QStandardPaths::findExecutable(u"curl"_s).isEmpty()) {
        figures.failure = u"no curl"_s;
        return figures;
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, display);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(
        QCoreApplication::applicationFilePath(),
        {u"--child"_s, u"window-presses"_s, QString::number(characters), QString::number(count)});
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        figures.failure = u"failed"_s;
        return figures;
    }
    const QList<QByteArray> values = child.readAllStandardOutput().simplified().split(' ');
    for (qsizetype i = 0; i < values.size(); ++i) {
        (i % 2 == 0 ? figures.ours : figures.baseline).append(values[i].toDouble());
    }
    return figures;
}

void registerWindowPress(double mb, int count)
{
    const qsizetype characters = megabytes(mb);
    const std::string figure = "press through the real window (Xvfb), warm, whole, " +
                               sizeName(mb) +
                               " response (baseline: curl -o /dev/null, its time_total)";
    TableReporter::describe(figure, mb < 50 ? "<= 2 x baseline (ratio >= 0.5)"
                                            : "<= 1.5 x baseline (ratio >= 0.67)");
    const auto figures = std::make_shared<std::optional<Figures>>();
    for (const bool ours : {true, false}) {
        registerTimed(
            figure + (ours ? "/ours" : "/baseline"),
            [figures, characters, count, ours](benchmark::State& state) {
                if (!figures->has_value()) {
                    *figures = measureInWindow(characters, count);
                }
                Figures& measured = **figures;
                const QList<double>& values = ours ? measured.ours : measured.baseline;
                const qsizetype at = ours ? measured.oursTaken++ : measured.baselineTaken++;
                for (auto _ : state) {
                    if (!measured.failure.isEmpty() || at >= values.size() || values[at] < 0) {
                        state.SkipWithError(measured.failure.isEmpty()
                                                ? "no figure"
                                                : measured.failure.toStdString().c_str());
                        break;
                    }
                    state.SetIterationTime(values[at] / 1000.0);
                }
            },
            count);
    }
}

} // namespace

int windowPressChild(qsizetype characters, int count)
{
    const ServiceProcess service(characters);
    if (service.url().isEmpty()) {
        return 1;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        return 1;
    }
    frmMain window;
    showFilledIn(window, service.url());
    // The press ends when the X server has painted the boxes, as the user sees them.
    DamageWatch damage(quint32(window.winId()));
    if (!damage.watching()) {
        return 1;
    }
    press(window); // the first press loads libcurl and uses the boxes for the first time
    (void)curlTimeMs(service.url());
    for (int i = 0; i < count; ++i) {
        (void)damage.paintedSince(x11->connection());
        const auto start = std::chrono::steady_clock::now();
        press(window);
        const int painted = damage.paintedSince(x11->connection());
        const double ours = msSince(start);
        if (!pressGaveResult(window) || painted == 0) {
            return 1;
        }
        std::printf("%f %f\n", ours, curlTimeMs(service.url()));
    }
    return 0;
}

void registerWindowPressBenchmarks()
{
    const int count = smoke() ? 1 : 5;
    for (const double mb : {10.0, 50.0, 200.0}) {
        registerWindowPress(mb, mb >= 200 && !smoke() ? 3 : count);
    }
}
