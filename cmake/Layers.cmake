# The door's code in one library per layer, each linking only the layers
# below it. A layer's include directory holds links to its own folders alone,
# so a file that includes a header of a higher layer does not build.
#
#   kalvor_layer(NAME FOLDERS folder... SOURCES file... [LINKS target...])
#
# Folders and sources are paths under src/. A folder may be nested
# (console/screen gives the link layers/NAME/console/screen); a folder inside
# another layer's folder is a layer of its own below that one: the outer
# layer must link it, and the sources in the inner folder are the inner
# layer's (kalvor_check_layers). kalvor_check_listed makes sure no source
# file is left out of every list.
function(kalvor_layer name)
  cmake_parse_arguments(LAYER "" "" "FOLDERS;SOURCES;LINKS" ${ARGN})
  set(include_dir ${PROJECT_BINARY_DIR}/layers/${name})
  # Made anew each time, so a folder the layer no longer has leaves no link.
  file(REMOVE_RECURSE ${include_dir})
  foreach(folder ${LAYER_FOLDERS})
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${folder})
      message(FATAL_ERROR "${name}: src/${folder} is no folder")
    endif()
    foreach(other ${LAYER_FOLDERS})
      if(folder MATCHES "^${other}/")
        message(FATAL_ERROR "${name}: ${folder} lies in its own folder ${other}")
      endif()
    endforeach()
    get_filename_component(link_parent ${include_dir}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${link_parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${include_dir}/${folder} SYMBOLIC)
  endforeach()
  set(sources)
  foreach(source ${LAYER_SOURCES})
    kalvor_folder_of(${source} "${LAYER_FOLDERS}" folder)
    if(NOT folder)
      message(FATAL_ERROR "${name}: ${source} lies in none of its folders (${LAYER_FOLDERS})")
    endif()
    list(APPEND sources ${PROJECT_SOURCE_DIR}/src/${source})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${include_dir})
  target_link_libraries(${name} PUBLIC ${LAYER_LINKS})
  set_property(TARGET ${name} PROPERTY KALVOR_FOLDERS ${LAYER_FOLDERS})
  set_property(TARGET ${name} PROPERTY KALVOR_SOURCES ${LAYER_SOURCES})
  set_property(GLOBAL APPEND PROPERTY KALVOR_LAYERS ${name})
endfunction()

# The one of FOLDERS that holds PATH most closely, in FOLDER (empty if none).
function(kalvor_folder_of path folders folder)
  set(closest)
  foreach(candidate ${folders})
    string(LENGTH "${candidate}" length)
    string(LENGTH "${closest}" closest_length)
    if(path MATCHES "^${candidate}/" AND length GREATER closest_length)
      set(closest ${candidate})
    endif()
  endforeach()
  set(${folder} ${closest} PARENT_SCOPE)
endfunction()

# The layers that NAME links, directly or through others, in BELOW.
function(kalvor_layers_below name below)
  set(found)
  get_target_property(links ${name} LINK_LIBRARIES)
  get_property(layers GLOBAL PROPERTY KALVOR_LAYERS)
  foreach(link ${links})
    if(link IN_LIST layers)
      kalvor_layers_below(${link} link_below)
      list(APPEND found ${link} ${link_below})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${below} ${found} PARENT_SCOPE)
endfunction()

# Fails when a layer's folder holds the folder of a layer it does not link
# (through the outer folder's link that layer would see a higher one's
# headers), or when a layer lists a source of another layer's inner folder.
function(kalvor_check_layers)
  get_property(layers GLOBAL PROPERTY KALVOR_LAYERS)
  set(all_folders)
  foreach(layer ${layers})
    get_target_property(folders ${layer} KALVOR_FOLDERS)
    list(APPEND all_folders ${folders})
    foreach(folder ${folders})
      if(DEFINED owner_of_${folder})
        message(FATAL_ERROR "${folder} is a folder of both ${owner_of_${folder}} and ${layer}")
      endif()
      set(owner_of_${folder} ${layer})
    endforeach()
  endforeach()
  foreach(outer ${layers})
    get_target_property(outer_folders ${outer} KALVOR_FOLDERS)
    kalvor_layers_below(${outer} below)
    foreach(outer_folder ${outer_folders})
      foreach(inner_folder ${all_folders})
        set(inner ${owner_of_${inner_folder}})
        if(inner_folder MATCHES "^${outer_folder}/" AND NOT inner IN_LIST below)
          message(FATAL_ERROR "${inner_folder} of ${inner} lies in ${outer_folder} of ${outer}, "
                              "which does not link ${inner}")
        endif()
      endforeach()
    endforeach()
    get_target_property(sources ${outer} KALVOR_SOURCES)
    foreach(source ${sources})
      kalvor_folder_of(${source} "${all_folders}" folder)
      if(NOT owner_of_${folder} STREQUAL outer)
        message(FATAL_ERROR "${outer} lists ${source}, which lies in ${folder} of ${owner_of_${folder}}")
      endif()
    endforeach()
  endforeach()
endfunction()

# The sources of every target in DIRECTORY and the folders below it, as
# absolute paths, in SOURCES.
function(kalvor_target_sources directory sources)
  set(found)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(target_dir ${target} SOURCE_DIR)
    get_target_property(target_sources ${target} SOURCES)
    foreach(source ${target_sources})
      get_filename_component(source ${source} ABSOLUTE BASE_DIR ${target_dir})
      list(APPEND found ${source})
    endforeach()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    kalvor_target_sources(${subdirectory} below)
    list(APPEND found ${below})
  endforeach()
  set(${sources} ${found} PARENT_SCOPE)
endfunction()

# Fails, naming them, when .cpp files under the given folders of the project
# are in no target's sources: a file left out of its list would silently
# drop out of the build. Called once all targets are made; a new file makes
# the build configure again.
function(kalvor_check_listed)
  kalvor_target_sources(${PROJECT_SOURCE_DIR} listed)
  set(unlisted)
  foreach(folder ${ARGN})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    foreach(file ${files})
      if(NOT file IN_LIST listed)
        file(RELATIVE_PATH file ${PROJECT_SOURCE_DIR} ${file})
        list(APPEND unlisted ${file})
      endif()
    endforeach()
  endforeach()
  if(unlisted)
    list(JOIN unlisted " " unlisted)
    message(FATAL_ERROR "In no target's list of sources: ${unlisted}")
  endif()
endfunction()

# The layers above NAME see only the headers at the top of its FOLDER, the
# interfaces, and none of the rooms behind them (FOLDER/line/ ...): a file
# above that includes a room's header does not build. NAME's own sources
# see all of it, and so does a target given kalvor_layer_rooms.
function(kalvor_layer_face name folder)
  set(face_dir ${PROJECT_BINARY_DIR}/layers/${name}_face)
  file(REMOVE_RECURSE ${face_dir})
  file(MAKE_DIRECTORY ${face_dir}/${folder})
  file(GLOB interfaces CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
  foreach(interface ${interfaces})
    get_filename_component(file_name ${interface} NAME)
    file(CREATE_LINK ${interface} ${face_dir}/${folder}/${file_name} SYMBOLIC)
  endforeach()
  get_target_property(folders ${name} KALVOR_FOLDERS)
  foreach(other ${folders})
    if(NOT other STREQUAL folder)
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${other} ${face_dir}/${other} SYMBOLIC)
    endif()
  endforeach()
  set_property(TARGET ${name} PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${face_dir})
  target_include_directories(${name} PRIVATE ${PROJECT_BINARY_DIR}/layers/${name})
endfunction()

# TARGET sees the rooms of NAME's folder too (the tools, tests, benches).
function(kalvor_layer_rooms target name)
  target_include_directories(${target} PUBLIC ${PROJECT_BINARY_DIR}/layers/${name})
endfunction()
