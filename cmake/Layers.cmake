# The door's code in one library per layer, each linking only the layers
# below it. A layer's include directory holds links to its own folders alone,
# so a file that includes a header of a higher layer does not build.
#
#   kalvor_layer(NAME FOLDERS folder... [ROOMS folder...] [LINKS target...])
#
# ROOMS are sub-folders of the FOLDERS whose sources belong to the layer too
# (the platform's line/, speaker/ ...); they get no include link of their own.
#
# A folder is a path under src/ and may be nested (console/screen gives the
# link layers/NAME/console/screen). A folder inside another layer's folder
# is a layer of its own below that one: the outer layer must link it.
function(kalvor_layer name)
  cmake_parse_arguments(LAYER "" "" "FOLDERS;ROOMS;LINKS" ${ARGN})
  set(include_dir ${PROJECT_BINARY_DIR}/layers/${name})
  # Made anew each time, so a folder the layer no longer has leaves no link.
  file(REMOVE_RECURSE ${include_dir})
  set(sources)
  foreach(folder ${LAYER_FOLDERS})
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${folder})
      message(FATAL_ERROR "${name}: src/${folder} is no folder")
    endif()
    foreach(other ${LAYER_FOLDERS})
      if(folder MATCHES "^${other}/")
        message(FATAL_ERROR "${name}: ${folder} lies in its own folder ${other}")
      endif()
    endforeach()
    file(GLOB folder_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
    list(APPEND sources ${folder_sources})
    get_filename_component(link_parent ${include_dir}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${link_parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${include_dir}/${folder} SYMBOLIC)
  endforeach()
  foreach(room ${LAYER_ROOMS})
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${room})
      message(FATAL_ERROR "${name}: src/${room} is no folder")
    endif()
    file(GLOB room_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${room}/*.cpp)
    list(APPEND sources ${room_sources})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${include_dir})
  target_link_libraries(${name} PUBLIC ${LAYER_LINKS})
  set_property(TARGET ${name} PROPERTY KALVOR_FOLDERS ${LAYER_FOLDERS})
  set_property(GLOBAL APPEND PROPERTY KALVOR_LAYERS ${name})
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

# Fails when a layer's folder holds the folder of a layer it does not link:
# through the outer folder's link that layer would see a higher one's headers.
function(kalvor_check_layers)
  get_property(layers GLOBAL PROPERTY KALVOR_LAYERS)
  foreach(outer ${layers})
    get_target_property(outer_folders ${outer} KALVOR_FOLDERS)
    kalvor_layers_below(${outer} below)
    foreach(inner ${layers})
      get_target_property(inner_folders ${inner} KALVOR_FOLDERS)
      foreach(outer_folder ${outer_folders})
        foreach(inner_folder ${inner_folders})
          if(inner_folder MATCHES "^${outer_folder}/" AND NOT inner IN_LIST below)
            message(FATAL_ERROR "${inner_folder} of ${inner} lies in ${outer_folder} of ${outer}, "
                                "which does not link ${inner}")
          endif()
        endforeach()
      endforeach()
    endforeach()
  endforeach()
endfunction()
