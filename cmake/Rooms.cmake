# The rooms of the source tree as the compiler sees them. Includes are spelled from the repository's top
# ("platform/qt/QtToolkit.h"), so the top itself as an include folder would let every file reach every
# room. Instead each room gets a folder of its own in the build tree, holding links to that room alone,
# and a target is given the folders of the rooms it may reach: an include of any other room's header
# finds no such file.
set(DAVLO_ROOMS_DIR ${PROJECT_BINARY_DIR}/rooms)

# davlo_room(<name> <path>...): the folder ${DAVLO_ROOMS_DIR}/<name>, in which each path (a file or a
# folder, relative to the top) appears at its own place. Made anew at every configure, so that a moved
# or removed header is gone from it too.
function(davlo_room name)
    set(room ${DAVLO_ROOMS_DIR}/${name})
    file(REMOVE_RECURSE ${room})
    foreach(path IN LISTS ARGN)
        cmake_path(GET path PARENT_PATH parent)
        file(MAKE_DIRECTORY ${room}/${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${room}/${path} SYMBOLIC)
    endforeach()
endfunction()
