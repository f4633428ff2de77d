#pragma once

#include <QString>

#include <memory>

struct Description;

// What the window "Read WSDL" last read and selected, kept by its opener while the program runs
// (never saved): reopened, the window shows it again, so that a pick and Use need no reading.
struct KeptReading {
    QString address;                                // the address read
    std::shared_ptr<const Description> description; // null when the reading gave none
    int row = -1;                                   // the operation selected
};
