#pragma once

// Reading a large WSDL and writing one sample, beside a plain libxml2 parse of the same bytes.
void registerWsdlBenchmarks();
