# The program itself: the main window and the windows of its shell (main.cpp is added to the
# executable in src/CMakeLists.txt).
list(APPEND ZX_UI_SOURCES
  app/ui/frmabout.cpp app/ui/frmabout.h
  app/ui/frmbackground.cpp app/ui/frmbackground.h
  app/ui/frmdatenverknuepfung.cpp app/ui/frmdatenverknuepfung.h
  app/ui/frmhandbuch.cpp app/ui/frmhandbuch.h
  app/ui/frmmdi.cpp app/ui/frmmdi.h)
