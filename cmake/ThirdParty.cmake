# libogg and libvorbis are cross-built by tools/build-deps into the build tree.
set(THIRDPARTY_PREFIX "${CMAKE_BINARY_DIR}/thirdparty/install" CACHE PATH "Cross-built libogg/libvorbis")

foreach(lib ogg vorbis vorbisfile vorbisenc)
  set(path "${THIRDPARTY_PREFIX}/lib/lib${lib}.a")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "${path} is missing: run tools/build-deps first (tools/build does).")
  endif()
  add_library(thirdparty_${lib} STATIC IMPORTED GLOBAL)
  set_target_properties(thirdparty_${lib} PROPERTIES
    IMPORTED_LOCATION "${path}"
    INTERFACE_INCLUDE_DIRECTORIES "${THIRDPARTY_PREFIX}/include")
endforeach()
set_property(TARGET thirdparty_vorbis APPEND PROPERTY INTERFACE_LINK_LIBRARIES thirdparty_ogg)
set_property(TARGET thirdparty_vorbisfile APPEND PROPERTY INTERFACE_LINK_LIBRARIES thirdparty_vorbis)
set_property(TARGET thirdparty_vorbisenc APPEND PROPERTY INTERFACE_LINK_LIBRARIES thirdparty_vorbis)
