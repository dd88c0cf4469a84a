target_sources(zahlorix_core PRIVATE
  app/appstate.cpp app/appstate.h
  app/clock.cpp app/clock.h
  app/datafolder.cpp app/datafolder.h
  app/messages.cpp app/messages.h
  app/settings.cpp app/settings.h)
target_sources(zahlorix_core PRIVATE app/commonhelpers.cpp app/commonhelpers.h)
list(APPEND ZX_UI_SOURCES
  app/ui/frmabout.cpp app/ui/frmabout.h
  app/ui/frmbackground.cpp app/ui/frmbackground.h
  app/ui/frmeinstellung.cpp app/ui/frmeinstellung.h
  app/ui/frmmdi.cpp app/ui/frmmdi.h)
