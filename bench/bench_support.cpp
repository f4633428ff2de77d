/*
 * Runs the measurements of the benchmark program, some in this process and some in children
 * started from the same executable, and hands the times to Google Benchmark. A child prints its
 * figures as numbers separated by spaces on standard output; the parent parses them by position,
 * so what a child prints and what its parent expects must change together. HTTP figures come from
 * a service in a thread or a process, with a bare libcurl client to compare against. Window
 * figures come from one child per pair of rows under a shared Xvfb. In such a child the form is
 * filled in first, then pressed, then checked for its result.
 */
#include "bench_support.h"

#include "sample_texts.h"
#include "table_reporter.h"

#include <main_window/frm_main.h>
#include <soap/curl_library.h>
#include <soap/exchange_running.h>
#include <textview/line_view.h>
#include <windowing/text_area.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <new>
#include <optional>
#include <support/raw_server.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Bench {

bool smoke()
{
    // Presence alone decides: WS_BENCH_SMOKE=0 or an empty value turns the smoke run on as well.
    return qEnvironmentVariableIsSet("WS_BENCH_SMOKE");
}

qsizetype megabytes(double mb)
{
    // 10 gives 10,000,000 characters, or 100,000 in a smoke run; a fraction of a character is cut
    // off.
    return qsizetype(mb * 1e6 / (smoke() ? 100 : 1));
}

std::string sizeName(double mb)
{
    // A hundredth of 1 MB is 10 KB, hence the factor of ten: 50 is named "50 MB" in full and "500
    // KB" in a smoke run, which matches what megabytes() returns.
    return smoke() ? u"%1 KB"_s.arg(mb * 10).toStdString() : u"%1 MB"_s.arg(mb).toStdString();
}

// Returns -1 when the file cannot be opened or has no such field, so a caller can tell that from a
// real size.
double statusMb(const char* field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // The colon makes the whole field name match, not just the start of a longer one.
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name)) {
            // The kernel pads the number with blanks and adds a unit, so the value is trimmed and
            // cut at the first space: "204800 kB" gives 204800 / 1024 = 200.
            return line.mid(name.size()).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return -1;
}

void resetPeak()
{
    // The write may sit in QFile's buffer until the file closes at the end of this function, so
    // the peak is reset by the time the caller goes on. If the file cannot be opened, the old peak
    // stays.
    QFile clear(u"/proc/self/clear_refs"_s);
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5"); // resets VmHWM to the present resident size
    }
}

void limitMemory()
{
    // 6 shifted left by 30 bits is 6,442,450,944 bytes. It limits address space, not resident
    // memory, so mappings that are never touched count too.
    const rlim_t bytes = rlim_t(childMemoryGb) << 30;
    // Soft and hard limit are the same, so an ordinary process cannot raise it again later.
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
    // Runs when an exception is left uncaught. The handler is given no exception object, so it
    // throws the current one again to learn its type.
    std::set_terminate([] {
        try {
            if (std::current_exception()) {
                std::rethrow_exception(std::current_exception());
            }
        } catch (const std::bad_alloc&) {
            // Ends at once without destructors or flushing stdio, which might need memory
            // themselves. Figures printed earlier reach the parent only if they were flushed.
            std::_Exit(outOfMemoryExit);
        } catch (...) {
        }
        // Any other cause ends by a signal, which runChild reports as "crashed" and not as out of
        // memory.
        std::abort();
    });
}

// State shared by the benchmark and the server's handler. The response is set before the server
// exists and only read afterwards; the time stamp changes while the server runs, so it is atomic.
struct Service::Shared {
    QByteArray response;
    std::atomic<std::chrono::steady_clock::rep> lastByte{0};
};

Service::Service(const QByteArray& body) : m_shared(std::make_shared<Shared>())
{
    m_shared->response = httpResponse(200, body);
    // The handler holds its own reference to the shared state, so that state lives as long as the
    // handler does, whichever of the two members goes first.
    m_server = std::make_unique<RawServer>([shared = m_shared](RawConnection& connection) {
        connection.write(shared->response);
        // Taken after the write has returned, so the time spent sending is not counted as the
        // client's.
        shared->lastByte = std::chrono::steady_clock::now().time_since_epoch().count();
    });
}

// Defined here because the header only declares RawServer, and unique_ptr needs the complete type
// to delete it.
Service::~Service() = default;

QByteArray Service::url() const
{
    return m_server->url(u"/service"_s).toLatin1();
}

std::chrono::steady_clock::time_point Service::lastByteSent() const
{
    // Turns the stored tick count back into a time point. Before the first response the count is
    // 0, which is the clock's epoch and not a usable start time.
    return std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(m_shared->lastByte));
}

namespace {

size_t collect(char* data, size_t size, size_t count, void* into)
{
    static_cast<QByteArray*>(into)->append(data, qsizetype(size * count));
    // libcurl takes any other count as a failed write and aborts the transfer.
    return size * count;
}

// The body reserved once from its Content-Length, as the program does: a fair client does not
// grow it by doubling copies.
size_t reserveFromLength(char* data, size_t size, size_t count, void* into)
{
    const QByteArrayView line(data, qsizetype(size * count));
    constexpr QByteArrayView name("Content-Length:");
    // Header names may come in any case. The size check comes first because first() must not reach
    // past the end of a short line.
    if (line.size() > name.size() &&
        line.first(name.size()).compare(name, Qt::CaseInsensitive) == 0) {
        const qint64 length = line.sliced(name.size()).trimmed().toLongLong();
        // A length that is missing, unreadable (parsed as 0), negative or above 256 MiB reserves
        // nothing; the array then grows as collect appends.
        if (length > 0 && length <= qint64(256) * 1024 * 1024) {
            static_cast<QByteArray*>(into)->reserve(qsizetype(length));
        }
    }
    return size * count;
}

// Xvfb, started on first use and ended with the run.
class XServer {
public:
    static QString display()
    {
        // Built once, by the first call. If that start fails, the display stays empty and later
        // calls do not try again.
        static XServer server;
        return server.m_display;
    }

private:
    XServer()
    {
        const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_s);
        if (xvfb.isEmpty()) {
            return;
        }
        // With -displayfd 1 the server picks a free display itself and writes its number to
        // standard output once it is ready, so there is no number to guess and no start to poll
        // for.
        m_process.start(xvfb, {u"-screen"_s, u"0"_s, u"1280x1024x24"_s, u"-nolisten"_s, u"tcp"_s,
                               u"-displayfd"_s, u"1"_s});
        // Waits up to ten seconds for that number; "99" becomes ":99". On a timeout the display
        // stays empty, which callers read as no X server.
        if (m_process.waitForReadyRead(10000)) {
            m_display = u':' + QString::fromLatin1(m_process.readLine().trimmed());
        }
    }
    ~XServer()
    {
        // Both calls do nothing when Xvfb was not found and the process never started.
        m_process.terminate();
        m_process.waitForFinished();
    }

    QProcess m_process;
    QString m_display;
};

} // namespace

QString xServerDisplay()
{
    return XServer::display();
}

namespace {

// A POST of body, or with none a GET.
QByteArray transferWithCurl(const QByteArray& url, const QByteArray* body)
{
    const CurlLibrary& curl = curlLibrary();
    QByteArray response;
    CURL* easy = curl.easy_init();
    curl_slist* headers = nullptr;
    curl.easy_setopt(easy, CURLOPT_URL, url.constData());
    // The pointer, not the size, chooses the method: an empty body is still a POST.
    if (body != nullptr) {
        headers = curl.slist_append(headers, "Content-Type: text/xml; charset=utf-8");
        headers = curl.slist_append(headers, "SOAPAction: \"http://example.test/GetData\"");
        curl.easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        // libcurl keeps this pointer and does not copy the bytes, so body has to stay unchanged
        // until the transfer ends.
        curl.easy_setopt(easy, CURLOPT_POSTFIELDS, body->constData());
        // Without a size libcurl would measure the body with strlen and stop at a zero byte.
        curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE, long(body->size()));
    }
    curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl.easy_setopt(easy, CURLOPT_WRITEDATA, &response);
    curl.easy_setopt(easy, CURLOPT_HEADERFUNCTION, reserveFromLength);
    // The same array as the body's: the headers arrive first, so it is already reserved when
    // collect appends the first bytes.
    curl.easy_setopt(easy, CURLOPT_HEADERDATA, &response);
    // The receive buffer the program reads with: the default's 16 KiB reads would flatter it.
    curl.easy_setopt(easy, CURLOPT_BUFFERSIZE, ExchangeInternals::receiveBufferBytes);
    CURLM* multi = curl.multi_init();
    curl.multi_add_handle(multi, easy);
    // Starts at 1 so that the loop is entered; multi_perform then stores the number of transfers
    // still running.
    int running = 1;
    while (running > 0 && curl.multi_perform(multi, &running) == CURLM_OK) {
        if (running > 0) {
            // Sleeps until the socket has something to do, for 10 ms at most, so the loop does not
            // spin.
            curl.multi_poll(multi, nullptr, 0, 10, nullptr);
        }
    }
    // The easy handle leaves the multi handle before either is cleaned up. The header list is
    // freed only now because libcurl used it during the transfer; for a GET it is null, which
    // slist_free_all accepts.
    curl.multi_remove_handle(multi, easy);
    curl.multi_cleanup(multi);
    curl.slist_free_all(headers);
    curl.easy_cleanup(easy);
    return response;
}

} // namespace

QByteArray fetchWithCurl(const QByteArray& url, const QByteArray& body)
{
    return transferWithCurl(url, &body);
}

QByteArray getWithCurl(const QByteArray& url)
{
    return transferWithCurl(url, nullptr);
}

ServiceProcess::ServiceProcess(const QStringList& args) : m_process(std::make_unique<QProcess>())
{
    // The child's errors go to our standard error, which leaves its standard output to the address
    // line read below.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QCoreApplication::applicationFilePath(), args);
    // The service may first have to build a large body, so it gets up to a minute to print its
    // line.
    if (m_process->waitForReadyRead(60000)) {
        // The line is the address, a space and the body size; the first word is the address.
        m_url = m_process->readLine().simplified().split(' ').value(0);
    }
}

ServiceProcess::~ServiceProcess()
{
    // The child's read in serveUntilInputCloses then returns 0 and it ends by itself; the wait
    // lets it finish before the QProcess is destroyed.
    m_process->closeWriteChannel();
    m_process->waitForFinished();
}

int serveUntilInputCloses(const QByteArray& url, qsizetype bodyBytes)
{
    std::printf("%s %lld\n", url.constData(), static_cast<long long>(bodyBytes));
    // Standard output is a pipe here and so fully buffered: without the flush the parent would
    // wait for the line until its timeout.
    std::fflush(stdout);
    char byte = 0;
    // The bytes themselves are ignored. The end of input also comes when the parent dies, so no
    // service process is left behind.
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}

namespace {

// The pairs of one window child, ours and the baseline's, each `repetitions` values.
struct WindowFigures {
    QList<double> ours;
    QList<double> baseline;
    // Empty when the child succeeded; otherwise both rows are skipped with this text.
    QString failure;
    qsizetype oursTaken = 0; // repetitions that took a value so far, on each side
    qsizetype baselineTaken = 0;
};

// Checks what is cheap first: the X server, then missing(), and only then starts the child. The
// first reason found is the one reported.
WindowFigures measureInWindow(const QStringList& childArgs, const std::function<QString()>& missing)
{
    WindowFigures figures;
    const QString display = xServerDisplay();
    if (display.isEmpty()) {
        figures.failure = u"no Xvfb"_s;
        return figures;
    }
    if (missing) {
        figures.failure = missing();
        if (!figures.failure.isEmpty()) {
            return figures;
        }
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, display);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{u"--child"_s} + childArgs);
    // Ten minutes cover all repetitions together. On a timeout the child is killed when the
    // QProcess goes out of scope.
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        figures.failure = u"failed"_s;
        return figures;
    }
    const QList<QByteArray> values = child.readAllStandardOutput().simplified().split(' ');
    // Even places are ours and odd ones the baseline's: "12 30 13 29" gives ours 12 and 13, the
    // baseline 30 and 29.
    for (qsizetype i = 0; i < values.size(); ++i) {
        (i % 2 == 0 ? figures.ours : figures.baseline).append(values[i].toDouble());
    }
    return figures;
}

} // namespace

void registerWindowPair(const std::string& figure, const QStringList& childArgs, int repetitions,
                        const std::function<QString()>& missing)
{
    // Shared by the two benchmarks registered below. Whichever runs first starts the child and
    // fills it in; the other finds the figures there.
    const auto figures = std::make_shared<std::optional<WindowFigures>>();
    for (const bool ours : {true, false}) {
        registerTimed(
            figure + (ours ? "/ours" : "/baseline"),
            [figures, childArgs, missing, ours](benchmark::State& state) {
                if (!figures->has_value()) {
                    *figures = measureInWindow(childArgs, missing);
                }
                WindowFigures& measured = **figures;
                const QList<double>& values = ours ? measured.ours : measured.baseline;
                // registerTimed makes one call per repetition, so each call takes the next value
                // of its side.
                const qsizetype at = ours ? measured.oursTaken++ : measured.baselineTaken++;
                for (auto _ : state) {
                    // Running out of values or finding a negative one counts as no figure for this
                    // repetition.
                    if (!measured.failure.isEmpty() || at >= values.size() || values[at] < 0) {
                        state.SkipWithError(measured.failure.isEmpty()
                                                ? "no figure"
                                                : measured.failure.toStdString().c_str());
                        break;
                    }
                    // The child prints milliseconds and the library takes seconds: 12.5 becomes
                    // 0.0125.
                    state.SetIterationTime(values[at] / 1000.0);
                }
            },
            repetitions);
    }
}

void showFilledIn(frmMain& window, const QByteArray& url)
{
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    // The widgets are found by object name and type, and the result is used unchecked: renaming
    // one in the window means changing it here too.
    window.findChild<LineView*>(u"txtUrl"_s)->setText(QString::fromLatin1(url));
    window.findChild<LineView*>(u"txtSoapAction"_s)->setText(u"\"http://example.test/GetData\""_s);
    window.findChild<LineView*>(u"txtCampos"_s)->setText(SampleTexts::fieldNames().join(u','));
    window.findChild<TextArea*>(u"txtXmlSoap"_s)->setText(SampleTexts::soapRequest());
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void press(frmMain& window)
{
    // The exchange runs on the event loop; the press has ended when the window says so.
    QEventLoop ended;
    // Covers a press that finishes inside click(): quitting a loop that has not started has no
    // effect, so exec() would then wait for a signal already sent.
    bool done = false;
    // With the loop as context the connection ends together with it, so a later press cannot reach
    // these locals.
    QObject::connect(&window, &frmMain::pressFinished, &ended, [&ended, &done] {
        done = true;
        ended.quit();
    });
    window.findChild<QPushButton*>(u"cmdRequest"_s)->click();
    if (!done) {
        ended.exec();
    }
    // Paints at once, where update() would only queue it, so the time a caller takes around
    // press() includes the painting.
    window.findChild<TextArea*>(u"txtWsResponse"_s)->repaint();
    window.findChild<TextArea*>(u"txtResult"_s)->repaint();
    QCoreApplication::processEvents();
}

bool pressGaveResult(frmMain& window)
{
    return window.findChild<TextArea*>(u"txtResult"_s)->text().startsWith(u"value 1,value 2");
}

ChildRun runChild(const QStringList& args, int capMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), QStringList{u"--child"_s} + args);
    process.waitForStarted();
    ChildRun run;
    if (!process.waitForFinished(capMs)) {
        run.capped = true;
        process.kill();
        // Waits for the killed child to be gone, so its remaining output can be read.
        process.waitForFinished();
        // What the child printed before its cap still counts (a first paint before the repaints).
        for (const QByteArray& value : process.readAllStandardOutput().simplified().split(' ')) {
            // Splitting empty output gives one empty piece, which would otherwise be read as the
            // figure 0.
            if (!value.isEmpty()) {
                run.values.append(value.toDouble());
            }
        }
        return run;
    }
    // Looked at first because the exit code means nothing after a crash.
    if (process.exitStatus() != QProcess::NormalExit) {
        run.failure = u"crashed"_s;
    } else if (process.exitCode() == outOfMemoryExit) {
        run.failure = u"out of memory (over %1 GB)"_s.arg(childMemoryGb);
    } else if (process.exitCode() != 0) {
        run.failure = u"failed"_s;
    }
    for (const QByteArray& value : process.readAllStandardOutput().simplified().split(' ')) {
        if (!value.isEmpty()) {
            run.values.append(value.toDouble());
        }
    }
    // A child that ends normally but prints nothing has failed too, so a run with neither failure
    // nor values can only be a capped one.
    if (run.failure.isEmpty() && run.values.isEmpty()) {
        run.failure = u"failed"_s;
    }
    return run;
}

void childBenchmark(benchmark::State& state, const QStringList& args, int capMs,
                    const std::vector<std::string>& extra, bool memory)
{
    // A case that hit its cap is not tried again in the same run: its repetitions repeat it.
    static std::map<QString, ChildRun> cappedBefore;
    // The joined arguments identify the case, so repetitions of it find its capped run while other
    // sizes or shapes do not.
    const QString key = args.join(u' ');
    for (auto _ : state) {
        const auto before = cappedBefore.find(key);
        const ChildRun run = before != cappedBefore.end() ? before->second : runChild(args, capMs);
        if (run.capped) {
            cappedBefore[key] = run;
        }
        if (!run.failure.isEmpty()) {
            for (const std::string& name : extra) {
                state.counters[name] = -1; // the rows are shown, with nothing measured
            }
            state.SkipWithError(run.failure.toStdString().c_str());
            break;
        }
        // Capped before the first figure: the cap itself is shown as the time, with a label to
        // tell it from a measured one.
        if (run.values.isEmpty()) {
            state.SetLabel("capped");
            state.SetIterationTime(capMs / 1000.0);
        } else if (memory) {
            // Manual timing needs some time, so a memory case sets a nominal 1 ms; its figure is
            // the counter.
            state.SetIterationTime(0.001);
            state.counters["MB"] = run.values.value(0);
        } else {
            state.SetIterationTime(run.values.value(0) / 1000.0);
        }
        // Adds up the figures that were printed, to know how much of the cap was left for the one
        // cut short.
        double spent = run.values.value(0);
        for (size_t i = 0; i < extra.size(); ++i) {
            // Value 0 is the figure itself, so extra[0] belongs to value 1.
            const qsizetype at = qsizetype(i) + 1;
            if (at < run.values.size()) {
                state.counters[extra[i]] = run.values[at];
                spent += run.values[at];
            } else if (run.capped && !run.values.isEmpty() && at == run.values.size()) {
                // The first figure the cap cut short: it took more than the rest of the cap.
                state.counters[extra[i] + " capped"] = capMs - spent;
            } else {
                state.counters[extra[i]] = -1;
            }
        }
    }
}

benchmark::internal::Benchmark*
registerTimed(const std::string& name, std::function<void(benchmark::State&)> body, int repetitions)
{
    // Manual time with one iteration means the body runs once per repetition and must call
    // SetIterationTime or skip. The library owns the returned benchmark; callers may set more
    // options on it.
    return benchmark::RegisterBenchmark(
               name.c_str(), [body = std::move(body)](benchmark::State& state) { body(state); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
}

void registerPair(const std::string& figure, const std::string& goal,
                  const std::function<void()>& ours, const std::function<void()>& baseline)
{
    TableReporter::describe(figure, goal);
    for (const bool isOurs : {true, false}) {
        // Copied, because the benchmark runs long after the caller's references may be gone.
        const std::function<void()> body = isOurs ? ours : baseline;
        benchmark::RegisterBenchmark((figure + (isOurs ? "/ours" : "/baseline")).c_str(),
                                     [body](benchmark::State& state) {
                                         for (auto _ : state) {
                                             body();
                                         }
                                     })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(smoke() ? 0.01 : 0.5)
            ->Repetitions(smoke() ? 1 : 3)
            ->ReportAggregatesOnly(true);
    }
}

} // namespace Bench
