// The XML document with any text: a text that loads serializes to a text that loads again
// and serializes the same; one that does not load says why.
#include "fuzz_text.h"

#include <soap/request_body.h>
#include <soap/xml_document.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString request = textOf(lastPart(input));

    const QStringView documentText = RequestBody::documentText(request);
    FUZZ_CHECK(request.endsWith(documentText));

    XmlDocument document;
    if (!document.LoadXml(documentText.toString())) {
        FUZZ_CHECK(!document.parseError().message.isEmpty());
        FUZZ_CHECK(document.xml().isEmpty());
        return 0;
    }
    const QString serialized = document.xml();
    FUZZ_CHECK(!serialized.isEmpty());
    const bool surrogates = std::any_of(documentText.cbegin(), documentText.cend(),
                                        [](QChar c) { return c.isSurrogate(); });
    FUZZ_CHECK(surrogates || !serialized.contains(QChar::ReplacementCharacter) ||
               documentText.contains(QChar::ReplacementCharacter));

    XmlDocument again;
    FUZZ_CHECK(again.LoadXml(serialized));
    FUZZ_CHECK(again.xml() == serialized);
    return 0;
}
