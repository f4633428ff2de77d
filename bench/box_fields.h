/*
 * Stands in for the main window's fields: inputs come from public strings that the caller fills
 * in, and outputs go to two text boxes.
 */
#pragma once

#include "main_window/main_window_fields.h"

#include <QString>

class FastTextView;

// The main window's fields with the response and result shown in text boxes, as the window
// shows them.
class BoxFields : public MainWindowFields {
public:
    // The boxes are borrowed: they must not be null and must outlive this object.
    BoxFields(FastTextView* response, FastTextView* result) : m_response(response), m_result(result)
    {
    }

    QString url;
    QString soapAction;
    QString campos;
    QString criterios;
    QString xmlSoap;

    QString txtUrl() const override { return url; }
    QString txtSoapAction() const override { return soapAction; }
    QString txtCampos() const override { return campos; }
    QString txtCriterios() const override { return criterios; }
    QString txtXmlSoap() const override { return xmlSoap; }
    bool chkString() const override { return false; }
    // Overwrites the same string that txtXmlSoap() returns, so later reads see the new request.
    void setTxtXmlSoap(const QString& text) override { xmlSoap = text; }
    void setTxtWsResponse(const QString& text) override;
    void setTxtResult(const QString& text) override;

private:
    FastTextView* m_response;
    FastTextView* m_result;
};
