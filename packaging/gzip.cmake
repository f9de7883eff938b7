# cmake -DGZIP=gzip -DIN=FILE -DOUT=FILE.gz -P gzip.cmake
# Compresses IN into OUT with gzip -9, without the file's name or time (-n): the same input
# always gives the same bytes.
execute_process(COMMAND ${GZIP} -n -9 -c ${IN} OUTPUT_FILE ${OUT}.partial RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUT}.partial)
  message(FATAL_ERROR "gzip could not compress ${IN} (${status})")
endif()
file(RENAME ${OUT}.partial ${OUT})
