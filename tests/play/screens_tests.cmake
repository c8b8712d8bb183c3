# The play screens driven through the real widgets, with a manual clock and a counting alarm.
velmo_add_test(tst_play_screens
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_play_screens.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ScreensFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/ScreensFixture.h
    LABELS gui
    ENVIRONMENT TZ=Africa/Accra)
# The photo test's own web server.
target_link_libraries(tst_play_screens PRIVATE Qt6::Network)
