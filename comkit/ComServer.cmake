# Building an in-process automation server of the suite: its type library and
# C++ header from the IDL, and the DLL with its resources and exports.
find_program(WIDL x86_64-w64-mingw32-widl REQUIRED)
# stdole2.tlb, for importlib.
set(COMKIT_WINE_TYPELIB_DIR /usr/lib/x86_64-linux-gnu/wine/x86_64-windows CACHE INTERNAL "")

# <name>.tlb and <name>.h in <binary dir>/generated from <name>.idl, made by
# the target <name>_typelib.
function(comkit_type_library name)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated)
  file(MAKE_DIRECTORY ${generated})
  add_custom_command(
    OUTPUT ${generated}/${name}.tlb ${generated}/${name}.h
    COMMAND ${WIDL} -m64 -I${COMKIT_IDL_DIR} -L ${COMKIT_WINE_TYPELIB_DIR}
            -t -T ${generated}/${name}.tlb -h -H ${generated}/${name}.h
            ${CMAKE_CURRENT_SOURCE_DIR}/${name}.idl
    DEPENDS ${name}.idl ${COMKIT_IDL_DIR}/oaidl.idl
    COMMENT "widl: ${name} type library")
  add_custom_target(${name}_typelib DEPENDS ${generated}/${name}.tlb ${generated}/${name}.h)
endfunction()

# The static library `shell` of a server's object and adapters sees its own
# folder and the header generated from <name>.idl.
function(comkit_shell shell name)
  add_dependencies(${shell} ${name}_typelib)
  target_include_directories(${shell} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_include_directories(${shell} SYSTEM PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/generated)
endfunction()

# <Target>.dll from exports.cpp (which names the class it serves), comkit's
# entry points, <name>.rc (which embeds <name>.tlb) and <Target>.def over the
# static library `shell`, linked without run-time DLLs.
function(comkit_server target name shell)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated)
  add_library(${target} SHARED exports.cpp ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/server_exports.cpp
    ${name}.rc ${target}.def)
  # The resource embeds the type library, the exports include its header.
  add_dependencies(${target} ${name}_typelib)
  set_source_files_properties(${name}.rc PROPERTIES OBJECT_DEPENDS ${generated}/${name}.tlb)
  # windres finds the type library in the generated folder, the version in the suite's.
  set_property(SOURCE ${name}.rc APPEND PROPERTY INCLUDE_DIRECTORIES ${generated}
    ${PROJECT_BINARY_DIR}/generated)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${target})
  target_include_directories(${target} PRIVATE ${generated})
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  target_link_libraries(${target} PRIVATE ${shell} project_warnings)
endfunction()
