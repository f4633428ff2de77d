#include "allocator_policy.h"

#include <main_window/frm_main.h>
#include <soap/tls_providers.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QList>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The options QGuiApplication, QApplication and the X11 platform take for themselves. They are
// known here only so that they are not refused before Qt has seen them; Qt removes them from the
// arguments when the application object is made.
struct QtOption {
    QString name;
    QString valueName; // empty for a flag
};
const QtOption qtOptions[] = {
    {u"platform"_s, u"name"_s},
    {u"platformpluginpath"_s, u"path"_s},
    {u"platformtheme"_s, u"theme"_s},
    {u"plugin"_s, u"plugin"_s},
    {u"qwindowgeometry"_s, u"geometry"_s},
    {u"qwindowicon"_s, u"icon"_s},
    {u"qwindowtitle"_s, u"title"_s},
    {u"reverse"_s, {}},
    {u"session"_s, u"session"_s},
    {u"display"_s, u"display"_s},
    {u"name"_s, u"name"_s},
    {u"nograb"_s, {}},
    {u"dograb"_s, {}},
    {u"visual"_s, u"id"_s},
    {u"geometry"_s, u"geometry"_s},
    {u"icon"_s, u"icon"_s},
    {u"title"_s, u"title"_s},
    {u"testability"_s, {}},
    {u"style"_s, u"style"_s},
    {u"stylesheet"_s, u"file"_s},
    {u"widgetcount"_s, {}},
    {u"qmljsdebugger"_s, u"options"_s},
};

const QString usage = u"Usage: wscliente [options]\n"
                      "Opens the Ws Cliente window, for trying out SOAP 1.1 web services by hand.\n"
                      "\n"
                      "Options:\n"
                      "  -h, --help     Show this help and end.\n"
                      "  -v, --version  Show the name and version and end.\n"
                      "\n"
                      "Qt's standard options, such as -platform, -style or -reverse, work as in\n"
                      "every Qt program. See wscliente(1).\n"_s;

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// Reads the command line before the application object is made, so that the help, the version
// and a mistaken option are answered without a display. Gives the exit status when the program
// ends here, nothing when it opens its window.
std::optional<int> answerCommandLine(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    QCommandLineParser parser;
    // Qt's own options are single-dash words: -platform, not -p -l -a...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{u"h"_s, u"help"_s});
    const QCommandLineOption version(QStringList{u"v"_s, u"version"_s});
    parser.addOptions({help, version});
    for (const QtOption& option : qtOptions)
        parser.addOption(QCommandLineOption(option.name, QString(), option.valueName));

    QString error;
    if (!parser.parse(arguments))
        error = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        error = u"Unexpected argument '%1'."_s.arg(parser.positionalArguments().constFirst());
    if (!error.isEmpty()) {
        print(stderr, u"wscliente: %1\n%2"_s.arg(error, usage));
        return 2;
    }
    if (parser.isSet(help)) {
        print(stdout, usage);
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, u"%1 %2\n"_s.arg(QCoreApplication::applicationName(),
                                       QCoreApplication::applicationVersion()));
        return 0;
    }
    return std::nullopt;
}

// While the application object opens the platform, Qt's messages are held back. When no platform
// can be opened, Qt prints a few warnings and ends the process with a fatal message that
// suggests reinstalling; the user is told the likely cause and the remedy in one line instead,
// with status 1. Otherwise the held messages are passed on as they came.
class PlatformOpening {
public:
    PlatformOpening() { s_previous = qInstallMessageHandler(&hold); }
    ~PlatformOpening()
    {
        qInstallMessageHandler(s_previous);
        const std::lock_guard lock(s_mutex);
        for (const Held& message : std::as_const(s_held)) {
            const QMessageLogContext context(message.file.constData(), message.line,
                                             message.function.constData(),
                                             message.category.constData());
            s_previous(message.type, context, message.text);
        }
        s_held.clear();
    }
    PlatformOpening(const PlatformOpening&) = delete;
    PlatformOpening& operator=(const PlatformOpening&) = delete;

private:
    struct Held {
        QtMsgType type;
        QByteArray file;
        int line;
        QByteArray function;
        QByteArray category;
        QString text;
    };

    static void hold(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type == QtFatalMsg) {
            std::fputs("wscliente: cannot open a display: set DISPLAY or WAYLAND_DISPLAY, or run "
                       "it under xvfb-run\n",
                       stderr);
            std::fflush(stderr);
            // Nothing of the half-made application object may run its destructors now.
            std::_Exit(1);
        }
        const std::lock_guard lock(s_mutex);
        s_held.append({type, QByteArray(context.file), context.line, QByteArray(context.function),
                       QByteArray(context.category), text});
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline std::mutex s_mutex;
    static inline QList<Held> s_held;
};

} // namespace

int main(int argc, char* argv[])
{
    // The application's name is the class of its windows (WM_CLASS), which the menu entry's
    // StartupWMClass names; the desktop file name matches windows and entry elsewhere (Wayland).
    QCoreApplication::setApplicationName(u"wscliente"_s);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(WS_VERSION));
    QGuiApplication::setDesktopFileName(u"net.wscliente.WsCliente"_s);
    if (const std::optional<int> status = answerCommandLine(argc, argv))
        return *status;

    applyAllocatorPolicy();
    // Older PKCS#12 client certificates open only with OpenSSL's legacy provider; without it
    // installed, newer ones still do.
    const TlsProviders tlsProviders;
    std::optional<PlatformOpening> opening(std::in_place);
    QApplication app(argc, argv);
    opening.reset();
    // Help windows left open keep the program running after the main window has closed; it
    // ends with the last window.
    QApplication::setQuitOnLastWindowClosed(true);

    const std::unique_ptr<frmMain> window = frmMain::start();
    return QApplication::exec();
}
