/*
 * Describes the main window as data: one table holds the caption, client area, icon and a row per
 * control with its place, starting content and focus number. The table is built by a file-local
 * function and handed out through frmMain::table(), which keeps a single copy. Nothing here
 * creates a widget or handles a press; the rows only state what the window starts with.
 */
#include "frm_main.h"

#include <resources/pictures.h>

using namespace Qt::StringLiterals;

namespace {

using namespace Control;

// Focus numbers run from 0 to 21 without gaps or repeats and don't follow the row order:
// cmdRequest, near the end, has 0. A new control needs an unused number. Places must agree with
// each other by hand: the wide boxes end at 1440 + 11775 = 13215, leaving 105 twips before the
// help buttons at 13320, which end at 13935, inside the width of 14070.
WindowTable makeTable()
{
    // Name, place (left, top, width, height in twips), initial content, focus order.
    // clang-format off
    return WindowTable{
        .name = u"frmMain"_s,
        .caption = u"Ws Cliente"_s,
        .clientArea = {14070, 10815},
        .controls = {
            label(u"Label1"_s, {240, 120, 9375, 375},
                  u"This App can test a Web services and get the response quickly "_s, 19),
            label(u"lblUrl"_s, {120, 1200, 855, 375}, u"URL Ws:"_s, 5, u"txtUrl"_s),
            lineView(u"txtUrl"_s, {1440, 1080, 11775, 375}, u"THE WEB SERVICE ADDRESS"_s, 9),
            pictureButton(u"btnUrl"_s, {13320, 960, 615, 615}, Pictures::questionMark, 13,
                          u"Help: where to find the URL"_s, Pictures::questionMarkLarge,
                          Pictures::questionMarkLarge, Pictures::questionMarkLarge),
            label(u"lblSoap"_s, {120, 1680, 1095, 375}, u"Soap Action"_s, 6,
                  u"txtSoapAction"_s),
            lineView(u"txtSoapAction"_s, {1440, 1680, 11775, 375}, {}, 10),
            pictureButton(u"btnSoap"_s, {13320, 1560, 615, 615}, Pictures::questionMark, 14,
                          u"Help: where to find the SOAP action"_s, Pictures::questionMarkLarge),
            label(u"lblFieldsSearch"_s, {120, 2160, 975, 375}, u"Fields to search"_s, 17,
                  u"txtCampos"_s),
            lineView(u"txtCampos"_s, {1440, 2160, 11775, 375},
                    u"field1,field2,..etc..etc . REMOVE THIS VALUES FOR YOUR VALUES"_s, 18),
            label(u"lblInputValues"_s, {120, 2640, 855, 495}, u"Input Values"_s, 11,
                  u"txtCriterios"_s),
            lineView(u"txtCriterios"_s, {1440, 2640, 11775, 375},
                    u"value1,value2,etc,etc.. tc . REMOVE THIS VALUES FOR YOUR VALUES"_s, 12),
            label(u"lblXmlRequest"_s, {120, 3240, 1335, 375}, u"XML Request"_s, 7,
                  u"txtXmlSoap"_s),
            textArea(u"txtXmlSoap"_s, {1440, 3120, 11775, 2535}, {}, 8),
            pictureButton(u"btnXml"_s, {13320, 3120, 615, 615}, Pictures::questionMark, 15,
                          u"Help: where to find the XML request"_s, Pictures::questionMarkLarge),
            checkBox(u"chkString"_s, {120, 3840, 1335, 255}, u"String Inputs?"_s, true, 16),
            label(u"lblWsResponse"_s, {120, 5880, 1215, 375}, u"XML response"_s, 2,
                  u"txtWsResponse"_s),
            textArea(u"txtWsResponse"_s, {1440, 5760, 11775, 2535}, u"waiting...\r\n"_s, 1),
            label(u"lblResult"_s, {240, 8760, 1095, 375}, u"Result:"_s, 4, u"txtResult"_s),
            textArea(u"txtResult"_s, {1440, 8520, 11775, 855}, u"waiting..."_s, 3),
            pushButton(u"cmdRequest"_s, {1440, 9480, 2295, 735}, u"Get It!!"_s, 0),
            // Reads the service's WSDL into the boxes above; last in the focus order.
            pushButton(u"cmdReadWsdl"_s, {3960, 9480, 2295, 735}, u"Read WSDL..."_s, 20),
            // How the latest press went; filled in by StatusLabel.
            label(u"lblStatus"_s, {6480, 9480, 6735, 735}, {}, 21),
        },
        .icon = {Pictures::programIconName, Pictures::programIcon},
    };
    // clang-format on
}

} // namespace

// Callers get a reference to the shared table, not a copy, so it stays valid until static objects
// are destroyed at program exit.
const WindowTable& frmMain::table()
{
    // Built on the first call and reused after that; C++ makes this initialization run once even
    // when threads arrive together.
    static const WindowTable table = makeTable();
    return table;
}
