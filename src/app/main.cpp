#include <main_window/frm_main.h>
#include <soap/allocator_tuning.h>

#include <QApplication>

int main(int argc, char* argv[])
{
    tuneAllocatorForLargeResponses();
    QApplication app(argc, argv);
    // Help windows left open keep the program running after the main window has closed; it
    // ends with the last window.
    QApplication::setQuitOnLastWindowClosed(true);

    const std::unique_ptr<frmMain> window = frmMain::start();
    return QApplication::exec();
}
