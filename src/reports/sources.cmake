# Logic goes into zahlorix_core with target_sources; windows are appended to
# ZX_UI_SOURCES, report rendering to ZX_REPORT_SOURCES (paths relative to src/).
target_sources(zahlorix_core PRIVATE
  reports/listexport.cpp reports/listexport.h
  reports/auswertung.cpp reports/auswertung.h
  reports/reportnames.cpp reports/reportnames.h)
list(APPEND ZX_REPORT_SOURCES
  reports/bandreport.cpp reports/bandreport.h
  reports/bandrenderer.cpp reports/bandrenderer.h
  reports/reportjob.cpp reports/reportjob.h
  reports/reportlanguage.cpp reports/reportlanguage.h
  reports/reportlayouts.cpp reports/reportlayouts.h)
list(APPEND ZX_UI_SOURCES
  reports/ui/listexportdialog.cpp reports/ui/listexportdialog.h
  reports/ui/textrowsmodel.cpp reports/ui/textrowsmodel.h
  reports/ui/frmuebersicht.cpp reports/ui/frmuebersicht.h)
