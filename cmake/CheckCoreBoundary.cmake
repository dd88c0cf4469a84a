# Fails when a source file of zahlorix_core includes a QtGui, QtWidgets or QtPrintSupport
# header. FILES is the "|"-separated source list of the target.
string(REPLACE "|" ";" _files "${FILES}")
set(_bad "")
foreach(_f IN LISTS _files)
  file(STRINGS ${_f} _includes REGEX "^[ \t]*#[ \t]*include[ \t]*<(QtGui|QtWidgets|QtPrintSupport|QWidget|QApplication|QGuiApplication|QPainter|QMessageBox|QDialog|QImage|QPixmap|QColor|QFont|QAction)")
  if(_includes)
    list(APPEND _bad "${_f}: ${_includes}")
  endif()
endforeach()
if(_bad)
  string(REPLACE ";" "\n" _bad "${_bad}")
  message(FATAL_ERROR "GUI headers in the core:\n${_bad}")
endif()
