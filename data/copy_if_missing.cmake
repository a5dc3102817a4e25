# cmake -DFROM=file -DTO=file -P copy_if_missing.cmake: copies FROM to TO
# only when there is nothing at TO.
if(NOT EXISTS "${TO}" AND NOT IS_SYMLINK "${TO}")
  file(COPY_FILE "${FROM}" "${TO}")
  message(STATUS "Made ${TO} from the empty database")
endif()
