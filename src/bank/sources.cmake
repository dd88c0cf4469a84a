target_sources(zahlorix_core PRIVATE
  bank/bundesbankfile.cpp bank/bundesbankfile.h
  bank/iban.cpp bank/iban.h)
