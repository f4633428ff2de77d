#include "help_windows.h"

#include "pictures.h"
#include "windowing/show_window.h"
#include "windowing/window_builder.h"

namespace HelpWindows {

using namespace Control;

const WindowTable& frmUrl()
{
    // clang-format off
    static const WindowTable table{
        .name = u"frmUrl"_qs,
        .caption = u"Ayuda: URL"_qs,
        .clientArea = {7755, 1695},
        .controls = {
            label(u"Label1"_qs, {0, 120, 7455, 255},
                  u"In Your IE Address bar, copy the Address of the Web Service "_qs, 0),
            pictureFrame(u"Image1"_qs, {0, 360, 7560, 1170}, Pictures::helpUrl,
                         u"A browser's address bar holding the address of a service's "
                         "description page"_qs),
        },
    };
    // clang-format on
    return table;
}

const WindowTable& frmSoapAction()
{
    // clang-format off
    static const WindowTable table{
        .name = u"frmSoapAction"_qs,
        .caption = u"AYUDA: SoapAction"_qs,
        .clientArea = {10980, 2865},
        .controls = {
            label(u"Label1"_qs, {120, 120, 10695, 375},
                  u"IN the Method of Ws Copy And Paste de Value of SOAPAction and Paste in the "
                  "main window"_qs, 0),
            pictureFrame(u"Image1"_qs, {0, 600, 10980, 2130}, Pictures::helpSoapAction,
                         u"The SOAP 1.1 sample request of a method, its SOAPAction header line "
                         "framed in red"_qs),
        },
    };
    // clang-format on
    return table;
}

const WindowTable& frmXMLPeticion()
{
    // clang-format off
    static const WindowTable table{
        .name = u"frmXMLPeticion"_qs,
        .caption = u"AYUDA: XMLPeticion"_qs,
        .clientArea = {11085, 5250},
        .controls = {
            label(u"Label1"_qs, {120, 120, 10695, 375},
                  u"in the Method of Ws Copy And Paste de Value of XML Estructure below of "
                  "SOAPAction  and Paste in the main window"_qs, 0),
            pictureFrame(u"Image1"_qs, {0, 720, 11085, 4590}, Pictures::helpXmlRequest,
                         u"The SOAP 1.1 sample request of a method, its XML body framed in "
                         "red"_qs),
        },
    };
    // clang-format on
    return table;
}

} // namespace HelpWindows

void showHelpWindow(QPointer<QWidget>& slot, const WindowTable& table)
{
    showWindow(slot, [&table] {
        auto* window = new QWidget;
        buildWindow(*window, table);
        return window;
    });
}
