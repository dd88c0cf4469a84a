target_sources(zahlorix_core PRIVATE
  bank/bundesbankfile.cpp bank/bundesbankfile.h)
