#pragma once

#include "main_window/main_window_fields.h"

#include <QStringList>

// The main window's fields as plain strings, with a record of what the request path did.
class PlainFields : public MainWindowFields {
public:
    QString url;
    QString soapAction;
    QString campos;
    QString criterios;
    QString xmlSoap;
    bool stringInputs = true;
    QString wsResponse = QStringLiteral("waiting...\r\n");
    QString result = QStringLiteral("waiting...");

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
        writes.append(QStringLiteral("txtXmlSoap"));
    }
    void setTxtWsResponse(const QString& text) override
    {
        wsResponse = text;
        ++wsResponseWrites;
        writes.append(QStringLiteral("txtWsResponse"));
    }
    void setTxtResult(const QString& text) override
    {
        result = text;
        ++resultWrites;
        writes.append(QStringLiteral("txtResult"));
    }

    auto messageBox()
    {
        return [this](const QString& text) { messages.append(text); };
    }
};
