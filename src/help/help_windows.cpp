/*
 * Describes three help windows as tables of data and turns such a table into a window on request.
 * Each table function hands out a reference to a static table, filled on the first call and then
 * kept for the rest of the run. The function at the end passes a factory to showWindow, which
 * builds a plain QWidget from the table when the caller's slot holds no window.
 */
#include "help_windows.h"

#include <resources/pictures.h>
#include <windowing/show_window.h>
#include <windowing/window_builder.h>

#include <QKeySequence>
#include <QShortcut>

using namespace Qt::StringLiterals;

namespace HelpWindows {

using namespace Control;

const WindowTable& frmUrl()
{
    // clang-format off
    static const WindowTable table{
        .name = u"frmUrl"_s,
        .caption = u"Ayuda: URL"_s,
        .clientArea = {7755, 1695},
        .controls = {
            label(u"Label1"_s, {0, 120, 7455, 255},
                  u"In Your IE Address bar, copy the Address of the Web Service "_s, 0),
            pictureFrame(u"Image1"_s, {0, 360, 7560, 1170}, Pictures::helpUrl,
                         u"A browser's address bar holding the address of a service's "
                         "description page"_s),
        },
        .icon = {Pictures::programIconName, Pictures::programIcon},
    };
    // clang-format on
    return table;
}

// Each place is left, top, width, height in twips: the label ends at 120 + 375 = 495, above the
// picture, which runs from 600 to 2730 within the height of 2865.
const WindowTable& frmSoapAction()
{
    // clang-format off
    static const WindowTable table{
        .name = u"frmSoapAction"_s,
        .caption = u"AYUDA: SoapAction"_s,
        .clientArea = {10980, 2865},
        .controls = {
            label(u"Label1"_s, {120, 120, 10695, 375},
                  u"IN the Method of Ws Copy And Paste de Value of SOAPAction and Paste in the "
                  "main window"_s, 0),
            pictureFrame(u"Image1"_s, {0, 600, 10980, 2130}, Pictures::helpSoapAction,
                         u"The SOAP 1.1 sample request of a method, its SOAPAction header line "
                         "framed in red"_s),
        },
        .icon = {Pictures::programIconName, Pictures::programIcon},
    };
    // clang-format on
    return table;
}

const WindowTable& frmXMLPeticion()
{
    // clang-format off
    static const WindowTable table{
        .name = u"frmXMLPeticion"_s,
        .caption = u"AYUDA: XMLPeticion"_s,
        .clientArea = {11085, 5250},
        .controls = {
            label(u"Label1"_s, {120, 120, 10695, 375},
                  u"in the Method of Ws Copy And Paste de Value of XML Estructure below of "
                  "SOAPAction  and Paste in the main window"_s, 0),
            pictureFrame(u"Image1"_s, {0, 720, 11085, 4590}, Pictures::helpXmlRequest,
                         u"The SOAP 1.1 sample request of a method, its XML body framed in "
                         "red"_s),
        },
        .icon = {Pictures::programIconName, Pictures::programIcon},
    };
    // clang-format on
    return table;
}

} // namespace HelpWindows

// Keep one slot per table: a window already in the slot is shown as it is, whatever table is
// passed.
void showHelpWindow(QPointer<QWidget>& slot, const WindowTable& table)
{
    showWindow(slot, [&table] {
        // Without a parent this is a top-level window, so it can outlive the main window and keep
        // the program running.
        auto* window = new QWidget;
        buildWindow(*window, table);
        // A small viewer: Escape and Ctrl+W close the one that has the focus.
        for (const QKeySequence& keys :
             {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
            // The window as parent deletes the shortcut with it and, by the default context,
            // limits the keys to that window while it is active.
            auto* shortcut = new QShortcut(keys, window);
            QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
        }
        return window;
    });
}
