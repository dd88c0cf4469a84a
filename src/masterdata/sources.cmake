# Logic goes into zahlorix_core with target_sources; windows are appended to
# ZX_UI_SOURCES, report rendering to ZX_REPORT_SOURCES (paths relative to src/).
# The record editor of the payment lists.
list(APPEND ZX_UI_SOURCES
  masterdata/ui/frmesatz.cpp masterdata/ui/frmesatz.h)
# The remittance-text and signature-date dialogs.
list(APPEND ZX_UI_SOURCES
  masterdata/ui/frmverwendungszweck.cpp masterdata/ui/frmverwendungszweck.h
  masterdata/ui/frmausstellungsdatum.cpp masterdata/ui/frmausstellungsdatum.h)
# What the address book, client and accounting-account windows do with their rows.
target_sources(zahlorix_core PRIVATE masterdata/stammdaten.cpp masterdata/stammdaten.h)
# Bookings kept per client until a SEPA file is written from them.
target_sources(zahlorix_core PRIVATE masterdata/buchungen.cpp masterdata/buchungen.h)
# The monthly road: carrying a month's bookings over, advance notices, the notice period.
target_sources(zahlorix_core PRIVATE masterdata/monthlycollection.cpp masterdata/monthlycollection.h)
# The address book, client and accounting-account windows.
list(APPEND ZX_UI_SOURCES
  masterdata/ui/masterdatawindow.cpp masterdata/ui/masterdatawindow.h
  masterdata/ui/frmadressbuch.cpp masterdata/ui/frmadressbuch.h
  masterdata/ui/frmanweisender.cpp masterdata/ui/frmanweisender.h
  masterdata/ui/frmfibukonten.cpp masterdata/ui/frmfibukonten.h)
# The bookings window.
list(APPEND ZX_UI_SOURCES masterdata/ui/frmbuchungen.cpp masterdata/ui/frmbuchungen.h)
# The advance notices of a client's open bookings.
list(APPEND ZX_UI_SOURCES masterdata/ui/frmvorabinfo.cpp masterdata/ui/frmvorabinfo.h)
