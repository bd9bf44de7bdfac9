# Files of this library that compile on their own in its unity build
# (their file-local names clash with another file's).
set(VU_COMPILED_ALONE
  vuDavuvCommon/RepCapMembers.cpp
  vuDavuvCommon/SessionClose.cpp
  vuDavuvCommon/SessionHelpers.cpp
  vuDavuvCommon/SessionOpen.cpp
  vuDavuvCommon/SessionTurns.cpp
  vuDavuvCommon/TypedAttributeAccess.cpp
  vuslid/DriverSetupParser.cpp
)
