#include "frm_main.h"
#include "pictures.h"

namespace {

using namespace Control;

WindowTable makeTable()
{
    // Name, place (left, top, width, height in twips), initial content, focus order.
    // clang-format off
    return WindowTable{
        .name = u"frmMain"_qs,
        .caption = u"Ws Cliente"_qs,
        .clientArea = {14070, 10815},
        .controls = {
            label(u"Label1"_qs, {240, 120, 9375, 375},
                  u"This App can test a Web services and get the response quickly "_qs, 19),
            label(u"lblUrl"_qs, {120, 1200, 855, 375}, u"URL Ws:"_qs, 5, u"txtUrl"_qs),
            lineBox(u"txtUrl"_qs, {1440, 1080, 11775, 375}, u"THE WEB SERVICE ADDRESS"_qs, 9),
            pictureButton(u"btnUrl"_qs, {13320, 960, 615, 615}, Pictures::questionMark, 13,
                          u"Help: where to find the URL"_qs, Pictures::questionMarkLarge,
                          Pictures::questionMarkLarge, Pictures::questionMarkLarge),
            label(u"lblSoap"_qs, {120, 1680, 1095, 375}, u"Soap Action"_qs, 6,
                  u"txtSoapAction"_qs),
            lineBox(u"txtSoapAction"_qs, {1440, 1680, 11775, 375}, {}, 10),
            pictureButton(u"btnSoap"_qs, {13320, 1560, 615, 615}, Pictures::questionMark, 14,
                          u"Help: where to find the SOAP action"_qs, Pictures::questionMarkLarge),
            label(u"lblFieldsSearch"_qs, {120, 2160, 975, 375}, u"Fields to search"_qs, 17,
                  u"txtCampos"_qs),
            lineBox(u"txtCampos"_qs, {1440, 2160, 11775, 375},
                    u"field1,field2,..etc..etc . REMOVE THIS VALUES FOR YOUR VALUES"_qs, 18),
            label(u"lblInputValues"_qs, {120, 2640, 855, 495}, u"Input Values"_qs, 11,
                  u"txtCriterios"_qs),
            lineBox(u"txtCriterios"_qs, {1440, 2640, 11775, 375},
                    u"value1,value2,etc,etc.. tc . REMOVE THIS VALUES FOR YOUR VALUES"_qs, 12),
            label(u"lblXmlRequest"_qs, {120, 3240, 1335, 375}, u"XML Request"_qs, 7,
                  u"txtXmlSoap"_qs),
            textArea(u"txtXmlSoap"_qs, {1440, 3120, 11775, 2535}, {}, 8),
            pictureButton(u"btnXml"_qs, {13320, 3120, 615, 615}, Pictures::questionMark, 15,
                          u"Help: where to find the XML request"_qs, Pictures::questionMarkLarge),
            checkBox(u"chkString"_qs, {120, 3840, 1335, 255}, u"String Inputs?"_qs, true, 16),
            label(u"lblWsResponse"_qs, {120, 5880, 1215, 375}, u"XML response"_qs, 2,
                  u"txtWsResponse"_qs),
            textArea(u"txtWsResponse"_qs, {1440, 5760, 11775, 2535}, u"waiting...\r\n"_qs, 1),
            label(u"lblResult"_qs, {240, 8760, 1095, 375}, u"Result:"_qs, 4, u"txtResult"_qs),
            textArea(u"txtResult"_qs, {1440, 8520, 11775, 855}, u"waiting..."_qs, 3),
            pushButton(u"cmdRequest"_qs, {1440, 9480, 2295, 735}, u"Get It!!"_qs, 0),
        },
    };
    // clang-format on
}

} // namespace

const WindowTable& frmMain::table()
{
    static const WindowTable table = makeTable();
    return table;
}
