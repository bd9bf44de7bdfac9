# What a real-device program needs from the build tree's platform beside the
# stand-ins it links: the stand-ins the libraries load by name (route
# control, the generic scope library, the relocation library), a data root
# that holds the driver's bitfile for the stand-ins' default board, and the
# relocation map that names it. Programs that open the default device in the
# build tree take the test resource lock "build-tree-device". `platform/with-stand-ins <program> [args]`
# runs a program with all of it; the target `stand-ins` builds what it loads.

# The driver asks for "<data root>/vu-scope/bitfiles/<model>/default.wsbitx";
# the board model takes any bitfile, so the file only has to be there.
set(VU_STANDIN_DATA_ROOT ${PROJECT_BINARY_DIR}/platform/share)
file(WRITE "${VU_STANDIN_DATA_ROOT}/vu-scope/bitfiles/VU PXIe-3710/default.wsbitx"
  "Bitfile of the board-model stand-ins (never downloaded to hardware).\n")
set(VU_STANDIN_RELOCATION_MAP ${PROJECT_BINARY_DIR}/platform/build-tree-relocations.map)
# The driver's shared state (its cross-process session table) stays in the
# build tree too.
file(WRITE ${VU_STANDIN_RELOCATION_MAP}
  "datarootdir=${VU_STANDIN_DATA_ROOT}\nsharedstatedir=${PROJECT_BINARY_DIR}/platform/state\n")

set(vu_loaded_by_name "")
set(vu_library_path "")
foreach(standin vurocoapi vuscope vurelocations)
  if(TARGET ${standin})
    list(APPEND vu_loaded_by_name ${standin})
    list(APPEND vu_library_path "$<TARGET_FILE_DIR:${standin}>")
  endif()
endforeach()
string(REPLACE ";" ":" VU_STANDIN_LIBRARY_PATH "${vu_library_path}")
if(vu_loaded_by_name)
  add_custom_target(stand-ins DEPENDS ${vu_loaded_by_name})
endif()
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/platform/with-stand-ins
  CONTENT "#!/bin/sh
# Runs a program on the platform stand-ins of this build tree.
LD_LIBRARY_PATH=\"${VU_STANDIN_LIBRARY_PATH}\${LD_LIBRARY_PATH:+:\$LD_LIBRARY_PATH}\"
VURELOCATIONS_MAP=\"\${VURELOCATIONS_MAP:-${VU_STANDIN_RELOCATION_MAP}}\"
export LD_LIBRARY_PATH VURELOCATIONS_MAP
exec \"$@\"
"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                   WORLD_READ WORLD_EXECUTE)
