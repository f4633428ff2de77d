#pragma once

#include <QString>

// The program's pictures, built into it from resources/.
namespace Pictures {

// The round blue question-mark sign of the help buttons, 37 x 35.
inline const QString questionMark = QStringLiteral(":/pictures/question_mark.png");
// The same sign drawn larger, 231 x 219.
inline const QString questionMarkLarge = QStringLiteral(":/pictures/question_mark_large.png");

// Screen captures of a browser: where the address, the SOAP action and the request are found.
inline const QString helpUrl = QStringLiteral(":/pictures/help_url.jpg");
inline const QString helpSoapAction = QStringLiteral(":/pictures/help_soap_action.jpg");
inline const QString helpXmlRequest = QStringLiteral(":/pictures/help_xml_request.jpg");

} // namespace Pictures
