#pragma once

// Once per process: libxml2 initialised, loading no external entity by any route, printing no
// error of its own.
void initLibxml();
