# A window test runs twice on the offscreen platform: on an ordinary screen and
# on a high-density one, where every window is drawn at twice the pixels.
function(add_window_test name target)
    add_test(NAME ${name} COMMAND ${target})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    add_test(NAME ${name}_scale2 COMMAND ${target})
    set_tests_properties(${name}_scale2 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2")
endfunction()
