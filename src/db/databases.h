#pragma once

class Database;

// The handles the whole program shares: the main database, the report connection on the same
// file, and the language database. OpenDatabases (bank/opendatabases.h) opens them and fills
// a new database.
Database &MainDatabase();
Database &ReportConnection();
Database &LanguageDatabase();

// Closes all three handles, whichever are open, and clears DatabaseOpen and
// LanguageDatabaseAvailable.
void CloseDatabases();
