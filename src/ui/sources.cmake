# Logic goes into zahlorix_core with target_sources; windows are appended to
# ZX_UI_SOURCES, report rendering to ZX_REPORT_SOURCES (paths relative to src/).
list(APPEND ZX_UI_SOURCES
  ui/captionedfield.cpp ui/captionedfield.h
  ui/childwindow.cpp ui/childwindow.h
  ui/columnfit.cpp ui/columnfit.h
  ui/dialogs.cpp ui/dialogs.h
  ui/helpers.cpp ui/helpers.h
  ui/language.cpp ui/language.h
  ui/listmenu.cpp ui/listmenu.h
  ui/paymentlistmodel.cpp ui/paymentlistmodel.h
  ui/paymentlistowner.h
  ui/pictures.cpp ui/pictures.h
  ui/recordcontrols.cpp ui/recordcontrols.h
  ui/reportpreview.cpp ui/reportpreview.h
  ui/rowlistmodel.cpp ui/rowlistmodel.h
  ui/style.cpp ui/style.h)
