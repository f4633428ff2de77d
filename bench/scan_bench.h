#pragma once

// Finding and counting a needle, and the XML colouring's scan, over the texts the boxes show.
void registerScanBenchmarks();
