#pragma once

#include <QString>

// The main window's state that the request path reads and writes: each member is the content
// of the control of that name. The window implements it over its controls; tests over plain
// strings.
class MainWindowFields {
public:
    virtual ~MainWindowFields() = default;

    virtual QString txtUrl() const = 0;
    virtual QString txtSoapAction() const = 0;
    virtual QString txtCampos() const = 0;
    virtual QString txtCriterios() const = 0;
    virtual QString txtXmlSoap() const = 0;
    virtual bool chkString() const = 0;

    virtual void setTxtXmlSoap(const QString& text) = 0;
    virtual void setTxtWsResponse(const QString& text) = 0;
    virtual void setTxtResult(const QString& text) = 0;

protected:
    MainWindowFields() = default;
    MainWindowFields(const MainWindowFields&) = default;
    MainWindowFields& operator=(const MainWindowFields&) = default;
};
