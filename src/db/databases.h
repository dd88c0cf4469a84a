#pragma once

class Database;

// The handles the whole program shares: the main database, the report connection on the same
// file, and the language database.
Database &MainDatabase();
Database &ReportConnection();
Database &LanguageDatabase();

// Opens Daten.db (creating it with all delivered data when the data folder has none), and
// when the bank directory holds a bank also the report connection and Language.db. Sets
// DatabaseOpen, ServerDatabase and LanguageDatabaseAvailable; true when the directory has a bank.
bool OpenDatabases();
// Closes all three handles, whichever are open, and clears DatabaseOpen and
// LanguageDatabaseAvailable.
void CloseDatabases();
