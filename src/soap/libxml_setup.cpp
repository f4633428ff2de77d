/*
 * Sets libxml2's process-wide handlers behind a once flag; a caller arriving meanwhile waits until
 * they are in place.
 */
#include "libxml_setup.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <mutex>

namespace {

xmlParserInputPtr refuseExternalEntity(const char*, const char*, xmlParserCtxtPtr)
{
    // With no input returned, libxml2 has nothing to read for the entity.
    return nullptr;
}

void ignoreGenericError(void*, const char*, ...) {}

} // namespace

void initLibxml()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseExternalEntity);
        xmlSetGenericErrorFunc(nullptr, ignoreGenericError);
    });
}
