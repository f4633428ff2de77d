#pragma once

#include "description.h"

#include <QString>

// What "Use" puts into the main window for one listed operation.
struct OperationSample {
    QString url;
    QString soapAction;
    // The SOAP 1.1 request with one parameter in each simple-typed leaf: the word "string" when
    // it occurs nowhere else in the request, else @Parametro1, @Parametro2, ... in order.
    QString request;
    bool stringInputs = true;
    int parameters = 0;
    // The output message's leaf elements as the response most likely carries them.
    QString fields;
    // Whether the bounds of a sample's size cut it short.
    bool cut = false;
};

// Throws a Failure for a reference to what the description does not define.
OperationSample writeSample(const Description& description, int listedOperation);
