#include <main_window/frm_main.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>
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

    QApplication app(argc, argv);
    // Help windows left open keep the program running after the main window has closed; it
    // ends with the last window.
    QApplication::setQuitOnLastWindowClosed(true);

    const std::unique_ptr<frmMain> window = frmMain::start();
    return QApplication::exec();
}
