#pragma once

#include "description.h"

#include <QString>
#include <QStringList>

// What "Use" puts into the main window for one listed operation.
struct OperationSample {
    QString url;
    QString soapAction;
    // The request in the binding's SOAP version, under the prefix soap, with one parameter in
    // each simple-typed leaf: the word "string" when it occurs nowhere else in the request,
    // else @Parametro1, @Parametro2, ... in order. When the binding asks for addressing, its
    // header holds wsa:Action, a fresh wsa:MessageID, wsa:ReplyTo and wsa:To.
    QString request;
    bool stringInputs = true;
    int parameters = 0;
    // The output message's leaf elements as the response most likely carries them.
    QString fields;
    // Whether the bounds of a sample's size cut it short.
    bool cut = false;
    // What the binding's policies ask for beyond addressing, that a plain request lacks:
    // "message security", "reliable messaging".
    QStringList alsoAsksFor;
    // The input's parts that go as MIME attachments, which the request does not carry.
    QStringList attachments;
};

// Throws a Failure for a reference to what the description does not define.
OperationSample writeSample(const Description& description, int listedOperation);
