/*
 * Stands in for the main window where a test needs no widgets: the test sets the public strings,
 * the getters hand them to the code under test, and the setters store what it writes. Setters also
 * log each write by name.
 */
#pragma once

#include <main_window/request/main_window_fields.h>

#include <QStringList>

using namespace Qt::StringLiterals;

// The main window's fields as plain strings, with a record of what the request path did.
class PlainFields : public MainWindowFields {
public:
    QString url;
    QString soapAction;
    QString campos;
    QString criterios;
    QString xmlSoap;
    bool stringInputs = true;
    // These starting texts count as no write: the counters stay 0 and the log empty until a setter
    // runs.
    QString wsResponse = u"waiting...\r\n"_s;
    QString result = u"waiting..."_s;

    int wsResponseWrites = 0;
    int resultWrites = 0;
    QStringList messages;
    QStringList writes; // the names of the fields written, in order

    QString txtUrl() const override { return url; }
    QString txtSoapAction() const override { return soapAction; }
    QString txtCampos() const override { return campos; }
    QString txtCriterios() const override { return criterios; }
    QString txtXmlSoap() const override { return xmlSoap; }
    bool chkString() const override { return stringInputs; }

    void setTxtXmlSoap(const QString& text) override
    {
        xmlSoap = text;
        writes.append(u"txtXmlSoap"_s);
    }
    void setTxtWsResponse(const QString& text) override
    {
        wsResponse = text;
        ++wsResponseWrites;
        writes.append(u"txtWsResponse"_s);
    }
    void setTxtResult(const QString& text) override
    {
        result = text;
        ++resultWrites;
        writes.append(u"txtResult"_s);
    }

    // The returned callable holds a pointer to this object, which must outlive it; each text is
    // appended to messages.
    auto messageBox()
    {
        return [this](const QString& text) { messages.append(text); };
    }
};
