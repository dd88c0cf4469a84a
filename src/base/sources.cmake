# The bottom layer: application state, settings, clock, data folder and common helpers.
# It uses nothing of ours.
target_sources(zahlorix_core PRIVATE
  base/appstate.cpp base/appstate.h
  base/clock.cpp base/clock.h
  base/commonhelpers.cpp base/commonhelpers.h
  base/datafolder.cpp base/datafolder.h
  base/datetext.cpp base/datetext.h
  base/delimitedtext.cpp base/delimitedtext.h
  base/secrets.cpp base/secrets.h
  base/settings.cpp base/settings.h
  base/settlementdays.cpp base/settlementdays.h
  base/sharedlibrary.cpp base/sharedlibrary.h base/ziplibrary.cpp base/ziplibrary.h)
