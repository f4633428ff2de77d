#pragma once

#include "http_request.h"

#include <QString>

#include <functional>

// One SOAP 1.1 exchange: posts the request, hands the raw response to whoever shows it (the main
// window's txtWsResponse) and returns the result text.
class XMLRequestDevi {
public:
    // Receives the raw response as soon as it has arrived, before any extraction.
    using ShowResponse = std::function<void(const QString&)>;

    // cancel, when given, lets the user end the wait (Escape, or closing the main window).
    explicit XMLRequestDevi(ShowResponse showResponse, HttpBounds bounds = {},
                            Cancellation* cancel = nullptr);

    // Returns the requested fields' texts joined by ",", the fallback cut, the empty text, or
    // the error text; never throws.
    QString PostWebservice(QString fields, QString address, QString action, QString request);

    // The text of the first element named tag (letter case ignored) in xml, or "N/A".
    static QString buscarXML(QString tag, QString xml);

    // The result taken from a response: the fields' texts joined by ",", or when that is
    // empty the fallback cut.
    static QString resultOf(const QString& fields, const QString& response);

    // The text after the first "Result>" up to the next "</", or the empty text.
    static QString fallbackCut(const QString& response);

    // Where parsing of a request begins: at its XML declaration, past the blanks before it.
    static QStringView documentText(const QString& request);

private:
    ShowResponse m_showResponse;
    HttpBounds m_bounds;
    Cancellation* m_cancel;
};
