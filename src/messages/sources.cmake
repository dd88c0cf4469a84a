# The numbered message texts: read from the database, so they sit above db/.
target_sources(zahlorix_core PRIVATE messages/messages.cpp messages/messages.h)
