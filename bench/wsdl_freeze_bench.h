#pragma once

// The Read WSDL window's answers while it reads a large WSDL, beside an idle window's; the
// reading beside a streaming parse of the same bytes.
void registerWsdlFreezeBenchmarks();
