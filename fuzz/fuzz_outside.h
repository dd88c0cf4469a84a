#pragma once

#include <cstddef>
#include <cstdint>

// The outside-database source on a file of arbitrary bytes, as a user would choose it: opened,
// its tables, views and columns listed, and each of the first tables read whole and with a
// filter on its first column. `sqlite` picks the file kind: inputs of the other kind (told by
// the SQLite file header) are skipped, so each target stays on its own reader.
void fuzzOutsideFile(const uint8_t *data, size_t size, bool sqlite);
