#pragma once

// The request path's own figures: substitution of the Input Values and extraction of many
// fields, each beside the step-by-step way in the same run.
void registerRequestBenchmarks();
