#pragma once

#include "description.h"

#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <functional>
#include <vector>

// A document that a document names: wsdl:import, xsd:import or xsd:include.
struct DocumentReference {
    enum class Kind { Wsdl, SchemaImport, SchemaInclude };
    Kind kind = Kind::Wsdl;
    QString location;
    // For an include: the including schema's namespace, which a schema without one takes.
    int includingNamespace = 0;
};

// What a parse on a thread of its own is watched by: a flag that stops it, and a report of the
// bytes parsed now and then (each hundredth or so of a large document), from the parsing thread.
struct ParseWatch {
    const std::atomic<bool>* cancelled = nullptr;
    std::function<void(qint64 parsed, qint64 total)> progress;
};

// Parses one document in a single pass of libxml2's SAX parser into description: no tree is
// built, no DTD is read, no entity is declared, no network or file is opened. document is the
// index of its URL in description.documentUrls; chameleonNamespace is the namespace a schema
// without one takes (for an included schema). The root document must be a WSDL, the others a
// WSDL or a schema. Throws a Failure (not XML, not a WSDL) and leaves the model as far as it
// went; a cancelled parse throws the failure Cancelled.
std::vector<DocumentReference> parseDocument(Description& description, QByteArrayView bytes,
                                             int document, bool root, int chameleonNamespace,
                                             const ParseWatch& watch = {});
