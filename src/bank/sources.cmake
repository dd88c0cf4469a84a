target_sources(zahlorix_core PRIVATE
  bank/bankdirectory.cpp bank/bankdirectory.h
  bank/bundesbankfile.cpp bank/bundesbankfile.h
  bank/iban.cpp bank/iban.h)
