#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QProcess;
class RawServer;
class frmMain;

namespace Bench {

// A run with WS_BENCH_SMOKE set: the same benchmarks a hundred times smaller.
bool smoke();
// Sizes in the table are decimal megabytes of characters; a smoke run shrinks them a hundredfold.
qsizetype megabytes(double mb);
std::string sizeName(double mb);

// A line of /proc/self/status in MiB ("VmRSS", "VmHWM").
double statusMb(const char* field);
// Makes the peak (VmHWM) start again from what the process holds now.
void resetPeak();

// A SOAP service on 127.0.0.1 in a thread of this process; every request gets the same body.
class Service {
public:
    explicit Service(const QByteArray& body);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    QByteArray url() const;
    // When the last byte of the latest response went out.
    std::chrono::steady_clock::time_point lastByteSent() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<RawServer> m_server;
};

// A service in a process of its own, as a real one is: this program started again with args
// (--service ...), which prints its address first and ends when its standard input closes.
class ServiceProcess {
public:
    explicit ServiceProcess(const QStringList& args);
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // Empty when the service did not start.
    QByteArray url() const { return m_url; }

private:
    std::unique_ptr<QProcess> m_process;
    QByteArray m_url;
};
// What such a service process does once it has its service: prints url and the body's size in
// bytes, then waits for its standard input to close.
int serveUntilInputCloses(const QByteArray& url, qsizetype bodyBytes);

// libcurl alone posting body to url and reading the whole response, the way a bare client
// would, through the same loaded library as the program.
QByteArray fetchWithCurl(const QByteArray& url, const QByteArray& body);
// The same, a GET of url, as a document is fetched.
QByteArray getWithCurl(const QByteArray& url);

// The display of an X server for the run (Xvfb, started on first use, ended with the run); empty
// when there is none.
QString xServerDisplay();

// Two rows of figure, "/ours" and "/baseline", measured by turns in one child under the X server
// (this program with --child and childArgs, on the xcb platform), which prints a pair of times in
// milliseconds per repetition, ours first; `repetitions` pairs. Both rows are skipped with the
// reason when there is no X server, or when missing() names something else that is missing.
void registerWindowPair(const std::string& figure, const QStringList& childArgs, int repetitions,
                        const std::function<QString()>& missing = {});

// The main window shown and ready for a press against url: the fields filled in as a user would.
void showFilledIn(frmMain& window, const QByteArray& url);
// Milliseconds from start until now.
double msSince(std::chrono::steady_clock::time_point start);

// Presses "Get It!!" and returns once the XML response and Result boxes have been painted.
void press(frmMain& window);
bool pressGaveResult(frmMain& window);

// ---- children: measurements in a process of their own (this program with --child) ----------

// A child that measures a text stops at this much address space, and ends with
// outOfMemoryExit when it runs out of it: the machine's memory stays for the others.
constexpr int childMemoryGb = 6;
constexpr int outOfMemoryExit = 3;
// Holds this process to childMemoryGb, ending it with outOfMemoryExit when an allocation fails.
void limitMemory();

struct ChildRun {
    bool capped = false;
    QString failure; // why the child gave no figure
    QList<double> values;
};
ChildRun runChild(const QStringList& args, int capMs);

// One benchmark iteration per repetition, each a child run: the first value is the figure (its
// time, or with memory set the counter "MB"); values after it go to the counters named in `extra`
// (a name of the form
// "<figure>|<ours or baseline>|<unit>" is a row of the table of its own). A case that hit its
// cap once is not tried again in the same run.
void childBenchmark(benchmark::State& state, const QStringList& args, int capMs,
                    const std::vector<std::string>& extra = {}, bool memory = false);

// Registers a benchmark whose iterations set their own time, in milliseconds.
benchmark::internal::Benchmark* registerTimed(const std::string& name,
                                              std::function<void(benchmark::State&)> body,
                                              int repetitions);

// Registers a row of the table, figure with its goal: ours and its baseline, each timed over as
// many calls as fill half a second, three times.
void registerPair(const std::string& figure, const std::string& goal,
                  const std::function<void()>& ours, const std::function<void()>& baseline);

} // namespace Bench
