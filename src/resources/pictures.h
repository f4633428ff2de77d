#pragma once

#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

// The program's pictures, built into it from resources/.
namespace Pictures {

// The round blue question-mark sign of the help buttons, 37 x 35.
inline const QString questionMark = u":/pictures/question_mark.png"_s;
// The same sign drawn larger, 231 x 219.
inline const QString questionMarkLarge = u":/pictures/question_mark_large.png"_s;

// Screen captures of a browser: where the address, the SOAP action and the request are found.
inline const QString helpUrl = u":/pictures/help_url.jpg"_s;
inline const QString helpSoapAction = u":/pictures/help_soap_action.jpg"_s;
inline const QString helpXmlRequest = u":/pictures/help_xml_request.jpg"_s;

// The program's icon, an envelope sent by an arrow: its name in the desktop's icon theme, where
// the package installs it, and the same picture built in at each installed size, for a system
// whose theme does not have it, each named by its size.
inline const QString programIconName = u"net.wscliente.WsCliente"_s;
inline const QStringList programIcon{
    u":/pictures/program_icon/16.png"_s,  u":/pictures/program_icon/22.png"_s,
    u":/pictures/program_icon/24.png"_s,  u":/pictures/program_icon/32.png"_s,
    u":/pictures/program_icon/48.png"_s,  u":/pictures/program_icon/64.png"_s,
    u":/pictures/program_icon/128.png"_s, u":/pictures/program_icon/256.png"_s,
};

} // namespace Pictures
