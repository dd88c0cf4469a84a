#pragma once

#include <QString>

// The numbered message text in the current language: from table Meldungen while the main
// database is open, else from the texts shipped with the program, so no message is empty.
QString MessageText(int number);
