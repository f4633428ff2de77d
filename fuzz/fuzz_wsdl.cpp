// The WSDL reader and the sample writer with any documents: the first part is the description
// at http://f/0, the next parts the documents http://f/1, http://f/2, ... that it may import.
// Every reading ends in a model or a Failure; every sample written is bounded by the sample's
// own bounds, parses as XML and passes the press's structure check.
#include "fuzz_text.h"

#include <main_window/request/request_path.h>
#include <soap/xml_document.h>

#include <QList>

#include <wsdl/description_loader.h>
#include <wsdl/sample_tree.h>
#include <wsdl/sample_writer.h>
#include <wsdl/wsdl_errors.h>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    QList<QByteArray> documents;
    while (input.remaining_bytes() > 0 && documents.size() < 4) {
        documents.append(documents.size() < 3 ? nextPart(input) : lastPart(input));
    }
    if (documents.isEmpty()) {
        return 0;
    }
    int fetches = 0;
    std::unique_ptr<Description> description;
    try {
        description = readDescription(QUrl(u"http://f/0"_s), [&](const QUrl& url) {
            ++fetches;
            FUZZ_CHECK(url.scheme() == u"http"_s || url.scheme() == u"https"_s);
            bool number = false;
            const int index = url.path().mid(1).toInt(&number);
            if (!number || url.host() != u"f"_s || index < 0 || index >= documents.size()) {
                throw Failure{WsdlError::CannotRead, url.toString()};
            }
            return documents[index];
        });
    } catch (const Failure& failure) {
        FUZZ_CHECK(failure.code > 1100 || failure.code == FailureCode::OutOfMemory);
        FUZZ_CHECK(fetches <= WsdlError::maxDocuments);
        return 0;
    }
    FUZZ_CHECK(fetches <= WsdlError::maxDocuments);
    FUZZ_CHECK(description->listedPorts > 0); // a binding may list no operation
    const qsizetype longestName = [&] {
        std::size_t longest = 0;
        for (std::size_t i = 0; i < description->strings.size(); ++i) {
            longest = std::max(longest, description->strings.utf8(int(i)).size());
        }
        return qsizetype(longest);
    }();
    for (int i = 0; i < std::min<int>(int(description->operations.size()), 20); ++i) {
        OperationSample sample;
        try {
            sample = writeSample(*description, i);
        } catch (const Failure& failure) {
            FUZZ_CHECK(failure.code == WsdlError::Undefined ||
                       failure.code == WsdlError::InvalidName);
            continue;
        }
        // Bounded by the sample's bounds, not by the schema's shape.
        FUZZ_CHECK(sample.request.size() <=
                   1000 +
                       3 * SampleTree::maxElements * (4 * longestName + 3 * SampleTree::maxDepth));
        FUZZ_CHECK(RequestPath::structureIsCorrect(sample.request));
        XmlDocument document;
        FUZZ_CHECK(document.LoadXml(sample.request));
        if (sample.stringInputs) {
            FUZZ_CHECK(sample.request.count(u"string"_s) == sample.parameters);
        } else {
            FUZZ_CHECK(sample.request.count(u"@Parametro"_s) == sample.parameters);
        }
    }
    return 0;
}
