target_sources(zahlorix_core PRIVATE
  app/appstate.cpp app/appstate.h
  app/clock.cpp app/clock.h
  app/datafolder.cpp app/datafolder.h
  app/messages.cpp app/messages.h
  app/settings.cpp app/settings.h)
