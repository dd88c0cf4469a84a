# Logic goes into zahlorix_core with target_sources; windows are appended to
# ZX_UI_SOURCES, report rendering to ZX_REPORT_SOURCES (paths relative to src/).
target_sources(zahlorix_core PRIVATE
  import/accessfile.cpp import/accessfile.h
  import/conversion.cpp import/conversion.h
  import/convertfile.cpp import/convertfile.h
  import/dtausreader.cpp import/dtausreader.h
  import/ibanlayoutcache.cpp import/ibanlayoutcache.h
  import/outsidesource.cpp import/outsidesource.h
  import/sourcerow.cpp import/sourcerow.h
  import/textreader.cpp import/textreader.h)
list(APPEND ZX_UI_SOURCES
  import/ui/frmdbauswahl.cpp import/ui/frmdbauswahl.h
  import/ui/frmdta.cpp import/ui/frmdta.h
  import/ui/frmdtacommands.cpp
  import/ui/frmdtaheader.cpp
  import/ui/frmdtalists.cpp
  import/ui/frmdtaparts.h
  import/ui/frmeinstellung.cpp import/ui/frmeinstellung.h
  import/ui/sourcelistmodel.cpp import/ui/sourcelistmodel.h)
