# Logic goes into zahlorix_core with target_sources; windows are appended to
# ZX_UI_SOURCES, report rendering to ZX_REPORT_SOURCES (paths relative to src/).
target_sources(zahlorix_core PRIVATE
  comm/backup.cpp comm/backup.h
  comm/emailoption.cpp comm/emailoption.h
  comm/mailsender.cpp comm/mailsender.h
  comm/supportmessage.cpp comm/supportmessage.h)
list(APPEND ZX_UI_SOURCES
  comm/ui/frmdatensicherung.cpp comm/ui/frmdatensicherung.h
  comm/ui/frmemail.cpp comm/ui/frmemail.h
  comm/ui/frmemaileinstellung.cpp comm/ui/frmemaileinstellung.h
  comm/ui/frmsupportsenden.cpp comm/ui/frmsupportsenden.h)
