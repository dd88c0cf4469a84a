#pragma once

#include <QStringList>

// The names of the reports the program renders, in the order they are offered. Kept apart from
// their layouts so that the command line can name them without loading the painting libraries.
const QStringList &reportNames();
