#pragma once

class Database;

// A data folder for the whole fuzzing run: a temporary folder with a fresh Daten.db (country
// layouts, messages and a bank directory of two banks), opened once before the first input.
Database &fuzzDatabase();
