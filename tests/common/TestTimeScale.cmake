# The limits CTest gives a test (or a whole test program) before it kills it:
# the outermost guard against a hang, above every bound the tests set
# themselves. They grow with the suite's time scale, which a slow machine
# raises through the environment variable BRACKWATER_TEST_TIME_SCALE (a number,
# 1 or more; see tests/common/WaitLimits.h). CTest takes the limits from the
# configure, so the variable is read there; the bootstrap configures on every
# run.
set(BRACKWATER_TEST_TIME_SCALE_CEILING 1)
set(brackwater_time_scale "$ENV{BRACKWATER_TEST_TIME_SCALE}")
if(NOT brackwater_time_scale STREQUAL "")
    if("${brackwater_time_scale}" MATCHES "^([0-9]+)(\\.([0-9]*))?$")
        # Rounded up to a whole number: a limit may be longer, never shorter.
        set(brackwater_whole "${CMAKE_MATCH_1}")
        set(brackwater_fraction "${CMAKE_MATCH_3}")
        if("${brackwater_fraction}" MATCHES "[1-9]")
            math(EXPR brackwater_whole "${brackwater_whole} + 1")
        endif()
    else()
        set(brackwater_whole 0)
    endif()
    if(brackwater_whole GREATER_EQUAL 1 AND brackwater_whole LESS_EQUAL 1000)
        set(BRACKWATER_TEST_TIME_SCALE_CEILING ${brackwater_whole})
    else()
        message(WARNING "BRACKWATER_TEST_TIME_SCALE=${brackwater_time_scale} is no number from 1 to 1000: 1 is used")
    endif()
endif()

# Sets out to a limit of this many seconds times the scale.
function(brackwater_test_limit out seconds)
    math(EXPR scaled "${seconds} * ${BRACKWATER_TEST_TIME_SCALE_CEILING}")
    set(${out} ${scaled} PARENT_SCOPE)
endfunction()
