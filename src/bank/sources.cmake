target_sources(zahlorix_core PRIVATE
  bank/bankdirectory.cpp bank/bankdirectory.h
  bank/bundesbankfile.cpp bank/bundesbankfile.h
  bank/databaseswitch.cpp bank/databaseswitch.h
  bank/iban.cpp bank/iban.h
  bank/opendatabases.cpp bank/opendatabases.h)
# Network access needs QtNetwork, which the command line does without.
list(APPEND ZX_NETWORK_SOURCES
  bank/bankdirectorydownload.cpp bank/bankdirectorydownload.h)
list(APPEND ZX_UI_SOURCES
  bank/ui/frmblz.cpp bank/ui/frmblz.h
  bank/ui/frmdateiblzupdate.cpp bank/ui/frmdateiblzupdate.h
  bank/ui/frmibanrechner.cpp bank/ui/frmibanrechner.h
  bank/ui/frmupdate.cpp bank/ui/frmupdate.h)
