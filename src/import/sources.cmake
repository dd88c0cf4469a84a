# Logic goes into zahlorix_core with target_sources; windows are appended to
# ZX_UI_SOURCES, report rendering to ZX_REPORT_SOURCES (paths relative to src/).
target_sources(zahlorix_core PRIVATE
  import/conversion.cpp import/conversion.h
  import/convertfile.cpp import/convertfile.h
  import/dtausreader.cpp import/dtausreader.h
  import/sourcerow.cpp import/sourcerow.h
  import/textreader.cpp import/textreader.h)
