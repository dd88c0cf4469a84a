# Logic goes into zahlorix_core with target_sources; windows are appended to
# ZX_UI_SOURCES, report rendering to ZX_REPORT_SOURCES (paths relative to src/).
# The record editor of the payment lists.
list(APPEND ZX_UI_SOURCES
  masterdata/ui/frmesatz.cpp masterdata/ui/frmesatz.h)
# The remittance-text and signature-date dialogs.
list(APPEND ZX_UI_SOURCES
  masterdata/ui/frmverwendungszweck.cpp masterdata/ui/frmverwendungszweck.h
  masterdata/ui/frmausstellungsdatum.cpp masterdata/ui/frmausstellungsdatum.h)
