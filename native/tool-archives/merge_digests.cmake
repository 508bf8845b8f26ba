# Writes OUTPUT: the installation settings SETTINGS with the digest manifest DIGESTS (archive
# name -> SHA-256) as `libraries.digests`. Digests the settings already list for other archives
# stay; the manifest's own archives take the manifest's values.
file(READ ${SETTINGS} settings)
file(READ ${DIGESTS} digests)

string(JSON libraries ERROR_VARIABLE missing GET "${settings}" libraries)
if(missing)
  set(libraries "{}")
endif()
string(JSON listed ERROR_VARIABLE missing GET "${libraries}" digests)
if(missing)
  set(listed "{}")
endif()
string(JSON count LENGTH "${digests}")
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON name MEMBER "${digests}" ${index})
    string(JSON digest GET "${digests}" ${name})
    string(JSON listed SET "${listed}" ${name} "\"${digest}\"")
  endforeach()
endif()
string(JSON libraries SET "${libraries}" digests "${listed}")
string(JSON settings SET "${settings}" libraries "${libraries}")

file(WRITE ${OUTPUT} "${settings}\n")
