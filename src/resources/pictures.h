#pragma once

#include <QString>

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

} // namespace Pictures
