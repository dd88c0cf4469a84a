#pragma once

// Opens Daten.db (creating it with all delivered data, the bank directory of the Bundesbank
// file included, when the data folder has none), and when the bank directory holds a bank
// also the report connection and Language.db. Sets DatabaseOpen, ServerDatabase and
// LanguageDatabaseAvailable; true when the directory has a bank. The handles themselves and
// CloseDatabases are in db/databases.h.
bool OpenDatabases();
