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
# The mark of a database that a complete schema upgrade of this program has run on (see
# SchemaUpgrade::isCurrent): a number from what the upgrade brings, so that any change to it
# gives a new mark and the next start upgrades again.
set(_zx_upgrade_inputs ${CMAKE_CURRENT_SOURCE_DIR}/db/upgrade.cpp ${CMAKE_CURRENT_SOURCE_DIR}/db/schema.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/db/storedqueries.cpp ${CMAKE_CURRENT_SOURCE_DIR}/db/delivereddata.cpp
  ${CMAKE_SOURCE_DIR}/data/meldungen.tsv ${CMAKE_SOURCE_DIR}/data/laender.tsv)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_zx_upgrade_inputs})
set(_zx_upgrade_hashes "")
foreach(_zx_file IN LISTS _zx_upgrade_inputs)
  file(SHA1 ${_zx_file} _zx_hash)
  string(APPEND _zx_upgrade_hashes ${_zx_hash})
endforeach()
string(SHA1 _zx_hash "${_zx_upgrade_hashes}")
string(SUBSTRING ${_zx_hash} 0 7 _zx_hash)
math(EXPR _zx_schema_stamp "0x${_zx_hash} + 1") # never 0, the mark of a database without one
set_property(SOURCE db/upgrade.cpp APPEND PROPERTY COMPILE_DEFINITIONS ZAHLORIX_SCHEMA_STAMP=${_zx_schema_stamp})
