# Logic goes into zahlorix_core with target_sources; windows are appended to
# ZX_UI_SOURCES, report rendering to ZX_REPORT_SOURCES (paths relative to src/).
target_sources(zahlorix_core PRIVATE
  sepa/amounttext.cpp sepa/amounttext.h
  sepa/bankreport.cpp sepa/bankreport.h
  sepa/clssepa.cpp sepa/clssepa.h
  sepa/paymentrow.cpp sepa/paymentrow.h
  sepa/rueckgabegruende.cpp sepa/rueckgabegruende.h
  sepa/schemavalidation.cpp sepa/schemavalidation.h
  sepa/sepaarchive.cpp sepa/sepaarchive.h
  sepa/sepachecks.cpp sepa/sepachecks.h
  sepa/sepadocument.cpp sepa/sepadocument.h
  sepa/sepalanguage.h
  sepa/sepapublication.cpp sepa/sepapublication.h
  sepa/separueckgaben.cpp sepa/separueckgaben.h
  sepa/sepacodes.cpp sepa/sepacodes.h
  sepa/sepatext.h
  sepa/sepawriter.cpp sepa/sepawriter.h)
# The creation dialog.
list(APPEND ZX_UI_SOURCES sepa/ui/frmsepa.cpp sepa/ui/frmsepa.h)
# The single-transaction editor of an archived file.
list(APPEND ZX_UI_SOURCES sepa/ui/frmsepaeinzelsatz.cpp sepa/ui/frmsepaeinzelsatz.h)
# Reading the banks' return files, with the window of their outcome.
list(APPEND ZX_UI_SOURCES sepa/ui/frmrueckgabeneinlesen.cpp sepa/ui/frmrueckgabeneinlesen.h)
