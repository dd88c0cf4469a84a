target_sources(zahlorix_core PRIVATE
  db/batchstatement.cpp db/batchstatement.h
  db/cursor.cpp db/cursor.h
  db/database.cpp db/database.h
  db/databases.cpp db/databases.h
  db/dberror.cpp db/dberror.h
  db/records.cpp db/records.h
  db/delivereddata.cpp db/delivereddata.h
  db/odbcsources.cpp db/odbcsources.h
  db/schema.cpp db/schema.h
  db/storedqueries.cpp db/storedqueries.h
  db/tabledef.cpp db/tabledef.h
  db/upgrade.cpp db/upgrade.h)
# Batch statements drive SQLite's own statements (the engine QtSql uses) for large archives.
find_path(ZX_SQLITE3_INCLUDE_DIR sqlite3.h REQUIRED)
find_library(ZX_SQLITE3_LIBRARY sqlite3 REQUIRED)
target_include_directories(zahlorix_core PRIVATE ${ZX_SQLITE3_INCLUDE_DIR})
target_link_libraries(zahlorix_core PRIVATE ${ZX_SQLITE3_LIBRARY})
